// What the phone makes of the control messages the program writes: every
// message goes through the simulator's own reader of the control stream,
// which must see exactly the intended message, with nothing the phone would
// refuse, even when all of them arrive as one stream in uneven pieces.
#include "ControlMessageReader.h"
#include "DeviceControllMessage.h"

#include <QSharedPointer>

#include <functional>
#include <QtTest>

using Msg = DeviceControllMessage;
using MsgPtr = QSharedPointer<DeviceControllMessage>;
using MsgFactory = std::function<MsgPtr()>;
// QTest::addColumn and QFETCH carry values through QVariant, which needs the factory type to be a
// known metatype.
Q_DECLARE_METATYPE(MsgFactory)

namespace {

// Sets the type alone; the payload comes from the setter that the row calls afterwards.
MsgPtr make(int type) { return MsgPtr::create(type); }

// One UTF-16 unit but three UTF-8 bytes, while kEmoji is a surrogate pair of two units and four
// bytes. The rows use them to tell limits in units from limits in bytes.
const QString kHan = QString::fromUtf8("\xE4\xB8\xAD");
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

} // namespace

class TestControlMsgPhone : public QObject
{
    Q_OBJECT
private slots:
    void readByThePhone_data();
    void readByThePhone();
    void oneStreamInPieces();
};

// Each row pairs a factory with the text form of the record the reader should produce. The
// factories run inside the test function, so warnings are raised there and not while the table is
// built.
void TestControlMsgPhone::readByThePhone_data()
{
    QTest::addColumn<MsgFactory>("make");
    QTest::addColumn<QString>("record"); // empty: nothing reaches the phone

    QTest::newRow("key up with every meta bit") << MsgFactory([] {
        MsgPtr m = make(Msg::InjectKeycode);
        m->setInjectKeycodeData(Msg::AKEY_EVENT_ACTION_UP, 187, 0x11003);
        return m;
    }) << "key action=1 code=187 meta=0x11003";
    // The QRect is a carrier: its top left is the touch point and its size is the frame. -70000
    // does not fit in 16 bits, so the position has to travel as a wider signed number. Pressure
    // 0.5 becomes 0.5 * 65536 = 0x8000.
    QTest::newRow("touch move, negative point") << MsgFactory([] {
        MsgPtr m = make(Msg::InjectTouch);
        m->setInjectTouchData(~quint64(0), Msg::AMOTION_EVENT_ACTION_MOVE, 1, QRect(QPoint(-3, -70000), QSize(1080, 2400)),
                              0.5f);
        return m;
    }) << "touch action=2 id=0xffffffffffffffff x=-3 y=-70000 frame=1080x2400 pressure=0x8000 buttons=1";
    QTest::newRow("scroll") << MsgFactory([] {
        MsgPtr m = make(Msg::InjectScroll);
        m->setInjectScrollData(QRect(QPoint(540, 1200), QSize(1080, 2400)), -2, 2);
        return m;
    }) << "scroll x=540 y=1200 frame=1080x2400 h=-2 v=2";
    QTest::newRow("screen off") << MsgFactory([] {
        MsgPtr m = make(Msg::SetScreenPowerMode);
        m->setSetScreenPowerModeData(Msg::SPM_POWER_MODE_OFF);
        return m;
    }) << "screenPowerMode mode=0";
    QTest::newRow("get clipboard") << MsgFactory([] { return make(Msg::GetClipboard); }) << "getClipboard";
    // The limit counts UTF-16 units, not bytes: 301 units are cut to 300, which still take 900
    // bytes.
    QTest::newRow("300 three-byte units") << MsgFactory([] {
        MsgPtr m = make(Msg::InjectText);
        QString t = kHan.repeated(301);
        m->setInjectTextData(t);
        return m;
    }) << "text \"" + kHan.repeated(300) + "\"";
    // 299 letters plus a pair make 301 units. Cutting at 300 would leave half a pair, so the whole
    // emoji goes and 299 letters remain.
    QTest::newRow("input text cut before a pair") << MsgFactory([] {
        MsgPtr m = make(Msg::InputText);
        m->setShortTextData(QString(299, 'a') + kEmoji);
        return m;
    }) << "inputText \"" + QString(299, 'a') + "\"";
    QTest::newRow("view scale") << MsgFactory([] {
        MsgPtr m = make(Msg::ViewScaleText);
        m->setShortTextData("0");
        return m;
    }) << "viewScaleText \"0\"";
    // 4090 + 2 + 2 = 4094 units against a limit of 4092, so the cut falls exactly between the two
    // emoji and the first stays whole.
    QTest::newRow("clipboard at its limit, emoji kept whole") << MsgFactory([] {
        MsgPtr m = make(Msg::SetClipboard);
        QString t = QString(4090, 'c') + kEmoji + kEmoji;
        m->setSetClipboardData(t, true);
        return m;
    }) << "setClipboard paste=1 \"" + QString(4090, 'c') + kEmoji + "\"";
    // The record shows line breaks and quotes escaped, hence the doubled backslashes in the
    // expected text.
    QTest::newRow("indented JSON text") << MsgFactory([] {
        MsgPtr m = make(Msg::LongText);
        m->setLongTextData("{\n    \"audio_effect\": \"2\"\n}\n");
        return m;
    }) << "longText \"{\\n    \\\"audio_effect\\\": \\\"2\\\"\\n}\\n\"";
    // The JSON around the value takes 8 bytes, so the total is exactly 65535, the largest size a
    // 16-bit length can state.
    QTest::newRow("JSON text of 65535 bytes") << MsgFactory([] {
        MsgPtr m = make(Msg::LongText);
        m->setLongTextData("{\"k\":\"" + QString(65535 - 8, 'v') + "\"}");
        return m;
    }) << "longText \"{\\\"k\\\":\\\"" + QString(65535 - 8, 'v') + "\\\"}\"";
    // At 65536 bytes the text is refused as a whole rather than cut, since cut JSON would no
    // longer parse.
    QTest::newRow("JSON text one byte too long") << MsgFactory([] {
        MsgPtr m = make(Msg::LongText);
        m->setLongTextData("{\"k\":\"" + QString(65536 - 8, 'v') + "\"}");
        return m;
    }) << "";
}

void TestControlMsgPhone::readByThePhone()
{
    QFETCH(MsgFactory, make);
    QFETCH(QString, record);
    // Must precede the call of make(), because the message is filled and serialised there.
    if (record.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Long text of \\d+ UTF-8 bytes refused"));
    const QByteArray bytes = make()->serializeData();

    QByteArray rest;
    // rest receives the bytes that did not form a complete message; anything in it means a wrong
    // length field.
    const QList<ControlRecord> recs = ControlMessageReader::parseAll(bytes, &rest);
    QCOMPARE(rest, QByteArray());
    QCOMPARE(recs.size(), record.isEmpty() ? 0 : 1);
    if (record.isEmpty())
        return;
    QCOMPARE(recs.first().toString(), record);
    QCOMPARE(recs.first().violations, QStringList());
    // The record's raw bytes must be the entire input, so no byte was skipped on the way.
    QCOMPARE(recs.first().raw, bytes);
}

void TestControlMsgPhone::oneStreamInPieces()
{
    // All rows written back to back, as the controller writes them, and
    // delivered in pieces of 7 bytes: the phone reads the same messages.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Long text of \\d+ UTF-8 bytes refused"));
    QByteArray stream;
    QStringList expected;
    {
        MsgPtr key = make(Msg::InjectKeycode);
        key->setInjectKeycodeData(0, 4, 0);
        MsgPtr text = make(Msg::InjectText);
        QString t = QString::fromUtf8("h\xC3\xA9");
        text->setInjectTextData(t);
        MsgPtr refused = make(Msg::LongText);
        refused->setLongTextData(QString(70000, 'a'));
        MsgPtr back = make(Msg::BackOrScreenOn);
        MsgPtr json = make(Msg::LongText);
        json->setLongTextData("{\n}\n");
        // Six messages go in, with key serialised twice, but the refused text adds no bytes, so
        // five records are expected.
        for (const MsgPtr& m : {key, text, refused, back, json, key})
            stream += m->serializeData();
        expected = QStringList{"key action=0 code=4 meta=0x0", QString::fromUtf8("text \"h\xC3\xA9\""), "backOrScreenOn",
                               "longText \"{\\n}\\n\"", "key action=0 code=4 meta=0x0"};
    }
    ControlMessageReader reader;
    QStringList got;
    // The stream is 10 + 6 + 1 + 7 + 10 = 34 bytes. The first key is split after 7 bytes, and the
    // second piece ends between the "h" and the two-byte letter, so the reader has to hold partial
    // messages between calls.
    for (int at = 0; at < stream.size(); at += 7) {
        for (const ControlRecord& r : reader.feed(stream.mid(at, 7))) {
            got << r.toString();
            QCOMPARE(r.violations, QStringList());
        }
    }
    QCOMPARE(got, expected);
    // Nothing may be left waiting once the last piece, of 6 bytes, has been fed.
    QCOMPARE(reader.pending(), QByteArray());
}

QTEST_GUILESS_MAIN(TestControlMsgPhone)
#include "tst_controlmsg_phone.moc"
