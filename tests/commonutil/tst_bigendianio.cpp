/*
 * Checks big-endian integer writing and reading against byte strings spelled out in hex, using a
 * QBuffer as the device. The writer rows share one quint64 column, which the test narrows to the
 * width under test. The reading tests cover single values, input that is too short, and two reads
 * in a row from one device.
 */
#include "BigEndianIO.h"

#include <QBuffer>
#include <QtTest>

class TestBigEndianIO : public QObject
{
    Q_OBJECT
private slots:
    void writers_data();
    void writers();
    void readUInt16_data();
    void readUInt16();
    void consecutiveReads();
};

void TestBigEndianIO::writers_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("u16") << 16 << quint64(0x1234) << QByteArray::fromHex("1234");
    QTest::newRow("u16 max") << 16 << quint64(0xFFFF) << QByteArray::fromHex("ffff");
    QTest::newRow("u32") << 32 << quint64(0x01020304) << QByteArray::fromHex("01020304");
    // The top bit is set, so a detour through a signed type that widened the value would show.
    QTest::newRow("u32 high bit") << 32 << quint64(0x80000001u) << QByteArray::fromHex("80000001");
    QTest::newRow("u64") << 64 << quint64(0x0102030405060708ull) << QByteArray::fromHex("0102030405060708");
    QTest::newRow("u64 all ones") << 64 << ~quint64(0) << QByteArray::fromHex("ffffffffffffffff");
}

void TestBigEndianIO::writers()
{
    QFETCH(int, width);
    QFETCH(quint64, value);
    QFETCH(QByteArray, bytes);
    QByteArray out;
    QBuffer buffer(&out);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    if (width == 16)
        BigEndianIO::writeUInt16(&buffer, quint16(value));
    else if (width == 32)
        BigEndianIO::writeUInt32(&buffer, quint32(value));
    else
        BigEndianIO::writeUInt64(&buffer, value);
    QCOMPARE(out, bytes);
}

void TestBigEndianIO::readUInt16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    // 0xFF * 256 + 0x80 = 65408; a signed reading would come out negative.
    QTest::newRow("ff80") << QByteArray::fromHex("ff80") << true << 65408;
    QTest::newRow("0001") << QByteArray::fromHex("0001") << true << 1;
    // Input shorter than two bytes must report failure and return 0, not a half-built value.
    QTest::newRow("one byte only") << QByteArray::fromHex("ff") << false << 0;
    QTest::newRow("empty") << QByteArray() << false << 0;
}

void TestBigEndianIO::readUInt16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(int, value);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // Starts as the opposite of the expected result, so a reader that leaves the flag untouched
    // fails the test.
    bool readOk = !ok;
    QCOMPARE(int(BigEndianIO::readUInt16(&buffer, &readOk)), value);
    QCOMPARE(readOk, ok);
}

// Leaves out the flag argument and checks that a read consumes exactly two bytes, so the second
// starts at 0x56.
void TestBigEndianIO::consecutiveReads()
{
    QByteArray bytes = QByteArray::fromHex("12345678");
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(BigEndianIO::readUInt16(&buffer), quint16(0x1234));
    QCOMPARE(BigEndianIO::readUInt16(&buffer), quint16(0x5678));
    QCOMPARE(buffer.pos(), qint64(4));
}

QTEST_GUILESS_MAIN(TestBigEndianIO)
#include "tst_bigendianio.moc"
