#pragma once
// Test-side helpers for the video window under a real X server: a stand-in
// for the main window (a frameless top-level with its frame), a session to
// bind the window to, a recorder of the session's input signals that copies
// each event while it is emitted (the events live only for the emit), real
// input through XTest, decoded frames to hand over, and screenshots.
// Test code only.

#include <QPointer>
#include "Device.h"
#include "FfmpegPtr.h"
#include "RealInput.h"
#include "XTestInput.h"

#include <QEvent>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class VideoContainer;

// What the converters would have been handed.
struct InputRecord {
    QEvent::Type type = QEvent::None;
    QPointF pos;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    QPoint angleDelta;
    int key = 0;
    bool autoRepeat = false;
    QSize frameSize;
    QSize showSize;
};

class SessionRecorder : public QObject
{
    Q_OBJECT
public:
    explicit SessionRecorder(Device* device);

    QList<InputRecord> mouse;
    QList<InputRecord> wheel;
    QList<InputRecord> keys;
    QStringList texts;
    int focusOuts = 0;
    int fullScreen = 0;
    int appSwitch = 0;
    int home = 0;
    int back = 0;
    int backOrScreenOn = 0;
    QStringList installs;
    QList<QStringList> pushes;
    QList<QPair<bool, bool>> videoSizes; // (isVertical, isAnchorMode)

    void clear();
};

// The main window as the video window sees it: a frameless top-level whose
// child frame is the video window's parent.
class FakeMainWindow
{
public:
    FakeMainWindow(const QPoint& pos, const QSize& frameSize);
    QWidget main;
    QWidget* frame = nullptr;
};

// A Device the test owns. A session may also end itself (a deferred delete
// when its start fails), so it is held through a guarded pointer and only a
// live one is deleted.
class OwnedDevice
{
public:
    OwnedDevice() = default;
    OwnedDevice(OwnedDevice&& other) noexcept : m_device(other.m_device) { other.m_device.clear(); }
    OwnedDevice& operator=(OwnedDevice&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_device = other.m_device;
            other.m_device.clear();
        }
        return *this;
    }
    ~OwnedDevice() { reset(); }
    void reset(Device* device = nullptr)
    {
        delete m_device.data();
        m_device = device;
    }
    Device* get() const { return m_device.data(); }
    Device* operator->() const { return m_device.data(); }
    explicit operator bool() const { return !m_device.isNull(); }

private:
    QPointer<Device> m_device;
};

// A session as the video window knows it: a wireless Device, which keeps its
// window while no phone connects (it listens on a free port of its own, so
// nothing else on the machine can make its start fail). The window is the
// program's one window, from the session when it makes it, else from the
// factory.
struct VideoSession {
    OwnedDevice device;
    VideoContainer* window = nullptr;
};
VideoSession startSession(QWidget* frame, QObject* parent = nullptr);

// One 8-bit YUV 4:2:0 limited-range frame of one colour (Y, U, V).
AVFramePtr makeFrame(const QSize& size, int y, int u, int v);
// Paints a rectangle of luma pixels, and the chroma samples that cover it.
void fillFrame(AVFrame* frame, const QRect& luma, int y, int u, int v);

// Runs the event loop for `ms` so X events reach Qt and its answers reach X.
inline void settle(int ms = 100)
{
    RealInput::settle(ms);
}

// `import -window root` into the build folder; the saved path, or empty.
QString saveScreenshot(const QString& name);
