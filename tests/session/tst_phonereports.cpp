// Reports and setting values sent to the phone: the exact JSON texts and
// bytes, the PC-information report's members, and the after-connect task's
// conditions and order.
#include "Controller.h"
#include "DeivceInputConvertBase.h"
#include "PhoneReports.h"
#include "SettingConfig.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

namespace {

// Blanks are dropped first, so a row can be written as byte pairs: "0C 00 2C" gives the three
// bytes 0x0C, 0x00 and 0x2C.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Builds the expected wire form without the program's own code: the type byte 0x0C, the length in
// two bytes with the high byte first, then the text. A text of 300 bytes gives 0C 01 2C. The
// length counts bytes, so callers holding a QString pass its UTF-8 form, and a text over 65535
// bytes would not fit the field.
QByteArray frame12(const QByteArray& text)
{
    return QByteArray(1, 0x0C) + char((text.size() >> 8) & 0xFF) + char(text.size() & 0xFF) + text;
}

} // namespace

class TestPhoneReports : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void exactBytes_data();
    void exactBytes();
    void emptyMapSendsNothing();
    void pcInfoReport();
    void afterConnectConditions_data();
    void afterConnectConditions();
    void afterConnectTaskOrder();
    void afterConnectTaskAfterSessionEnd();

private:
    // Appends to got instead of returning a value, because the macro inside needs a function that
    // returns void.
    void readUntil(QByteArray& got, int size);

    // The accepted socket is a child of this server, so the server has to outlive the controller
    // that writes to that socket.
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<QTcpSocket> m_phone;
    std::unique_ptr<Controller> m_controller;
};

void TestPhoneReports::init()
{
    // A failed check in init() makes the test framework skip the test function, so the tests can
    // rely on both ends being connected.
    QVERIFY(TestSupport::connectLoopback(m_server, m_phone));
    m_controller.reset(new Controller(QString()));
    // The controller gets the accepted end, and m_phone is the other one: what the controller
    // writes is read back from m_phone.
    m_controller->setControlSocket(m_server->nextPendingConnection());
}

// The controller goes first, while the socket it was given still exists; resetting the server
// deletes that socket with it.
void TestPhoneReports::cleanup()
{
    m_controller.reset();
    m_phone.reset();
    m_server.reset();
}

// The macro evaluates its expression again and again, and each pass adds only what arrived since
// the last one. It runs the event loop between passes, which lets the controller's posted work and
// the socket's writes go on. Surplus bytes stay in got, so the caller's comparison shows them. On
// a time-out only this helper returns, and the caller goes on to compare what it has.
void TestPhoneReports::readUntil(QByteArray& got, int size)
{
    QTRY_VERIFY_WITH_TIMEOUT((got += m_phone->readAll()).size() >= size, 10000);
}

void TestPhoneReports::exactBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // Spelled out in full so that one row does not lean on frame12(): 0C is the type, 00 2C the
    // length of 44 bytes, and the rest is the text with its line breaks, four-blank indent and
    // closing newline.
    QTest::newRow("bit rate step") << PhoneReports::settingValueText("usb_frame_bit_control", "41943040")
        << hex("0C 00 2C 7B 0A 20 20 20 20 22 75 73 62 5F 66 72 61 6D 65 5F 62 69 74 5F 63 6F 6E 74 72 6F 6C 22 3A 20 22 34 31 39 34 33 30 34 30 22 0A 7D 0A");
    QTest::newRow("mirror close") << PhoneReports::mirrorCloseControlText()
        << frame12("{\n    \"set_mirrorclose_conrtrol\": \"1\"\n}\n");
    QTest::newRow("version") << PhoneReports::versionText("1.2.3")
        << frame12("{\n    \"solvane_studio_version\": \"1.2.3\"\n}\n");
    // Only the first three parts are reported, so the fourth is cut off.
    QTest::newRow("version of four parts") << PhoneReports::versionText("1.5.5.0")
        << frame12("{\n    \"solvane_studio_version\": \"1.5.5\"\n}\n");
    // With fewer than three parts the member is left out, but an object is still sent: the four
    // bytes of "{\n}\n", hence the length 00 04.
    QTest::newRow("version of two parts") << PhoneReports::versionText("1.2") << hex("0C 00 04 7B 0A 7D 0A");
    // An empty part still counts as a part, so "1..3" has three and goes out unchanged.
    QTest::newRow("version with empty part") << PhoneReports::versionText("1..3")
        << frame12("{\n    \"solvane_studio_version\": \"1..3\"\n}\n");
    // QMap sorts by key, so pc_rate comes first in the text although it is given second here.
    QMap<QString, QString> high{{"support_high_fps", "1"}, {"pc_rate", "144"}};
    QTest::newRow("high frame rate") << PhoneReports::settingValuesText(high)
        << frame12("{\n    \"pc_rate\": \"144\",\n    \"support_high_fps\": \"1\"\n}\n");
    // Unlike the setting values, this one is a nested object, and its value is a bare number
    // without quotes.
    QTest::newRow("usage report") << PhoneReports::keyboardMappingUsageText(true)
        << frame12("{\n    \"gameCollectData\": {\n        \"pc_keyboard_mapping\": 1\n    }\n}\n");
}

// Takes each text through the controller and the socket, so both the JSON layout and the framing
// are checked. Comparing as spaced hex makes a failure show the differing byte.
void TestPhoneReports::exactBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    m_controller->onSettingValueText(text);
    QByteArray got;
    readUntil(got, bytes.size());
    QCOMPARE(got.toHex(' '), bytes.toHex(' '));
}

void TestPhoneReports::emptyMapSendsNothing()
{
    // An empty map gives an empty text, not the "{\n}\n" that a two-part version gives.
    QVERIFY(PhoneReports::settingValuesText({}).isEmpty());
}

// The report is checked in two ways: parsed, for the member names, types and values, and as raw
// text, for the order and spacing that parsing loses.
void TestPhoneReports::pcInfoReport()
{
    PhoneReports::PcInfo info;
    info.osInfo = "Debian GNU/Linux 12 (bookworm) 64Bit";
    // The fraction is cut off, not rounded: 23.8 is expected as "23" below.
    info.screenInches = 23.8f;
    info.screenSize = QSize(1920, 1080);
    info.graphicsCard = "llvmpipe";
    info.cpuName = "Some CPU";
    info.memorySize = "15.5GB";
    info.vendor = "Vendor";
    info.fpsControl = true;
    info.singleWindow = true;
    const QString text = PhoneReports::pcInfoText(info);
    const QJsonObject inner = QJsonDocument::fromJson(text.toUtf8()).object().value("usb_screen_projection_used").toObject();
    // QJsonObject::keys() returns the names sorted, so this list has to stay alphabetical; the
    // loop below uses the same order for the raw text.
    const QStringList keys{"delay_closing_window", "device_name", "display_projection_frame_rate",
                           "limit_frame_rate_to_60fps", "live_optimization_default", "pc_cpu", "pc_display_size",
                           "pc_graphics_card", "pc_memory", "pc_screen_resolution", "pc_system_version",
                           "single_window_mode"};
    QCOMPARE(inner.keys(), keys);
    // The keys appear in this order in the text too.
    int at = 0;
    for (const QString& k : keys) {
        const int pos = text.indexOf("\"" + k + "\"");
        // A missing key gives -1 and fails here as well, since at starts at 0 and only grows.
        QVERIFY2(pos > at, qPrintable(k));
        at = pos;
    }
    QCOMPARE(inner.value("pc_display_size").toString(), QString("23"));
    QCOMPARE(inner.value("pc_screen_resolution").toString(), QString("1920x1080"));
    QCOMPARE(inner.value("device_name").toString(), QString("Vendor"));
    // Qt reports a JSON number as a double, so a value sent in quotes, such as "1", would fail
    // this check.
    for (const char* number : {"delay_closing_window", "display_projection_frame_rate", "limit_frame_rate_to_60fps",
                               "live_optimization_default", "single_window_mode"})
        QVERIFY2(inner.value(number).isDouble(), number);
    QCOMPARE(inner.value("limit_frame_rate_to_60fps").toInt(), 1);
    QCOMPARE(inner.value("single_window_mode").toInt(), 1);
    QCOMPARE(inner.value("delay_closing_window").toInt(), 0);
    // Looks at the raw text because the parsed value cannot tell 1 from 1.0.
    QVERIFY(text.contains("\"limit_frame_rate_to_60fps\": 1,"));
    QVERIFY(text.endsWith("}\n"));
}

void TestPhoneReports::afterConnectConditions_data()
{
    QTest::addColumn<bool>("wireless");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("limitSupported");
    QTest::addColumn<bool>("fpsControl");
    QTest::addColumn<bool>("highSupported");
    QTest::addColumn<bool>("highFps");
    QTest::addColumn<QString>("extra");

    // The limit needs a cable, a rate above 60 and both limit flags; the high rate needs a
    // wireless session, a rate above 60 and both high-rate flags. The rows 60 and 61 mark the
    // border, and the others switch off one condition at a time. As one needs a cable and the
    // other its absence, at most one extra text is due.
    const QString limit = "{\n    \"frame_rate_control\": \"1\"\n}\n";
    const QString high = "{\n    \"pc_rate\": \"144\",\n    \"support_high_fps\": \"1\"\n}\n";
    QTest::newRow("usb 144 limit") << false << 144 << true << true << false << false << limit;
    QTest::newRow("usb 60") << false << 60 << true << true << false << false << "";
    QTest::newRow("usb 61") << false << 61 << true << true << false << false << limit;
    QTest::newRow("usb not supported") << false << 144 << false << true << false << false << "";
    QTest::newRow("usb control off") << false << 144 << true << false << false << false << "";
    QTest::newRow("wireless no limit") << true << 144 << true << true << false << false << "";
    QTest::newRow("wireless high") << true << 144 << false << false << true << true << high;
    QTest::newRow("wireless high off") << true << 144 << false << false << true << false << "";
    QTest::newRow("wireless 60") << true << 60 << false << false << true << true << "";
    QTest::newRow("usb high") << false << 144 << false << false << true << true << "";
}

void TestPhoneReports::afterConnectConditions()
{
    QFETCH(bool, wireless);
    QFETCH(int, rate);
    QFETCH(bool, limitSupported);
    QFETCH(bool, fpsControl);
    QFETCH(bool, highSupported);
    QFETCH(bool, highFps);
    QFETCH(QString, extra);
    // The configuration is one object shared by all rows, so each row sets all four flags and
    // inherits nothing from the row before.
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->isSupportFpsLimitFeature = limitSupported;
    cfg->isFpsControl = fpsControl;
    cfg->isSupportHighFps = highSupported;
    cfg->setHighFps(highFps);
    PhoneReports::AfterConnectInputs in;
    in.wireless = wireless;
    in.refreshRate = rate;
    in.applicationVersion = "1.2.3";
    const QStringList texts = PhoneReports::afterConnectTexts(in);
    // The PC information and the version are sent in every case; the extra text, if due, comes
    // third.
    QCOMPARE(texts.size(), extra.isEmpty() ? 2 : 3);
    QVERIFY(texts.at(0).contains("usb_screen_projection_used"));
    QCOMPARE(texts.at(1), PhoneReports::versionText("1.2.3"));
    if (!extra.isEmpty())
        QCOMPARE(texts.at(2), extra);
}

void TestPhoneReports::afterConnectTaskOrder()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    // Both limit flags and a rate above 60 bring the third text, which texts.at(2) below relies
    // on.
    cfg->isSupportFpsLimitFeature = true;
    cfg->isFpsControl = true;
    PhoneReports::AfterConnectInputs in;
    in.refreshRate = 144;
    in.applicationVersion = "1.2.3";
    in.screenSize = QSize(1920, 1080);
    // Input posted meanwhile may interleave, but the three texts keep order.
    PhoneReports::startAfterConnectTask(m_controller.get(), in);
    const QStringList texts = PhoneReports::afterConnectTexts(in);
    QByteArray expected;
    for (const QString& t : texts)
        expected += frame12(t.toUtf8());
    QByteArray got;
    readUntil(got, expected.size());
    // readUntil() accepts surplus bytes, so the exact size is checked separately.
    QCOMPARE(got.size(), expected.size());
    // The PC-information text may differ only if a probe changed meanwhile;
    // the version and the setting value must match exactly.
    QVERIFY(got.endsWith(frame12(texts.at(1).toUtf8()) + frame12(texts.at(2).toUtf8())));
    // The first 40 bytes hold the three framing bytes and the opening of the text, so the length
    // must match too, but the probed values further on are not compared.
    QVERIFY(got.startsWith(frame12(texts.at(0).toUtf8()).left(40)));
}

void TestPhoneReports::afterConnectTaskAfterSessionEnd()
{
    PhoneReports::AfterConnectInputs in;
    in.applicationVersion = "1.2.3";
    PhoneReports::startAfterConnectTask(m_controller.get(), in);
    // The session ends while the probes run: nothing is sent, nothing breaks.
    m_controller.reset();
    // The pool has to be idle first, or a probe still running could finish after the check below
    // and go unnoticed.
    QThreadPool::globalInstance()->waitForDone();
    // Runs the event loop so that results the task queued for this thread are delivered before the
    // socket is looked at.
    QTest::qWait(100);
    QCOMPARE(m_phone->bytesAvailable(), qint64(0));
}

QTEST_MAIN(TestPhoneReports)
#include "tst_phonereports.moc"
