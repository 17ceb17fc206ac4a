#pragma once
// A toggle of the key-map tool panel ("Left mouse", "WASD move", ...): a
// rounded button, darker while ticked, that flips on a completed left click
// and says so with KcbStateChange. Its state is its own; the push button's
// checkable state stays off.
//
// Thread: GUI. Ownership: a child of the tool panel; owns its label.

#include <QPushButton>

class QLabel;

class KeyCheckbox : public QPushButton
{
    Q_OBJECT
public:
    explicit KeyCheckbox(QWidget* parent);
    ~KeyCheckbox() override;

    void setText(const QString& text);
    QString text() const;
    // Emits KcbStateChange only when the state changes.
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    // The state without announcing it (the editor bringing the toggle in
    // line with a key map it re-read).
    void setCheckedQuietly(bool checked);

signals:
    void KcbStateChange(bool state);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreLabel();

    bool m_checked = false;
    QLabel* m_label = nullptr;
};
