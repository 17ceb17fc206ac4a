// Messages from the phone: framing, each message type's effect, the JSON
// state report, untrusted values, the heartbeat watchdog and the delay
// indicator. The test plays the phone on one end of a loopback socket pair.
#include "DeviceMsg.h"
#include "MsgReceiver.h"
#include "SessionGlobals.h"
#include "SettingConfig.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

namespace {

// Builds one frame as the phone sends it: a type byte, the payload size as two bytes with the high
// one first, then the payload. message(3, "0") gives 03 00 01 30. The size field holds 16 bits, so
// a payload must not exceed 65535 bytes.
QByteArray message(int type, const QByteArray& payload)
{
    QByteArray out;
    out.append(static_cast<char>(type));
    out.append(static_cast<char>((payload.size() >> 8) & 0xFF));
    out.append(static_cast<char>(payload.size() & 0xFF));
    out.append(payload);
    return out;
}

} // namespace

// Runs a MsgReceiver against a real loopback connection and checks its signals and the values it
// writes to SettingConfig. init() gives each test row a new connection, receiver and focus spy,
// and cleanup() takes them down. Tests mostly send frames through sendAndSync(), which returns
// once the receiver has worked through them, so results can be checked at once. Time comes from
// m_now, which the tests move by hand. SettingConfig is shared by all tests, so a test sets the
// fields it compares beforehand.
class TestMsgReceiver : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void deserialize_data();
    void deserialize();
    void framing_data();
    void framing();
    void packageReport_data();
    void packageReport();
    void screenSize_data();
    void screenSize();
    void focusAndAppSwitchAndClipboard();
    void stateReport_data();
    void stateReport();
    void stateReportNotJson();
    void capabilityReportRelayed();
    void watchdog();
    void watchdogIdleWithoutBeat();
    void bytesBeforeTheSocketWasHandedOver();
    void delayIndicator_data();
    void delayIndicator();

private:
    // Writes bytes as the phone, then a focus message as a marker, and waits
    // until the receiver handled the marker.
    void sendAndSync(const QByteArray& bytes);

    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<QTcpSocket> m_phone;
    // Not owned here: nextPendingConnection() returns a socket that is a child of the server.
    QTcpSocket* m_pcSide = nullptr;
    std::unique_ptr<MsgReceiver> m_receiver;
    // Besides serving the focus tests, this spy is how sendAndSync() recognises its marker, so it
    // has to exist before the first call.
    std::unique_ptr<QSignalSpy> m_focusSpy;
    // The receiver's time in milliseconds. Only differences matter to the tests, not the start
    // value.
    qint64 m_now = 0;
};

void TestMsgReceiver::init()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->isDebug = true; // the delay indicator follows the debug switch
    gIsWireless = true;
    // Creates the listening server and the connected phone end. The PC end is then fetched from
    // the server's pending connections.
    QVERIFY(TestSupport::connectLoopback(m_server, m_phone));
    m_pcSide = m_server->nextPendingConnection();
    m_receiver.reset(new MsgReceiver);
    m_now = 1000000;
    // The lambda reads m_now at each call, so raising m_now moves the receiver's time without
    // waiting. It is installed before the socket, so even the first beat is timed by it.
    m_receiver->setClock([this] { return m_now; });
    m_receiver->checkDelayBegin();
    m_receiver->setControlSocket(m_pcSide);
    m_focusSpy.reset(new QSignalSpy(m_receiver.get(), &MsgReceiver::onInputTextFocusChange));
}

void TestMsgReceiver::cleanup()
{
    // Taken down in reverse order of use: the spy before the receiver it watches, and the receiver
    // before the server that owns its socket.
    m_focusSpy.reset();
    m_receiver.reset();
    m_phone.reset();
    m_server.reset();
    SettingConfig::getInstance()->isDebug = false;
}

// TCP keeps the order of bytes, so once the marker's focus signal arrives, everything written
// before it has been handled. That makes a count of zero afterwards conclusive rather than merely
// early. Each call adds one signal to m_focusSpy, which tests that count focus changes must allow
// for.
void TestMsgReceiver::sendAndSync(const QByteArray& bytes)
{
    const int before = m_focusSpy->count();
    m_phone->write(bytes + message(3, "0"));
    QVERIFY(m_phone->waitForBytesWritten(3000));
    // Runs the event loop until the count matches, which is what lets the receiver read the socket
    // in this same thread.
    QTRY_COMPARE(m_focusSpy->count(), before + 1);
}

void TestMsgReceiver::deserialize_data()
{
    // "used" is the number of bytes the message takes up, header included. 0 stands for an
    // incomplete message, and the type then stays at -1.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("used");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");

    QTest::newRow("heartbeat") << QByteArray::fromHex("020000") << 3 << 2 << "";
    // Two bytes of a three byte header.
    QTest::newRow("header only part") << QByteArray::fromHex("0200") << 0 << -1 << "";
    // The header announces 5 payload bytes but only 2 are there, so nothing may be used yet.
    QTest::newRow("payload short") << QByteArray::fromHex("0300053131") << 0 << -1 << "";
    // Only the first message is taken: 3 header bytes and 1 payload byte make 4. The two bytes
    // left over belong to the next message.
    QTest::newRow("two in one") << QByteArray::fromHex("030001310200") << 4 << 3 << "1";
    // The type byte is read as signed: C8 is 200, which becomes 200 - 256 = -56.
    QTest::newRow("negative type") << QByteArray::fromHex("C800024142") << 5 << -56 << "AB";
    // The text ends at the zero byte, yet all 3 payload bytes count as used. Otherwise the next
    // message would be read from the wrong place.
    QTest::newRow("text stops at NUL") << QByteArray::fromHex("000003410042") << 6 << 0 << "A";
    // Sizes count bytes, not characters: the accented letter takes two bytes in UTF-8, so the
    // payload is 3 and the total 6.
    QTest::newRow("utf8") << message(0, QString("h\u00e9").toUtf8()) << 6 << 0 << QString("h\u00e9");
}

void TestMsgReceiver::deserialize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, used);
    QFETCH(int, type);
    QFETCH(QString, text);
    // Incomplete rows also have a negative type, but they must not warn. The check on used tells
    // them apart from the unknown type -56.
    if (type < 0 && used > 0)
        QTest::ignoreMessage(QtWarningMsg, QString("Default device msg type: %1").arg(type).toUtf8());
    DeviceMsg msg;
    const QByteArray copy = bytes;
    // The input stays untouched, so the caller has to drop the used bytes itself.
    QCOMPARE(msg.deserialize(bytes), used);
    QCOMPARE(bytes, copy); // nothing is removed
    QCOMPARE(msg.type(), type);
    if (used > 0) {
        QString out;
        msg.text(out);
        QCOMPARE(out, text);
    }
}

void TestMsgReceiver::framing_data()
{
    // Each chunk is one write in hex. "beats" counts networkState signals, one for each heartbeat,
    // and "focus" counts focus messages without the marker.
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<int>("beats");
    QTest::addColumn<int>("focus");

    QTest::newRow("one beat") << QStringList{"020000"} << 1 << 0;
    QTest::newRow("two beats one write") << QStringList{"020000020000"} << 2 << 0;
    // The cut falls after the type byte, so the size is not known until the second chunk.
    QTest::newRow("split 1 + rest") << QStringList{"03", "000131"} << 0 << 1;
    // The first chunk carries 2 of 3 payload bytes. The message may be handled only when the third
    // one arrives on its own.
    QTest::newRow("split in payload") << QStringList{"0300033131", "31", "020000"} << 1 << 1;
    // The payload 41 42 of the unknown type must be skipped along with its header. Were it left in
    // the stream, 41 would be taken for the next type and the focus message would be lost.
    QTest::newRow("unknown type skipped whole") << QStringList{"C80002414203000131"} << 0 << 1;
    QTest::newRow("type 6 ignored") << QStringList{"060002414202 0000"} << 1 << 0;
}

void TestMsgReceiver::framing()
{
    QFETCH(QStringList, chunks);
    QFETCH(int, beats);
    QFETCH(int, focus);
    QSignalSpy beatSpy(m_receiver.get(), &MsgReceiver::networkState);
    for (const QString& c : chunks) {
        // The expected warning is set up before the write, since the receiver handles the chunk
        // during the wait below.
        if (c.startsWith("C8"))
            QTest::ignoreMessage(QtWarningMsg, "Default device msg type: -56");
        m_phone->write(QByteArray::fromHex(QString(c).remove(' ').toLatin1()));
        QVERIFY(m_phone->waitForBytesWritten(3000));
        // Let the receiver see each chunk on its own.
        QTest::qWait(20);
    }
    // Sends nothing but the marker, to be sure that the last chunk was handled.
    sendAndSync(QByteArray());
    QCOMPARE(beatSpy.count(), beats);
    // One focus signal belongs to the marker and is taken off.
    QCOMPARE(m_focusSpy->count() - 1, focus);
}

void TestMsgReceiver::packageReport_data()
{
    // The text is package:activity:game:keyguard, with "1" for true in the last two. Rows that
    // must be refused carry empty placeholders in the columns after "emitted".
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("activity");
    QTest::addColumn<bool>("game");
    QTest::addColumn<bool>("keyguard");

    QTest::newRow("game") << "com.example.game:MainActivity:1:0" << true << "com.example.game" << "MainActivity" << true << false;
    QTest::newRow("extra part ignored") << "p:a:0:1:x" << true << "p" << "a" << false << true;
    // Four parts are the minimum. A fifth one, as in the row above, is ignored.
    QTest::newRow("three parts") << "com.a:Main:1" << false << "" << "" << false << false;
    // The package name comes from the phone, and one that contains path parts must not be passed
    // on. Names are dot-separated segments that are not empty and do not begin with a digit.
    QTest::newRow("path escape") << "../../../.config/autostart:a:0:0" << false << "" << "" << false << false;
    QTest::newRow("slash") << "com.a/b:a:0:0" << false << "" << "" << false << false;
    QTest::newRow("empty segment") << "com..a:a:0:0" << false << "" << "" << false << false;
    QTest::newRow("digit first") << "com.1a:a:0:0" << false << "" << "" << false << false;
    QTest::newRow("empty package") << ":a:0:0" << false << "" << "" << false << false;
    // 256 letters are refused although each character is valid.
    QTest::newRow("too long") << (QString(256, 'a') + ":a:0:0") << false << "" << "" << false << false;
    QTest::newRow("underscore") << "com.my_app.x2:a:0:0" << true << "com.my_app.x2" << "a" << false << false;
}

void TestMsgReceiver::packageReport()
{
    QFETCH(QString, text);
    QFETCH(bool, emitted);
    QSignalSpy spy(m_receiver.get(), &MsgReceiver::onDevicePackageChange);
    sendAndSync(message(1, text.toUtf8()));
    // The marker follows the report on the same connection, so zero signals here means refused,
    // not late.
    QCOMPARE(spy.count(), emitted ? 1 : 0);
    if (emitted) {
        QFETCH(QString, package);
        QFETCH(QString, activity);
        QFETCH(bool, game);
        QFETCH(bool, keyguard);
        QCOMPARE(spy.at(0).at(0).toString(), package);
        QCOMPARE(spy.at(0).at(1).toString(), activity);
        QCOMPARE(spy.at(0).at(2).toBool(), game);
        QCOMPARE(spy.at(0).at(3).toBool(), keyguard);
    }
}

void TestMsgReceiver::screenSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");

    // The shorter side is always given as the width, so 2400:1080 and 1080:2400 both give 1080 x
    // 2400.
    QTest::newRow("landscape") << "2400:1080" << QSize(1080, 2400);
    QTest::newRow("portrait") << "1080:2400" << QSize(1080, 2400);
    // A default QSize is invalid and marks a report that must be refused.
    QTest::newRow("three parts") << "1080:2400:1" << QSize();
    QTest::newRow("zero") << "0:0" << QSize();
    QTest::newRow("not a number") << "abc:1" << QSize();
    QTest::newRow("negative") << "-5:10" << QSize();
    // Only plain digits are accepted. A sign or a blank is refused even though 5 and 12 would be
    // in range.
    QTest::newRow("plus sign") << "+5:10" << QSize();
    QTest::newRow("blank") << " 12:10" << QSize();
    // Just past the largest accepted side, 16384, which a row below covers.
    QTest::newRow("too large") << "16385:100" << QSize();
    QTest::newRow("largest") << "16384:1" << QSize(1, 16384);
    QTest::newRow("empty") << "" << QSize();
}

void TestMsgReceiver::screenSize()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    SettingConfig* cfg = SettingConfig::getInstance();
    // A value no row reports, so a refused message that still wrote the size would show up.
    cfg->deviceSize.store(QSize(7, 7));
    QSignalSpy spy(m_receiver.get(), &MsgReceiver::onReceiveDeivceWidthAndHeight);
    // Only text with exactly two parts gets as far as the warning. "1080:2400:1" has three and ""
    // has one, so both are dropped silently.
    if (!size.isValid() && text.split(':').size() == 2)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("invalid screen size"));
    sendAndSync(message(5, text.toUtf8()));
    if (size.isValid()) {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), size.width());
        QCOMPARE(spy.at(0).at(1).toInt(), size.height());
        QCOMPARE(cfg->deviceSize.load(), size);
    } else {
        QCOMPARE(spy.count(), 0);
        QCOMPARE(cfg->deviceSize.load(), QSize(7, 7));
    }
}

void TestMsgReceiver::focusAndAppSwitchAndClipboard()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    m_focusSpy->clear();
    // Only "0" means that focus was lost. An empty payload counts as focus gained.
    const struct { const char* text; bool focus; } focusRows[] = {{"0", false}, {"", true}, {"1", true}};
    for (const auto& row : focusRows) {
        // Written without sendAndSync(), whose marker would add a focus signal of its own and blur
        // the count. takeFirst() then empties the spy for the next row.
        m_phone->write(message(3, row.text));
        QTRY_COMPARE(m_focusSpy->count(), 1);
        QCOMPARE(m_focusSpy->takeFirst().at(0).toBool(), row.focus);
    }
    // Starts from the opposite state, so the first message has to change it.
    cfg->setAppSwitchBlocked(false);
    sendAndSync(message(4, "1"));
    QVERIFY(cfg->isAppSwitchBlocked());
    sendAndSync(message(4, "0"));
    QVERIFY(!cfg->isAppSwitchBlocked());
    sendAndSync(message(0, "hello"));
    QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), QString("hello"));
}

void TestMsgReceiver::stateReport_data()
{
    // Each row puts "before" into the field, sends the JSON and expects "after". "signal" names
    // the one signal that must fire, and empty means that none of the watched ones may.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");
    QTest::addColumn<QByteArray>("signal");

    QTest::newRow("rate string") << R"({"currentPhonerateNum":"120"})" << "phoneRefreshRate" << QVariant(60) << QVariant(120) << QByteArray();
    // A rate sent as a number instead of a string is ignored, and so is "0" below: the field stays
    // at 60.
    QTest::newRow("rate number") << R"({"currentPhonerateNum":120})" << "phoneRefreshRate" << QVariant(60) << QVariant(60) << QByteArray();
    QTest::newRow("rate zero") << R"({"currentPhonerateNum":"0"})" << "phoneRefreshRate" << QVariant(60) << QVariant(60) << QByteArray();
    // Privacy is on unless the value is the string "0", so even the number 0 switches it on.
    QTest::newRow("privacy number") << R"({"private_mode_switch":0})" << "isPrivacyMode" << QVariant(false) << QVariant(true) << QByteArray(SIGNAL(onPrivacyChange()));
    QTest::newRow("privacy string 0") << R"({"private_mode_switch":"0"})" << "isPrivacyMode" << QVariant(true) << QVariant(false) << QByteArray(SIGNAL(onPrivacyChange()));
    QTest::newRow("expanding") << R"({"expandingsionStatus":"1"})" << "isScreenExpanding" << QVariant(false) << QVariant(true) << QByteArray(SIGNAL(onScreenExpandingChange()));
    // The opposite rule to privacy: only the string "1" means on, so the number 1 switches the
    // state off.
    QTest::newRow("expanding number") << R"({"expandingsionStatus":1})" << "isScreenExpanding" << QVariant(true) << QVariant(false) << QByteArray(SIGNAL(onScreenExpandingChange()));
    QTest::newRow("dim") << R"({"screenoffMirrorStatus":"1"})" << "isScreenDimOff" << QVariant(false) << QVariant(true) << QByteArray(SIGNAL(onScreenDimChange()));
    QTest::newRow("small") << R"({"smallMirrorStatus":"1"})" << "isSmallMirror" << QVariant(false) << QVariant(true) << QByteArray();
    QTest::newRow("usb type") << R"({"currentUSB_type":"usb3"})" << "currentUsbType" << QVariant(QString()) << QVariant(QString("usb3")) << QByteArray(SIGNAL(onUsbTypeChange()));
    QTest::newRow("quality") << R"({"BitrateForCurrentMirrotType":"2"})" << "display_qua" << QVariant(3) << QVariant(2) << QByteArray(SIGNAL(onGraphicTypeChange()));
    // A value out of range keeps the old quality and sends no signal. The source and effect rows
    // below follow the same rule.
    QTest::newRow("quality out of range") << R"({"BitrateForCurrentMirrotType":"7"})" << "display_qua" << QVariant(3) << QVariant(3) << QByteArray();
    QTest::newRow("quality negative") << R"({"BitrateForCurrentMirrotType":"-1"})" << "display_qua" << QVariant(3) << QVariant(3) << QByteArray();
    QTest::newRow("source") << R"({"soundForCurrentMirrotType":"1"})" << "audio_source" << QVariant(2) << QVariant(1) << QByteArray(SIGNAL(onAudioTypeChange()));
    QTest::newRow("source out of range") << R"({"soundForCurrentMirrotType":"4"})" << "audio_source" << QVariant(2) << QVariant(2) << QByteArray();
    QTest::newRow("effect stored") << R"({"set_sound_dts_type":"2"})" << "audio_effect" << QVariant(1) << QVariant(2) << QByteArray(SIGNAL(onAudioEffectChange()));
    // A stored effect of 3 is not overwritten by the phone's 2, yet the signal still fires.
    QTest::newRow("effect kept at 3") << R"({"set_sound_dts_type":"2"})" << "audio_effect" << QVariant(3) << QVariant(3) << QByteArray(SIGNAL(onAudioEffectChange()));
    QTest::newRow("effect out of range") << R"({"set_sound_dts_type":"99"})" << "audio_effect" << QVariant(1) << QVariant(1) << QByteArray();
    QTest::newRow("debug switch") << R"({"vemkoMirrorDebugSwitchStatus":"0"})" << "isDebug" << QVariant(true) << QVariant(false) << QByteArray();
    // Valid JSON, but an array instead of an object, so nothing may change.
    QTest::newRow("not an object") << R"([1,2])" << "isSmallMirror" << QVariant(false) << QVariant(false) << QByteArray();
}

// Reads a field by its name in the table. The casts turn the stored value into a plain int or
// bool, so that the QVariant compares with the one in the row. A field added to the table needs a
// branch both here and in setField().
static QVariant fieldValue(const QString& field)
{
    SettingConfig* c = SettingConfig::getInstance();
    if (field == "phoneRefreshRate") return int(c->phoneRefreshRate);
    if (field == "isPrivacyMode") return bool(c->isPrivacyMode);
    if (field == "isScreenExpanding") return bool(c->isScreenExpanding);
    if (field == "isScreenDimOff") return bool(c->isScreenDimOff);
    if (field == "isSmallMirror") return bool(c->isSmallMirror);
    if (field == "currentUsbType") return c->currentUsbType.load();
    if (field == "display_qua") return c->getDisplayQuality();
    if (field == "audio_source") return c->getAudioSource();
    if (field == "audio_effect") return c->getAudioEffect();
    if (field == "isDebug") return bool(c->isDebug);
    return QVariant();
}

// Counterpart of fieldValue(). An unknown name is ignored here, but stateReport() notices it,
// because fieldValue() then returns an invalid QVariant.
static void setField(const QString& field, const QVariant& v)
{
    SettingConfig* c = SettingConfig::getInstance();
    if (field == "phoneRefreshRate") c->phoneRefreshRate = v.toInt();
    else if (field == "isPrivacyMode") c->isPrivacyMode = v.toBool();
    else if (field == "isScreenExpanding") c->isScreenExpanding = v.toBool();
    else if (field == "isScreenDimOff") c->isScreenDimOff = v.toBool();
    else if (field == "isSmallMirror") c->isSmallMirror = v.toBool();
    else if (field == "currentUsbType") c->currentUsbType.store(v.toString());
    else if (field == "display_qua") c->setDisplayQuality(v.toInt());
    else if (field == "audio_source") c->setAudioSource(v.toInt());
    else if (field == "audio_effect") c->setAudioEffect(v.toInt());
    else if (field == "isDebug") c->isDebug = v.toBool();
}

void TestMsgReceiver::stateReport()
{
    QFETCH(QString, json);
    QFETCH(QString, field);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);
    QFETCH(QByteArray, signal);
    setField(field, before);
    // Makes sure the start value really took hold, since otherwise a row whose value should stay
    // the same would prove nothing.
    QCOMPARE(fieldValue(field), before);
    // SIGNAL() turns a signature into text, which lets the table name a signal and the spy connect
    // to it by string.
    const QByteArray all[] = {SIGNAL(onPrivacyChange()), SIGNAL(onScreenExpandingChange()),
                              SIGNAL(onScreenDimChange()), SIGNAL(onUsbTypeChange()),
                              SIGNAL(onGraphicTypeChange()), SIGNAL(onAudioTypeChange()),
                              SIGNAL(onAudioEffectChange())};
    // A QSignalSpy is a QObject and cannot be copied or moved, so the vector holds pointers.
    // spies[i] watches all[i], and the loop at the end relies on that.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QByteArray& s : all)
        spies.emplace_back(new QSignalSpy(m_receiver.get(), s.constData()));
    // Through the socket, as the phone sends it.
    sendAndSync(message(7, json.toUtf8()));
    QCOMPARE(fieldValue(field), after);
    // Checks the other signals too, so a report that wrongly fires a second one fails the row.
    for (size_t i = 0; i < spies.size(); ++i)
        QCOMPARE(spies[i]->count(), all[i] == signal ? 1 : 0);
}

void TestMsgReceiver::stateReportNotJson()
{
    SettingConfig* c = SettingConfig::getInstance();
    c->isSmallMirror = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("analysisMessage json error: .*,message is not json"));
    QString text = "not json";
    // Called directly, without the socket, so the result is there on return and no marker is
    // needed.
    m_receiver->analysisMessage(text);
    QVERIFY(!c->isSmallMirror);
}

void TestMsgReceiver::capabilityReportRelayed()
{
    QSignalSpy spy(m_receiver.get(), &MsgReceiver::forceUpdateNewVersion);
    // The capability report is a JSON text inside a JSON string. The backslashes are JSON escapes,
    // kept as they are by the raw literal, and the inner text is
    // {"majorProtocol":"1","minorProtocol":"1"}. The result text of its protocol check must come
    // out through forceUpdateNewVersion.
    QString json = R"({"checkInfoWithPCForRidOdez":"{\"majorProtocol\":\"1\",\"minorProtocol\":\"1\"}"})";
    m_receiver->analysisMessage(json);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("minor:true:="));
}

void TestMsgReceiver::watchdog()
{
    QSignalSpy spy(m_receiver.get(), &MsgReceiver::onHeartBeatBreak);
    const qint64 start = m_now;
    // Beats at 0, 2000, 4000 and 6000 ms, so the silence has to be measured from the last one and
    // not from the first.
    for (int i = 0; i < 4; ++i) {
        m_now = start + i * 2000;
        sendAndSync(message(2, QByteArray()));
    }
    QVERIFY(m_receiver->isWatchdogActive());
    const qint64 last = m_now;
    // The limit is 10000 ms: at 9999 nothing happens, and one millisecond later the break is
    // reported.
    m_now = last + 9999;
    m_receiver->check();
    QCOMPARE(spy.count(), 0);
    m_now = last + 10000;
    m_receiver->check();
    QCOMPARE(spy.count(), 1);
    // The break also stops the watchdog, so one silence is reported once.
    QVERIFY(!m_receiver->isWatchdogActive());
    // A later beat arms it again.
    m_now = last + 20000;
    sendAndSync(message(2, QByteArray()));
    QVERIFY(m_receiver->isWatchdogActive());
    // The beat has just come at this same time, so the gap is 0 and the count stays at 1.
    m_receiver->check();
    QCOMPARE(spy.count(), 1);
}

// The phone's first heartbeat may come before the session hands the control
// socket over: it is read all the same, and the watchdog runs.
void TestMsgReceiver::bytesBeforeTheSocketWasHandedOver()
{
    std::unique_ptr<QTcpServer> server;
    std::unique_ptr<QTcpSocket> phone;
    QVERIFY(TestSupport::connectLoopback(server, phone));
    QTcpSocket* pcSide = server->nextPendingConnection();
    phone->write(message(2, QByteArray()) + message(3, "1"));
    QVERIFY(phone->waitForBytesWritten(3000));
    // A beat of 3 bytes and a focus message of 4 make 7. All of them must be buffered before the
    // receiver exists: no new readyRead will announce them, so the receiver has to look for
    // waiting data when it gets the socket.
    QTRY_VERIFY(pcSide->bytesAvailable() >= 7);
    // Separate from m_receiver and without the test clock. Declared after the server, so it is
    // destroyed before the socket it uses.
    MsgReceiver receiver;
    QSignalSpy focus(&receiver, &MsgReceiver::onInputTextFocusChange);
    receiver.setControlSocket(pcSide);
    QTRY_COMPARE(focus.count(), 1);
    QVERIFY(receiver.isWatchdogActive());
}

void TestMsgReceiver::watchdogIdleWithoutBeat()
{
    // Neither the ignored type 6 nor the marker is a heartbeat, so traffic alone must not start
    // the watchdog.
    sendAndSync(message(6, QByteArray()));
    QVERIFY(!m_receiver->isWatchdogActive());
}

void TestMsgReceiver::delayIndicator_data()
{
    // "gaps" are the milliseconds before each beat and "states" the values networkState must
    // carry. The first beat has no predecessor and gives false.
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<QList<bool>>("states");

    // 300 ms over the usual 2000 is enough for true, and it stays true as long as the beats keep
    // that pace.
    QTest::newRow("steady 2300") << QList<int>{0, 2300, 2300, 2300, 2300, 2300, 2300}
                                 << QList<bool>{false, true, true, true, true, true, true};
    // The late beat gives true, the punctual one after it still does, and only the second punctual
    // beat returns to false.
    QTest::newRow("one late beat") << QList<int>{0, 2000, 2000, 2400, 2000, 2000, 2000}
                                   << QList<bool>{false, false, false, true, true, false, false};
    // Gaps from 1900 to 2200 count as punctual.
    QTest::newRow("on time") << QList<int>{0, 2000, 2100, 1900, 2200}
                             << QList<bool>{false, false, false, false, false};
    // Coming too soon counts as well: 1700 gives true, and the beat after it still does.
    QTest::newRow("early beat") << QList<int>{0, 2000, 1700, 2000}
                                << QList<bool>{false, false, true, true};
}

void TestMsgReceiver::delayIndicator()
{
    QFETCH(QList<int>, gaps);
    QFETCH(QList<bool>, states);
    QSignalSpy spy(m_receiver.get(), &MsgReceiver::networkState);
    for (int gap : gaps) {
        // Time moves before the beat is sent, and sendAndSync() waits until it was read, so each
        // beat is timed with its own value.
        m_now += gap;
        sendAndSync(message(2, QByteArray()));
    }
    // Each beat gives exactly one signal. Checking the count first keeps the index in the loop
    // within range.
    QCOMPARE(spy.count(), states.size());
    for (int i = 0; i < states.size(); ++i)
        QCOMPARE(spy.at(i).at(0).toBool(), states.at(i));
}

// Unlike the guiless main, this one creates a GUI application, which the clipboard test needs.
QTEST_MAIN(TestMsgReceiver)
#include "tst_msgreceiver.moc"
