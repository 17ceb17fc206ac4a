// The platform layer's rules, each against the real facility where the
// machine has it: the lock file and its stale-owner rule with a process
// that really died, file permissions on real files, a fake /sys/class/net.
#include "DesktopScale.h"
#include "LocalAddresses.h"
#include "QpaPlatformChoice.h"
#include "SingleInstanceGuard.h"
#include "ToolPath.h"
#include "UsbHotplugWatcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

namespace {

// Counts over the whole process, so a test has to compare it with a value taken beforehand.
int gInfoLines = 0;
QtMessageHandler gPrevious = nullptr;
void countingHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    if (msg.contains(QLatin1String("USB watch off")))
        ++gInfoLines;
    // Passes every message on, counted or not, so the test log stays complete.
    if (gPrevious)
        gPrevious(type, context, msg);
}

// Another process that takes the program's lock on `path` the way the
// program does (a POSIX record lock) and, with forkChild, then forks a child
// that keeps the descriptor and never runs another program: the state a
// bridge command's child is in when its parent is killed in that instant.
// Ready once it printed "locked".
bool startHolder(QProcess& holder, const QString& path, bool forkChild, qint64* childPid = nullptr)
{
    // The mode 'a+' creates the file if needed and never truncates it. A lock held elsewhere makes
    // lockf raise, so "locked" is not printed. The flush is needed because output to a pipe is
    // buffered and would otherwise sit there during the sleep.
    const QString script = QStringLiteral(
        "import fcntl, os, sys, time\n"
        "f = open(sys.argv[1], 'a+')\n"
        "fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
        "child = 0\n"
        "if sys.argv[2] == '1':\n"
        "    child = os.fork()\n"
        "    if child == 0:\n"
        "        time.sleep(60)\n"
        "        os._exit(0)\n"
        "print('locked', child, flush=True)\n"
        "time.sleep(60)\n");
    holder.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path, forkChild ? "1" : "0"});
    if (!holder.waitForStarted(5000))
        return false;
    // Waits for a whole line, as output may arrive in pieces. If the script ends early without
    // printing one, waitForReadyRead() fails and so does the start.
    while (!holder.canReadLine()) {
        if (!holder.waitForReadyRead(5000))
            return false;
    }
    // The line reads like "locked 4711", or "locked 0" without a forked child. value() yields an
    // empty word when one is missing, so a short line gives process id 0 and no crash.
    const QByteArray line = holder.readLine();
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.value(0) != "locked")
        qWarning() << "holder said" << line << holder.readAllStandardError();
    if (childPid)
        *childPid = words.value(1).toLongLong();
    return words.value(0) == "locked";
}
} // namespace

class TestPlatformLayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void guardHeldByLiveOwner();
    void guardTakesOverAfterDeadOwner();
    void guardUnavailableFolder();
    void guardDefaultPathInRuntimeFolder();

    void xftDpi_data();
    void xftDpi();
    void scale_data();
    void scale();

    void usbIds_data();
    void usbIds();
    void usbVendorMatch();
    void usbWatchWithoutUdev();

    void toolPathAbsolute_data();
    void toolPathAbsolute();
    void toolPathPermissions_data();
    void toolPathPermissions();

    void reachableAddresses();
    void physicalInterface();

    void platformChoice_data();
    void platformChoice();

private:
    // Shared by the tests, each of which uses file names of its own in it. The folder is deleted
    // together with this object.
    QTemporaryDir m_dir;
};

void TestPlatformLayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    gPrevious = qInstallMessageHandler(countingHandler);
}

void TestPlatformLayer::guardHeldByLiveOwner()
{
    const QString path = m_dir.filePath("live.lock");
    QProcess holder;
    QVERIFY(startHolder(holder, path, false));
    // Turned away while the owner runs, however old its lock is.
    {
        QFile lockFile(path);
        QVERIFY(lockFile.open(QIODevice::ReadWrite));
        // Two days back, to show that the age of the file plays no part in who owns the lock. The
        // file is closed again before the guard first tries.
        QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    }
    SingleInstanceGuard guard(path);
    QCOMPARE(guard.tryAcquire(), SingleInstanceGuard::Result::HeldByOther);
    QVERIFY(!guard.isHeld());
    holder.kill();
    // The lock goes away when its owner ends, so the next attempt must not start before the
    // process is really gone.
    holder.waitForFinished();

    QCOMPARE(guard.tryAcquire(), SingleInstanceGuard::Result::Acquired);
    QCOMPARE(guard.tryAcquire(), SingleInstanceGuard::Result::Acquired); // again: still ours
    // A POSIX record lock belongs to the process, and closing any descriptor of the file drops it.
    // This second one stays open until the function ends, after release(), so it does not disturb
    // the guard.
    QFile content(path);
    QVERIFY(content.open(QIODevice::ReadOnly));
    QCOMPARE(content.readAll(), QByteArray::number(QCoreApplication::applicationPid()) + "\n");
    // Released, the next copy gets it.
    guard.release();
    QProcess next;
    // The holder asks without waiting, so its success proves that release() gave the lock up while
    // this process goes on running.
    QVERIFY(startHolder(next, path, false));
    next.kill();
    next.waitForFinished();
}

void TestPlatformLayer::guardTakesOverAfterDeadOwner()
{
    // The owner is killed (kill -9) while a child it forked still holds the
    // lock file open and never ran its program: the lock is free at once.
    const QString path = m_dir.filePath("stale.lock");
    QProcess holder;
    qint64 child = 0;
    QVERIFY(startHolder(holder, path, true, &child));
    QVERIFY(child > 0);
    SingleInstanceGuard guard(path);
    // First shows that the lock is really held, or the takeover further down would prove nothing.
    QCOMPARE(guard.tryAcquire(), SingleInstanceGuard::Result::HeldByOther);
    holder.kill(); // SIGKILL: the child stays, orphaned
    QVERIFY(holder.waitForFinished());
    // Signal 0 delivers nothing and only asks whether the process exists. The child is alive with
    // the file open, yet a record lock is not inherited by fork(), so it does not keep the guard
    // out. A lock tied to the open file would still be held here.
    QVERIFY(::kill(pid_t(child), 0) == 0);
    QCOMPARE(guard.tryAcquire(), SingleInstanceGuard::Result::Acquired);
    QVERIFY(guard.isHeld());
    ::kill(pid_t(child), SIGKILL);
}

void TestPlatformLayer::guardUnavailableFolder()
{
    // The lock's folder cannot exist (its parent is a file): the program is
    // not a second copy and starts as usual.
    const QString file = m_dir.filePath("plain-file");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    SingleInstanceGuard guard(file + "/qvx.lock");
    // A separate result from HeldByOther, so the caller can tell a folder that cannot be used from
    // a second copy.
    QCOMPARE(guard.tryAcquire(), SingleInstanceGuard::Result::Unavailable);
    QVERIFY(!guard.isHeld());
}

void TestPlatformLayer::guardDefaultPathInRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The environment has to provide this folder; without it the test fails and is not skipped.
    QVERIFY(!runtime.isEmpty());
    QCOMPARE(SingleInstanceGuard::defaultLockPath(), runtime + "/qvx.lock");
}

void TestPlatformLayer::xftDpi_data()
{
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<double>("dpi");
    QTest::newRow("tab") << QByteArray("Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n") << 120.0;
    QTest::newRow("blanks") << QByteArray("Xft.dpi:  144.5  \n") << 144.5;
    // A later line overrides an earlier one, so the search must not stop at the first match.
    QTest::newRow("last wins") << QByteArray("Xft.dpi:\t96\nXft.dpi:\t192\n") << 192.0;
    QTest::newRow("missing") << QByteArray("Xcursor.size:\t24\n") << 0.0;
    // The text Xft.dpi occurs within this name, so the whole resource name has to match and not
    // just a part of it.
    QTest::newRow("other name") << QByteArray("*Xft.dpi.extra:\t120\n") << 0.0;
    QTest::newRow("zero") << QByteArray("Xft.dpi:\t0\n") << 0.0;
    QTest::newRow("negative") << QByteArray("Xft.dpi:\t-96\n") << 0.0;
    QTest::newRow("text") << QByteArray("Xft.dpi:\tlarge\n") << 0.0;
    // Qt's number parsing accepts "nan" and "inf", so a successful conversion is not enough. As
    // with zero and negative values, the answer is 0, which stands for no usable value.
    QTest::newRow("nan") << QByteArray("Xft.dpi:\tnan\n") << 0.0;
    QTest::newRow("inf") << QByteArray("Xft.dpi:\tinf\n") << 0.0;
    QTest::newRow("empty") << QByteArray() << 0.0;
}

void TestPlatformLayer::xftDpi()
{
    QFETCH(QByteArray, resources);
    QFETCH(double, dpi);
    QCOMPARE(DesktopScale::xftDpiFrom(resources), dpi);
}

void TestPlatformLayer::scale_data()
{
    QTest::addColumn<double>("xftDpi");
    QTest::addColumn<QByteArray>("qt");
    QTest::addColumn<QByteArray>("gdk");
    QTest::addColumn<double>("scale");
    // 120 / 96 = 1.25. A usable Xft value wins even though both other sources are set.
    QTest::newRow("xft 120") << 120.0 << QByteArray("2") << QByteArray("3") << 1.25;
    QTest::newRow("xft 144") << 144.0 << QByteArray() << QByteArray() << 1.5;
    QTest::newRow("qt") << 0.0 << QByteArray("1.75") << QByteArray("2") << 1.75;
    QTest::newRow("gdk") << 0.0 << QByteArray() << QByteArray("2") << 2.0;
    // An unusable value counts as absent, so the next source is asked: 0 for qt is passed over and
    // gdk gives 2. Only when nothing usable is left does the scale fall back to 1.
    QTest::newRow("qt unusable") << 0.0 << QByteArray("0") << QByteArray("2") << 2.0;
    QTest::newRow("none") << 0.0 << QByteArray() << QByteArray() << 1.0;
    QTest::newRow("garbage") << 0.0 << QByteArray("x") << QByteArray("-2") << 1.0;
    QTest::newRow("nan dpi") << std::numeric_limits<double>::quiet_NaN() << QByteArray() << QByteArray() << 1.0;
    QTest::newRow("inf dpi") << std::numeric_limits<double>::infinity() << QByteArray() << QByteArray() << 1.0;
    QTest::newRow("inf qt") << 0.0 << QByteArray("inf") << QByteArray() << 1.0;
}

void TestPlatformLayer::scale()
{
    QFETCH(double, xftDpi);
    QFETCH(QByteArray, qt);
    QFETCH(QByteArray, gdk);
    QFETCH(double, scale);
    const double got = DesktopScale::scaleFrom(xftDpi, qt, gdk);
    // Holds for every row apart from the expected number: the result can always be used as a
    // factor, whatever the inputs were.
    QVERIFY(std::isfinite(got) && got > 0);
    QCOMPARE(got, scale);
}

void TestPlatformLayer::usbIds_data()
{
    QTest::addColumn<QString>("idVendor");
    QTest::addColumn<QString>("idModel");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("model");
    // The product text has three parts split by slashes: vendor, model and a third that is not
    // used. The separate ids come first, and the text is the fallback.
    QTest::newRow("udev ids") << "2c9e" << "1234" << "2c9e/1234/100" << "2c9e" << "1234";
    QTest::newRow("upper case") << "2C9E" << "00A1" << "" << "2c9e" << "00a1";
    QTest::newRow("product only") << "" << "" << "18d1/4ee7/440" << "18d1" << "4ee7";
    // Hexadecimal digits are filled up to four places, so 5 becomes 0005 and a becomes 000a. Ids
    // from either source then have the same form.
    QTest::newRow("short digits") << "" << "" << "5/a/1" << "0005" << "000a";
    QTest::newRow("nothing") << "" << "" << "" << "" << "";
    QTest::newRow("malformed") << "zzzz" << "" << "nonsense" << "" << "";
    // Five digits exceed a 16 bit id. The result is empty, not a shortened number that could match
    // another device.
    QTest::newRow("too large") << "12345" << "" << "" << "" << "";
}

void TestPlatformLayer::usbIds()
{
    QFETCH(QString, idVendor);
    QFETCH(QString, idModel);
    QFETCH(QString, product);
    QFETCH(QString, vendor);
    QFETCH(QString, model);
    QCOMPARE(UsbHotplugWatcher::vendorFrom(idVendor, product), vendor);
    QCOMPARE(UsbHotplugWatcher::productFrom(idModel, product), model);
}

void TestPlatformLayer::usbVendorMatch()
{
    QVERIFY(UsbHotplugWatcher::matchesVendor("2c9e", "2C9E"));
    QVERIFY(UsbHotplugWatcher::matchesVendor("2C9E", "2C9E"));
    QVERIFY(!UsbHotplugWatcher::matchesVendor("18d1", "2C9E"));
    // A device whose vendor is unknown must not pass as a match.
    QVERIFY(!UsbHotplugWatcher::matchesVendor("", "2C9E"));
}

void TestPlatformLayer::usbWatchWithoutUdev()
{
    // With a daemon present start() could succeed, and the refusal tested here would not occur.
    if (QFile::exists("/run/udev/control"))
        QSKIP("a udev daemon runs here");
    const int before = gInfoLines;
    UsbHotplugWatcher a(QStringLiteral("2C9E"));
    QSignalSpy events(&a, &UsbHotplugWatcher::deviceChanged);
    QVERIFY(!a.start());
    QVERIFY(!a.isWatching());
    UsbHotplugWatcher b(QStringLiteral("2C9E"));
    // The second watcher is refused like the first but adds no line of its own, which the count
    // below relies on.
    QVERIFY(!b.start());
    // Said once per process, whatever the number of watchers.
    QCOMPARE(gInfoLines, before + 1);
    // Runs the event loop for a moment, so a signal that was queued or sent by a timer would show
    // up in the spy.
    QTest::qWait(50);
    QCOMPARE(events.count(), 0);
}

void TestPlatformLayer::toolPathAbsolute_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("result");
    // The four steps up leave bin, src, build and solvane in turn, which ends at /opt.
    QTest::newRow("relative") << "../../../../third_party/adb/win/adb.exe" << "/opt/solvane/build/src/bin"
                              << "/opt/third_party/adb/win/adb.exe";
    // A bare name is taken from the program's folder and not looked up in PATH.
    QTest::newRow("bare name") << "qdb" << "/opt/solvane/bin" << "/opt/solvane/bin/qdb";
    QTest::newRow("absolute") << "/usr/bin/adb" << "/opt/solvane/bin" << "/usr/bin/adb";
    QTest::newRow("absolute cleaned") << "/usr/./bin//adb" << "/x" << "/usr/bin/adb";
    QTest::newRow("folder") << "../keymap/" << "/opt/solvane/bin" << "/opt/solvane/keymap";
    QTest::newRow("empty") << "" << "/opt" << "";
    // Without a base the result is empty; a path left relative would depend on the current
    // directory.
    QTest::newRow("no program folder") << "qdb" << "" << "";
}

void TestPlatformLayer::toolPathAbsolute()
{
    QFETCH(QString, path);
    QFETCH(QString, base);
    QFETCH(QString, result);
    QCOMPARE(ToolPath::absoluteAgainst(path, base), result);
}

void TestPlatformLayer::toolPathPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("safe");
    // The modes are octal. A file is refused as soon as group (020) or others (002) may write to
    // it, as in 0775 and 0757. The execute bit is not asked for, so 0644 passes.
    QTest::newRow("0755") << 0755 << true;
    QTest::newRow("0700") << 0700 << true;
    QTest::newRow("0644 data") << 0644 << true;
    QTest::newRow("0775 group-writable") << 0775 << false;
    QTest::newRow("0757 world-writable") << 0757 << false;
    QTest::newRow("0777") << 0777 << false;
}

void TestPlatformLayer::toolPathPermissions()
{
    QFETCH(int, mode);
    QFETCH(bool, safe);
    // Base 8 puts the mode into the name, as in tool-755, so each row works on its own file in the
    // shared folder.
    const QString file = m_dir.filePath(QStringLiteral("tool-%1").arg(mode, 0, 8));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // Set explicitly, because the mode a new file gets depends on the umask of the process.
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    QCOMPARE(ToolPath::unsafeReason(file).isEmpty(), safe);
    // Ties the two functions together: resolveFile() returns the path itself exactly when
    // unsafeReason() has nothing to say.
    QCOMPARE(ToolPath::resolveFile(file, "QVX_TEST_PATH") == file, safe);

    // A link counts as what it points to.
    const QString link = file + ".link";
    // On Linux a link's own mode reads as 0777, so judging the link itself would refuse every row.
    QVERIFY(QFile::link(file, link));
    QCOMPARE(ToolPath::unsafeReason(link).isEmpty(), safe);
}

void TestPlatformLayer::reachableAddresses()
{
    using I = LocalAddresses::Interface;
    // Builds one interface from plain values, so the filter can be tested without depending on the
    // machine's network.
    auto iface = [](const char* name, bool up, bool running, bool loopback, bool physical,
                    QList<QHostAddress> addresses) {
        I i;
        i.name = name;
        i.up = up;
        i.running = running;
        i.loopback = loopback;
        i.physical = physical;
        i.addresses = addresses;
        return i;
    };
    const QList<I> interfaces = {
        iface("lo", true, true, true, false, {QHostAddress("127.0.0.1"), QHostAddress("::1")}),
        iface("docker0", true, true, false, false, {QHostAddress("172.17.0.1")}),
        iface("wlan0", true, true, false, true, {QHostAddress("fe80::1"), QHostAddress("192.168.1.5")}),
        iface("eth1", true, false, false, true, {QHostAddress("10.0.0.7")}),  // cable out
        iface("eth2", false, false, false, true, {QHostAddress("10.0.1.7")}), // switched off
        iface("eth0", true, true, false, true, {QHostAddress("192.168.2.9")}),
        iface("virbr0", true, true, false, false, {QHostAddress("192.168.122.1")}),
    };
    const QList<QHostAddress> got = LocalAddresses::reachableIpv4(interfaces);
    // Physical interfaces come first, then the virtual ones, each group in its input order, so
    // wlan0 and eth0 precede docker0. Loopback, eth1 without a running link, eth2 that is down and
    // the IPv6 address of wlan0 drop out.
    const QList<QHostAddress> want = {QHostAddress("192.168.1.5"), QHostAddress("192.168.2.9"),
                                      QHostAddress("172.17.0.1"), QHostAddress("192.168.122.1")};
    QCOMPARE(got, want);

    // This machine: never a loopback address, only IPv4.
    for (const QHostAddress& a : LocalAddresses::reachableIpv4()) {
        QCOMPARE(a.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(!a.isLoopback());
    }
}

void TestPlatformLayer::physicalInterface()
{
    const QString sys = m_dir.filePath("sysnet");
    // In /sys/class/net an interface backed by hardware has a "device" entry, and a virtual one
    // has none. The fake tree copies just that difference.
    QVERIFY(QDir().mkpath(sys + "/wlan0/device"));
    QVERIFY(QDir().mkpath(sys + "/docker0"));
    QVERIFY(LocalAddresses::isPhysical("wlan0", sys));
    QVERIFY(!LocalAddresses::isPhysical("docker0", sys));
    QVERIFY(!LocalAddresses::isPhysical("missing", sys));
    // No folder is given here, so this one asks the real system, where loopback has no device
    // behind it.
    QVERIFY(!LocalAddresses::isPhysical("lo"));
}

void TestPlatformLayer::platformChoice_data()
{
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("result");
    // The answer is xcb only when the user chose nothing, the session is Wayland and an X display
    // exists too. An empty answer means that nothing is to be set.
    QTest::newRow("wayland with xwayland") << QByteArray() << QByteArray("wayland") << QByteArray("wayland-0")
                                           << QByteArray(":0") << QByteArray("xcb");
    // The session type may be missing; a Wayland display name is enough to recognise the session.
    QTest::newRow("wayland display only") << QByteArray() << QByteArray() << QByteArray("wayland-0")
                                          << QByteArray(":1") << QByteArray("xcb");
    QTest::newRow("user's choice kept") << QByteArray("wayland") << QByteArray("wayland") << QByteArray("wayland-0")
                                        << QByteArray(":0") << QByteArray();
    // Without an X display xcb could not connect, so the choice stays with Qt.
    QTest::newRow("no xwayland") << QByteArray() << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray()
                                 << QByteArray();
    QTest::newRow("x11 session") << QByteArray() << QByteArray("x11") << QByteArray() << QByteArray(":0")
                                 << QByteArray();
}

void TestPlatformLayer::platformChoice()
{
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, result);
    QCOMPARE(QpaPlatformChoice::platformFor(qpa, session, wayland, display), result);
}

// Runs with a QCoreApplication only, so no display is needed. The choice of platform is tested as
// a function of its four inputs and not by starting a GUI.
QTEST_GUILESS_MAIN(TestPlatformLayer)
#include "tst_platformlayer.moc"
