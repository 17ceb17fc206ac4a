#pragma once

#include <QWidget>

class QLabel;
class QImage;

// Image slider of the settings dialog, progress 0..100.
// Thread: GUI only. Owns its handle label and both track images.
// The handle moves over R = track width - 2 * margin pixels (264 for 300/18).
class VSliderBar : public QWidget
{
    Q_OBJECT
public:
    explicit VSliderBar(QWidget* parent);
    ~VSliderBar() override;

    void setProgress(int value);
    int getProgress() const { return m_progress; }
    int handleX() const;
    int handleWidth() const;
    int fillEnd() const;

signals:
    void progressChanged();
    void progressChangeFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int range() const;

    bool m_pressed = false;
    bool m_changed = false;
    QLabel* m_handle;
    QImage* m_track;
    QImage* m_fill;
    int m_lastGlobalX = 0;
    int m_margin = 18;
    int m_progress = 0;
};
