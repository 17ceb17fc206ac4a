#pragma once

#include <QSize>
#include <QPoint>
#include <QWidget>

class QLabel;

// Delayed tool tip: showTip() places it beside the cursor at once and shows it
// 500 ms after the last call. Thread: GUI only. Owns its label.
class VCToolTip : public QWidget
{
    Q_OBJECT
public:
    explicit VCToolTip(QWidget* parent);

    void showTip(const QString& text, int x, int y);
    void hideTip();
    bool isPending() const { return m_timerId != 0; }

    // Where a tip of tipSize asked for at global (x, y) goes on a screen of
    // screenSize: 10 px right and 5 px below, kept inside the screen.
    static QPoint tipPosition(int x, int y, const QSize& tipSize, const QSize& screenSize);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    int m_timerId = 0;
};
