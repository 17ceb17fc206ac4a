// The QR payload cipher: Utils::encryptText under the local key pair of
// config.ini, checked against openssl, and the key normalisation rule.
#include "QRCodeTool.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "Utils.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sixteen ASCII characters are also sixteen UTF-8 bytes, the size AES-128 needs. This pair is
// expected wherever a test leaves config.ini without one of its own.
const QString kDefaultKey = QStringLiteral("5d2e7c9f04a1b6e3");
const QString kDefaultIv = QStringLiteral("Pw4nHt81dY6qRz3c");

// Writes (or, for a null value, removes) a key of config.ini's "common" group.
void setToolSetting(const QString& name, const QString& value)
{
    TestSupport::writeIniValue(SettingConfig::getConfigDir() + QStringLiteral("/config.ini"),
                               QStringLiteral("common/") + name, value);
}

// The key and the vector go to openssl as hex digits, the form -K and -iv take, so 16 bytes become
// 32 digits. With -K there is no password and no salt header, and openssl pads the last block by
// default, so the output is the cipher blocks alone and can be compared byte for byte.
QByteArray opensslCbc(const QByteArray& key, const QByteArray& iv, const QByteArray& input, bool* ok)
{
    return TestSupport::openssl({QStringLiteral("-aes-128-cbc"), QStringLiteral("-K"), QString::fromLatin1(key.toHex()),
                                 QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())},
                                input, ok);
}

} // namespace

// QtTest runs a slot once per row of its _data slot, and cleanup() after each row. Tests that need
// another pair write it to config.ini before encrypting; the others rely on the file holding none.
class TestQrPayload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void knownOutputs_data();
    void knownOutputs();
    void matchesOpenssl_data();
    void matchesOpenssl();
    void configuredPair();
    void badPairRefused_data();
    void badPairRefused();
    void normalizeKey_data();
    void normalizeKey();
    void payloadQrDecodes_data();
    void payloadQrDecodes();
};

void TestQrPayload::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
}

// This also runs after a failed row. A null string removes the entry, so a pair written by
// configuredPair() or badPairRefused() cannot reach a later test that expects the default one.
void TestQrPayload::cleanup()
{
    setToolSetting(QStringLiteral("LocalAesKey"), QString());
    setToolSetting(QStringLiteral("LocalAesIv"), QString());
}

void TestQrPayload::knownOutputs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    // Computed with openssl under the default pair.
    QTest::newRow("empty") << QString() << QStringLiteral("98911328f9b61d86d0e1d7d65b6f2b3f");
    // A text that fills its block gets a whole block of padding on top: 16 bytes become 32, shown
    // as 64 hex digits.
    QTest::newRow("one block") << QStringLiteral("0123456789abcdef")
                               << QStringLiteral("05749659628f02ad3faec0b398262f53"
                                                 "638f7b14f8e20d77b48ce76faac3e62c");
}

void TestQrPayload::knownOutputs()
{
    QFETCH(QString, text);
    QFETCH(QString, hex);
    QCOMPARE(Utils::encryptText(text), hex);
    QCOMPARE(Utils::getInstance()->encryptText(text), hex); // same text, same output
}

// The length is (bytes / 16 + 1) * 32 in whole-number division, because padding adds 1 to 16
// bytes: 15 bytes give 32 digits, 16 give 64, and 100 give 7 * 32 = 224.
void TestQrPayload::matchesOpenssl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hexLength");
    QTest::newRow("15 bytes") << QStringLiteral("192.168.1.2:271") << 32;
    QTest::newRow("16 bytes") << QStringLiteral("192.168.1.20:271") << 64;
    QTest::newRow("17 bytes") << QStringLiteral("192.168.1.20:2718") << 64;
    QTest::newRow("non-ascii") << QStringLiteral("电脑 192.168.0.5") << 64; // 19 UTF-8 bytes
    QTest::newRow("long") << QString(100, QLatin1Char('z')) << 224;
}

void TestQrPayload::matchesOpenssl()
{
    QFETCH(QString, text);
    QFETCH(int, hexLength);
    const QString ours = Utils::encryptText(text);
    QCOMPARE(ours.length(), hexLength);
    QCOMPARE(ours, ours.toLower());
    bool ok = false;
    const QByteArray theirs = opensslCbc(kDefaultKey.toUtf8(), kDefaultIv.toUtf8(), text.toUtf8(), &ok);
    QVERIFY2(ok, "openssl enc must run");
    QCOMPARE(ours, QString::fromLatin1(theirs.toHex()));
}

void TestQrPayload::configuredPair()
{
    // The pair comes from config.ini; a longer text counts by its first 16 characters.
    const QString key = QStringLiteral("00112233445566778899");
    const QString iv = QStringLiteral("abcdefghijklmnop");
    setToolSetting(QStringLiteral("LocalAesKey"), key);
    setToolSetting(QStringLiteral("LocalAesIv"), iv);
    bool ok = false;
    // The key has 20 characters, so openssl is handed the cut one; encryptText() has to make the
    // same cut itself.
    const QByteArray theirs = opensslCbc(key.left(16).toUtf8(), iv.toUtf8(), "payload", &ok);
    QVERIFY(ok);
    QCOMPARE(Utils::encryptText(QStringLiteral("payload")), QString::fromLatin1(theirs.toHex()));
}

void TestQrPayload::badPairRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("iv");
    QTest::newRow("empty key") << QString("") << kDefaultIv;
    QTest::newRow("short key") << QStringLiteral("5d2e7c9f") << kDefaultIv;
    QTest::newRow("15-character vector") << kDefaultKey << QStringLiteral("Pw4nHt81dY6qRz3");
    // 16 characters but more than 16 UTF-8 bytes.
    QTest::newRow("non-ascii vector") << kDefaultKey << QStringLiteral("Pw4nHt81dY6qRzé3");
}

void TestQrPayload::badPairRefused()
{
    QFETCH(QString, key);
    QFETCH(QString, iv);
    setToolSetting(QStringLiteral("LocalAesKey"), key);
    setToolSetting(QStringLiteral("LocalAesIv"), iv);
    // This must come before the call it covers. QtTest also fails the test when the announced
    // warning never arrives, so both the message and the empty result are checked.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("must be 16 bytes"));
    QVERIFY(Utils::encryptText(QStringLiteral("payload")).isEmpty());
}

// Sixteen characters or more give the first 16; fewer give an empty string, not a padded key.
// QCOMPARE() takes null and empty strings as equal, so the refused rows do not tell the two apart.
void TestQrPayload::normalizeKey_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("16 unchanged") << kDefaultKey << kDefaultKey;
    QTest::newRow("longer cut") << QStringLiteral("0123456789abcdefXYZ") << QStringLiteral("0123456789abcdef");
    QTest::newRow("15 refused") << QStringLiteral("0123456789abcde") << QString();
    QTest::newRow("short refused") << QStringLiteral("abc") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestQrPayload::normalizeKey()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(Utils::normalizeKey(in), out);
}

void TestQrPayload::payloadQrDecodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hexLength");
    QTest::newRow("short text") << QStringLiteral("192.168.1.20:27183") << 64;
    // The wireless payloads the connection panel builds: three address slots,
    // the port and the thread field. From none to three of the longest
    // addresses they need QR versions 5 to 9 (modules of 2 to 3 pixels).
    QTest::newRow("no address") << QStringLiteral("vemko:0.0.0.0#0.0.0.0#0.0.0.0#:27183:60:1:0:q") << 96;
    // This text has 49 bytes against 45 in the row above, which takes it from 3 to 4 blocks, or
    // from 96 to 128 digits.
    QTest::newRow("one address") << QStringLiteral("vemko:192.168.1.5#0.0.0.0#0.0.0.0#:27183:60:1:0:q") << 128;
    QTest::newRow("three longest addresses")
        << QStringLiteral("vemko:255.255.255.255#255.255.255.255#255.255.255.255#:27183:60:2:20:q") << 160;
}

void TestQrPayload::payloadQrDecodes()
{
    // The connection panel's path: encrypt, draw at 120 x 120 with a 5 px margin, scan.
    QFETCH(QString, text);
    QFETCH(int, hexLength);
    const QString payload = Utils::encryptText(text);
    QCOMPARE(payload.length(), hexLength);
    QRCodeTool tool(nullptr);
    // The margins leave 110 px for the symbol. Version 5 has 37 modules a side, about 2.97 px
    // each; version 9 has 53, only about 2.08 px each.
    const QImage image = tool.createQRCode(payload, 120, 120, QColor("#000000"), QColor("#ffffff"), 5);
    QVERIFY(!image.isNull());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/payload.png");
    QVERIFY(image.save(path));
    QProcess proc;
    proc.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), path});
    QVERIFY(proc.waitForFinished(30000));
    // The scan has to return the hex text itself; nothing is decrypted here. The output is not
    // trimmed, so one extra byte, even a line end, fails the test.
    QCOMPARE(QString::fromUtf8(proc.readAllStandardOutput()), payload);
}

QTEST_MAIN(TestQrPayload)
#include "tst_qrpayload.moc"
