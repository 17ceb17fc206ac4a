// Setting announcements carried out on a real session: the fake phone reads
// off its control stream exactly the setting-value, view-scale and usage
// messages each announcement makes, followed by one PC-information report
// (none for a new window mode, which restarts the program instead), and the
// session's video window gets the changes it is asked for.
#include "DeviceTestSupport.h"

#include "AppExit.h"
#include "SettingAnnouncement.h"
#include "SettingConfig.h"
#include "WindowDeviceInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Owner = SettingAnnouncement::Owner;
using Setup = std::function<void(SettingConfig*)>;

// Builds the bytes expected on the control stream for a text message: type byte 12, the length as
// 16 bits with the high byte first, then the text without a terminator. A text of 300 bytes starts
// 0c 01 2c. The length field holds at most 65535.
QByteArray longText(const QByteArray& text)
{
    QByteArray out;
    out.append(char(12));
    out.append(char((text.size() >> 8) & 0xff));
    out.append(char(text.size() & 0xff));
    return out + text;
}

// Tells the report from other long texts by its opening characters, so it depends on the indented
// layout and on this key coming first. If either changed, the report would count as an ordinary
// message and the comparison in messages() would fail.
bool isPcReport(const ControlRecord& r)
{
    return r.type == ControlRecord::LongText && r.textBytes.startsWith("{\n    \"usb_screen_projection_used\"");
}

// The owner's usage-text function, as the main window and the tool bar
// build it.
void sendUsage(Device* device, const QString& key, int value)
{
    // Indented output gives the four-space layout and final newline that the hunting mode row
    // spells out byte for byte.
    QJsonObject inner;
    inner.insert(key, value);
    QJsonObject outer;
    outer.insert("gameCollectData", inner);
    device->sendBuryPointText(QString::fromUtf8(QJsonDocument(outer).toJson(QJsonDocument::Indented)));
}

} // namespace

// QtTest carries table columns as meta types, so both types need declaring before addColumn() and
// QFETCH can use them. The macro has to stand outside the namespace.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Owner)

class TestAnnouncementSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest calls init() and cleanup() around each row of messages() too, so every row gets a new
    // phone and session. What a row's setup writes to SettingConfig is not undone here.
    void init();
    void cleanup();
    void messages_data();
    void messages();
    void windowModeRestarts();
    void noReportAfterSessionEnded();

private:
    // Returns false instead of using QVERIFY, which would only leave this helper; init() turns the
    // result into a test failure.
    bool standUp();
    // Announces and waits for the messages and the one report after them.
    QList<ControlRecord> announce(SettingType type, Owner owner, int expectedMessages, bool report = true);

    // Members are destroyed in reverse order: the rig goes before the FakeAdb it was given, and
    // that before the directory holding its path.
    QTemporaryDir m_dir;
    std::unique_ptr<FakeAdb> m_adb;
    std::unique_ptr<Rig> m_rig;
    // Becomes null when the device is deleted, so cleanup() can delete again after a test that has
    // already ended the session.
    QPointer<Device> m_device;
    QList<int> m_exitCodes;
};

void TestAnnouncementSession::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_adb = std::make_unique<FakeAdb>(m_dir.filePath("adb"));
    m_adb->exportEnvironment();
    Doubles::install();
    // Exit requests are noted here, which lets windowModeRestarts() check the code and messages()
    // check that there was none.
    AppExit::setHandler([this](int code) { m_exitCodes << code; });
    // A fixed rate makes the pc_rate of 144 in the high fps row independent of the screen the test
    // runs on.
    WindowDeviceInfo::setRefreshRateProbe([] { return 144; });
}

void TestAnnouncementSession::init()
{
    m_exitCodes.clear();
    CallLog::clear();
    QVERIFY(standUp());
}

void TestAnnouncementSession::cleanup()
{
    // The device goes before the rig that holds the phone it talks to. The pointer may be null by
    // now, which delete accepts.
    delete m_device.data();
    m_rig.reset();
    QTest::qWait(50);
}

bool TestAnnouncementSession::standUp()
{
    m_rig = std::make_unique<Rig>(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    c.heartbeatMs = 1000;
    if (!m_rig->start(Rig::Road::Wireless, c))
        return false;
    m_device = new Device(m_rig->params(), nullptr);
    // The spy must exist before connecting starts, or a signal sent during the connect call would
    // be missed.
    QSignalSpy connected(m_device.data(), &Device::deviceConnect);
    if (!m_rig->connectWirelessWhenListening(m_device))
        return false;
    // The count is looked at first because wait() only notices a new signal; one that had already
    // arrived would otherwise cost 15 seconds and a false failure.
    if (!(connected.count() > 0 || connected.wait(15000)))
        return false;
    // The session's own reports after connecting are in before the test's.
    QTest::qWait(1500);
    // announce() counts records from zero, so a leftover connection report would be taken for one
    // of its own.
    m_rig->phone()->clearRecords();
    CallLog::clear();
    return true;
}

QList<ControlRecord> TestAnnouncementSession::announce(SettingType type, Owner owner, int expectedMessages,
                                                       bool report)
{
    SettingAnnouncement::OwnerHooks hooks;
    Device* device = m_device;
    hooks.sendUsage = [device](const QString& key, int value) { sendUsage(device, key, value); };
    SettingAnnouncement::announce(type, {owner, true}, m_device, hooks);
    // An effect with two messages waits for three records, the report included. With nothing
    // expected the wait is skipped. A timeout is not reported here but shows up as missing records
    // in the caller's checks.
    const int total = expectedMessages + (report ? 1 : 0);
    if (total > 0)
        m_rig->phone()->waitForRecords(total, 15000);
    QTest::qWait(300); // nothing more comes
    return m_rig->phone()->records();
}

void TestAnnouncementSession::messages_data()
{
    // The setting type travels as an int, since only Setup and Owner are declared as meta types;
    // messages() casts it back.
    QTest::addColumn<int>("type");
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QList<QByteArray>>("expected"); // raw control messages before the report
    QTest::addColumn<QStringList>("window");         // calls the video window gets
    const Owner mw = Owner::MainWindow, tb = Owner::ToolBar;
    QTest::newRow("microphone") << int(ST_AUDIO_SOURCE) << mw << Setup([](SettingConfig* c) { c->setAudioSource(3); })
                                << QList<QByteArray>{longText("{\n    \"set_sound_control\": \"3\"\n}\n")}
                                << QStringList();
    QTest::newRow("quality") << int(ST_DISPLAY_QUALITY) << tb << Setup([](SettingConfig* c) { c->setDisplayQuality(4); })
                             << QList<QByteArray>{longText("{\n    \"frame_bit_control\": \"4\"\n}\n")} << QStringList();
    QTest::newRow("frame-rate limit") << int(ST_FPS_LIMIT) << mw << Setup([](SettingConfig* c) { c->isFpsControl = true; })
                                      << QList<QByteArray>{longText("{\n    \"frame_rate_control\": \"1\"\n}\n")}
                                      << QStringList();
    // One setting makes two messages here, and their order counts because the lists are compared
    // item by item.
    QTest::newRow("effect step2")
        << int(ST_AUDIO_EFFECT) << mw << Setup([](SettingConfig* c) { c->setAudioEffect(4); })
        << QList<QByteArray>{longText("{\n    \"set_sound_dts_status\": \"1\"\n}\n"),
                             longText("{\n    \"set_sound_dts_type\": \"0\"\n}\n")}
        << QStringList();
    QTest::newRow("effect step3")
        << int(ST_AUDIO_EFFECT) << tb << Setup([](SettingConfig* c) { c->setAudioEffect(5); })
        << QList<QByteArray>{longText("{\n    \"set_sound_dts_status\": \"0\"\n}\n"),
                             longText("{\n    \"set_sound_dts_type\": \"0\"\n}\n")}
        << QStringList();
    QTest::newRow("effect headset") << int(ST_AUDIO_EFFECT) << mw << Setup([](SettingConfig* c) { c->setAudioEffect(2); })
                                    << QList<QByteArray>{longText("{\n    \"set_sound_dts_type\": \"2\"\n}\n")}
                                    << QStringList();
    QTest::newRow("privacy off") << int(ST_PRIVACY_MODE) << tb << Setup([](SettingConfig* c) { c->isPrivacyMode = false; })
                                 << QList<QByteArray>{longText("{\n    \"private_mode_switch\": \"0\"\n}\n")}
                                 << QStringList();
    // The main window's message also carries the probed refresh rate; the tool bar's row below
    // expects the same switch without it.
    QTest::newRow("high fps, main window")
        << int(ST_WIRELESS_HIGH_FPS) << mw << Setup([](SettingConfig* c) { c->setHighFps(true); })
        << QList<QByteArray>{longText("{\n    \"pc_rate\": \"144\",\n    \"support_high_fps\": \"1\"\n}\n")}
        << QStringList();
    QTest::newRow("high fps, tool bar") << int(ST_WIRELESS_HIGH_FPS) << tb << Setup([](SettingConfig* c) { c->setHighFps(true); })
                                        << QList<QByteArray>{longText("{\n    \"support_high_fps\": \"1\"\n}\n")}
                                        << QStringList();
    // The usage text comes back through the sendUsage hook that announce() supplies, not as a
    // plain setting message.
    QTest::newRow("hunting mode")
        << int(ST_HUNTING_MODE) << tb << Setup([](SettingConfig* c) { c->isHuntingMode = true; })
        << QList<QByteArray>{longText("{\n    \"gameCollectData\": {\n        \"pc_hunt_mode\": 1\n    }\n}\n")}
        << QStringList{"window repaintRender"};
    // Spelled in hex because its first byte is 0x0d, where longText() writes 12.
    QTest::newRow("ultra-wide, tool bar")
        << int(ST_ULTRA_WIDE_ANGLE) << tb << Setup([](SettingConfig* c) { c->isScreenExpanding = true; })
        << QList<QByteArray>{QByteArray::fromHex("0D000131")}
        << QStringList{"window switchExpandingWindow"};
    // No message is expected, so announce() waits for the report alone.
    QTest::newRow("badge on") << int(ST_FPS_DISPLAY) << mw << Setup([](SettingConfig* c) { c->setFrameRateIndex(2); })
                              << QList<QByteArray>{} << QStringList{"window showFpsWidget 1"};
    QTest::newRow("live-broadcast default") << int(ST_ANCHOR_MODE) << mw << Setup([](SettingConfig*) {})
                                            << QList<QByteArray>{} << QStringList();
}

void TestAnnouncementSession::messages()
{
    QFETCH(int, type);
    QFETCH(Owner, owner);
    QFETCH(Setup, setup);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(QStringList, window);
    // The setting is stored before the announcement, whose message must carry the new value:
    // microphone 3 is expected as "3".
    setup(SettingConfig::getInstance());
    const QList<ControlRecord> records = announce(SettingType(type), owner, expected.size());
    QVERIFY(m_rig->phone()->violations().isEmpty());
    QList<QByteArray> raw;
    int reports = 0;
    for (const ControlRecord& r : records) {
        if (isPcReport(r)) {
            ++reports;
            continue;
        }
        QCOMPARE(reports, 0); // the report comes after the messages
        raw << r.raw;
    }
    // Compares content, number and order, so an extra or repeated message fails as well.
    QCOMPARE(raw, expected);
    QCOMPARE(reports, 1);
    // Only asks that each call is present; other window calls in the log do not fail the row.
    for (const QString& call : window)
        QVERIFY2(CallLog::entries().contains(call), qPrintable(CallLog::entries().join(" | ")));
    QVERIFY(m_exitCodes.isEmpty());
}

void TestAnnouncementSession::windowModeRestarts()
{
    // Zero messages and no report make a total of zero, so announce() just lets 300 ms pass before
    // the records are read.
    const QList<ControlRecord> records = announce(ST_SINGLE_WINDOW, Owner::ToolBar, 0, false);
    QCOMPARE(m_exitCodes, QList<int>{AppExit::kRestartCode});
    for (const ControlRecord& r : records)
        QVERIFY2(!isPcReport(r), "no report before the restart");
}

void TestAnnouncementSession::noReportAfterSessionEnded()
{
    // The report is built on a pool thread; a session that ends meanwhile
    // takes it along instead of being reached after its end.
    SettingAnnouncement::OwnerHooks hooks;
    hooks.sendUsage = [](const QString&, int) {};
    // Called directly because the announce() helper waits for records, and by then the report
    // could have been sent.
    SettingAnnouncement::announce(ST_AUTO_CONNECT, {Owner::MainWindow, true}, m_device, hooks);
    // Follows at once, with no event loop turn in between, so the session ends while the report
    // may still be in the making.
    delete m_device.data();
    // Leaves time for a late report to reach the phone, which outlives the device until cleanup().
    QTest::qWait(3000);
    for (const ControlRecord& r : m_rig->phone()->records())
        QVERIFY(!isPcReport(r));
}

QTEST_MAIN(TestAnnouncementSession)
#include "tst_announcementsession.moc"
