// Keep-awake against a fake org.freedesktop.ScreenSaver on a private session
// bus (the test's own connection owns the name): the inhibit goes out once
// with the program's name, the cookie the desktop gave is the one handed
// back, and a release that comes before the desktop answered gives the late
// cookie back at once.
#include "KeepAwake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList inhibitApps;
    QList<quint32> unInhibited;
    quint32 nextCookie = 41;
    int replyDelayMs = 0;

public slots:
    quint32 Inhibit(const QString& app, const QString& reason)
    {
        Q_UNUSED(reason)
        inhibitApps.append(app);
        if (replyDelayMs > 0)
            QTest::qWait(replyDelayMs);
        return ++nextCookie;
    }
    void UnInhibit(quint32 cookie) { unInhibited.append(cookie); }
};

class TestKeepAwake : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void inhibitAndRelease();
    void releaseBeforeAnswer();

private:
    FakeScreenSaver m_fake;
};

void TestKeepAwake::initTestCase()
{
    QCoreApplication::setApplicationName("SolvaneStudio");
    QVERIFY2(KeepAwake::sessionBusAvailable(), "the test runs on a private session bus");
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.isConnected());
    QVERIFY(bus.registerObject("/org/freedesktop/ScreenSaver", &m_fake, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService("org.freedesktop.ScreenSaver"));
}

void TestKeepAwake::inhibitAndRelease()
{
    KeepAwake* keep = KeepAwake::instance();
    keep->acquire("Mirroring a phone");
    keep->acquire("again"); // held: nothing more goes out
    QTRY_VERIFY(keep->holdsScreenSaverCookie());
    QCOMPARE(m_fake.inhibitApps, QStringList{"SolvaneStudio"});
    keep->release();
    QVERIFY(!keep->holdsScreenSaverCookie());
    QTRY_COMPARE(m_fake.unInhibited, QList<quint32>{42});
    keep->release(); // nothing held: nothing more goes out
    QTest::qWait(100);
    QCOMPARE(m_fake.unInhibited.size(), 1);
}

void TestKeepAwake::releaseBeforeAnswer()
{
    m_fake.inhibitApps.clear();
    m_fake.unInhibited.clear();
    m_fake.replyDelayMs = 200;
    KeepAwake* keep = KeepAwake::instance();
    keep->acquire("Mirroring a phone");
    keep->release();
    QTRY_COMPARE(m_fake.unInhibited, QList<quint32>{43});
    QVERIFY(!keep->holdsScreenSaverCookie());
}

QTEST_GUILESS_MAIN(TestKeepAwake)
#include "tst_keepawake.moc"
