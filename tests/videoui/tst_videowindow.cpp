// The video window as a window under openbox: its form and flags, sizes for
// portrait, landscape, live-broadcast and ultra-wide videos on the 1920x1080
// screen and, through the screen-size seam, on others; where it stands next
// to the main window (and that the frame-by-frame path leaves it alone);
// the picture's aspect ratio while the window manager resizes the window;
// moving, resizing and closing it with the window manager's own means; one
// window across two sessions; the cursor always coming back; the cursor box;
// a screenshot of what the user sees.
#include "SettingConfig.h"
#include "Utils.h"
#include "VideoContainer.h"
#include "VideoKeepRatioWidget.h"
#include "VideoRender.h"
#include "VideoSizeRules.h"
#include "UserPrompt.h"
#include "VideoWindowFixture.h"
#include "render/RenderFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Counts the moves a window gets.
class MoveCounter : public QObject
{
public:
    int moves = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move)
            ++moves;
        return QObject::eventFilter(watched, event);
    }
};

QStringList netAtomList(Display* dpy, unsigned long window, const char* property)
{
    QStringList names;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, property, False), 0, 64, False, XA_ATOM, &type, &format,
                           &count, &rest, &data) != Success || !data)
        return names;
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        char* name = XGetAtomName(dpy, atoms[i]);
        names << QString::fromLatin1(name);
        XFree(name);
    }
    XFree(data);
    return names;
}

} // namespace

class TestVideoWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void formAndFlags();
    void firstFrameSizesAndPlaces();
    void sizeRules_data();
    void sizeRules();
    void sameSizeOnlyFollows();
    void screenshot();
    void otherFormatsAreConverted_data();
    void otherFormatsAreConverted();
    void keepsRatioWhileResized();
    void ultraWideRenderSize();
    void holderDeadBand();
    void cursorBox();
    void cursorAlwaysComesBack();
    void anchorWayBackIsThrottled();
    void networkDelayLabel();
    void windowManagerMovesResizesAndCloses();
    void oneWindowAcrossSessions();
    void singleWindowMode();

private:
    void ensureSession();
    void showFrame(const QSize& size);
    // Openbox's own mouse bindings: Alt + left drag moves, Alt + right drag
    // resizes.
    void altDrag(int button, const QPoint& from, const QPoint& to);

    std::unique_ptr<FakeMainWindow> m_main;
    VideoSession m_session;
    QPointer<VideoContainer> m_window;
    std::unique_ptr<SessionRecorder> m_rec;
    XTestInput m_x;
};

void TestVideoWindow::initTestCase()
{
    QVERIFY(m_x.isOpen());
    // The session's own notices (a push the absent bridge cannot make) are
    // answered at once; they are not what these tests look at.
    UserPrompt::setHandler([](int, const QString& text) {
        qInfo() << "session notice:" << text;
        return 1;
    });
    VideoWindow::setFactory(&VideoContainer::create);
    m_main.reset(new FakeMainWindow(QPoint(300, 20), QSize(438, 800)));
    m_main->main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_main->main));
    QVERIFY(m_x.waitForServerGeometry(&m_main->main));
    QCOMPARE(m_main->main.pos(), QPoint(300, 20));
}

void TestVideoWindow::ensureSession()
{
    if (m_window && m_session.device)
        return;
    m_rec.reset();
    m_session.device.reset();
    m_session = startSession(m_main->frame);
    m_window = m_session.window;
    m_rec.reset(new SessionRecorder(m_session.device.get()));
}

void TestVideoWindow::init()
{
    SettingConfig* config = SettingConfig::getInstance();
    config->deviceSize = QSize(-1, -1);
    config->isScreenExpanding = false;
    config->isAnchorMode = false;
    Utils::setScreenSizeProbe(Utils::ScreenSizeProbe());
    ensureSession();
    QVERIFY(m_window);
    // As a session's end leaves it: the next frame sizes the window anew.
    m_window->resetDisplay();
    m_rec->clear();
}

void TestVideoWindow::cleanup()
{
    Utils::setScreenSizeProbe(Utils::ScreenSizeProbe());
}

void TestVideoWindow::cleanupTestCase()
{
    m_rec.reset();
    m_session.device.reset();
    delete m_window;
    m_main.reset();
}

void TestVideoWindow::showFrame(const QSize& size)
{
    // A short run of frames, as a phone sends them: the frame-by-frame
    // follow also puts Qt right where it lost the window's place when the
    // window manager took the window back on (seen with openbox after a
    // hide and show: Qt then believes the window is at 0,0).
    AVFramePtr frame = makeFrame(size, 126, 128, 128);
    QVERIFY(frame);
    for (int i = 0; i < 3; ++i) {
        m_window->onFrame(frame.get());
        settle(40);
    }
}

void TestVideoWindow::altDrag(int button, const QPoint& from, const QPoint& to)
{
    m_x.moveTo(from);
    m_x.key("Alt_L", true);
    m_x.button(button, true);
    for (int i = 1; i <= 10; ++i) {
        m_x.moveTo(from + (to - from) * i / 10);
        settle(20);
    }
    m_x.button(button, false);
    m_x.key("Alt_L", false);
    settle(100);
}

void TestVideoWindow::formAndFlags()
{
    QCOMPARE(m_window->objectName(), QString("VideoContainer"));
    // Qt adds the button hints of a window on its own.
    QCOMPARE(m_window->windowFlags() & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(m_window->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(m_window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(m_window->acceptDrops());
    QCOMPARE(m_window->focusPolicy(), Qt::NoFocus);
    QVERIFY(m_window->hasMouseTracking());
    QCOMPARE(m_window->parentWidget(), m_main->frame);
    auto* holder = m_window->findChild<VideoKeepRatioWidget*>("keepRatioWidget");
    QVERIFY(holder);
    QCOMPARE(m_window->renderWidget()->parentWidget(), static_cast<QWidget*>(holder));
    QVERIFY(m_window->renderWidget()->hasMouseTracking());
    // The session's end hid the picture; the first frame shows it.
    QVERIFY(m_window->renderWidget()->isHidden());
    QCOMPARE(m_window->frameSize(), QSize(-1, -1));
}

void TestVideoWindow::firstFrameSizesAndPlaces()
{
    // Main window at (300, 20) with a 438 px frame.
    showFrame(QSize(1080, 2340));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->size(), QSize(424, 920));
    QCOMPARE(m_window->pos(), QPoint(307, 70));
    QVERIFY(m_x.waitForServerGeometry(m_window));
    QCOMPARE(m_x.serverGeometry(m_window), QRect(307, 70, 424, 920));
    QCOMPARE(m_window->renderWidget()->geometry(), QRect(0, 0, 424, 920));
    QVERIFY(m_window->renderWidget()->isVisible());
    QCOMPARE(m_window->frameSize(), QSize(1080, 2340));
    QCOMPARE(m_rec->videoSizes, (QList<QPair<bool, bool>>{{true, false}}));
    QCOMPARE(SettingConfig::getInstance()->showSize.load(), QSize(424, 920));
    QCOMPARE(SettingConfig::getInstance()->showRatio.load(), 1080.0f / 2340.0f);

    // Frame after frame of the same size: no new sizing, and the window is
    // not moved while it already stands where it belongs.
    MoveCounter counter;
    m_window->installEventFilter(&counter);
    for (int i = 0; i < 20; ++i)
        showFrame(QSize(1080, 2340));
    settle(100);
    m_window->removeEventFilter(&counter);
    QCOMPARE(counter.moves, 0);
    QCOMPARE(m_rec->videoSizes.size(), 1);

    // The phone turns: landscape, flush with the main window's left edge.
    showFrame(QSize(2340, 1080));
    QCOMPARE(m_window->size(), QSize(1680, 775));
    QCOMPARE(m_window->pos(), QPoint(300, 69));
    QVERIFY(m_x.waitForServerGeometry(m_window));
    QCOMPARE(m_rec->videoSizes.last(), qMakePair(false, false));
    // Ultra-wide picture in the window: the whole width.
    QCOMPARE(m_window->renderWidget()->geometry(), QRect(0, 0, 1680, 775));

    // The main window moves: the next frame brings the video window along.
    m_main->main.move(200, 40);
    QVERIFY(m_x.waitForServerGeometry(&m_main->main));
    showFrame(QSize(2340, 1080));
    QCOMPARE(m_window->pos(), QPoint(200, 89));
    m_main->main.move(300, 20);
    QVERIFY(m_x.waitForServerGeometry(&m_main->main));
}

void TestVideoWindow::sizeRules_data()
{
    QTest::addColumn<QSize>("screen"); // empty: the real 1920x1080 screen
    QTest::addColumn<bool>("anchor");
    QTest::addColumn<QSize>("device");
    QTest::addColumn<bool>("expanding");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("render");
    const QSize real;
    const QSize none(-1, -1);
    QTest::newRow("portrait") << real << false << none << false << QSize(1080, 2340) << QSize(424, 920)
                              << QRect(0, 0, 424, 920);
    QTest::newRow("landscape") << real << false << none << false << QSize(2340, 1080) << QSize(1680, 775)
                               << QRect(0, 0, 1680, 775);
    QTest::newRow("landscape 1600x720, single precision")
        << real << false << none << false << QSize(1600, 720) << QSize(1680, 755) << QRect(0, 0, 1680, 755);
    QTest::newRow("16:9") << real << false << none << false << QSize(1920, 1080) << QSize(1680, 945)
                          << QRect(0, 0, 1680, 945);
    QTest::newRow("live-broadcast 1080x2340, landscape video")
        << real << true << QSize(1080, 2340) << false << QSize(2340, 1080) << QSize(1920, 886)
        << QRect(0, 0, 1919, 886);
    QTest::newRow("live-broadcast 1080x2340, ultra-wide angle")
        << real << true << QSize(1080, 2340) << true << QSize(2340, 1080) << QSize(1920, 886)
        << QRect(0, 0, 1919, 886);
    QTest::newRow("live-broadcast 1080x2340, portrait video")
        << real << true << QSize(1080, 2340) << false << QSize(1080, 2340) << QSize(1920, 886)
        << QRect(756, 0, 408, 886);
    QTest::newRow("live-broadcast 1080x2400") << real << true << QSize(1080, 2400) << false << QSize(2400, 1080)
                                              << QSize(1920, 864) << QRect(0, 0, 1920, 864);
    QTest::newRow("live-broadcast, phone size not reported")
        << real << true << none << false << QSize(2340, 1080) << QSize(960, 960) << QRect(-560, 0, 2080, 960);
    QTest::newRow("live-broadcast, phone reported 1080:0")
        << real << true << QSize(1080, 0) << false << QSize(2340, 1080) << QSize(960, 960)
        << QRect(-560, 0, 2080, 960);
    QTest::newRow("live-broadcast, phone reported 0:0, portrait video")
        << real << true << QSize(0, 0) << false << QSize(1080, 2340) << QSize(960, 960)
        << QRect(258, 0, 443, 960);
    QTest::newRow("1366x768 screen, portrait") << QSize(1366, 768) << false << none << false << QSize(1080, 2340)
                                               << QSize(301, 654) << QRect(0, 0, 301, 654);
    QTest::newRow("1366x768 screen, live-broadcast")
        << QSize(1366, 768) << true << QSize(1080, 2340) << false << QSize(2340, 1080) << QSize(1366, 630)
        << QRect(0, 0, 1365, 630);
    QTest::newRow("1280x720 screen, landscape") << QSize(1280, 720) << false << none << false
                                                << QSize(2340, 1080) << QSize(1120, 516) << QRect(0, 0, 1120, 516);
}

void TestVideoWindow::sizeRules()
{
    QFETCH(QSize, screen);
    QFETCH(bool, anchor);
    QFETCH(QSize, device);
    QFETCH(bool, expanding);
    QFETCH(QSize, frame);
    QFETCH(QSize, window);
    QFETCH(QRect, render);
    SettingConfig* config = SettingConfig::getInstance();
    if (screen.isValid())
        Utils::setScreenSizeProbe([screen] { return screen; });
    config->deviceSize = device;
    config->isScreenExpanding = expanding;
    m_window->updateShowSize(frame, true);
    if (anchor)
        m_window->switchAnchorWindow();
    QCOMPARE(m_window->size(), window);
    QCOMPARE(m_window->renderWidget()->geometry(), render);
    QVERIFY(m_rec->videoSizes.size() >= 1);
    QCOMPARE(m_rec->videoSizes.last(), qMakePair(frame.width() < frame.height(), anchor));
    QCOMPARE(bool(config->isAnchorMode), anchor);
    QVERIFY(m_x.waitForServerGeometry(m_window));
    QCOMPARE(m_x.serverGeometry(m_window).size(), window);
    if (anchor) {
        // Out of live-broadcast mode again, as the full-screen shortcut
        // does it (within 500 ms of the last switch it is ignored).
        QTest::qWait(520);
        m_window->onSwitchFullScreen();
        QVERIFY(!m_window->isAnchorMode());
        QVERIFY(!config->isAnchorMode);
        QCOMPARE(m_window->size(), VideoSizeRules::ordinaryWindowSize(Utils::getInstance()->getScreenSize(),
                                                                      VideoSizeRules::ratioOf(frame, 1.0f)));
    }
}

void TestVideoWindow::sameSizeOnlyFollows()
{
    showFrame(QSize(1080, 2340));
    QCOMPARE(m_window->size(), QSize(424, 920));
    m_window->resize(500, 950);
    QVERIFY(m_x.waitForServerGeometry(m_window));
    m_rec->clear();
    // Same size, no force, same game flag: no resize, only follow and show.
    m_window->hide();
    m_window->updateShowSize(QSize(1080, 2340), false);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->size(), QSize(500, 950));
    QVERIFY(m_rec->videoSizes.isEmpty());
    // The game flag changes: sized again.
    SettingConfig::getInstance()->setIsGame(true);
    m_window->updateShowSize(QSize(1080, 2340), false);
    SettingConfig::getInstance()->setIsGame(false);
    QCOMPARE(m_window->size(), QSize(424, 920));
    QCOMPARE(m_rec->videoSizes.size(), 1);
}

void TestVideoWindow::screenshot()
{
    // A test picture: white on top, a red patch beside mid grey in the
    // middle, black at the bottom; no image enhancement, so an independent
    // conversion (swscale, BT.709 limited range) tells the colours.
    SettingConfig::getInstance()->setDisplayChange(1);
    const QSize size(1080, 2340);
    AVFramePtr frame = makeFrame(size, 126, 128, 128);
    QVERIFY(frame);
    fillFrame(frame.get(), QRect(0, 0, 1080, 780), 235, 128, 128);
    fillFrame(frame.get(), QRect(0, 780, 540, 780), 81, 110, 196);
    fillFrame(frame.get(), QRect(0, 1560, 1080, 780), 16, 128, 128);
    // Frames keep coming, as from a phone: the renderer makes its textures
    // at its first paint.
    for (int i = 0; i < 6; ++i) {
        m_window->onFrame(frame.get());
        settle(60);
    }
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_x.waitForServerGeometry(m_window));
    m_window->repaintRender();
    settle(300);
    const QString path = saveScreenshot(QStringLiteral("videowindow.png"));
    QVERIFY2(!path.isEmpty(), "import -window root failed");
    const QImage shot(path);
    QCOMPARE(shot.size(), QSize(1920, 1080));
    qInfo() << "screenshot:" << path;

    // What the user sees, where the window stands (307, 70, 424 x 920).
    const QPoint origin = m_window->mapToGlobal(QPoint(0, 0));
    QCOMPARE(origin, QPoint(307, 70));
    auto at = [&](int x, int y) { return shot.pixelColor(origin + QPoint(x, y)); };
    auto near = [](const QColor& got, const QColor& want) {
        return RenderFixture::channelDistance(got.rgb(), want) <= 3;
    };
    const QColor red = RenderFixture::toColor(RenderFixture::plainColour(81, 110, 196));
    const QColor grey = RenderFixture::toColor(RenderFixture::plainColour(126, 128, 128));
    QVERIFY2(near(at(212, 10), Qt::white), qPrintable(at(212, 10).name()));
    QVERIFY2(near(at(212, 290), Qt::white), qPrintable(at(212, 290).name()));
    QVERIFY2(near(at(100, 460), red), qPrintable(at(100, 460).name() + " " + red.name()));
    QVERIFY2(near(at(320, 460), grey), qPrintable(at(320, 460).name() + " " + grey.name()));
    QVERIFY2(near(at(212, 640), Qt::black), qPrintable(at(212, 640).name()));
    QVERIFY2(near(at(212, 915), Qt::black), qPrintable(at(212, 915).name()));
    // The main window stand-in shows beside the video window.
    QCOMPARE(shot.pixelColor(302, 420), QColor(0x30, 0x30, 0x30));

    // Live-broadcast mode turns the window's translucency off: the picture
    // still shows, centred in the wide window.
    SettingConfig::getInstance()->deviceSize = QSize(1080, 2340);
    m_window->switchAnchorWindow();
    for (int i = 0; i < 3; ++i) {
        m_window->onFrame(frame.get());
        settle(60);
    }
    QVERIFY(m_x.waitForServerGeometry(m_window));
    m_window->repaintRender();
    settle(300);
    const QString anchorPath = saveScreenshot(QStringLiteral("videowindow_live.png"));
    const QImage live(anchorPath);
    const QRect picture(m_window->renderWidget()->mapToGlobal(QPoint(0, 0)), m_window->renderWidget()->size());
    QCOMPARE(m_window->renderWidget()->geometry(), QRect(756, 0, 408, 886));
    QVERIFY2(near(live.pixelColor(picture.center().x(), picture.top() + 20), Qt::white),
             qPrintable(live.pixelColor(picture.center().x(), picture.top() + 20).name()));
    QVERIFY(near(live.pixelColor(picture.center().x(), picture.bottom() - 20), Qt::black));
    QTest::qWait(520);
    m_window->onSwitchFullScreen();
    SettingConfig::getInstance()->setDisplayChange(0);
}

void TestVideoWindow::otherFormatsAreConverted_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("luma");
    QTest::addColumn<int>("grey");
    // Full range: 200 is 200 on screen (as limited range it would be 214).
    QTest::newRow("yuvj420p") << int(AV_PIX_FMT_YUVJ420P) << int(AVCOL_RANGE_JPEG) << 200 << 200;
    QTest::newRow("yuv420p tagged full range") << int(AV_PIX_FMT_YUV420P) << int(AVCOL_RANGE_JPEG) << 200 << 200;
    // 10-bit HEVC: limited-range 504 of 1023 is the 8-bit 126, mid grey.
    QTest::newRow("yuv420p10le") << int(AV_PIX_FMT_YUV420P10LE) << int(AVCOL_RANGE_MPEG) << 504 << 128;
}

void TestVideoWindow::otherFormatsAreConverted()
{
    QFETCH(int, format);
    QFETCH(int, range);
    QFETCH(int, luma);
    QFETCH(int, grey);
    SettingConfig::getInstance()->setDisplayChange(1);
    AVFramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = 540;
    frame->height = 1170;
    frame->color_range = AVColorRange(range);
    QVERIFY(av_frame_get_buffer(frame.get(), 32) >= 0);
    const bool wide = format == AV_PIX_FMT_YUV420P10LE;
    const int mid = wide ? 512 : 128;
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? frame->height : (frame->height + 1) / 2;
        const int value = plane == 0 ? luma : mid;
        for (int row = 0; row < rows; ++row) {
            uint8_t* line = frame->data[plane] + row * frame->linesize[plane];
            if (wide) {
                auto* samples = reinterpret_cast<uint16_t*>(line);
                for (int i = 0; i < frame->linesize[plane] / 2; ++i)
                    samples[i] = uint16_t(value);
            } else {
                std::memset(line, value, size_t(frame->linesize[plane]));
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        m_window->onFrame(frame.get());
        settle(60);
    }
    QCOMPARE(m_window->frameSize(), QSize(540, 1170));
    const QImage picture = m_window->renderWidget()->grabFramebuffer();
    SettingConfig::getInstance()->setDisplayChange(0);
    QVERIFY(!picture.isNull());
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    QVERIFY2(RenderFixture::channelDistance(centre.rgb(), QColor(grey, grey, grey)) <= 3,
             qPrintable(centre.name()));
}

void TestVideoWindow::keepsRatioWhileResized()
{
    // Windowed, the picture keeps its size at the window's corner when the
    // window manager resizes the window.
    showFrame(QSize(1080, 2340));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_x.waitForServerGeometry(m_window));
    const QSize before = m_window->size();
    altDrag(3, m_window->mapToGlobal(QPoint(400, 900)), m_window->mapToGlobal(QPoint(500, 1000)) - QPoint(0, 40));
    QTRY_VERIFY(m_window->size() != before);
    QVERIFY(m_window->width() > before.width());
    QCOMPARE(m_window->renderWidget()->geometry(), QRect(0, 0, 424, 920));

    // In live-broadcast mode an ultra-wide picture fills the window's
    // height at its own ratio, centred, whatever size the user drags to.
    SettingConfig::getInstance()->deviceSize = QSize(1080, 2340);
    m_window->updateShowSize(QSize(2340, 1080), true);
    m_window->switchAnchorWindow();
    QCOMPARE(m_window->size(), QSize(1920, 886));
    QVERIFY(m_x.waitForServerGeometry(m_window));
    const float r = 2340.0f / 1080.0f;
    for (const QPoint delta : {QPoint(-300, -200), QPoint(-400, -150)}) {
        const QSize old = m_window->size();
        // Grab near the bottom-left corner, which is on the screen.
        altDrag(3, m_window->mapToGlobal(QPoint(40, old.height() - 40)),
                m_window->mapToGlobal(QPoint(40 - delta.x(), old.height() - 40 + delta.y())));
        QTRY_VERIFY(m_window->size() != old);
        QVERIFY(m_x.waitForServerGeometry(m_window));
        const QSize now = m_window->size();
        const QRect picture = m_window->renderWidget()->geometry();
        QCOMPARE(picture.height(), now.height());
        QCOMPARE(picture.width(), VideoSizeRules::truncate(float(now.height()) * r));
        QCOMPARE(picture.x(), (now.width() - picture.width()) / 2);
    }
    QTest::qWait(520);
    m_window->onSwitchFullScreen();
}

void TestVideoWindow::ultraWideRenderSize()
{
    showFrame(QSize(1080, 2340));
    // The ultra-wide sizes by the screen height (1080 here); the holder
    // then keeps the picture's ratio at that height.
    m_window->switchExpandingWindow();
    QCOMPARE(m_window->renderWidget()->height(), 753);
    QCOMPARE(m_window->renderWidget()->width(), VideoSizeRules::truncate(753 * (1080.0f / 2340.0f)));
    SettingConfig::getInstance()->isScreenExpanding = true;
    m_window->switchExpandingWindow();
    QCOMPARE(m_window->renderWidget()->height(), 1080);
    // Through the seam on a 720 px screen.
    Utils::setScreenSizeProbe([] { return QSize(1280, 720); });
    m_window->switchExpandingWindow();
    QCOMPARE(m_window->renderWidget()->height(), 432);
}

void TestVideoWindow::holderDeadBand()
{
    VideoKeepRatioWidget holder;
    holder.resize(400, 800);
    auto* held = new QWidget;
    holder.setWidget(held);
    QCOMPARE(held->parentWidget(), &holder);
    QVERIFY(!holder.widgetSize().isValid());
    held->resize(100, 500);
    const float r = 0.5f;
    holder.setWidthHeightRatio(r);
    QCOMPARE(held->geometry(), QRect(0, 0, 250, 500));
    QCOMPARE(holder.widgetSize(), QSize(250, 500));
    // Within a millionth of the ratio: the widget is not laid out again.
    held->setGeometry(5, 6, 70, 80);
    holder.setWidthHeightRatio(r + 0.0000005f);
    QCOMPARE(held->geometry(), QRect(5, 6, 70, 80));
    holder.setWidthHeightRatio(r + 0.00001f);
    QCOMPARE(held->geometry(), QRect(0, 0, 40, 80));
    holder.setWidget(nullptr);
    QCOMPARE(holder.widgetSize(), QSize(40, 80));
}

void TestVideoWindow::cursorBox()
{
    showFrame(QSize(1080, 2340));
    QVERIFY(m_x.waitForServerGeometry(m_window));
    QWidget* render = m_window->renderWidget();
    const QRect global(render->mapToGlobal(QPoint(0, 0)), render->size());
    QCOMPARE(global, QRect(307, 70, 424, 920));
    QCOMPARE(render->devicePixelRatioF(), 1.0);
    QCOMPARE(m_window->videoGlobalRect(), QRect(317, 80, 394, 890));
}

void TestVideoWindow::cursorAlwaysComesBack()
{
    SettingConfig* config = SettingConfig::getInstance();
    config->setIsGame(false);
    QVERIFY(!QApplication::overrideCursor());
    m_window->hideMouseCursor(true);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BlankCursor);
    m_window->hideMouseCursor(true);
    // The phone switches to a game meanwhile: the cursor still comes back.
    config->setIsGame(true);
    m_window->hideMouseCursor(false);
    QVERIFY(!QApplication::overrideCursor());
    // While a game is in front the window does not hide the cursor itself.
    m_window->hideMouseCursor(true);
    QVERIFY(!QApplication::overrideCursor());
    config->setIsGame(false);
    // The session ends with the cursor hidden: back as well.
    m_window->hideMouseCursor(true);
    m_window->resetDisplay();
    QVERIFY(!QApplication::overrideCursor());
    m_window->hideMouseCursor(true);
    m_window->clearInstance();
    QVERIFY(!QApplication::overrideCursor());
    // clearInstance let go of the window: the next session gets a new one.
    m_rec.reset();
    m_session.device.reset();
    VideoContainer* old = m_window;
    ensureSession();
    QVERIFY(m_window != old);
    // A window that goes away with its blank cursor up gives it back too.
    old->hideMouseCursor(true);
    QVERIFY(QApplication::overrideCursor());
    delete old;
    QVERIFY(!QApplication::overrideCursor());
}

void TestVideoWindow::anchorWayBackIsThrottled()
{
    showFrame(QSize(2340, 1080));
    SettingConfig::getInstance()->deviceSize = QSize(1080, 2340);
    QTest::qWait(520);
    m_window->switchAnchorWindow();
    m_window->onSwitchFullScreen();
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    QVERIFY(!m_window->isAnchorMode());
    QCOMPARE(m_window->size(), QSize(1680, 775));
    // A second switch right after is ignored, one 600 ms after the first is
    // carried out (the gap's exact edge is a table test of the rules; a
    // busy machine can stretch a wait of 300 ms past it).
    m_window->switchAnchorWindow();
    m_window->onSwitchFullScreen();
    QVERIFY(m_window->isAnchorMode());
    QCOMPARE(m_window->size(), QSize(1920, 886));
    QTest::qWait(int(qMax<qint64>(0, 600 - sinceFirst.elapsed())));
    m_window->onSwitchFullScreen();
    QVERIFY(!m_window->isAnchorMode());
    QCOMPARE(m_window->size(), QSize(1680, 775));
}

void TestVideoWindow::networkDelayLabel()
{
    auto* label = m_window->renderWidget()->findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->pos(), QPoint(250, 15));
    QCOMPARE(label->font().pointSize(), 15);
    QVERIFY(label->text().isEmpty());
    m_window->showNetworkDelay(true);
    QCOMPARE(label->text(), QString("Network slow"));
    QCOMPARE(label->styleSheet(), QString("QLabel {color: #FF0000;}"));
    m_window->showNetworkDelay(false);
    QCOMPARE(label->text(), QString("Network Normal"));
    QCOMPARE(label->styleSheet(), QString("QLabel {color: #00FF00;}"));
}

void TestVideoWindow::windowManagerMovesResizesAndCloses()
{
    showFrame(QSize(1080, 2340));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_x.waitForServerGeometry(m_window));
    // Frameless, but the window manager may move, resize and close it.
    const QStringList actions =
        netAtomList(m_x.display(), static_cast<unsigned long>(m_window->winId()), "_NET_WM_ALLOWED_ACTIONS");
    QVERIFY2(actions.contains("_NET_WM_ACTION_MOVE"), qPrintable(actions.join(' ')));
    QVERIFY(actions.contains("_NET_WM_ACTION_RESIZE"));
    QVERIFY(actions.contains("_NET_WM_ACTION_CLOSE"));

    const QPoint before = m_window->pos();
    altDrag(1, m_window->mapToGlobal(QPoint(200, 300)), m_window->mapToGlobal(QPoint(200 + 150, 300 + 60)));
    QTRY_COMPARE(m_window->pos(), before + QPoint(150, 60));
    QVERIFY(m_x.waitForServerGeometry(m_window));

    const QSize size = m_window->size();
    altDrag(3, m_window->mapToGlobal(QPoint(size.width() - 20, size.height() - 20)),
            m_window->mapToGlobal(QPoint(size.width() - 120, size.height() - 220)));
    QTRY_COMPARE(m_window->size(), size - QSize(100, 200));

    // Alt+F4, the window manager's close: the window goes away for good.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_x.key("Alt_L", true);
    m_x.tap("F4");
    m_x.key("Alt_L", false);
    QTRY_VERIFY(!m_window);
}

void TestVideoWindow::oneWindowAcrossSessions()
{
    showFrame(QSize(1080, 2340));
    VideoContainer* first = m_window;
    // The session ends as a session ends: its window hidden and reset.
    m_rec.reset();
    m_session.device.reset();
    first->hide();
    first->resetDisplay();
    QCOMPARE(first->frameSize(), QSize(-1, -1));

    // The next session gets the same window, bound to it.
    ensureSession();
    QCOMPARE(static_cast<VideoContainer*>(m_window), first);
    QCOMPARE(m_main->frame->findChildren<VideoContainer*>().size(), 1);
    QCOMPARE(m_main->frame->findChildren<VideoRender*>().size(), 1);
    showFrame(QSize(2340, 1080));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->size(), QSize(1680, 775));
    QCOMPARE(m_rec->videoSizes, (QList<QPair<bool, bool>>{{false, false}}));
    QVERIFY(m_x.waitForServerGeometry(m_window));
    // Input goes to the new session.
    m_x.moveTo(m_window->mapToGlobal(QPoint(40, 50)));
    m_x.click(1);
    QTRY_VERIFY(!m_rec->mouse.isEmpty() && m_rec->mouse.last().type == QEvent::MouseButtonRelease);
    QCOMPARE(m_rec->mouse.last().pos, QPointF(40, 50));
}

void TestVideoWindow::singleWindowMode()
{
    // A change of window mode lets go of the window; the next one lives
    // inside the main window's frame, centred at its top.
    SettingConfig* config = SettingConfig::getInstance();
    m_window->clearInstance();
    VideoContainer* separate = m_window;
    m_rec.reset();
    m_session.device.reset();
    delete separate;
    config->setSingleWindow(true);
    ensureSession();
    QCOMPARE(m_window->windowFlags() & Qt::WindowType_Mask, Qt::SubWindow);
    QVERIFY(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    showFrame(QSize(1080, 2340));
    QVERIFY(!m_window->isWindow());
    QCOMPARE(m_window->geometry(), QRect(7, 0, 424, 920));
    // While a restart for the mode change is pending it stays where it is.
    config->isRestartPending = true;
    m_window->move(0, 30);
    m_window->updatePosition(false, m_window->size());
    QCOMPARE(m_window->pos(), QPoint(0, 30));
    config->isRestartPending = false;
    m_window->updatePosition(false, m_window->size());
    QCOMPARE(m_window->pos(), QPoint(7, 0));
    config->setSingleWindow(false);
    m_window->clearInstance();
}

QTEST_MAIN(TestVideoWindow)
#include "tst_videowindow.moc"
