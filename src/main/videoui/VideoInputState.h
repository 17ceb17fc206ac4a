#pragma once
// The video window's bookkeeping of keys and buttons between events: the
// Control+letter shortcuts (full screen, app switch, home, back), which fire
// on the letter's release while Control is still held; the keys a video app
// takes for its own player controls, which never reach the phone while it is
// in front; and which mouse presses went to the phone, so that the phone
// never gets a touch-up without its touch-down.
//
// Thread: GUI (one per video window). Ownership: a plain value member.
// Units: Qt key codes and mouse buttons.

#include <QString>
#include <Qt>

class VideoInputState
{
public:
    enum Shortcut { NoShortcut, FullScreen, AppSwitch, GoHome, GoBack };

    // Return, Enter and Space while the foreground package contains
    // "tencent.qqlive" (case-sensitive).
    static bool isBlockedKey(int key, const QString& currentPackage);

    // A press that was not blocked.
    void keyPressed(int key);
    // A release that was not blocked: which shortcut it fires. Releases that
    // X11's key auto-repeat makes while a letter is held fire nothing, so a
    // held Control+B goes back once, on the real release.
    Shortcut keyReleased(int key, bool autoRepeat);
    bool isCtrlPressed() const { return m_isCtrlPressed; }

    // A press (or the second press of a double click) went to the phone.
    void pressSent(Qt::MouseButton button);
    // A release of `button`: true when its press went to the phone (it is
    // then forgotten).
    bool takeRelease(Qt::MouseButton button);

    // A new session, or the window was reset: nothing is held any more.
    void reset();

private:
    bool m_isCtrlPressed = false;
    Qt::MouseButtons m_sentPresses;
};
