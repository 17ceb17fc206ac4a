#pragma once
// A key cap of the key-map editor: one position of a click key (a key may
// tap up to five places, one cap each), or the single place of a double
// tap, timed taps or drag. In edit mode it is dragged, takes the key the
// user presses (or the middle, back or forward button clicked on it) and is
// closed with its close button, which removes its position from the model.
//
// Thread: GUI. Ownership: a child of the editor surface, deleted on close;
// owns its cap and close button. Key codes are Qt::Key values or
// Qt::MouseButton values; Qt::Key_unknown while the cap has no key ("?").

#include "BaseKeyFrame.h"

class KeyLabel;
class VCloseButton;

class KeyFrame : public BaseKeyFrame
{
    Q_OBJECT
public:
    KeyFrame(QWidget* parent, KeyMap* keyMap, int key, int index, QPoint anchor, State state, bool switchMap);
    ~KeyFrame() override;

    int getKey() const { return m_key; }
    // The slot of the key's click node this cap stands for (0..4).
    int getIndex() const { return m_index; }
    bool switchMap() const { return m_switchMap; }
    QString labelText() const;
    KeyLabel* label() const { return m_label; }
    VCloseButton* closeButton() const { return m_closeButton; }

    // Binds the cap to `key` through the model (which may ask or refuse).
    void modifyKey(int key);
    void toEditMode();
    void toNormalMode();

signals:
    // The close button removed this cap (and its position in the model).
    void closeBnClicked();
    // The cap took a new key (the model changed with it).
    void keyChanged();

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void layoutFrame();
    void onClose();

    KeyLabel* m_label = nullptr;
    VCloseButton* m_closeButton = nullptr;
    int m_key = Qt::Key_unknown;
    int m_index = 0;
    bool m_switchMap = false;
};
