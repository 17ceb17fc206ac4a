/*
 * Keeps two independent facts between events: whether Control is down, which turns a letter's
 * release into a shortcut, and which buttons have a sent press still waiting for its release.
 */
#include "VideoInputState.h"

bool VideoInputState::isBlockedKey(int key, const QString& currentPackage)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    return currentPackage.contains(QStringLiteral("tencent.qqlive"), Qt::CaseSensitive);
}

void VideoInputState::keyPressed(int key)
{
    if (key == Qt::Key_Control)
        m_isCtrlPressed = true;
}

VideoInputState::Shortcut VideoInputState::keyReleased(int key, bool autoRepeat)
{
    // Runs before the test below, so letting go of Control first leaves the letter's release
    // without a shortcut.
    if (key == Qt::Key_Control && !autoRepeat)
        m_isCtrlPressed = false;
    if (!m_isCtrlPressed || autoRepeat)
        return NoShortcut;
    switch (key) {
    case Qt::Key_F:
        return FullScreen;
    case Qt::Key_S:
        return AppSwitch;
    case Qt::Key_H:
        return GoHome;
    case Qt::Key_B:
        return GoBack;
    default:
        return NoShortcut;
    }
}

void VideoInputState::pressSent(Qt::MouseButton button)
{
    m_sentPresses |= button;
}

bool VideoInputState::takeRelease(Qt::MouseButton button)
{
    if (button == Qt::NoButton || !(m_sentPresses & button))
        return false;
    // Forgetting the button makes a repeated release return false until pressSent records it
    // again.
    m_sentPresses &= ~Qt::MouseButtons(button);
    return true;
}

void VideoInputState::reset()
{
    m_isCtrlPressed = false;
    m_sentPresses = Qt::NoButton;
}
