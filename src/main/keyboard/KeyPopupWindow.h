#pragma once
// The key-map list popup the main window and the video window open above
// their key-mapping button: one row per key map of the game in the phone's
// foreground. Ticking a row loads that map and makes it the game's choice,
// unticking goes back to plain input, a row's settings button opens the map
// in the editor. A game without any map gets a new "Keyboard1" in the
// editor instead of a popup.
//
// Thread: GUI. Ownership: a popup window owned by its opener (a child of
// it); owns its form and rows; keeps a guarded pointer to the session and
// uses the session's choice store, which the device manager owns. Units:
// screen pixels.

#include <QPoint>
#include <QElapsedTimer>
#include <QPointer>
#include <QSize>
#include <QWidget>

class Device;
class KeybroadCardWidget;
class KeybroadManage;

namespace Ui {
class KeyPopupWindow;
}

class KeyPopupWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowWidth = 210;
    static constexpr int kRowHeight = 45;
    // Each row takes this much of the popup's height.
    static constexpr int kRowPitch = 50;

    explicit KeyPopupWindow(QWidget* parent = nullptr);
    ~KeyPopupWindow() override;

    // Set by the main window before showAboveToobar: its side panel is open.
    bool m_isVerticalPanelShown = false;

    void setDevice(Device* device);
    // Rebuilds the list; false when there is nothing to show.
    bool beforeShow();
    // Rebuilds the list and shows the popup above `toolbar` (the video
    // window's full-screen tool bar, a window of its own, or the widget that
    // holds the main window's key-mapping button).
    void showAboveToobar(QWidget* toolbar);

    // Where the popup goes: its right edge 57 px left of the tool bar's,
    // 5 px above it (further left and up while the side panel is open).
    static QPoint popupPosition(const QPoint& anchor, const QSize& popup, int toolbarWidth, bool sidePanelShown,
                                int screenHeight);
    QList<KeybroadCardWidget*> rows() const;

    // Whether a click on the button that opens this popup is to close it:
    // while the popup shows, or when the popup closed itself on that very
    // click. A popup closes itself on a click outside it, and whether that
    // click then reaches the button depends on the windowing system (X11
    // does not pass it on); a click well after the popup went opens it.
    bool takesClickAsClose() const;

signals:
    void keyPopupHide();

public slots:
    void on_keybroadlist_itemClicked(QString name, int checkState);
    void on_keybroadlist_settingClicked(QString name);
    void on_device_packageChange();

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString currentPackage() const;
    void sendUsage(int value);

    Ui::KeyPopupWindow* ui = nullptr;
    QPointer<Device> m_device;
    KeybroadManage* m_keybroadManage = nullptr;
    QElapsedTimer m_hiddenClock; // since the popup last hid
};
