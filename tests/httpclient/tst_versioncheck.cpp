// The version check: the encrypted request a local server receives, the
// rules that read the service's answer, and the whole check end to end.
#include "LocalHttpServer.h"
#include "QAESEncryption.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "Utils.h"
#include "VersionCheck.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

// Lets Result be a column type of the data tables, where values are stored as QVariant. It has to
// stand at global scope, ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(VersionCheck::Result)

namespace {

// The key and the token are 16 bytes each, as AES-128 needs for its key and CBC for its initial
// vector. The token has both roles: it is the vector here and also travels in the request as
// auth_token_id.
const QString kServerKey = QStringLiteral("a1b2c3d4e5f60718");
const QString kToken = QStringLiteral("Tod5qKu6338etddx");
const QString kUniqueKey = QStringLiteral("123456");

// A message handler is a plain function and cannot capture a local list, so the recorded lines are
// kept here. init empties the list before each test row.
QStringList gMessages;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    gMessages.append(text);
}

int countMessages(const QString& part)
{
    int n = 0;
    for (const QString& m : qAsConst(gMessages))
        n += m.contains(part) ? 1 : 0;
    return n;
}

// Writes (or removes, for a null value) a key of a settings file's "common" group.
void setSetting(const char* file, const QString& name, const QString& value)
{
    // A null value removes the key while an empty one, such as QString(""), writes it with nothing
    // in it. The tests use both.
    TestSupport::writeIniValue(SettingConfig::getConfigDir() + QLatin1Char('/') + QLatin1String(file),
                               QStringLiteral("common/") + name, value);
}

// An answer the way the service writes it: hex(AES-CBC(8 junk bytes + body)).
QString serviceAnswer(const QByteArray& body, const QString& key = kServerKey)
{
    // The body kGood has 63 bytes; with the 8 in front that makes 71, padded to 80, so the answer
    // is five blocks or 160 hexadecimal digits.
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
    return QString::fromLatin1(aes.encode("\x01junk\x02\x03\x04" + body, key.toUtf8(), kToken.toUtf8()).toHex());
}

// Reverses the encryption of a request, using the same key and vector. Unlike an answer, a request
// has no junk bytes in front, so nothing is cut off the start. Bad padding gives an empty array,
// which makes the checks on the text fail.
QByteArray decryptParameters(const QString& hex)
{
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
    bool ok = false;
    const QByteArray plain =
        aes.removePadding(aes.decode(QByteArray::fromHex(hex.toLatin1()), kServerKey.toUtf8(), kToken.toUtf8()), &ok);
    return ok ? plain : QByteArray();
}

// 313 is one above the 312 that most tests pass as their own version, so this answer means "newer"
// unless a row changes one side.
const QByteArray kGood = R"({"code":0,"message":"success","data":{"tool_version_code":313}})";

} // namespace

class TestVersionCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void parameterText();
    void requestOnTheWire();
    void parametersChangeWithTime();
    void analyse_data();
    void analyse();
    void analysisMessageCallsOnce_data();
    void analysisMessageCallsOnce();
    void endToEnd_data();
    void endToEnd();
    void notConfigured_data();
    void notConfigured();
    void contextGone();
};

void TestVersionCheck::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
}

// Runs before each test function and again before each data row, so settings changed by one row do
// not leak into the next. The address and the stored versions are removed; tests that need them
// set their own.
void TestVersionCheck::init()
{
    setSetting("config.ini", QStringLiteral("ServerAesKey"), kServerKey);
    setSetting("config.ini", QStringLiteral("AuthTokenId"), kToken);
    setSetting("config.ini", QStringLiteral("UniqueKey"), kUniqueKey);
    setSetting("config.ini", QStringLiteral("VersionCheckUrl"), QString());
    setSetting("userdata.ini", QStringLiteral("tool_version"), QString());
    setSetting("userdata.ini", QStringLiteral("config_version"), QString());
    gMessages.clear();
}

void TestVersionCheck::parameterText()
{
    // The seconds are cut, not rounded: 1700000001999 ms gives 1700000001. With no stored
    // versions, the passed code fills both version items. The spelling conifg_version_code is part
    // of the expected text and has to stay as it is.
    QCOMPARE(VersionCheck::parameterText(QStringLiteral("312"), 1700000001999),
             QStringLiteral("time=1700000001999&tool_version_code=312&conifg_version_code=312&unique_key=123456"
                            "&auth_token_id=Tod5qKu6338etddx&format_data_timestamp=1700000001"));
    // Stored versions win over the passed code.
    setSetting("userdata.ini", QStringLiteral("tool_version"), QStringLiteral("400"));
    setSetting("userdata.ini", QStringLiteral("config_version"), QStringLiteral("7"));
    // The two stored versions are independent of each other, 400 and 7, and the passed 312 no
    // longer appears. 5 ms is less than a second, so the last item is 0.
    QCOMPARE(VersionCheck::parameterText(QStringLiteral("312"), 5),
             QStringLiteral("time=5&tool_version_code=400&conifg_version_code=7&unique_key=123456"
                            "&auth_token_id=Tod5qKu6338etddx&format_data_timestamp=0"));
    // A configured value cannot act as a format placeholder.
    setSetting("config.ini", QStringLiteral("UniqueKey"), QStringLiteral("%1%6"));
    // If the values were filled in one after another, a later step would replace the %1 or %6 that
    // came in with the key.
    QVERIFY(VersionCheck::parameterText(QStringLiteral("312"), 5).contains(QLatin1String("&unique_key=%1%6&")));
}

void TestVersionCheck::requestOnTheWire()
{
    LocalHttpServer server;
    QVERIFY(server.start());
    server.answer = serviceAnswer(kGood).toLatin1();
    setSetting("config.ini", QStringLiteral("VersionCheckUrl"), server.url(QStringLiteral("/version")));

    int calls = 0;
    // Starts with a value other than the expected one, so the comparison below proves that the
    // callback delivered the result.
    VersionCheck::Result result = VersionCheck::Result::CouldNotCheck;
    // Taken before the start and again after the result, these two times enclose the moment at
    // which the request was stamped.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    qInstallMessageHandler(recordMessage);
    VersionCheck::start(QStringLiteral("312"), nullptr, [&](VersionCheck::Result r) { ++calls; result = r; });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    // A null handler brings back the default one, so the test's own output is not recorded.
    qInstallMessageHandler(nullptr);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(result, VersionCheck::Result::NewerVersion);

    QCOMPARE(server.requests.size(), 1);
    const LocalHttpServer::Request& request = server.requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/version"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded;charset=UTF-8"));
    // The anchors allow nothing before, between or after the two items, and the digits must be
    // lower case.
    const QRegularExpression shape(QStringLiteral("^format_data_result=([0-9a-f]+)&auth_token_id=Tod5qKu6338etddx$"));
    const QRegularExpressionMatch match = shape.match(QString::fromUtf8(request.body));
    QVERIFY2(match.hasMatch(), request.body.constData());
    const QString hex = match.captured(1);
    // A block of 16 bytes is 32 digits, so encrypted text must be a multiple of that.
    QCOMPARE(hex.length() % 32, 0);

    // The six items in order; both stamps from one moment within the check.
    const QStringList items = QString::fromUtf8(decryptParameters(hex)).split(QLatin1Char('&'));
    QCOMPARE(items.size(), 6);
    const QStringList names{"time", "tool_version_code", "conifg_version_code", "unique_key", "auth_token_id",
                            "format_data_timestamp"};
    // The order of the items matters, so names are compared by position and not looked up.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(items[i].section(QLatin1Char('='), 0, 0), names[i]);
    const qint64 time = items[0].section(QLatin1Char('='), 1).toLongLong();
    QVERIFY(time >= before && time <= after);
    QCOMPARE(items[1], QStringLiteral("tool_version_code=312"));
    QCOMPARE(items[2], QStringLiteral("conifg_version_code=312"));
    QCOMPARE(items[3], QStringLiteral("unique_key=123456"));
    QCOMPARE(items[4], QStringLiteral("auth_token_id=Tod5qKu6338etddx"));
    // Both stamps must come from a single clock reading; two readings could fall on either side of
    // a full second and differ.
    QCOMPARE(items[5].section(QLatin1Char('='), 1).toLongLong(), time / 1000);

    // The key material never reaches the log.
    for (const QString& m : qAsConst(gMessages)) {
        QVERIFY2(!m.contains(kServerKey), qPrintable(m));
        QVERIFY2(!m.contains(kToken), qPrintable(m));
    }
}

void TestVersionCheck::parametersChangeWithTime()
{
    const QString first = Utils::getCallerPara(QStringLiteral("312"));
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // The text holds the time in milliseconds, and equal text under the same key and vector
    // encrypts to equal digits. The wait starts after the first call, so the second is certain to
    // see a later time.
    while (QDateTime::currentMSecsSinceEpoch() < ms + 2)
        QThread::usleep(200);
    const QString second = Utils::getCallerPara(QStringLiteral("312"));
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);
    // Differing digits alone could also be rubbish, so both texts must still decrypt to the
    // expected token.
    QVERIFY(decryptParameters(first).contains("&auth_token_id=Tod5qKu6338etddx&"));
    QVERIFY(decryptParameters(second).contains("&auth_token_id=Tod5qKu6338etddx&"));
}

void TestVersionCheck::analyse_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("storedTool");
    QTest::addColumn<QString>("storedConfig");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<VersionCheck::Result>("expected");
    // Counts the logged JSON errors, which shows how far an answer got: 1 means it was decrypted
    // and then failed to parse, 0 that it parsed or was turned away earlier.
    QTest::addColumn<int>("jsonErrors");
    using R = VersionCheck::Result;
    // A null string, so analyse removes the stored setting for that row.
    const QString none;
    QTest::newRow("newer") << "312" << none << none << serviceAnswer(kGood) << R::NewerVersion << 0;
    // An equal version is not newer; the service's number has to be strictly higher.
    QTest::newRow("same") << "313" << none << none << serviceAnswer(kGood) << R::NoNewerVersion << 0;
    QTest::newRow("older") << "314" << none << none << serviceAnswer(kGood) << R::NoNewerVersion << 0;
    QTest::newRow("upper-case hex") << "312" << none << none << serviceAnswer(kGood).toUpper() << R::NewerVersion << 0;
    // The answer may carry a config version instead of a tool version. It is compared with the
    // stored config version, or with the passed code when none is stored, here 313 against 312.
    QTest::newRow("config version compared")
        << "312" << none << none
        << serviceAnswer(R"({"code":0,"message":"success","data":{"config_version_code":313}})") << R::NewerVersion << 0;
    QTest::newRow("stored config version higher")
        << "312" << none << "400"
        << serviceAnswer(R"({"code":0,"message":"success","data":{"config_version_code":313}})") << R::NoNewerVersion
        << 0;
    QTest::newRow("stored tool version higher") << "312" << "400" << none << serviceAnswer(kGood) << R::NoNewerVersion
                                                << 0;
    // A stored value wins even when it is not a number: "abc" counts as lower than 313, whereas
    // the passed 999 would have given NoNewerVersion.
    QTest::newRow("stored tool version not a number")
        << "999" << "abc" << none << serviceAnswer(kGood) << R::NewerVersion << 0;
    // The message need only contain "success", but the case must match, as the row with "Success"
    // shows.
    QTest::newRow("message contains success")
        << "312" << none << none
        << serviceAnswer(R"({"code":0,"message":"request success","data":{"tool_version_code":313}})")
        << R::NewerVersion << 0;
    // A version sent as text does not count as 999. The key is present, though, so the check ends
    // as NoNewerVersion and not as CouldNotCheck.
    QTest::newRow("remote code not a number")
        << "312" << none << none
        << serviceAnswer(R"({"code":0,"message":"success","data":{"tool_version_code":"999"}})")
        << R::NoNewerVersion << 0;
    // This row and the next three pin down the code: it must be present and be the number 0. Null,
    // the text "0" and a missing code must not pass as 0 through a lenient conversion.
    QTest::newRow("code 1") << "312" << none << none
                            << serviceAnswer(R"({"code":1,"message":"success","data":{"tool_version_code":313}})")
                            << R::CouldNotCheck << 0;
    QTest::newRow("code null") << "312" << none << none
                               << serviceAnswer(R"({"code":null,"message":"success","data":{"tool_version_code":313}})")
                               << R::CouldNotCheck << 0;
    QTest::newRow("code as text") << "312" << none << none
                                  << serviceAnswer(R"({"code":"0","message":"success","data":{"tool_version_code":313}})")
                                  << R::CouldNotCheck << 0;
    QTest::newRow("code missing") << "312" << none << none
                                  << serviceAnswer(R"({"message":"success","data":{"tool_version_code":313}})")
                                  << R::CouldNotCheck << 0;
    QTest::newRow("message case differs")
        << "312" << none << none
        << serviceAnswer(R"({"code":0,"message":"Success","data":{"tool_version_code":313}})") << R::CouldNotCheck << 0;
    QTest::newRow("message missing") << "312" << none << none
                                     << serviceAnswer(R"({"code":0,"data":{"tool_version_code":313}})")
                                     << R::CouldNotCheck << 0;
    // Success without either version key says nothing about versions, so it must not be taken for
    // "no newer version".
    QTest::newRow("no data keys") << "312" << none << none
                                  << serviceAnswer(R"({"code":0,"message":"success","data":{}})") << R::CouldNotCheck
                                  << 0;
    QTest::newRow("not an object") << "312" << none << none << serviceAnswer("[0,1]") << R::CouldNotCheck << 0;
    // An answer that was not encrypted is refused even though its content would be acceptable.
    QTest::newRow("plain JSON") << "312" << none << none << QString::fromLatin1(kGood) << R::CouldNotCheck << 0;
    // U+FFFD is what decoding puts in place of bytes that are not valid UTF-8, so this is how a
    // binary reply would look as text.
    QTest::newRow("replacement character") << "312" << none << none << QStringLiteral("00ff\uFFFD") << R::CouldNotCheck
                                           << 0;
    QTest::newRow("not hexadecimal") << "312" << none << none << QStringLiteral("zz%1").arg(QString(64, 'q'))
                                     << R::CouldNotCheck << 0;
    QTest::newRow("encrypted JSON error") << "312" << none << none << serviceAnswer("{not json") << R::CouldNotCheck
                                          << 1;
    QTest::newRow("wrong key") << "312" << none << none << serviceAnswer(kGood, QStringLiteral("0000000000000000"))
                               << R::CouldNotCheck << 0;
    // The fixed seed gives the same bytes on each run. Freely random bytes could now and then end
    // in valid padding and take another path. 48 bytes are three whole blocks, so the length is
    // not what gets the row refused.
    QRandomGenerator gen(3);
    QByteArray junk(48, Qt::Uninitialized);
    for (char& c : junk)
        c = char(gen.bounded(256));
    QTest::newRow("hex of garbage") << "312" << none << none << QString::fromLatin1(junk.toHex()) << R::CouldNotCheck
                                    << 0;
    // 40 digits are 20 bytes, one block and 4 bytes over.
    QTest::newRow("40 digits: not whole blocks") << "312" << none << none << QString(40, QLatin1Char('a'))
                                                 << R::CouldNotCheck << 0;
    QTest::newRow("empty") << "312" << none << none << QString() << R::CouldNotCheck << 0;
    // The 8 junk bytes and 8 bytes of padding fill exactly one block. Once both are removed an
    // empty text is left, which still reaches the JSON parser and logs one error.
    QTest::newRow("one block of padding only") << "312" << none << none << serviceAnswer(QByteArray()).left(32)
                                               << R::CouldNotCheck << 1;
}

void TestVersionCheck::analyse()
{
    QFETCH(QString, version);
    QFETCH(QString, storedTool);
    QFETCH(QString, storedConfig);
    QFETCH(QString, answer);
    QFETCH(VersionCheck::Result, expected);
    QFETCH(int, jsonErrors);
    // Written for each row, including null values, because analyse reads the stored versions from
    // the settings and is not given them.
    setSetting("userdata.ini", QStringLiteral("tool_version"), storedTool);
    setSetting("userdata.ini", QStringLiteral("config_version"), storedConfig);
    qInstallMessageHandler(recordMessage);
    const VersionCheck::Result result = VersionCheck::analyse(version, answer);
    qInstallMessageHandler(nullptr);
    QCOMPARE(result, expected);
    QCOMPARE(countMessages(QStringLiteral("FeatureCheck analysisMessage json error: ")), jsonErrors);
    QVERIFY(gMessages.size() <= 1); // at most one line, whatever the answer
}

// Utils::analysisMessage reports a plain bool, so "not newer" and "could not check" both arrive as
// false. The rows cover both, and the callback has to run in each case.
void TestVersionCheck::analysisMessageCallsOnce_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("expected");
    QTest::newRow("newer") << "312" << serviceAnswer(kGood) << true;
    QTest::newRow("not newer") << "313" << serviceAnswer(kGood) << false;
    QTest::newRow("code 1") << "312" << serviceAnswer(R"({"code":1,"message":"success"})") << false;
    QTest::newRow("not whole blocks") << "312" << QString(40, QLatin1Char('a')) << false;
    QTest::newRow("plain JSON") << "312" << QString::fromLatin1(kGood) << false;
}

void TestVersionCheck::analysisMessageCallsOnce()
{
    QFETCH(QString, version);
    QFETCH(QString, answer);
    QFETCH(bool, expected);
    QList<bool> results;
    qInstallMessageHandler(recordMessage);
    Utils::analysisMessage(version, answer, [&](const bool& newer) { results.append(newer); });
    qInstallMessageHandler(nullptr);
    // Comparing whole lists checks the value and the number of calls together. No event loop runs
    // in between, so the callback has to come before analysisMessage returns.
    QCOMPARE(results, QList<bool>{expected});
}

void TestVersionCheck::endToEnd_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<VersionCheck::Result>("expected");
    using B = LocalHttpServer::Behaviour;
    using R = VersionCheck::Result;
    QTest::newRow("newer") << int(B::Answer) << 200 << serviceAnswer(kGood) << R::NewerVersion;
    // The break falls after the first block of 32 digits. It has to be dropped on the way in, or
    // the text would no longer be pure hexadecimal.
    QTest::newRow("answer split over lines") << int(B::Answer) << 200
                                             << serviceAnswer(kGood).insert(32, QStringLiteral("\r\n"))
                                             << R::NewerVersion;
    QTest::newRow("latest") << int(B::Answer) << 200
                            << serviceAnswer(R"({"code":0,"message":"success","data":{"tool_version_code":312}})")
                            << R::NoNewerVersion;
    // The body is a good answer that would mean "newer", so this row shows that the HTTP status is
    // judged before the content.
    QTest::newRow("HTTP 500") << int(B::Answer) << 500 << serviceAnswer(kGood) << R::CouldNotCheck;
    QTest::newRow("malformed answer") << int(B::Answer) << 200 << QStringLiteral("<html>oops</html>") << R::CouldNotCheck;
    QTest::newRow("time-out") << int(B::Silent) << 200 << QString() << R::CouldNotCheck;
    QTest::newRow("not HTTP") << int(B::Garbage) << 200 << QString() << R::CouldNotCheck;
}

void TestVersionCheck::endToEnd()
{
    QFETCH(int, behaviour);
    QFETCH(int, status);
    QFETCH(QString, answer);
    QFETCH(VersionCheck::Result, expected);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.behaviour = LocalHttpServer::Behaviour(behaviour);
    server.status = status;
    server.answer = answer.toUtf8();
    setSetting("config.ini", QStringLiteral("VersionCheckUrl"), server.url(QStringLiteral("/version")));

    QList<VersionCheck::Result> results;
    qInstallMessageHandler(recordMessage);
    // The last argument is the time-out in milliseconds; it keeps the row with the silent server
    // short.
    VersionCheck::start(QStringLiteral("312"), nullptr, [&](VersionCheck::Result r) { results.append(r); }, 300);
    QVERIFY(results.isEmpty()); // never inside the call
    QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty(), 10000);
    // Leaves time for a second callback, which would make the list longer than the single expected
    // entry.
    QTest::qWait(100);
    qInstallMessageHandler(nullptr);
    QCOMPARE(results, QList<VersionCheck::Result>{expected});
    // Applies to the silent and the non-HTTP rows, where the exchange itself fails: that must be
    // logged once. The HTTP 500 and malformed rows use Answer and are not counted here. The text
    // has to match the log line letter for letter, including its spelling.
    if (expected == VersionCheck::Result::CouldNotCheck && behaviour != int(LocalHttpServer::Behaviour::Answer))
        QCOMPARE(countMessages(QStringLiteral("HttpClient Post repsponse error:")), 1);
}

void TestVersionCheck::notConfigured_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    // The value is empty but not null, so the key stays in the file with nothing in it.
    QTest::newRow("no address") << "VersionCheckUrl" << QString("");
    QTest::newRow("no key") << "ServerAesKey" << QString("");
    QTest::newRow("no token") << "AuthTokenId" << QString("");
    // Six characters are too few for an AES-128 key, which needs 16 bytes.
    QTest::newRow("short key") << "ServerAesKey" << QString("a1b2c3");
    QTest::newRow("plain http elsewhere") << "VersionCheckUrl" << QString("http://192.0.2.7/version");
}

void TestVersionCheck::notConfigured()
{
    QFETCH(QString, setting);
    QFETCH(QString, value);
    LocalHttpServer server;
    QVERIFY(server.start());
    // The server stands ready with a "newer" answer, so a request sent in spite of the bad setting
    // would show up in the result.
    server.answer = serviceAnswer(kGood).toLatin1();
    setSetting("config.ini", QStringLiteral("VersionCheckUrl"), server.url());
    // Comes after the working address because some rows replace that very setting; in the other
    // order the row's value would be overwritten.
    setSetting("config.ini", setting, value);

    QList<VersionCheck::Result> results;
    qInstallMessageHandler(recordMessage);
    VersionCheck::start(QStringLiteral("312"), nullptr, [&](VersionCheck::Result r) { results.append(r); });
    // A check that cannot even start still reports through the event loop, so callers see the same
    // order of events as with a real request.
    QVERIFY(results.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty(), 10000);
    QTest::qWait(100);
    qInstallMessageHandler(nullptr);
    // Never "latest version" when nothing could be asked.
    QCOMPARE(results, QList<VersionCheck::Result>{VersionCheck::Result::CouldNotCheck});
    // Shows that the check stopped before sending, and did not ask first and discard the answer.
    QCOMPARE(server.requests.size(), 0);
}

void TestVersionCheck::contextGone()
{
    LocalHttpServer server;
    QVERIFY(server.start());
    server.answer = serviceAnswer(kGood).toLatin1();
    setSetting("config.ini", QStringLiteral("VersionCheckUrl"), server.url());
    int calls = 0;
    // The first pass has a request under way, the second has just the pending "could not check"
    // report. Neither may reach a deleted context. init does not run between the passes, so the
    // loop empties the address itself.
    for (const bool configured : {true, false}) {
        if (!configured)
            setSetting("config.ini", QStringLiteral("VersionCheckUrl"), QString(""));
        auto* dialog = new QObject;
        VersionCheck::start(QStringLiteral("312"), dialog, [&](VersionCheck::Result) { ++calls; });
        // start has returned but the event loop has not run since, so the callback is still to
        // come when the object goes.
        delete dialog;
        QTest::qWait(300);
    }
    QCOMPARE(calls, 0);
}

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
