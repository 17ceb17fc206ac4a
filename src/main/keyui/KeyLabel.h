#pragma once
// The cap of a key item: its key's short text in a pill (a circle for a
// square label), outlined white, bright while selected. Type 0 is the cap of
// a KeyFrame (46 px high, filled black); type 1 a small 30 x 30 outline,
// such as the letters of the steering wheel.
//
// Thread: GUI. Ownership: a child of its item. Units: pixels; font sizes in
// points.

#include <QLabel>

class KeyLabel : public QLabel
{
    Q_OBJECT
public:
    KeyLabel(QString text, QWidget* parent, int type);
    ~KeyLabel() override;

    void setText(const QString& text);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected == 1; }

    // The size and point size a label of that type and text takes in the
    // given font family (default: the application font's).
    struct Sizing {
        int pointSize = 0;
        QSize size;
    };
    static Sizing sizing(const QString& text, int type, const QFont& base);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fit();

    int m_selected = 0;
    int m_type = 0;
};
