// The AES cipher against the published FIPS-197 and SP 800-38A vectors and
// against the openssl command line, plus its refusal of bad input.
#include "QAESEncryption.h"
#include "TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

// Test columns travel through QVariant, so these enums must be known to the meta-type system
// before the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(QAESEncryption::KeySize)
Q_DECLARE_METATYPE(QAESEncryption::Mode)
Q_DECLARE_METATYPE(QAESEncryption::Padding)

namespace {

// The three keys belong to the SP 800-38A vectors below; the expected ciphertexts hold only for
// exactly these bytes.
const QByteArray kKey128 = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
const QByteArray kKey192 = QByteArray::fromHex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b");
const QByteArray kKey256 = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
// One block long, as the chained modes require. The ECB rows are given it too, where it has no
// influence.
const QByteArray kIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
// Four whole blocks (64 bytes), so the vectors also check how one block feeds into the next, which
// a single block could not show.
const QByteArray kPlain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                              "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");

// The result is used in row names and also becomes part of the openssl cipher option, as in
// -aes-128-cbc, so it must stay a spelling that openssl accepts.
const char* modeName(QAESEncryption::Mode mode)
{
    switch (mode) {
    case QAESEncryption::ECB: return "ecb";
    case QAESEncryption::CBC: return "cbc";
    case QAESEncryption::CFB: return "cfb";
    default: return "ofb";
    }
}

// Whatever is neither AES_256 nor AES_192 counts as 128. Callers divide by 8 to get the key length
// in bytes: 128 gives 16, 192 gives 24 and 256 gives 32.
int keyBits(QAESEncryption::KeySize size)
{
    return size == QAESEncryption::AES_256 ? 256 : size == QAESEncryption::AES_192 ? 192 : 128;
}

// Uses the same selection as keyBits, so the key always has the length its size calls for.
QByteArray keyFor(QAESEncryption::KeySize size)
{
    return size == QAESEncryption::AES_256 ? kKey256 : size == QAESEncryption::AES_192 ? kKey192 : kKey128;
}

// Pads the way the encoder must, written independently of the class.
QByteArray referencePad(const QByteArray& text, QAESEncryption::Padding padding)
{
    // Bytes missing to the next block boundary, 0 to 15. Length 17 gives 16 - 1 = 15; lengths 0
    // and 16 give 16, which the outer remainder turns into 0.
    const int p = (16 - text.size() % 16) % 16;
    // PKCS#7 never adds nothing: with p = 0 a whole block of sixteen 0x10 bytes is appended,
    // otherwise p bytes of value p. Five missing bytes become 05 05 05 05 05.
    if (padding == QAESEncryption::PKCS7)
        return text + QByteArray(p ? p : 16, char(p ? p : 16));
    // One 0x80 byte, then zeros up to the boundary: 15 bytes of text need p = 1 and get the 0x80
    // alone. Text that already fills its blocks, empty text included, stays as it is.
    if (padding == QAESEncryption::ISO)
        return p ? text + char(0x80) + QByteArray(p - 1, '\0') : text;
    return text + QByteArray(p, '\0');
}

// Draws from the caller's generator and moves it on, so the order of calls decides which bytes
// each key, IV and text receives.
QByteArray randomText(QRandomGenerator& gen, int length)
{
    QByteArray text(length, Qt::Uninitialized);
    // The array starts uninitialized, so every byte has to be written. bounded(256) yields 0 to
    // 255, which covers all byte values, including zeros and those that look like padding.
    for (char& c : text)
        c = char(gen.bounded(256));
    return text;
}

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name plus _data has added,
// so the two names must stay in step. The slots share only the constants above and build their own
// cipher objects, so no test depends on another having run.
class TestQAESEncryption : public QObject
{
    Q_OBJECT
private slots:
    void fipsExamples_data();
    void fipsExamples();
    void sp80038aVectors_data();
    void sp80038aVectors();
    void matchesOpenssl_data();
    void matchesOpenssl();
    void paddedLengths_data();
    void paddedLengths();
    void ivRules_data();
    void ivRules();
    void keyRules_data();
    void keyRules();
    void partialBlocksRefused_data();
    void partialBlocksRefused();
    void removePadding_data();
    void removePadding();
    void cbcRoundTrip();
};

void TestQAESEncryption::fipsExamples_data()
{
    // The column names and types must match the QFETCH lines of the test, and each row must stream
    // its values in this order.
    QTest::addColumn<QAESEncryption::KeySize>("size");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("AES-128") << QAESEncryption::AES_128 << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")
                             << QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("AES-192") << QAESEncryption::AES_192
                             << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f1011121314151617")
                             << QByteArray::fromHex("dda97ca4864cdfe06eaf70a0ec0d7191");
    QTest::newRow("AES-256") << QAESEncryption::AES_256
                             << QByteArray::fromHex(
                                    "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")
                             << QByteArray::fromHex("8ea2b7ca516745bfeafc49904b496089");
}

void TestQAESEncryption::fipsExamples()
{
    QFETCH(QAESEncryption::KeySize, size);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipher);
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // The input is exactly one block, so zero padding adds nothing and the output can be compared
    // with the bare example. ECB needs no IV, so none is passed.
    QAESEncryption aes(size, QAESEncryption::ECB, QAESEncryption::ZERO);
    // Compared as hex so that a mismatch is printed readably; most other byte comparisons here do
    // the same.
    QCOMPARE(aes.encode(plain, key).toHex(), cipher.toHex());
    QCOMPARE(aes.decode(cipher, key).toHex(), plain.toHex());
}

void TestQAESEncryption::sp80038aVectors_data()
{
    QTest::addColumn<QAESEncryption::KeySize>("size");
    QTest::addColumn<QAESEncryption::Mode>("mode");
    QTest::addColumn<QByteArray>("cipher");
    // Adjacent literals join into one string of 128 hex digits, that is 64 bytes, the length of
    // kPlain.
    const auto row = [](const char* name, QAESEncryption::KeySize size, QAESEncryption::Mode mode, const char* hex) {
        QTest::newRow(name) << size << mode << QByteArray::fromHex(hex);
    };
    row("ECB-AES128", QAESEncryption::AES_128, QAESEncryption::ECB,
        "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
        "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4");
    row("ECB-AES192", QAESEncryption::AES_192, QAESEncryption::ECB,
        "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
        "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e");
    row("ECB-AES256", QAESEncryption::AES_256, QAESEncryption::ECB,
        "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
        "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7");
    row("CBC-AES128", QAESEncryption::AES_128, QAESEncryption::CBC,
        "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
        "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    row("CBC-AES192", QAESEncryption::AES_192, QAESEncryption::CBC,
        "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
        "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd");
    row("CBC-AES256", QAESEncryption::AES_256, QAESEncryption::CBC,
        "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
        "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    // For each key size the first block equals that of the OFB row below, as both modes XOR the
    // first plaintext block with the encrypted IV. They part from the second block on, where CFB
    // feeds back ciphertext and OFB the cipher output.
    row("CFB128-AES128", QAESEncryption::AES_128, QAESEncryption::CFB,
        "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
        "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6");
    row("CFB128-AES192", QAESEncryption::AES_192, QAESEncryption::CFB,
        "cdc80d6fddf18cab34c25909c99a417467ce7f7f81173621961a2b70171d3d7a"
        "2e1e8a1dd59b88b1c8e60fed1efac4c9c05f9f9ca9834fa042ae8fba584b09ff");
    row("CFB128-AES256", QAESEncryption::AES_256, QAESEncryption::CFB,
        "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"
        "df10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471");
    row("OFB-AES128", QAESEncryption::AES_128, QAESEncryption::OFB,
        "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"
        "9740051e9c5fecf64344f7a82260edcc304c6528f659c77866a510d9c1d6ae5e");
    row("OFB-AES192", QAESEncryption::AES_192, QAESEncryption::OFB,
        "cdc80d6fddf18cab34c25909c99a4174fcc28b8d4c63837c09e81700c1100401"
        "8d9a9aeac0f6596f559c6d4daf59a5f26d9f200857ca6c3e9cac524bd9acc92a");
    row("OFB-AES256", QAESEncryption::AES_256, QAESEncryption::OFB,
        "dc7e84bfda79164b7ecd8486985d38604febdc6740d20b3ac88f6ad82a4fb08d"
        "71ab47a086e86eedf39d1c5bba97c4080126141d67f37be8538f5a8be740e484");
}

void TestQAESEncryption::sp80038aVectors()
{
    QFETCH(QAESEncryption::KeySize, size);
    QFETCH(QAESEncryption::Mode, mode);
    QFETCH(QByteArray, cipher);
    // Zero padding adds nothing to whole blocks, so the output is the bare vector.
    QAESEncryption bare(size, mode, QAESEncryption::ZERO);
    QCOMPARE(bare.encode(kPlain, keyFor(size), kIv).toHex(), cipher.toHex());
    QCOMPARE(bare.decode(cipher, keyFor(size), kIv).toHex(), kPlain.toHex());

    // With PKCS#7 the same blocks come first, then one whole padding block.
    QAESEncryption pkcs(size, mode, QAESEncryption::PKCS7);
    const QByteArray out = pkcs.encode(kPlain, keyFor(size), kIv);
    // kPlain already ends on a block boundary, so the output grows from 64 to 80 bytes.
    QCOMPARE(out.size(), kPlain.size() + 16);
    QCOMPARE(out.left(kPlain.size()).toHex(), cipher.toHex());
    // decode leaves the padding in place; taking it off is a separate step.
    QCOMPARE(pkcs.removePadding(pkcs.decode(out, keyFor(size), kIv)).toHex(), kPlain.toHex());
}

void TestQAESEncryption::matchesOpenssl_data()
{
    QTest::addColumn<QAESEncryption::KeySize>("size");
    QTest::addColumn<QAESEncryption::Mode>("mode");
    QTest::addColumn<QAESEncryption::Padding>("padding");
    const QAESEncryption::KeySize sizes[] = {QAESEncryption::AES_128, QAESEncryption::AES_192, QAESEncryption::AES_256};
    const QAESEncryption::Mode modes[] = {QAESEncryption::ECB, QAESEncryption::CBC, QAESEncryption::CFB,
                                          QAESEncryption::OFB};
    const QAESEncryption::Padding paddings[] = {QAESEncryption::ZERO, QAESEncryption::PKCS7, QAESEncryption::ISO};
    // Indexed with the Padding value itself, so the order of the names must follow the
    // enumerators' values.
    const char* paddingNames[] = {"zero", "pkcs7", "iso"};
    // Three sizes, four modes and three paddings give 36 rows, with names such as "aes-128-cbc
    // pkcs7".
    for (auto size : sizes)
        for (auto mode : modes)
            for (auto padding : paddings)
                QTest::addRow("aes-%d-%s %s", keyBits(size), modeName(mode), paddingNames[padding])
                    << size << mode << padding;
}

void TestQAESEncryption::matchesOpenssl()
{
    QFETCH(QAESEncryption::KeySize, size);
    QFETCH(QAESEncryption::Mode, mode);
    QFETCH(QAESEncryption::Padding, padding);
    // A fixed seed for each row makes key, IV and texts the same on every run, so a failure can be
    // repeated.
    QRandomGenerator gen(quint32(size * 100 + mode * 10 + padding));
    const QByteArray key = randomText(gen, keyBits(size) / 8);
    const QByteArray iv = randomText(gen, 16);
    // With -K openssl takes the raw key in hex; no password derivation or salt is involved, so its
    // output can be compared byte for byte.
    QStringList args{QStringLiteral("-aes-%1-%2").arg(keyBits(size)).arg(QLatin1String(modeName(mode))),
                     QStringLiteral("-K"), QString::fromLatin1(key.toHex())};
    // ECB has no IV, so the option is added for the other modes only.
    if (mode != QAESEncryption::ECB)
        args << QStringLiteral("-iv") << QString::fromLatin1(iv.toHex());

    // The lengths sit on and next to block boundaries, plus two longer ones. Length 0 gives empty
    // input and output for zero and ISO padding, but a full block for PKCS#7.
    for (int length : {0, 1, 15, 16, 17, 31, 32, 33, 100, 257}) {
        const QByteArray text = randomText(gen, length);
        QAESEncryption aes(size, mode, padding);
        const QByteArray ours = aes.encode(text, key, iv);
        bool ok = false;
        // The stream modes pad too, so openssl gets the padded text with -nopad.
        const QByteArray theirs = TestSupport::openssl(args + QStringList{QStringLiteral("-nopad")}, referencePad(text, padding), &ok);
        // Checked before the comparison, so that an openssl that cannot run is reported as such
        // and not as a wrong ciphertext.
        QVERIFY2(ok, "openssl enc must run");
        QCOMPARE(ours.toHex(), theirs.toHex());

        // Limited to ECB and CBC because openssl treats CFB and OFB as stream ciphers and adds no
        // padding there.
        if (padding == QAESEncryption::PKCS7 && (mode == QAESEncryption::ECB || mode == QAESEncryption::CBC)) {
            // openssl's own PKCS#7 padding, not ours, so a padding fault cannot hide.
            QCOMPARE(ours.toHex(), TestSupport::openssl(args, text, &ok).toHex());
            QVERIFY(ok);
        }

        // openssl decrypts what we wrote, and we decrypt it back.
        const QByteArray back = TestSupport::openssl(args + QStringList{QStringLiteral("-d"), QStringLiteral("-nopad")}, ours, &ok);
        QVERIFY(ok);
        // Both decryptions keep the padding, so the expected value is the padded text and not the
        // original one.
        QCOMPARE(back.toHex(), referencePad(text, padding).toHex());
        QCOMPARE(aes.decode(ours, key, iv).toHex(), back.toHex());
    }
}

void TestQAESEncryption::paddedLengths_data()
{
    QTest::addColumn<QAESEncryption::Padding>("padding");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    // PKCS#7 adds 1 to 16 bytes, so 16 becomes 32 and even empty text fills a block. The other two
    // add 0 to 15, so 0 and 16 stay unchanged while 17 grows to 32.
    QTest::newRow("pkcs7 empty") << QAESEncryption::PKCS7 << 0 << 16;
    QTest::newRow("pkcs7 15") << QAESEncryption::PKCS7 << 15 << 16;
    QTest::newRow("pkcs7 16") << QAESEncryption::PKCS7 << 16 << 32;
    QTest::newRow("pkcs7 17") << QAESEncryption::PKCS7 << 17 << 32;
    QTest::newRow("zero empty") << QAESEncryption::ZERO << 0 << 0;
    QTest::newRow("zero 16") << QAESEncryption::ZERO << 16 << 16;
    QTest::newRow("zero 17") << QAESEncryption::ZERO << 17 << 32;
    QTest::newRow("iso empty") << QAESEncryption::ISO << 0 << 0;
    QTest::newRow("iso 1") << QAESEncryption::ISO << 1 << 16;
    QTest::newRow("iso 32") << QAESEncryption::ISO << 32 << 32;
}

void TestQAESEncryption::paddedLengths()
{
    QFETCH(QAESEncryption::Padding, padding);
    QFETCH(int, length);
    QFETCH(int, expected);
    // The expected length does not depend on the mode: CFB and OFB output is padded to whole
    // blocks as well.
    for (QAESEncryption::Mode mode : {QAESEncryption::ECB, QAESEncryption::CBC, QAESEncryption::CFB, QAESEncryption::OFB}) {
        QAESEncryption aes(QAESEncryption::AES_128, mode, padding);
        QCOMPARE(aes.encode(QByteArray(length, 'x'), kKey128, kIv).size(), expected);
    }
    if (padding == QAESEncryption::PKCS7 && length == 0) {
        // One block: the encryption of sixteen bytes 0x10.
        QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
        QAESEncryption bare(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::ZERO);
        // The right side spells out the padding block by hand and encrypts it with zero padding,
        // which leaves sixteen bytes untouched. This checks the padding's content and not just its
        // length.
        QCOMPARE(aes.encode(QByteArray(), kKey128, kIv), bare.encode(QByteArray(16, '\x10'), kKey128, kIv));
    }
}

void TestQAESEncryption::ivRules_data()
{
    QTest::addColumn<QAESEncryption::Mode>("mode");
    QTest::addColumn<int>("ivLength");
    QTest::addColumn<bool>("accepted");
    for (QAESEncryption::Mode mode : {QAESEncryption::CBC, QAESEncryption::CFB, QAESEncryption::OFB}) {
        // An IV that is too long is refused just like one that is too short; it is not cut to 16
        // bytes, unlike a long key in keyRules.
        for (int len : {0, 15, 17, 32})
            QTest::addRow("%s iv %d", modeName(mode), len) << mode << len << false;
        QTest::addRow("%s iv 16", modeName(mode)) << mode << 16 << true;
    }
    // ECB must accept lengths that the other modes refuse, since it does not use the IV.
    for (int len : {0, 15, 17})
        QTest::addRow("ecb ignores iv %d", len) << QAESEncryption::ECB << len << true;
}

void TestQAESEncryption::ivRules()
{
    QFETCH(QAESEncryption::Mode, mode);
    QFETCH(int, ivLength);
    QFETCH(bool, accepted);
    QAESEncryption aes(QAESEncryption::AES_128, mode, QAESEncryption::PKCS7);
    const QByteArray iv(ivLength, 'v');
    // Each ignoreMessage covers one warning and fails the test if that warning does not come. It
    // must therefore precede the call, and it is repeated for decode below.
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("initialisation vector has"));
    const QByteArray out = aes.encode("some text", kKey128, iv);
    // PKCS#7 turns the nine characters into 16 bytes, so an accepted call cannot give an empty
    // result and emptiness means refusal.
    QCOMPARE(out.isEmpty(), !accepted);
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("initialisation vector has"));
    // 32 bytes are two whole blocks, so only the IV can cause a refusal. The decrypted bytes are
    // meaningless, but they come back without padding checks and are therefore not empty.
    QCOMPARE(aes.decode(QByteArray(32, 'c'), kKey128, iv).isEmpty(), !accepted);
}

void TestQAESEncryption::keyRules_data()
{
    QTest::addColumn<QAESEncryption::KeySize>("size");
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("128 with 5 bytes") << QAESEncryption::AES_128 << 5 << false;
    QTest::newRow("128 with 15 bytes") << QAESEncryption::AES_128 << 15 << false;
    QTest::newRow("128 empty") << QAESEncryption::AES_128 << 0 << false;
    // 16 bytes would do for AES-128, yet they are refused here: the size given to the constructor
    // decides, not the length of the key.
    QTest::newRow("192 with 16 bytes") << QAESEncryption::AES_192 << 16 << false;
    QTest::newRow("256 with 24 bytes") << QAESEncryption::AES_256 << 24 << false;
    // Keys that are too long are accepted and their surplus is ignored; 20 bytes for AES-128 leave
    // four unused.
    QTest::newRow("128 with 20 bytes") << QAESEncryption::AES_128 << 20 << true;
    QTest::newRow("192 with 30 bytes") << QAESEncryption::AES_192 << 30 << true;
    QTest::newRow("256 with 40 bytes") << QAESEncryption::AES_256 << 40 << true;
}

void TestQAESEncryption::keyRules()
{
    QFETCH(QAESEncryption::KeySize, size);
    QFETCH(int, keyLength);
    QFETCH(bool, accepted);
    QByteArray key;
    // Consecutive values make each key byte different, so using the wrong part of a long key would
    // change the output. With 20 bytes the key runs from 0x30 to 0x43, and the part that counts
    // ends at 0x3f.
    for (int i = 0; i < keyLength; ++i)
        key.append(char(0x30 + i));
    const int needed = keyBits(size) / 8;
    for (QAESEncryption::Mode mode : {QAESEncryption::ECB, QAESEncryption::CBC}) {
        QAESEncryption aes(size, mode, QAESEncryption::PKCS7);
        if (!accepted) {
            // One expected warning for each call, so encode and decode must each complain about
            // the key.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("key has"));
            QVERIFY(aes.encode("text", key, kIv).isEmpty());
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("key has"));
            QVERIFY(aes.decode(QByteArray(32, 'c'), key, kIv).isEmpty());
        } else {
            // Only the first 16, 24 or 32 key bytes count.
            QCOMPARE(aes.encode("text", key, kIv), aes.encode("text", key.left(needed), kIv));
            QCOMPARE(aes.decode(QByteArray(32, 'c'), key, kIv), aes.decode(QByteArray(32, 'c'), key.left(needed), kIv));
        }
    }
}

void TestQAESEncryption::partialBlocksRefused_data()
{
    QTest::addColumn<QAESEncryption::Mode>("mode");
    QTest::addColumn<int>("length");
    // Lengths below one block, between one and two, and just above two. CFB and OFB could decrypt
    // partial blocks in principle, but this class refuses them in every mode.
    for (QAESEncryption::Mode mode : {QAESEncryption::ECB, QAESEncryption::CBC, QAESEncryption::CFB, QAESEncryption::OFB})
        for (int len : {1, 15, 20, 31, 33})
            QTest::addRow("%s %d bytes", modeName(mode), len) << mode << len;
}

void TestQAESEncryption::partialBlocksRefused()
{
    QFETCH(QAESEncryption::Mode, mode);
    QFETCH(int, length);
    QAESEncryption aes(QAESEncryption::AES_128, mode, QAESEncryption::PKCS7);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a whole number of blocks"));
    // Key and IV have valid lengths, so the data length is the only reason left for the empty
    // result.
    QVERIFY(aes.decode(QByteArray(length, 'c'), kKey128, kIv).isEmpty());
}

void TestQAESEncryption::removePadding_data()
{
    QTest::addColumn<QAESEncryption::Padding>("padding");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");
    // Says whether removePadding must report well-formed padding through its second argument; the
    // returned bytes are checked in either case.
    QTest::addColumn<bool>("exact");
    // Eleven bytes, so the five padding bytes of the first row complete one block.
    const QByteArray body("0123456789a");
    QTest::newRow("pkcs7 five") << QAESEncryption::PKCS7 << body + QByteArray(5, '\x05') << body << true;
    QTest::newRow("pkcs7 full block") << QAESEncryption::PKCS7 << QByteArray(16, '\x10') << QByteArray() << true;
    // A final byte of zero is no valid PKCS#7 count, so the data comes back whole and is reported
    // as not exact.
    QTest::newRow("pkcs7 ends 00") << QAESEncryption::PKCS7 << body + '\0' << body + '\0' << false;
    // 0x90 is 144 as an unsigned count, far more than the 12 bytes present, so nothing is removed.
    // Read as a signed char it would be negative, which this row also guards against.
    QTest::newRow("pkcs7 ends 90") << QAESEncryption::PKCS7 << body + '\x90' << body + '\x90' << false;
    QTest::newRow("pkcs7 longer than data") << QAESEncryption::PKCS7 << QByteArray("ab\x05") << QByteArray("ab\x05")
                                            << false;
    // Lenient like the stored files need, but reported as not exact.
    QTest::newRow("pkcs7 mixed bytes") << QAESEncryption::PKCS7 << body + "\x01\x02\x03" << QByteArray(body) << false;
    // The count 0x14 is 20, above the block size of 16 but not above the data length. All 20 bytes
    // are removed, yet the result is not exact.
    QTest::newRow("pkcs7 above a block") << QAESEncryption::PKCS7 << QByteArray(20, '\x14') << QByteArray() << false;
    QTest::newRow("pkcs7 empty") << QAESEncryption::PKCS7 << QByteArray() << QByteArray() << false;
    // The length is given explicitly because the literal contains zero bytes, at which a plain
    // conversion would stop.
    QTest::newRow("iso 80 00 00") << QAESEncryption::ISO << body + QByteArray("\x80\0\0", 3) << body << true;
    QTest::newRow("iso 80 only") << QAESEncryption::ISO << body + '\x80' << body << true;
    // Without a 0x80 marker ahead of the zeros there is no ISO padding. The trailing zero belongs
    // to the data and stays, and this counts as exact because ISO adds nothing to full blocks.
    QTest::newRow("iso 41 00") << QAESEncryption::ISO << body + QByteArray("\x41\0", 2) << body + QByteArray("\x41\0", 2)
                               << true;
    // Zero padding cannot be told from zeros that end the text, so every trailing zero goes; in
    // the next row nothing remains.
    QTest::newRow("zero trailing") << QAESEncryption::ZERO << body + QByteArray(3, '\0') << body << true;
    QTest::newRow("zero all") << QAESEncryption::ZERO << QByteArray(16, '\0') << QByteArray() << true;
}

void TestQAESEncryption::removePadding()
{
    QFETCH(QAESEncryption::Padding, padding);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    QFETCH(bool, exact);
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, padding);
    // Starts as the opposite of the expected value, so the check below passes only if the call
    // really writes the flag.
    bool ok = !exact;
    QCOMPARE(aes.removePadding(data, &ok).toHex(), expected.toHex());
    QCOMPARE(ok, exact);
    // The flag is optional, and leaving it out must not change the returned bytes.
    QCOMPARE(aes.removePadding(data).toHex(), expected.toHex());
}

void TestQAESEncryption::cbcRoundTrip()
{
    QRandomGenerator gen(7);
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
    // Key and IV are used as 16 raw characters each; the key's characters are not decoded as hex.
    const QByteArray key("5d2e7c9f04a1b6e3");
    const QByteArray iv("Pw4nHt81dY6qRz3c");
    // Covers every remainder modulo 16 several times, including 0, 16, 32, 48 and 64, where a full
    // padding block is added and must be removed again.
    for (int length = 0; length <= 70; ++length) {
        const QByteArray text = randomText(gen, length);
        bool ok = false;
        // The random text may itself end in bytes that look like padding; only the padding added
        // last may be removed. For length 70 that is ten bytes of 0x0a, taking 80 back to 70.
        QCOMPARE(aes.removePadding(aes.decode(aes.encode(text, key, iv), key, iv), &ok), text);
        QVERIFY(ok);
    }
}

// This main creates no application object, so whatever the tests call must work without one.
QTEST_APPLESS_MAIN(TestQAESEncryption)
#include "tst_qaesencryption.moc"
