#pragma once
// The common base of every item of the key-map editor (key caps, steering
// wheel, mouse-look badge, tool panel): a translucent child of the editor
// surface that is dragged with the left button in edit mode, its centre kept
// inside the surface, and that knows how it stands to the key map.
//
// Thread: GUI. Ownership: a child of the editor surface (deleted on close);
// the key map is the game converter's and is watched, never owned: it may go
// while a question is open, and then the item does nothing more to it.
// Units: pixels of the surface (the parent).

#include "KeyMap.h"

#include <QMetaEnum>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class BaseKeyFrame : public QWidget
{
    Q_OBJECT
public:
    // The item's relation to the key map.
    enum State {
        KFS_DEFAULT = -1, // stands for no node (the tool panel)
        KFS_SYNCED = 0,   // as in the model
        KFS_MOVED = 2,    // dragged or rescaled; written back on Save
        KFS_ADDED = 3,    // made in the editor since the map was loaded
        KFS_REMOVED = 4,  // closed; its node is gone, the widget is closing
    };
    Q_ENUM(State)

    BaseKeyFrame(QWidget* parent, KeyMap* keyMap, QPoint anchor, State state);
    ~BaseKeyFrame() override;

    // The centre in the parent's coordinates.
    QPoint getAnchor();
    State getState() const { return m_state; }
    void setState(State state) { m_state = state; }
    void toEditMode();
    void toNormalMode();
    KeyMap* keyMap() const { return m_keyMap; }
    // Taken off the surface: hidden, cut from the key map and deleted once
    // the event loop is back, so a caller still on the stack (a question
    // that was open) returns into a live object that does nothing.
    void retire();
    bool isRetired() const { return m_retired; }
    // Neither closed nor retired: an item the editor still counts.
    bool isLive() const { return !m_retired && m_state != KFS_REMOVED; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    QWidget* m_parentWidget = nullptr;
    bool m_pressed = false;
    QPoint m_lastGlobalPos;
    int m_mode = 0; // 0 edit, 1 normal
    QPointer<KeyMap> m_keyMap;
    State m_state;
    QPoint m_anchor;
    QMetaEnum m_keyEnum;
    QMetaEnum m_mouseButtonsEnum;
    QMetaEnum m_keyMapTypeEnum;

private:
    bool m_retired = false;
};
