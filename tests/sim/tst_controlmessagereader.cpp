// The simulator's own reading of the control stream, against hand-written bytes.
#include "ControlMessageReader.h"

#include <QtTest>

namespace {

// Spaces in the literals are only for reading; they are removed before decoding.
QByteArray hex(const char* spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }

// Builds a type byte, a big-endian u16 byte count and the text. The count is not capped, so the
// text must stay below 65536 bytes; 300 bytes give 01 2C.
QByteArray textMessage(int type, const QByteArray& utf8)
{
    QByteArray m;
    m.append(static_cast<char>(type));
    m.append(static_cast<char>(utf8.size() >> 8));
    m.append(static_cast<char>(utf8.size() & 0xFF));
    return m + utf8;
}

} // namespace

// Table-driven checks of the reader, plus one test of the decoded touch fields. Qt Test runs
// reads_data() first and then calls reads() once per row, so a new message case needs only a new
// row.
class TestControlMessageReader : public QObject
{
    Q_OBJECT
private slots:
    void reads_data()
    {
        // Each row gives the input, the expected text of each record, the violations summed over
        // all records, and the number of bytes left unread at the end.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("violations");
        QTest::addColumn<int>("pending");

        // The pointer id is fixed at all ones here; rows with another id spell out the whole
        // string.
        const QString fullTouch = "touch action=%1 id=0xffffffffffffffff x=%2 y=%3 frame=%4 pressure=0x%5 buttons=%6";
        // After type, action and the 8-byte id come x (00 00 00 64 = 100), y (C8 = 200), width 04
        // 38 = 1080, height 09 60 = 2400, pressure and buttons, 28 bytes in all.
        QTest::newRow("touch down")
            << hex("02 00 FF FF FF FF FF FF FF FF 00 00 00 64 00 00 00 C8 04 38 09 60 FF FF 00 00 00 01")
            << QStringList{fullTouch.arg(0).arg(100).arg(200).arg("1080x2400").arg("ffff").arg(1)} << 0 << 0;
        QTest::newRow("release mouse touch")
            << hex("02 01 FF FF FF FF FF FF FF FF 00 00 00 00 00 00 00 00 00 0B 00 0B FF FF 00 00 00 01")
            << QStringList{fullTouch.arg(1).arg(0).arg(0).arg("11x11").arg("ffff").arg(1)} << 0 << 0;
        // Coordinates are signed, so FF FF FF FF must read as -1. The id is printed without
        // leading zeros.
        QTest::newRow("move, negative x, half pressure")
            << hex("02 02 00 00 00 00 00 00 00 07 FF FF FF FF 00 00 00 00 04 38 09 60 80 00 00 00 00 00")
            << QStringList{"touch action=2 id=0x7 x=-1 y=0 frame=1080x2400 pressure=0x8000 buttons=0"} << 0 << 0;
        QTest::newRow("key down with meta") << hex("00 00 00 00 00 1D 00 00 10 01")
                                            << QStringList{"key action=0 code=29 meta=0x1001"} << 0 << 0;
        // Two 10-byte key messages back to back, down then up, must come out as two records.
        QTest::newRow("back click") << hex("00 00 00 00 00 04 00 00 00 00 00 01 00 00 00 04 00 00 00 00")
                                    << QStringList{"key action=0 code=4 meta=0x0", "key action=1 code=4 meta=0x0"} << 0 << 0;
        // The scroll amounts are signed 32-bit values: FF FF FF FE is -2.
        QTest::newRow("scroll") << hex("03 00 00 02 1C 00 00 04 B0 04 38 09 60 00 00 00 00 FF FF FF FE")
                                << QStringList{"scroll x=540 y=1200 frame=1080x2400 h=0 v=-2"} << 0 << 0;
        // Types 4 to 7 are a lone type byte, while 9 carries one mode byte, so six bytes make five
        // records.
        QTest::newRow("one-byte messages and power mode")
            << hex("04 05 06 07 09 00")
            << QStringList{"backOrScreenOn", "expandNotificationPanel", "collapseNotificationPanel", "getClipboard",
                           "screenPowerMode mode=0"} << 0 << 0;
        QTest::newRow("inject text") << hex("01 00 03 61 62 63") << QStringList{"text \"abc\""} << 0 << 0;
        // The length counts UTF-8 bytes, not characters: 6 for these two.
        QTest::newRow("input text multi-byte") << hex("0B 00 06 E4 BD A0 E5 A5 BD")
                                               << QStringList{QString::fromUtf8("inputText \"你好\"")} << 0 << 0;
        QTest::newRow("view scale") << hex("0D 00 01 31") << QStringList{"viewScaleText \"1\""} << 0 << 0;
        QTest::newRow("set clipboard paste") << hex("08 01 00 02 68 69") << QStringList{"setClipboard paste=1 \"hi\""} << 0 << 0;
        QTest::newRow("empty texts") << hex("01 00 00 0B 00 00 0D 00 00")
                                     << QStringList{"text \"\"", "inputText \"\"", "viewScaleText \"\""} << 0 << 0;
        // The expected string shows that the printed form escapes newlines and quotes.
        QTest::newRow("long text JSON") << textMessage(12, "{\n    \"a\": 1\n}\n")
                                        << QStringList{"longText \"{\\n    \\\"a\\\": 1\\n}\\n\""} << 0 << 0;
        QTest::newRow("a mixed stream") << hex("04 01 00 01 61 07 02 00 FF FF FF FF FF FF FF FF 00 00 00 01 00 00 00 02 00 0A 00 14 FF FF 00 00 00 01 09 00")
                                        << QStringList{"backOrScreenOn", "text \"a\"", "getClipboard",
                                                       fullTouch.arg(0).arg(1).arg(2).arg("10x20").arg("ffff").arg(1),
                                                       "screenPowerMode mode=0"} << 0 << 0;

        // What the PC must never send.
        QTest::newRow("type 10") << hex("0A 04") << QStringList{"unknown type=10", "backOrScreenOn"} << 1 << 0;
        QTest::newRow("type 14") << hex("0E") << QStringList{"unknown type=14"} << 1 << 0;
        // A bad value does not stop the reading: the record is still delivered in full and carries
        // the violation.
        QTest::newRow("zero frame width")
            << hex("02 00 FF FF FF FF FF FF FF FF 00 00 00 01 00 00 00 01 00 00 09 60 FF FF 00 00 00 01")
            << QStringList{fullTouch.arg(0).arg(1).arg(1).arg("0x2400").arg("ffff").arg(1)} << 1 << 0;
        QTest::newRow("scroll zero height") << hex("03 00 00 00 01 00 00 00 01 04 38 00 00 00 00 00 00 00 00 00 02")
                                            << QStringList{"scroll x=1 y=1 frame=1080x0 h=0 v=2"} << 1 << 0;
        QTest::newRow("long text not JSON") << textMessage(12, "abc") << QStringList{"longText \"abc\""} << 1 << 0;
        // Type 12 must hold JSON, so an empty text counts as a violation here, although it is
        // accepted for types 1, 11 and 13.
        QTest::newRow("empty long text is not JSON") << hex("0C 00 00") << QStringList{"longText \"\""} << 1 << 0;
        // The invalid byte shows up as U+FFFD in the printed text, while the record's raw bytes
        // still account for the one received.
        QTest::newRow("not UTF-8") << hex("01 00 01 FF") << QStringList{QString("text \"") + QChar(0xFFFD) + "\""} << 1 << 0;
        QTest::newRow("300 units ok") << textMessage(1, QByteArray(300, 'a'))
                                      << QStringList{"text \"" + QString(300, 'a') + "\""} << 0 << 0;
        QTest::newRow("301 units") << textMessage(11, QByteArray(301, 'a'))
                                   << QStringList{"inputText \"" + QString(301, 'a') + "\""} << 1 << 0;
        // These 300 characters take 900 bytes, which shows that the limit is on text units and not
        // on bytes.
        QTest::newRow("300 three-byte units ok") << textMessage(13, QString(300, QChar(0x4E2D)).toUtf8())
                                                 << QStringList{"viewScaleText \"" + QString(300, QChar(0x4E2D)) + "\""} << 0 << 0;
        // The length bytes 0F FD are 4093. Clipboard text has its own limit, so this row is
        // separate from the 300-unit ones.
        QTest::newRow("clipboard 4093 units") << hex("08 00 0F FD") + QByteArray(4093, 'b')
                                              << QStringList{"setClipboard paste=0 \"" + QString(4093, 'b') + "\""} << 1 << 0;
        // Action 2 is a violation for a key, although the touch rows accept it as a move.
        QTest::newRow("key action 2") << hex("00 02 00 00 00 04 00 00 00 00") << QStringList{"key action=2 code=4 meta=0x0"} << 1 << 0;

        // Unfinished messages wait.
        QTest::newRow("text cut short") << hex("01 00 05 61 62") << QStringList{} << 0 << 5;
        // The complete 04 is delivered at once; only the two bytes of the unfinished message wait.
        QTest::newRow("length cut short") << hex("04 0B 00") << QStringList{"backOrScreenOn"} << 0 << 2;
        QTest::newRow("clipboard length cut short") << hex("08 01 00") << QStringList{} << 0 << 3;
        QTest::newRow("touch cut short") << hex("02 00 FF FF") << QStringList{} << 0 << 4;
        QTest::newRow("key cut short") << hex("00 00 00 00 00 1D 00 00 10") << QStringList{} << 0 << 9;
        QTest::newRow("power mode cut short") << hex("09") << QStringList{} << 0 << 1;
    }
    // Feeds each row twice, in one piece and then byte by byte, and expects the same records and
    // the same remainder. How the socket splits the stream must not change the result.
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);

        ControlMessageReader whole;
        const QList<ControlRecord> recs = whole.feed(bytes);
        QStringList got;
        int violations = 0;
        int consumed = 0;
        for (const ControlRecord& r : recs) {
            got << r.toString();
            violations += r.violations.size();
            consumed += r.raw.size();
        }
        QCOMPARE(got, expected);
        QTEST(violations, "violations");
        QTEST(whole.pending().size(), "pending");
        // The raw sizes and the pending bytes must add up to the input, so a reader that loses or
        // double-counts bytes fails even when the printed records look right.
        QCOMPARE(bytes.left(consumed) + whole.pending(), bytes);

        // Byte by byte, as a slow connection delivers them: the same messages.
        ControlMessageReader trickle;
        // A message is reported only on the call that brings its last byte, so the records are
        // gathered over all calls before comparing.
        QStringList slow;
        for (char c : bytes) {
            for (const ControlRecord& r : trickle.feed(QByteArray(1, c))) {
                slow << r.toString();
            }
        }
        QCOMPARE(slow, expected);
        QCOMPARE(trickle.pending(), whole.pending());
    }

    // Nearly every field has its own byte pattern, so swapped fields or a wrong byte order would
    // show: 02 D0 is 720, 05 00 is 1280, and FF FF FF FE is -2.
    void fieldsOfATouch()
    {
        const QList<ControlRecord> recs = ControlMessageReader::parseAll(
            hex("02 02 01 02 03 04 05 06 07 08 FF FF FF FE 00 00 01 00 02 D0 05 00 12 34 00 00 00 1F"));
        // A failed QCOMPARE returns from the test, so first() is not reached with an empty list.
        QCOMPARE(recs.size(), 1);
        const ControlRecord& r = recs.first();
        // QCOMPARE wants both sides to have the same type, hence the casts here and below.
        QCOMPARE(r.type, int(ControlRecord::InjectTouch));
        QCOMPARE(r.action, 2);
        QCOMPARE(r.pointerId, Q_UINT64_C(0x0102030405060708));
        QCOMPARE(r.x, -2);
        QCOMPARE(r.y, 256);
        QCOMPARE(r.frameWidth, quint16(720));
        QCOMPARE(r.frameHeight, quint16(1280));
        QCOMPARE(r.pressure, quint16(0x1234));
        QCOMPARE(r.buttons, quint32(0x1F));
        QCOMPARE(r.raw.size(), 28);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc include must
// follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestControlMessageReader)
#include "tst_controlmessagereader.moc"
