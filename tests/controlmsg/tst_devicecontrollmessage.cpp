/*
 * Pins the exact bytes that DeviceControllMessage produces for its message types, together with
 * what it logs on the way. Small helpers build messages through the real setters, and the table
 * pairs such a factory with hand-written bytes and an expected log line. One test function runs
 * the factory, serialises the result and compares both. Separate tests cover the event identity
 * and the effect of a refused text on a stream of messages.
 */
#include "DeviceControllMessage.h"

#include <QSharedPointer>
#include <QStringList>

#include <functional>
#include <QtTest>

using Msg = DeviceControllMessage;
using MsgPtr = QSharedPointer<DeviceControllMessage>;
// Messages are built inside the test function, so that what their setters
// log is seen there.
using MsgFactory = std::function<MsgPtr()>;
// Lets the factory be stored in a QVariant, as the table columns require.
Q_DECLARE_METATYPE(MsgFactory)

namespace {

MsgPtr make(int type)
{
    return MsgPtr::create(type);
}

// The order of arguments differs from the setter's, which takes id, action, buttons, position,
// pressure. The numeric ones convert silently, so a mix-up would compile.
MsgPtr touch(int action, quint64 id, QRect pos, float pressure, quint32 buttons)
{
    MsgPtr m = make(Msg::InjectTouch);
    m->setInjectTouchData(id, action, buttons, pos, pressure);
    return m;
}

MsgPtr key(int action, int code, int meta)
{
    MsgPtr m = make(Msg::InjectKeycode);
    m->setInjectKeycodeData(action, code, meta);
    return m;
}

MsgPtr scroll(QRect pos, int h, int v)
{
    MsgPtr m = make(Msg::InjectScroll);
    m->setInjectScrollData(pos, h, v);
    return m;
}

// Types 1, 11, 12 and 13 through the setter their producers use.
MsgPtr text(int type, const QString& s)
{
    MsgPtr m = make(type);
    // The setter gets a named copy, so the caller's const text stays untouched whatever the setter
    // does with its argument.
    QString copy = s;
    // Types 1 and 12 have setters of their own; 11 and 13 share the short text one.
    if (type == Msg::InjectText)
        m->setInjectTextData(copy);
    else if (type == Msg::LongText)
        m->setLongTextData(copy);
    else
        m->setShortTextData(copy);
    return m;
}

MsgPtr clipboard(const QString& s, bool paste)
{
    MsgPtr m = make(Msg::SetClipboard);
    QString copy = s;
    m->setSetClipboardData(copy, paste);
    return m;
}

// The spaces separate bytes for the reader of the table and are dropped before decoding.
QByteArray hex(const char* spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// Builds the expected frame without the class under test: a type byte, the length in UTF-8 bytes
// as 16 bits with the high byte first, then the text. For 900 bytes the length is 03 84. A text
// above 65535 bytes would lose the upper bits of its length here.
QByteArray textFrame(int type, const QByteArray& utf8)
{
    QByteArray out;
    out.append(char(type));
    out.append(char((utf8.size() >> 8) & 0xFF));
    out.append(char(utf8.size() & 0xFF));
    return out + utf8;
}

// All bits set, so it appears in the expected bytes as eight times FF.
const quint64 kMouseId = ~quint64(0);
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units, four UTF-8 bytes
const QString kHan = QString::fromUtf8("\xE4\xB8\xAD");      // one unit, three bytes

} // namespace

class TestDeviceControllMessage : public QObject
{
    Q_OBJECT
private slots:
    void eventIdentity();
    void wireForm_data();
    void wireForm();
    void refusedLongTextKeepsStreamInStep();
};

// Two different types are involved: the QEvent type, fixed at 1002, and the message type returned
// by type(). The first call has to be qualified, because type() on the message gives the second.
void TestDeviceControllMessage::eventIdentity()
{
    Msg m(Msg::GetClipboard);
    QCOMPARE(int(m.QEvent::type()), 1002);
    QCOMPARE(m.type(), int(Msg::GetClipboard));
    QQVXEvent* base = &m;
    // Receivers that hold a base pointer can get back to the message through a dynamic cast.
    QVERIFY(dynamic_cast<Msg*>(base));
}

// Numbers are written high byte first. A row with an empty log column demands that nothing at all
// is logged, so it also guards against stray warnings.
void TestDeviceControllMessage::wireForm_data()
{
    QTest::addColumn<MsgFactory>("make");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("log"); // expected debug/warning line, if any

    // As bytes: x 100 = 64, y 200 = C8, width 1080 = 04 38, height 2400 = 09 60.
    const QRect frame(100, 200, 1080, 2400);

    // Keys.
    QTest::newRow("key down 29 meta shift+ctrl") << MsgFactory([=] { return key(0, 29, 0x1001); }) << hex("00 00 00 00 00 1D 00 00 10 01") << "";
    // A key message takes 10 bytes: type, action, four bytes of key code and four of meta state.
    QTest::newRow("back click down") << MsgFactory([=] { return key(0, 4, 0); }) << hex("00 00 00 00 00 04 00 00 00 00") << "";
    QTest::newRow("back click up") << MsgFactory([=] { return key(1, 4, 0); }) << hex("00 01 00 00 00 04 00 00 00 00") << "";
    // The meta value needs more than 16 bits, so a narrower field would lose its leading 1.
    QTest::newRow("key meta all bits") << MsgFactory([=] { return key(1, 187, 0x11003); }) << hex("00 01 00 00 00 BB 00 01 10 03") << "";

    // Touches and pressure.
    QTest::newRow("touch down (100,200) 1080x2400")
        << MsgFactory([=] { return touch(0, kMouseId, frame, 1.0f, 1); })
        << hex("02 00 FF FF FF FF FF FF FF FF 00 00 00 64 00 00 00 C8 04 38 09 60 FF FF 00 00 00 01") << "";
    // A touch takes 28 bytes: type, action, id (8), x (4), y (4), width (2), height (2), pressure
    // (2), buttons (4). With x and y exchanged against the row above, swapped fields cannot go
    // unnoticed.
    QTest::newRow("plain press scaled (200,100)")
        << MsgFactory([=] { return touch(0, kMouseId, QRect(200, 100, 1080, 2400), 1.0f, 1); })
        << hex("02 00 FF FF FF FF FF FF FF FF 00 00 00 C8 00 00 00 64 04 38 09 60 FF FF 00 00 00 01") << "";
    QTest::newRow("releaseMouseTouch")
        << MsgFactory([=] { return touch(1, kMouseId, QRect(0, 0, 11, 11), 1.0f, 1); })
        << hex("02 01 FF FF FF FF FF FF FF FF 00 00 00 00 00 00 00 00 00 0B 00 0B FF FF 00 00 00 01") << "";
    // The id has eight different bytes, which makes its byte order visible. The buttons value 0x1F
    // is written as given.
    QTest::newRow("move, finger id, buttons masked by caller")
        << MsgFactory([=] { return touch(2, 0x0102030405060708ull, QRect(1, 2, 3, 4), 0.5f, 0x1F); })
        << hex("02 02 01 02 03 04 05 06 07 08 00 00 00 01 00 00 00 02 00 03 00 04 80 00 00 00 00 1F") << "";
    QTest::newRow("pressure 0.0")
        << MsgFactory([=] { return touch(1, 7, QRect(0, 0, 1, 1), 0.0f, 0); })
        << hex("02 01 00 00 00 00 00 00 00 07 00 00 00 00 00 00 00 00 00 01 00 01 00 00 00 00 00 00") << "";
    // 0.9999999 * 65536 is about 65535.99. Rounding would give 65536, which no longer fits in 16
    // bits and would wrap to 0, a full press turned into none.
    QTest::newRow("pressure 0.9999999 truncates to FFFF")
        << MsgFactory([=] { return touch(0, 7, QRect(0, 0, 1, 1), 0.9999999f, 0); })
        << hex("02 00 00 00 00 00 00 00 00 07 00 00 00 00 00 00 00 00 00 01 00 01 FF FF 00 00 00 00") << "";
    // About 16384.006 after scaling, which is cut to 0x4000.
    QTest::newRow("pressure 0.25 + tiny truncates")
        << MsgFactory([=] { return touch(0, 7, QRect(0, 0, 1, 1), 0.2500001f, 0); })
        << hex("02 00 00 00 00 00 00 00 00 07 00 00 00 00 00 00 00 00 00 01 00 01 40 00 00 00 00 00") << "";
    // Values of 1.0 and above are held at FFFF, since the scaled 65536 would not fit.
    QTest::newRow("pressure above 1 limited")
        << MsgFactory([=] { return touch(0, 7, QRect(0, 0, 1, 1), 1.5f, 0); })
        << hex("02 00 00 00 00 00 00 00 00 07 00 00 00 00 00 00 00 00 00 01 00 01 FF FF 00 00 00 00") << "";
    // Held at 0; without the limit a negative pressure could wrap to a large one.
    QTest::newRow("pressure below 0 limited")
        << MsgFactory([=] { return touch(0, 7, QRect(0, 0, 1, 1), -0.5f, 0); })
        << hex("02 00 00 00 00 00 00 00 00 07 00 00 00 00 00 00 00 00 00 01 00 01 00 00 00 00 00 00") << "";
    QTest::newRow("negative x (-1,0)")
        << MsgFactory([=] { return touch(0, kMouseId, QRect(-1, 0, 1080, 2400), 1.0f, 1); })
        << hex("02 00 FF FF FF FF FF FF FF FF FF FF FF FF 00 00 00 00 04 38 09 60 FF FF 00 00 00 01") << "";
    // Two's complement over 32 bits: 2^32 - 300 = FFFFFED4.
    QTest::newRow("negative y -300")
        << MsgFactory([=] { return touch(0, kMouseId, QRect(5, -300, 1080, 2400), 1.0f, 1); })
        << hex("02 00 FF FF FF FF FF FF FF FF 00 00 00 05 FF FF FE D4 04 38 09 60 FF FF 00 00 00 01") << "";
    // 0x10438 loses its upper bits and becomes 0438, the same as a width of 1080; 0x1FFFF becomes
    // FFFF. Frame sizes are neither limited nor reported.
    QTest::newRow("frame size over 16 bits keeps low bits")
        << MsgFactory([=] { return touch(0, 1, QRect(0, 0, 0x10438, 0x1FFFF), 1.0f, 0); })
        << hex("02 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 04 38 FF FF FF FF 00 00 00 00") << "";

    // Scrolls.
    QTest::newRow("scroll (540,1200) v -2")
        << MsgFactory([=] { return scroll(QRect(540, 1200, 1080, 2400), 0, -2); })
        << hex("03 00 00 02 1C 00 00 04 B0 04 38 09 60 00 00 00 00 FF FF FF FE") << "";
    // A scroll takes 21 bytes: type, x (4), y (4), width (2), height (2), then horizontal and
    // vertical steps of four bytes each. Position and steps are signed.
    QTest::newRow("scroll h +2 negative position")
        << MsgFactory([=] { return scroll(QRect(-2, -1, 720, 1280), 2, 0); })
        << hex("03 FF FF FF FE FF FF FF FF 02 D0 05 00 00 00 00 02 00 00 00 00") << "";

    // Messages without payload.
    QTest::newRow("back or screen on") << MsgFactory([=] { return make(Msg::BackOrScreenOn); }) << hex("04") << "";
    QTest::newRow("expand panel") << MsgFactory([=] { return make(Msg::ExpandNotificationPanel); }) << hex("05") << "";
    QTest::newRow("collapse panel") << MsgFactory([=] { return make(Msg::CollapseNotificationPanel); }) << hex("06") << "";
    QTest::newRow("get clipboard") << MsgFactory([=] { return make(Msg::GetClipboard); }) << hex("07") << "";
    QTest::newRow("screen off") << MsgFactory([] {
        MsgPtr off = make(Msg::SetScreenPowerMode);
        off->setSetScreenPowerModeData(Msg::SPM_POWER_MODE_OFF);
        return off;
    }) << hex("09 00") << "";
    // An unknown type is still written as its bare type byte, and the warning is the sign that
    // something is off.
    QTest::newRow("unknown type 10") << MsgFactory([=] { return make(10); }) << hex("0A") << "Unknown event type: 10";
    QTest::newRow("unknown type 14") << MsgFactory([=] { return make(14); }) << hex("0E") << "Unknown event type: 14";

    // Texts.
    QTest::newRow("inject text abc") << MsgFactory([=] { return text(Msg::InjectText, "abc"); }) << hex("01 00 03 61 62 63") << "";
    QTest::newRow("input text two Han characters")
        << MsgFactory([=] { return text(Msg::InputText, QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD")); }) << hex("0B 00 06 E4 BD A0 E5 A5 BD") << "";
    QTest::newRow("view scale 1") << MsgFactory([=] { return text(Msg::ViewScaleText, "1"); }) << hex("0D 00 01 31") << "";
    // An empty text is still a message: three bytes, with a length of zero.
    for (int type : {1, 11, 12, 13}) {
        QTest::newRow(qPrintable(QString("empty text type %1").arg(type)))
            << MsgFactory([=] { return text(type, QString()); }) << textFrame(type, QByteArray()) << "";
    }
    // Type 12 is absent because the limit of 300 units does not apply to it.
    for (int type : {1, 11, 13}) {
        QTest::newRow(qPrintable(QString("301 ascii cut to 300, type %1").arg(type)))
            << MsgFactory([=] { return text(type, QString(301, 'a')); }) << textFrame(type, QByteArray(300, 'a')) << "";
    }
    QTest::newRow("300 three-byte characters -> 900 bytes")
        << MsgFactory([=] { return text(Msg::InjectText, kHan.repeated(300)); }) << textFrame(1, kHan.toUtf8().repeated(300)) << "";
    QTest::newRow("301 three-byte characters -> 900 bytes")
        << MsgFactory([=] { return text(Msg::InputText, kHan.repeated(301)); }) << textFrame(11, kHan.toUtf8().repeated(300)) << "";
    QTest::newRow("cut would split a surrogate pair")
        << MsgFactory([=] { return text(Msg::InjectText, QString(299, 'a') + kEmoji); }) << textFrame(1, QByteArray(299, 'a')) << "";
    // 298 + 2 = 300 units, so the pair just fits and the "b" is dropped. The length field says
    // 302, as the emoji takes four bytes.
    QTest::newRow("pair ending exactly at the limit is kept")
        << MsgFactory([=] { return text(Msg::ViewScaleText, QString(298, 'a') + kEmoji + "b"); })
        << textFrame(13, QByteArray(298, 'a') + kEmoji.toUtf8()) << "";
    // The text stops at the NUL, so "cd" is lost and the length is 2, not 5.
    QTest::newRow("text ends at an embedded NUL")
        << MsgFactory([=] { return text(Msg::InjectText, QString("ab") + QChar(0) + "cd"); }) << hex("01 00 02 61 62") << "";
    QTest::newRow("long JSON text")
        << MsgFactory([=] { return text(Msg::LongText, "{\n    \"a\": \"1\"\n}\n"); })
        << textFrame(12, "{\n    \"a\": \"1\"\n}\n") << "";
    QTest::newRow("long text of 65535 bytes fits")
        << MsgFactory([=] { return text(Msg::LongText, QString(65535, 'a')); }) << textFrame(12, QByteArray(65535, 'a')) << "";
    // 21845 * 3 = 65535, so the limit for long text is measured in UTF-8 bytes and not in
    // characters.
    QTest::newRow("long text of 21845 three-byte characters fits")
        << MsgFactory([=] { return text(Msg::LongText, kHan.repeated(21845)); }) << textFrame(12, kHan.toUtf8().repeated(21845)) << "";
    // One byte over the limit gives no bytes at all, not even the type, because a header without
    // its text would put the reader out of step.
    QTest::newRow("long text of 65536 bytes refused")
        << MsgFactory([=] { return text(Msg::LongText, QString(65536, 'a')); }) << QByteArray()
        << "Long text of 65536 UTF-8 bytes refused: the limit is 65535 bytes";
    QTest::newRow("long text of 70000 ascii refused")
        << MsgFactory([=] { return text(Msg::LongText, QString(70000, 'a')); }) << QByteArray()
        << "Long text of 70000 UTF-8 bytes refused: the limit is 65535 bytes";
    // Two limits in turn: 102401 units are first cut to 102400, then measured as 102400 * 3 =
    // 307200 bytes and refused. The size in the warning shows that the cut came first.
    QTest::newRow("long text cut to 102400 units is still refused")
        << MsgFactory([=] { return text(Msg::LongText, kHan.repeated(102401)); }) << QByteArray()
        << "Long text of 307200 UTF-8 bytes refused: the limit is 65535 bytes";

    // Clipboard.
    QTest::newRow("set clipboard hi paste") << MsgFactory([=] { return clipboard("hi", true); }) << hex("08 01 00 02 68 69") << "";
    QTest::newRow("set clipboard no paste") << MsgFactory([=] { return clipboard("hi", false); }) << hex("08 00 00 02 68 69") << "";
    // The clipboard limit is 4092 units, 0F FC as a length. The byte after the type is the paste
    // flag.
    QTest::newRow("set clipboard 4093 cut to 4092")
        << MsgFactory([=] { return clipboard(QString(4093, 'a'), false); }) << hex("08 00 0F FC") + QByteArray(4092, 'a') << "";
    // The cut counts units again: 4092 * 3 = 12276 bytes, which is 2F F4.
    QTest::newRow("set clipboard 4092 three-byte characters")
        << MsgFactory([=] { return clipboard(kHan.repeated(4093), true); }) << hex("08 01 2F F4") + kHan.toUtf8().repeated(4092) << "";
    // 4091 letters plus a pair are 4093 units; the cut would fall inside the pair, so 4091 units
    // remain.
    QTest::newRow("set clipboard cut would split a pair")
        << MsgFactory([=] { return clipboard(QString(4091, 'a') + kEmoji, true); }) << hex("08 01 0F FB") + QByteArray(4091, 'a') << "";
    QTest::newRow("set clipboard empty") << MsgFactory([=] { return clipboard(QString(), true); }) << hex("08 01 00 00") << "";
}

void TestDeviceControllMessage::wireForm()
{
    QFETCH(MsgFactory, make);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, log);

    // Every line logged while the message is filled and serialised.
    static QStringList logged;
    // The list is static because a message handler is a plain function pointer, so its lambda
    // cannot capture. It therefore survives from row to row and has to be emptied.
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    const QByteArray out = make()->serializeData();
    // Restored before the comparisons, or the test's own output below would end up in the list.
    qInstallMessageHandler(previous);

    // Some rows run to 64 KB, so a mismatch prints the first 64 bytes and the size of both sides.
    if (out != bytes) {
        qWarning() << "got     " << out.left(64).toHex(' ') << out.size();
        qWarning() << "expected" << bytes.left(64).toHex(' ') << bytes.size();
    }
    QCOMPARE(out, bytes);
    // Compares the whole list, so a repeated or additional line fails as well.
    QCOMPARE(logged, log.isEmpty() ? QStringList() : QStringList{log});
}

void TestDeviceControllMessage::refusedLongTextKeepsStreamInStep()
{
    // What the controller writes for: an inject text, a refused long text,
    // a key. The phone must read exactly two messages.
    QTest::ignoreMessage(QtWarningMsg, "Long text of 70000 UTF-8 bytes refused: the limit is 65535 bytes");
    const MsgPtr refused = text(Msg::LongText, QString(70000, 'a'));
    // The refused text adds an empty array, so the key's type byte directly follows the "x".
    const QByteArray stream = text(Msg::InjectText, "x")->serializeData() + refused->serializeData()
                              + key(0, 66, 0)->serializeData();
    QCOMPARE(stream, hex("01 00 01 78") + hex("00 00 00 00 00 42 00 00 00 00"));

    // A refused message can be given a fitting text again.
    refused->setLongTextData("{}");
    // A refusal is not permanent: setting a new text replaces the refused state, and the message
    // serialises normally.
    QCOMPARE(refused->serializeData(), hex("0C 00 02 7B 7D"));
}

QTEST_GUILESS_MAIN(TestDeviceControllMessage)
#include "tst_devicecontrollmessage.moc"
