// Window titles and screens through a real platform: run once under a
// private Xvfb (1920x1080, no window manager) and once offscreen (800x600,
// no X display at all).

#include "Utils.h"
#include "WindowDeviceInfo.h"

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Tells the two runs apart by the platform plugin Qt has loaded, so the same program can expect
// different screens and titles under Xvfb and offscreen.
bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Gives the caller sole ownership, so a window leaves the display when its pointer goes out of
// scope. Returns null if a shown window is not exposed in time; callers check for that before they
// go on.
std::unique_ptr<QWidget> showWindow(const QString& title, bool show = true)
{
    auto widget = std::make_unique<QWidget>();
    widget->setWindowTitle(title);
    widget->resize(200, 100);
    if (show) {
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget.get()))
            return nullptr;
    } else {
        // Without this call Qt would create no native window yet, and the hidden case would prove
        // nothing.
        widget->winId(); // a native window that is never mapped
    }
    QCoreApplication::processEvents();
    return widget;
}

// What getter() answers on a plain worker thread.
template <typename T, typename F>
T onWorkerThread(F getter)
{
    // Written by the worker and read here after wait(), which orders the two accesses, so no lock
    // is needed. The caller is blocked meanwhile: a getter that waited for the GUI thread's event
    // loop would hang here.
    T result{};
    std::unique_ptr<QThread> thread(QThread::create([&] { result = getter(); }));
    thread->start();
    thread->wait();
    return result;
}

} // namespace

// Qt Test runs the slots in the order declared and in one process, so the cached screen values and
// gWindowTitles carry over from case to case. Keep that in mind when adding or moving a case.
class TestWindowProbes : public QObject
{
    Q_OBJECT
private slots:
    void workerSeesStartUpReading(); // first: nothing else has read the screens yet
    void screens();
    void screensFromWorkerThread();
    void titles_data();
    void titles();
    void assistantWindowStaysSeen();
    void windowManagerListPreferred();
};

void TestWindowProbes::workerSeesStartUpReading()
{
    // Start-up reads the screens once on the GUI thread; a worker thread that
    // asks first then already gets this desktop's values.
    WindowDeviceInfo::refreshCache();
    const QSize expected = onX11() ? QSize(1920, 1080) : QSize(800, 600);
    QCOMPARE(onWorkerThread<QSize>([] { return WindowDeviceInfo().getScreenSize(); }), expected);
    QCOMPARE(onWorkerThread<QSize>([] { return Utils::getInstance()->getScreenSize(); }), expected);
    // A range, not a value, because the diagonal depends on the physical size the platform
    // reports. Zero, infinity and NaN all fail it.
    const float inches = onWorkerThread<float>([] { return Utils::getInstance()->getScreenInches(); });
    QVERIFY2(inches > 1.0f && inches < 100.0f, qPrintable(QString::number(inches)));
}

void TestWindowProbes::screens()
{
    const QSize expected = onX11() ? QSize(1920, 1080) : QSize(800, 600);
    QCOMPARE(WindowDeviceInfo().getScreenSize(), expected);
    QCOMPARE(Utils::getInstance()->getScreenSize(), expected);
    const int rate = WindowDeviceInfo().getRefreshRate();
    // Both platforms are expected to report 60, so this needs no split by platform.
    QCOMPARE(rate, 60);
    const float inches = Utils::getInstance()->getScreenInches();
    QVERIFY(std::isfinite(inches));
    QVERIFY2(inches > 1.0f && inches < 100.0f, qPrintable(QString::number(inches)));
}

void TestWindowProbes::screensFromWorkerThread()
{
    // The GUI thread's last reading, never a touch of the screen objects.
    const QSize size = WindowDeviceInfo().getScreenSize();
    // Taken on the GUI thread as the reference for the worker readings below.
    const float inches = Utils::getInstance()->getScreenInches();
    QCOMPARE(onWorkerThread<QSize>([] { return WindowDeviceInfo().getScreenSize(); }), size);
    QCOMPARE(onWorkerThread<int>([] { return WindowDeviceInfo().getRefreshRate(); }), 60);
    QCOMPARE(onWorkerThread<float>([] { return Utils::getInstance()->getScreenInches(); }), inches);
    // Proves that the helper really leaves the GUI thread; otherwise the comparisons above would
    // show nothing.
    QVERIFY(!onWorkerThread<bool>([] { return WindowDeviceInfo::onGuiThread(); }));
}

void TestWindowProbes::titles_data()
{
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("expectedNew");
    // Two windows named "T" must add a single "T" to the list.
    QTest::newRow("same title twice") << QStringList{"T", "T"} << QStringList() << QStringList{"T"};
    QTest::newRow("hidden window") << QStringList{"Shown"} << QStringList{"Hidden"} << QStringList{"Shown"};
    QTest::newRow("unicode") << QStringList{QStringLiteral("录像 — été")} << QStringList()
                             << QStringList{QStringLiteral("录像 — été")};
    QTest::newRow("untitled") << QStringList{QString()} << QStringList() << QStringList();
}

void TestWindowProbes::titles()
{
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, expectedNew);
    // Keeps the windows alive while titles are collected, and closes them on return, also when a
    // check fails early.
    std::vector<std::unique_ptr<QWidget>> windows;
    for (const QString& title : shown) {
        windows.push_back(showWindow(title));
        QVERIFY(windows.back());
    }
    for (const QString& title : hidden)
        windows.push_back(showWindow(title, false));

    QStringList before;
    {
        // Held just for the copy and released before collectWindowTitles(), so a lock taken there
        // on the same mutex cannot deadlock.
        QMutexLocker lock(&gWindowTitlesMutex);
        before = gWindowTitles;
    }
    const int result = Utils::getInstance()->collectWindowTitles();
    QStringList added;
    {
        QMutexLocker lock(&gWindowTitlesMutex);
        // Relies on new titles being appended at the end: with 2 entries before and 3 after,
        // mid(2) yields the one new title.
        added = gWindowTitles.mid(before.size());
    }
    if (!onX11()) {
        // Without an X display the call reports 0 and must leave the list as it was.
        QCOMPARE(result, 0);
        QVERIFY(added.isEmpty());
        return;
    }
    QCOMPARE(result, 1);
    // Qt names an untitled window after the program; leave those out.
    added.removeAll(QCoreApplication::applicationName());
    // The name may come from the application name or from the program file, so both are dropped;
    // the "untitled" row then expects an empty list.
    added.removeAll(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QCOMPARE(added, expectedNew);
}

// The answer follows the collected titles, not the windows open right now: false until a
// collection has seen the title, then still true after the window has closed and another
// collection has run.
void TestWindowProbes::assistantWindowStaysSeen()
{
    if (!onX11())
        QSKIP("window titles need an X display");
    const QString assistant = Utils::tencentLiveAssistantName();
    QVERIFY(!Utils::getInstance()->isTencentLiveWindowOpen());
    {
        auto window = showWindow(assistant);
        QVERIFY(window);
        QVERIFY(!Utils::getInstance()->isTencentLiveWindowOpen()); // not collected yet
        QCOMPARE(Utils::getInstance()->collectWindowTitles(), 1);
        QVERIFY(Utils::getInstance()->isTencentLiveWindowOpen());
    }
    // Lets the closing of the window be handled, so the second collection runs without it.
    QCoreApplication::processEvents();
    QCOMPARE(Utils::getInstance()->collectWindowTitles(), 1);
    QVERIFY(Utils::getInstance()->isTencentLiveWindowOpen());
}

// Plays a window manager: publishes _NET_CLIENT_LIST on the root window.
void TestWindowProbes::windowManagerListPreferred()
{
    if (!onX11())
        QSKIP("window titles need an X display");
    auto managed = showWindow(QStringLiteral("Managed"));
    auto unmanaged = showWindow(QStringLiteral("Unmanaged"));
    QVERIFY(managed && unmanaged);

    // A connection of its own, separate from Qt's, to the display named by the environment.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The 0 asks the server to create the atom if it does not exist yet, and 16 is the length of
    // the name. The reply is allocated by xcb and freed below.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 16, "_NET_CLIENT_LIST"), nullptr);
    QVERIFY(atom);
    const xcb_window_t list[] = {xcb_window_t(managed->winId())};
    // Lists one of the two visible windows, so the result shows whether the probe took this list
    // or walked all windows.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_WINDOW, 32, 1, list);
    // A round trip, so the property is set before the probe looks.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    QCOMPARE(Utils::getInstance()->collectWindowTitles(), 1);
    // A property on the root window outlives the client that set it, so it is deleted before
    // disconnecting.
    xcb_delete_property(c, root, atom->atom);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::free(atom);
    xcb_disconnect(c);

    QMutexLocker lock(&gWindowTitlesMutex);
    // The whole list is searched, including titles left by earlier cases, so no other case may
    // collect a window named "Unmanaged".
    QVERIFY(gWindowTitles.contains(QStringLiteral("Managed")));
    QVERIFY(!gWindowTitles.contains(QStringLiteral("Unmanaged")));
}

QTEST_MAIN(TestWindowProbes)
#include "tst_windowprobes.moc"
