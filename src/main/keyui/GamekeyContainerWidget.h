#pragma once
// The key-map overlay of one session: a frameless window laid over the video
// window that carries the key-map surface (the keys of the current map,
// changed there in edit mode) and hands input on to the video window.
// This is the part the session and the game converter call; the surface and
// the input forwarding come with the key-map editor.
//
// Thread: GUI. Ownership: made and deleted by its session (Device); owns the
// surface; keeps guarded pointers to the video window and the shown map.

#include "KeyMapOverlay.h"

#include <QPoint>
#include <QPointer>

class KeyMap;

class GamekeyContainerWidget : public KeyMapOverlay
{
    Q_OBJECT
public:
    explicit GamekeyContainerWidget(QWidget* parent = nullptr);
    ~GamekeyContainerWidget() override;

    void setVideoForm(QWidget* videoForm) override;
    QWidget* videoForm() const { return m_videoForm; }
    // Deletes the key-map surface and forgets the map; the overlay stays.
    void hideFrameLayout() override;

    // Shows the map on the overlay (null: as hideFrameLayout) and brings the
    // overlay forward with the focus.
    void showFrameLayout(KeyMap* keyMap);
    void toEditMode();
    void toNormalMode();
    bool isEditMode() const;
    // Opacity of the keys drawn, 0..1.
    void setFrameLayoutOpacity(float opacity);
    float frameLayoutOpacity() const { return m_opacity; }
    KeyMap* shownKeyMap() const { return m_keyMap; }
    QWidget* frameLayout() const { return m_frameLayout; }

private:
    QPointer<QWidget> m_frameLayout;
    QPointer<QWidget> m_videoForm;
    QPoint m_dragOffset;
    QPointer<KeyMap> m_keyMap;
    bool m_editMode = false;
    float m_opacity = 1.0f;
};
