#pragma once
// The key-map editor surface, laid over the video picture inside the
// key-map overlay. It shows one item per touch control of the key map in
// force (a KeyFrame per click position, double tap, timed taps or drag, a
// SteerWheel, a MouseMoveFrame) and has two modes:
// - normal, while the game is played: the items at the user's opacity,
//   without their controls; every mouse event passes through to the overlay,
//   which hands it on to the video window;
// - edit, the key-map editor: a light veil over the picture, the tool panel
//   at the top centre, items dragged, closed, rebound and rescaled, new ones
//   added by a click on the empty surface or from the panel.
// Additions and removals change the model at once; moved positions reach it
// on Save, which also writes the file. A resize moves and scales the items
// with the picture and keeps every unsaved edit; Reset and close re-read
// the file.
//
// The file lives with the shared widgets but belongs to the key-mapping
// layer, as it is made of the key map's items.
//
// Thread: GUI. Ownership: a child of the overlay, which deletes it (later,
// when the map is replaced: a question of an item may still be open); owns
// the tool panel and the items (children); watches the key map, which the
// game converter owns. Units: pixels; relative positions 0..1 of the
// surface's width and height.

#include "BaseKeyFrame.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class KeyFrame;
class KeyMap;
class KeyMapTool;
class MouseMoveFrame;
class SteerWheel;

class VFrameLayout : public QWidget
{
    Q_OBJECT
public:
    // At most this many key caps.
    static constexpr int kMaxKeyFrames = 50;

    VFrameLayout(KeyMap* keyMap, QWidget* parent);
    ~VFrameLayout() override;

    // Another map: a new tool panel and items built from it.
    void setKeyMap(KeyMap* keyMap);
    KeyMap* keyMap() const { return m_keyMap; }
    void toEditMode();
    void toNormalMode();
    bool isEditMode() const { return m_mode == 0; }
    // The normal-mode opacity, 0..1; in edit mode it waits for normal mode.
    void setOpacity(float opacity);
    float opacity() const { return m_opacity; }
    // Unsaved changes: the change mark, an item moved, added or closed, or
    // the model no longer as it was loaded or last saved.
    bool isModified() const;
    // Taken off the overlay: hidden, cut from the map, deleted once the
    // event loop is back (see BaseKeyFrame::retire).
    void retire();
    bool isRetired() const { return m_retired; }

    KeyMapTool* keyMapTool() const;
    // The items the editor counts (not those closing or retired).
    QList<KeyFrame*> keyFrames() const;
    QList<SteerWheel*> steerWheels() const;
    QList<MouseMoveFrame*> mouseMoveFrames() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initToolFrame(KeyMap* keyMap);
    void initShortcuts();
    void placeToolFrame();
    void reload();
    void initKeyFrames();
    KeyFrame* addKeyFrame(int key, QPoint anchor, BaseKeyFrame::State state, int index, bool switchMap);
    MouseMoveFrame* addMouseMoveFrame(QPointF pos, BaseKeyFrame::State state);
    SteerWheel* addSteerWheel(QPointF centre, double scale, BaseKeyFrame::State state);
    void removeKeyFrame(KeyFrame* frame);
    void removeKeyFrames(int key);
    void savePositionsToKeyMap();
    // The items at the same relative places on a surface of another size.
    void rescaleItems(const QSize& from, const QSize& to);
    void markSaved();
    QJsonObject modelSnapshot() const;
    bool refuseMoreKeys();
    void addClickItem(bool switchMap);
    void watchMouseButtonItem(KeyFrame* frame);

    // The tool panel's commands.
    void onSave(const QString& newName);
    void onSaveAs(const QString& newName);
    void onReset();
    void onDelete();
    void onClose();
    void onShowOrHideSteerWheel(bool show);
    void onShowOrHideMouseButton(int button, bool show);
    void onShowOrHideMouseMove(bool show);

    QString m_logTag;
    QPointer<KeyMap> m_keyMap;
    QPointer<KeyMapTool> m_keyMapTool;
    int m_mode = 0; // 0 edit, 1 normal
    float m_opacity = 0.8f;
    bool m_modified = false;
    // The video window, for the window shortcuts; never set (see
    // initShortcuts).
    QPointer<QWidget> m_videoForm;
    // The size the items are laid out for; empty until they were built.
    QSize m_layoutSize;
    // The model as loaded or last saved, for the change check.
    QJsonObject m_baseline;
    bool m_retired = false;
};
