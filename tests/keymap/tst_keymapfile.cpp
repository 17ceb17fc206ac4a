// The key-map file format below the JSON: the cipher and hex layer checked
// against fixed vectors and against openssl both ways, the refusal of
// content that is not an encrypted key map, the configured key pair with
// its length rule, and the name checks every key-map path goes through.
#include "KeyMapFile.h"
#include "KeyMapTestSupport.h"
#include "SettingConfig.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace KeyMapTestSupport;

namespace {

// Sixteen characters each, passed to openssl as raw bytes: the digits of the key are not decoded
// as hexadecimal. They have to equal the pair KeyMapFile falls back to when nothing is configured,
// because agreesWithOpenssl sets no pair of its own.
const QByteArray kKey("5d2e7c9f04a1b6e3");
const QByteArray kIv("Pw4nHt81dY6qRz3c");

// The file written for a map that exists nowhere, with the switch key of
// each middle-button state (the plain text is Qt's indented JSON).
const QByteArray kDefaultPlain("{\n    \"keyMapNodes\": [\n    ],\n    \"switchKey\": \"Key_QuoteLeft\"\n}\n");
// The plain text is 65 bytes, so 15 bytes of padding bring it to 80: five cipher blocks of 16,
// written as 160 hex digits.
const QByteArray kDefaultFile("f14a729264a3ce91193333ff0948c3bf31f270c206334a2f2231804c851df626de367659ff1c0333cd6b99c2"
                              "1dc6d31442f6f16240cab0c74bb9db17e3105bc19b812e0e1b3a20d85967d34dedf47187");
// One byte shorter than the default text, which makes exactly 64 bytes. Padding is added even to
// whole blocks, so a fifth block of nothing but padding follows.
const QByteArray kMiddlePlain("{\n    \"keyMapNodes\": [\n    ],\n    \"switchKey\": \"MiddleButton\"\n}\n");
// The first 96 digits equal those of kDefaultFile: the two texts agree for their first 48 bytes,
// up to the opening quote of the switch key's value, and so share three cipher blocks.
const QByteArray kMiddleFile("f14a729264a3ce91193333ff0948c3bf31f270c206334a2f2231804c851df626de367659ff1c0333cd6b99c2"
                             "1dc6d314ae01ed8b782753442f3f509cbcb450bc86e18212d2e6f183684ecec28ba7ee69");

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills the table for the test of
// the same name, which then runs once for each row.
class TestKeyMapFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void knownVectors_data();
    void knownVectors();
    void agreesWithOpenssl_data();
    void agreesWithOpenssl();
    void refusedContent_data();
    void refusedContent();
    void readAndWrite();
    void configuredPair_data();
    void configuredPair();
    void packageNames_data();
    void packageNames();
    void mapNames_data();
    void mapNames();
    void presetRoot_data();
    void presetRoot();
};

void TestKeyMapFile::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
}

// Runs after every test row, also after a failed one. Null strings put the settings back to
// "nothing configured"; a pair left over from configuredPair would break the tests that expect the
// default one.
void TestKeyMapFile::cleanup()
{
    setToolSetting(QStringLiteral("LocalAesKey"), QString());
    setToolSetting(QStringLiteral("LocalAesIv"), QString());
}

void TestKeyMapFile::knownVectors_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("default map") << kDefaultPlain << kDefaultFile;
    QTest::newRow("default map, middle button (a full pad block)") << kMiddlePlain << kMiddleFile;
    // No text still gives one block of padding, hence 32 digits and not an empty file.
    QTest::newRow("empty text") << QByteArray() << QByteArray("98911328f9b61d86d0e1d7d65b6f2b3f");
}

// Compares with stored bytes, not just a round trip: a change of key, padding or digit case that
// encode and decode both followed would still fail here, while existing files became unreadable.
void TestKeyMapFile::knownVectors()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, file);
    QCOMPARE(KeyMapFile::encode(plain), file);
    QByteArray json;
    QString why;
    QVERIFY2(KeyMapFile::decode(file, &json, &why), qPrintable(why));
    QCOMPARE(json, plain);
    // Upper-case digits and surrounding white space read the same.
    QVERIFY(KeyMapFile::decode("\n " + file.toUpper() + "\r\n", &json, &why));
    QCOMPARE(json, plain);
}

void TestKeyMapFile::agreesWithOpenssl_data()
{
    QTest::addColumn<QByteArray>("plain");
    // 15 bytes take a single byte of padding and fill one block; the 64 bytes of the next row need
    // a whole extra block.
    QTest::newRow("one block less one") << QByteArray(15, 'a');
    QTest::newRow("whole blocks") << QByteArray(64, 'b');
    QTest::newRow("map text") << QByteArray("{\n    \"switchKey\": \"Key_QuoteLeft\",\n    \"keyMapNodes\": []\n}\n");
    QTest::newRow("utf-8") << QString::fromUtf8("{\"名\": \"键位\"}").toUtf8();
}

void TestKeyMapFile::agreesWithOpenssl()
{
    QFETCH(QByteArray, plain);
    bool ok = false;
    const QByteArray file = KeyMapFile::encode(plain);
    // The first argument selects decryption. The helper works on raw bytes, so the hex layer is
    // taken off before the call and put on again for the opposite direction below.
    QCOMPARE(openssl(true, kKey, kIv, QByteArray::fromHex(file), &ok), plain);
    QVERIFY(ok);
    const QByteArray theirs = openssl(false, kKey, kIv, plain, &ok).toHex();
    QVERIFY(ok);
    // Equality can be demanded because key and vector are fixed: the same text gives the same file
    // each time.
    QCOMPARE(theirs, file);
    QByteArray json;
    QString why;
    QVERIFY2(KeyMapFile::decode(theirs, &json, &why), qPrintable(why));
    QCOMPARE(json, plain);
}

// The second column is a fragment that the reported reason must contain, so each row also pins
// down which check refuses the content.
void TestKeyMapFile::refusedContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");
    const QByteArray good = kDefaultFile;
    // Zero bytes are refused too, since even an empty text encodes to one block.
    QTest::newRow("empty file") << QByteArray() << "not whole cipher blocks";
    // 159 digits cannot pair up into bytes. The next row drops two, leaving 158 digits or 79
    // bytes, which pass as hex but are one short of five blocks.
    QTest::newRow("cut mid byte") << good.left(good.size() - 1) << "odd number";
    QTest::newRow("cut mid block") << good.left(good.size() - 2) << "not whole cipher blocks";
    // A whole block shorter: the last block left does not end in padding.
    QTest::newRow("cut a block") << good.left(good.size() - 32) << "does not decrypt";
    // This row and the next two have even lengths (10, 10 and 8), so the complaint about an odd
    // number cannot apply and the characters themselves must be refused.
    QTest::newRow("not hexadecimal") << QByteArray("f14a7292zz") << "not hexadecimal";
    QTest::newRow("blank inside") << QByteArray("f14a 72921") << "not hexadecimal";
    QTest::newRow("plain JSON") << QByteArray("{\"ab\":1}") << "not hexadecimal";
    // 32 valid digits make one whole block, so the format checks pass and only the decryption can
    // refuse it.
    QTest::newRow("another key") << QByteArray("00112233445566778899aabbccddeeff") << "does not decrypt";
    QTest::newRow("too large") << QByteArray(KeyMapFile::kMaxFileBytes + 2, 'a') << "too large";
}

void TestKeyMapFile::refusedContent()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    // A marker value: decode must leave the caller's output alone when it fails.
    QByteArray json("untouched");
    QString reason;
    QVERIFY(!KeyMapFile::decode(content, &json, &reason));
    QVERIFY2(reason.contains(why), qPrintable(reason));
    QCOMPARE(json, QByteArray("untouched"));
}

// The steps build on each other: the file written first is later renamed and overwritten as the
// oversized one.
void TestKeyMapFile::readAndWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a/b/Keyboard1");
    QByteArray json;
    QString why;
    QCOMPARE(KeyMapFile::read(path, &json, &why), KeyMapFile::ReadResult::Missing);
    // The folder is made; the content is the file format.
    QVERIFY(KeyMapFile::write(path, kDefaultPlain));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), kDefaultFile);
    f.close();
    QCOMPARE(KeyMapFile::read(path, &json, &why), KeyMapFile::ReadResult::Ok);
    QCOMPARE(json, kDefaultPlain);

    // A file of 10 MB is refused without decoding it, and keeping it aside
    // moves it beside itself.
    const QString big = dir.filePath("a/b/Big");
    // QFile follows its own rename, so the next open acts on Big, and WriteOnly empties it first.
    QVERIFY(f.rename(big));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(10 * 1024 * 1024, '0'));
    // Closing flushes the buffer, so that read finds the full size on disk.
    f.close();
    QCOMPARE(KeyMapFile::read(big, &json, &why), KeyMapFile::ReadResult::Damaged);
    QVERIFY(why.contains("too large"));
    QCOMPARE(KeyMapFile::keepAside(big), big + ".bak");
    QVERIFY(!QFileInfo::exists(big));
    QCOMPARE(QFileInfo(big + ".bak").size(), qint64(10 * 1024 * 1024));

    // A folder where the file should be: unreadable, and nothing written.
    QVERIFY(QDir().mkpath(dir.filePath("a/b/Dir")));
    QCOMPARE(KeyMapFile::read(dir.filePath("a/b/Dir"), &json, &why), KeyMapFile::ReadResult::Unreadable);
    QVERIFY(!KeyMapFile::write(dir.filePath("a/b/Dir"), kDefaultPlain));
    QVERIFY(QFileInfo(dir.filePath("a/b/Dir")).isDir());
}

void TestKeyMapFile::configuredPair_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("iv");
    QTest::addColumn<bool>("used");
    QTest::newRow("defaults") << QString() << QString() << false;
    QTest::newRow("another pair") << "0123456789abcdef" << "fedcba9876543210" << true;
    QTest::newRow("key of 15") << "0123456789abcde" << QString() << false;
    QTest::newRow("key of 17") << "0123456789abcdefg" << QString() << false;
    // Empty but not null: it counts as a configured value of the wrong length and must be logged,
    // whereas a null string stands for nothing set.
    QTest::newRow("vector empty") << QString() << "" << false;
    // 16 characters, 18 bytes: the bytes count.
    QTest::newRow("vector of 16 characters, 18 bytes") << QString() << QString::fromUtf8("键456789abcdef") << false;
}

// The rows change the settings within one process, so cipherPair and encode must follow the
// current values and not keep a pair from an earlier row.
void TestKeyMapFile::configuredPair()
{
    QFETCH(QString, key);
    QFETCH(QString, iv);
    QFETCH(bool, used);
    setToolSetting(QStringLiteral("LocalAesKey"), key);
    setToolSetting(QStringLiteral("LocalAesIv"), iv);
    QByteArray k, v;
    MessageLog log;
    KeyMapFile::cipherPair(&k, &v);
    QCOMPARE(k.size(), 16);
    QCOMPARE(v.size(), 16);
    if (!used) {
        QCOMPARE(KeyMapFile::encode(kDefaultPlain), kDefaultFile);
        // Null for both means nothing was configured and no message is required. The size tests in
        // the loop matter for the empty vector, as every line contains the empty string.
        if (!key.isNull() || !iv.isNull()) {
            QVERIFY(log.contains("is not 16 bytes"));
            // The refused value itself is never written anywhere.
            for (const QString& line : log.lines())
                QVERIFY(!(key.size() && line.contains(key)) && !(iv.size() && line.contains(iv)));
        }
        return;
    }
    QCOMPARE(k, key.toUtf8());
    QCOMPARE(v, iv.toUtf8());
    bool ok = false;
    // Decrypting with the pair cipherPair returned shows that encode uses that same pair.
    QCOMPARE(openssl(true, k, v, QByteArray::fromHex(KeyMapFile::encode(kDefaultPlain)), &ok), kDefaultPlain);
    QVERIFY(ok);
}

// The accepted form is one or more segments joined by single dots, each starting with a letter and
// holding only ASCII letters, digits and underscores.
void TestKeyMapFile::packageNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("game") << "com.tencent.ig" << true;
    QTest::newRow("digits and underscores") << "com.a_1.b2" << true;
    QTest::newRow("one segment") << "game" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("traversal") << "../../../x" << false;
    QTest::newRow("slash") << "com.example/x" << false;
    QTest::newRow("backslash") << "com\\x" << false;
    QTest::newRow("segment starts with digit") << "com.1game" << false;
    QTest::newRow("empty segment") << "com..game" << false;
    QTest::newRow("trailing dot") << "com.game." << false;
    QTest::newRow("blank") << "com.my game" << false;
    // The NUL is appended as a QChar because a plain string literal would end there and leave a
    // valid name. The 256 letters of the last row are refused for their length alone.
    QTest::newRow("NUL") << QString("com.a") + QChar(0) + "b" << false;
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("com.游戏") << false;
    QTest::newRow("phone message separator") << "com.a:b" << false;
    QTest::newRow("256 characters") << QString(256, 'a') << false;
}

void TestKeyMapFile::packageNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(KeyMapFile::isValidPackageName(name), valid);
}

// Looser than package names: other scripts and inner dots are allowed, but nothing that could act
// as a path.
void TestKeyMapFile::mapNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Keyboard1" << true;
    QTest::newRow("Chinese") << QString::fromUtf8("吃鸡键位") << true;
    QTest::newRow("with a dot") << "map.v2" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("parent path") << "../evil" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "..\\evil" << false;
    QTest::newRow("NUL") << QString("a") + QChar(0) << false;
}

void TestKeyMapFile::mapNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(KeyMapFile::isValidMapName(name), valid);
}

void TestKeyMapFile::presetRoot_data()
{
    QTest::addColumn<QByteArray>("env");
    QTest::addColumn<QString>("expected"); // "APP" and "TMP" are replaced
    QTest::newRow("unset") << QByteArray() << "APP/keymap/";
    // The fallback is returned although no keymap folder is created by the test, so its own
    // existence is not a condition.
    QTest::newRow("missing folder") << QByteArray("/no/such/folder/") << "APP/keymap/";
    QTest::newRow("absolute") << QByteArray("TMP/presets/") << "TMP/presets/";
    QTest::newRow("absolute without slash") << QByteArray("TMP/presets") << "TMP/presets/";
    // The expected path keeps its ".." unresolved.
    QTest::newRow("relative to the program") << QByteArray("../presets/") << "APP/../presets/";
    QTest::newRow("relative, missing") << QByteArray("../../nothing/") << "APP/keymap/";
}

void TestKeyMapFile::presetRoot()
{
    QFETCH(QByteArray, env);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // Program folder and presets are siblings in a fresh temporary folder, which is what lets
    // "../presets/" resolve from the program.
    const QString app = dir.filePath("bin");
    QVERIFY(QDir().mkpath(app));
    QVERIFY(QDir().mkpath(dir.filePath("presets")));
    env.replace("TMP", dir.path().toLocal8Bit());
    expected.replace("APP", app).replace("TMP", dir.path());
    QCOMPARE(KeyMapFile::presetRootFrom(env, app), expected);
}

QTEST_GUILESS_MAIN(TestKeyMapFile)
#include "tst_keymapfile.moc"
