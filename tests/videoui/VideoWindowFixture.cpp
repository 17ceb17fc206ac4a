/*
 * Turns the session's signals into plain values a test can compare, and builds the widgets,
 * session and pictures that such a test starts from. SessionRecorder gathers what a Device emits
 * until clear() empties it. startSession() binds a Device to a window inside a given frame, which
 * FakeMainWindow can supply. makeFrame() allocates a picture of one colour, and fillFrame() then
 * paints rectangles into it in place.
 */
#include "VideoWindowFixture.h"

#include "TestSupport.h"
#include "VideoContainer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWheelEvent>
#include <QtTest>

#include <cstring>

SessionRecorder::SessionRecorder(Device* device)
{
    // Captured by copy in the handlers below, since this local is gone by the time a signal fires.
    auto sizes = [](InputRecord& r, QSize frameSize, QSize showSize) {
        r.frameSize = frameSize;
        r.showSize = showSize;
    };
    // The handlers read the event through its pointer, so they must run inside the emit. The
    // automatic connection does that while the recorder lives in the emitting thread; a queued one
    // would read an event that is gone.
    connect(device, &Device::mouseEvent, this, [this, sizes](const QMouseEvent* e, QSize f, QSize s) {
        InputRecord r;
        r.type = e->type();
        r.pos = e->localPos();
        r.button = e->button();
        r.buttons = e->buttons();
        sizes(r, f, s);
        mouse << r;
    });
    connect(device, &Device::wheelEvent, this, [this, sizes](const QWheelEvent* e, QSize f, QSize s) {
        InputRecord r;
        r.type = e->type();
        r.pos = e->position();
        r.buttons = e->buttons();
        r.angleDelta = e->angleDelta();
        sizes(r, f, s);
        wheel << r;
    });
    connect(device, &Device::keyEvent, this, [this, sizes](const QKeyEvent* e, QSize f, QSize s) {
        InputRecord r;
        r.type = e->type();
        r.key = e->key();
        r.autoRepeat = e->isAutoRepeat();
        sizes(r, f, s);
        keys << r;
    });
    connect(device, &Device::postInputText, this, [this](QString text) { texts << text; });
    connect(device, &Device::focusOutEvent, this, [this](const QFocusEvent*) { ++focusOuts; });
    connect(device, &Device::switchFullScreen, this, [this] { ++fullScreen; });
    connect(device, &Device::postAppSwitch, this, [this] { ++appSwitch; });
    connect(device, &Device::postGoHome, this, [this] { ++home; });
    connect(device, &Device::postGoBack, this, [this] { ++back; });
    connect(device, &Device::postBackOrScreenOn, this, [this] { ++backOrScreenOn; });
    connect(device, &Device::installApkRequest, this, [this](QString apk) { installs << apk; });
    connect(device, &Device::pushFileRequest, this,
            [this](QString file, QString devicePath) { pushes << QStringList{file, devicePath}; });
    connect(device, &Device::updateVideoSize, this,
            [this](QString, bool isVertical, bool isAnchorMode) { videoSizes << qMakePair(isVertical, isAnchorMode); });
}

// Only the records go; the connections stay, so one recorder can serve several steps of a test.
void SessionRecorder::clear()
{
    mouse.clear();
    wheel.clear();
    keys.clear();
    texts.clear();
    focusOuts = fullScreen = appSwitch = home = back = backOrScreenOn = 0;
    installs.clear();
    pushes.clear();
    videoSizes.clear();
}

FakeMainWindow::FakeMainWindow(const QPoint& pos, const QSize& frameSize)
{
    main.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    main.setWindowTitle(QStringLiteral("main window stand-in"));
    QPalette palette = main.palette();
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    main.setPalette(palette);
    main.setAutoFillBackground(true);
    // Owned by main through the parent link, so it is not deleted separately. Nothing is shown
    // here; the caller shows main.
    frame = new QWidget(&main);
    frame->setGeometry(QRect(QPoint(0, 0), frameSize));
    main.resize(frameSize);
    main.move(pos);
}

VideoSession startSession(QWidget* frame, QObject* parent)
{
    VideoSession s;
    Device::DeviceParams params;
    params.isWireless = true;
    params.serial = QString();
    params.localPort = TestSupport::freeLocalPort();
    s.device.reset(new Device(params, frame, parent));
    // The cast also gives null when the session has no form yet.
    s.window = qobject_cast<VideoContainer*>(s.device->getVideoForm());
    if (!s.window) {
        // A session that does not make its window yet: bind it as a session
        // does (create, then setDevice).
        s.window = VideoContainer::create(frame);
        s.window->setDevice(s.device.get());
    }
    return s;
}

AVFramePtr makeFrame(const QSize& size, int y, int u, int v)
{
    AVFramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size.width();
    frame->height = size.height();
    frame->color_range = AVCOL_RANGE_MPEG;
    // The buffer's layout comes from the format, width and height, so they are set first. On
    // failure the caller gets a null frame.
    if (av_frame_get_buffer(frame.get(), 32) < 0)
        return AVFramePtr();
    // Rounds up so that an odd last row keeps its chroma: 5 luma rows need 3 chroma rows.
    const int chromaHeight = (size.height() + 1) / 2;
    // Fills whole strides, padding included, as a row may be longer than the picture is wide.
    std::memset(frame->data[0], y, size_t(frame->linesize[0]) * size_t(size.height()));
    std::memset(frame->data[1], u, size_t(frame->linesize[1]) * size_t(chromaHeight));
    std::memset(frame->data[2], v, size_t(frame->linesize[2]) * size_t(chromaHeight));
    return frame;
}

void fillFrame(AVFrame* frame, const QRect& luma, int y, int u, int v)
{
    const QRect area = luma & QRect(0, 0, frame->width, frame->height);
    for (int row = area.top(); row <= area.bottom(); ++row)
        std::memset(frame->data[0] + row * frame->linesize[0] + area.left(), y, size_t(area.width()));
    for (int row = area.top() / 2; row <= area.bottom() / 2; ++row) {
        // Luma columns 3 to 6 give chroma columns 1 to 3, a width of 3. Samples 1 and 3 also
        // colour the neighbouring columns 2 and 7, so even edges keep a colour inside its
        // rectangle.
        const int left = area.left() / 2;
        const size_t width = size_t(area.right() / 2 - left + 1);
        std::memset(frame->data[1] + row * frame->linesize[1] + left, u, width);
        std::memset(frame->data[2] + row * frame->linesize[2] + left, v, width);
    }
}

QString saveScreenshot(const QString& name)
{
    // A relative name lands in the artifact folder; an absolute path is used as it stands.
    return RealInput::saveScreenshot(QDir(QStringLiteral(QVX_ARTIFACT_DIR)).filePath(name));
}
