// HttpClient against a local server: what is sent, what comes back, and that
// every send ends in exactly one callback (or none once its context is gone).
#include "HttpClient.h"
#include "LocalHttpServer.h"

#include <QUrl>
#include <QtTest>

namespace {

// Counts the callbacks of one send.
struct Outcome {
    int successes = 0;
    int failures = 0;
    QString text;
    bool finished() const { return successes + failures > 0; }
};

// Both callbacks write through the pointer, so the Outcome must outlive the request. Its text
// holds the answer after a success and the error after a failure; the counters tell which one it
// was.
void send(HttpClient& client, Outcome* outcome, QObject* context = nullptr)
{
    client.sendPost([outcome](const QString& answer) { ++outcome->successes; outcome->text = answer; },
                    [outcome](const QString& error) { ++outcome->failures; outcome->text = error; }, "UTF-8", context);
}

// Lets any late second callback show itself.
void settle()
{
    // qWait keeps the event loop running, which a plain sleep would not, so a queued callback can
    // still arrive and be counted.
    QTest::qWait(100);
}

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT
private slots:
    void postRequest();
    void answerText_data();
    void answerText();
    void failures_data();
    void failures();
    void refusedAddress_data();
    void refusedAddress();
    void allowedUrl_data();
    void allowedUrl();
    void contextGone();
};

void TestHttpClient::postRequest()
{
    // The server and the outcome are declared outside the inner block because both must still
    // exist when the reply comes in, after the client has been destroyed.
    LocalHttpServer server;
    QVERIFY(server.start());
    server.answer = "fine";
    Outcome outcome;
    {
        HttpClient client(server.url(QStringLiteral("/check")));
        // The second value holds a blank, an ampersand and an equals sign, the characters that
        // could break up a form. Content-Type is set twice, and the later value is the one the
        // server must see.
        client.addQueryParam(QStringLiteral("format_data_result"), QStringLiteral("00ff"))
            .addQueryParam(QStringLiteral("auth_token_id"), QStringLiteral("a b&c=d"))
            .addHeader(QStringLiteral("Content-Type"), QStringLiteral("text/plain"))
            .addHeader(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8"))
            .addHeader(QStringLiteral("X-Extra"), QStringLiteral("1"));
        send(client, &outcome);
        // Callers may rely on sendPost returning before a callback runs, so nothing may have been
        // counted yet.
        QVERIFY(!outcome.finished()); // never inside the call
    } // the client may go right after the send
    QTRY_VERIFY_WITH_TIMEOUT(outcome.finished(), 10000);
    // Without this pause a second callback that comes just after the first would go unnoticed by
    // the counts below.
    settle();
    QCOMPARE(outcome.successes, 1);
    QCOMPARE(outcome.failures, 0);
    QCOMPARE(outcome.text, QStringLiteral("fine"));

    QCOMPARE(server.requests.size(), 1);
    const LocalHttpServer::Request& request = server.requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/check"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded;charset=UTF-8"));
    QCOMPARE(request.headers.value("x-extra"), QByteArray("1"));
    // Items in order, each value encoded so it cannot split the form.
    QCOMPARE(request.body, QByteArray("format_data_result=00ff&auth_token_id=a%20b%26c%3Dd"));
}

void TestHttpClient::answerText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("0a1b2c") << QStringLiteral("0a1b2c");
    // Both kinds of line break vanish without a blank in their place: "ab\r\ncd\nef\n" becomes
    // "abcdef".
    QTest::newRow("line breaks dropped") << QByteArray("ab\r\ncd\nef\n") << QStringLiteral("abcdef");
    // The last two bytes form one character, so the five bytes give four characters.
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("café");
    // An empty body with status 200 is a success with empty text, not a failure.
    QTest::newRow("empty") << QByteArray() << QString();
    // The limit itself is still accepted; one byte more is the "answer too large" row of
    // failures_data.
    QTest::newRow("at the cap") << QByteArray(HttpClient::kMaxAnswerBytes, 'a')
                                << QString(HttpClient::kMaxAnswerBytes, QLatin1Char('a'));
}

void TestHttpClient::answerText()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.answer = body;
    Outcome outcome;
    HttpClient client(server.url());
    send(client, &outcome);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.finished(), 10000);
    QCOMPARE(outcome.successes, 1);
    QCOMPARE(outcome.text, text);
}

void TestHttpClient::failures_data()
{
    // The behaviour travels as an int, which leaves room for -1, a value outside the enum that
    // stands for a closed server.
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("error");
    using B = LocalHttpServer::Behaviour;
    // An empty error column means that some error text must come back but its wording is not
    // checked; the rows with a text require exactly that text.
    QTest::newRow("HTTP 500") << int(B::Answer) << 500 << QByteArray("oops") << 10000 << QString();
    QTest::newRow("HTTP 404") << int(B::Answer) << 404 << QByteArray() << 10000 << QString();
    QTest::newRow("closed at once") << int(B::CloseAtOnce) << 200 << QByteArray() << 10000 << QString();
    QTest::newRow("not HTTP") << int(B::Garbage) << 200 << QByteArray() << 10000 << QString();
    // The short time-out of 300 ms keeps this row quick, since the server never replies and the
    // client has to give up by itself.
    QTest::newRow("no answer: time-out") << int(B::Silent) << 200 << QByteArray() << 300 << QStringLiteral("timed out");
    QTest::newRow("answer too large") << int(B::Answer) << 200 << QByteArray(HttpClient::kMaxAnswerBytes + 1, 'a')
                                      << 10000 << QStringLiteral("answer too large");
    // 4 << 20 is 4194304 bytes, a body well past the limit, which must end with the same single
    // error as one byte too many.
    QTest::newRow("answer far too large") << int(B::Answer) << 200 << QByteArray(4 << 20, 'a') << 10000
                                          << QStringLiteral("answer too large");
    QTest::newRow("refused connection") << -1 << 0 << QByteArray() << 10000 << QString();
}

void TestHttpClient::failures()
{
    QFETCH(int, behaviour);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, timeoutMs);
    QFETCH(QString, error);
    LocalHttpServer server;
    QVERIFY(server.start());
    // The address has to be taken while the server listens, because a closed server no longer
    // reports its port.
    QString url = server.url();
    if (behaviour < 0)
        server.close(); // nobody listens on that port any more
    else
        server.behaviour = LocalHttpServer::Behaviour(behaviour);
    server.status = status;
    server.answer = body;

    Outcome outcome;
    HttpClient client(url);
    client.setTimeout(timeoutMs);
    send(client, &outcome);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.finished(), 10000);
    settle();
    QCOMPARE(outcome.failures, 1);
    QCOMPARE(outcome.successes, 0);
    // A failure has to carry a text even where the row does not say which.
    QVERIFY(!outcome.text.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(outcome.text, error);
}

void TestHttpClient::refusedAddress_data()
{
    QTest::addColumn<QString>("url");
    // The 192.0.2.x range is reserved for documentation, so the row names no real host. Plain http
    // is refused outside the loopback addresses, whether the host is given by number or by name.
    QTest::newRow("plain http elsewhere") << QStringLiteral("http://192.0.2.7/check");
    QTest::newRow("plain http by name") << QStringLiteral("http://example.com/check");
    QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1/check");
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
    QTest::newRow("no address") << QString();
    QTest::newRow("not an address") << QStringLiteral("::not a url::");
}

void TestHttpClient::refusedAddress()
{
    QFETCH(QString, url);
    Outcome outcome;
    {
        HttpClient client(url);
        // Besides hiding the warning, this makes the test fail if the message does not appear, so
        // the failure has to come from the address check and not from a failed connection.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("HttpClient refused the address"));
        send(client, &outcome);
        // A refusal is known at once but is still reported later, through the event loop, just
        // like a network error.
        QVERIFY(!outcome.finished());
    }
    QTRY_VERIFY_WITH_TIMEOUT(outcome.finished(), 5000);
    settle();
    QCOMPARE(outcome.failures, 1);
    QCOMPARE(outcome.successes, 0);
}

void TestHttpClient::allowedUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << QStringLiteral("https://updates.example.com/v") << true;
    QTest::newRow("http loopback v4") << QStringLiteral("http://127.0.0.1:8080/v") << true;
    // The whole 127.x.x.x range is loopback, not just 127.0.0.1.
    QTest::newRow("http loopback range") << QStringLiteral("http://127.8.9.10/v") << true;
    QTest::newRow("http loopback v6") << QStringLiteral("http://[::1]:8080/v") << true;
    QTest::newRow("http localhost") << QStringLiteral("http://localhost/v") << true;
    QTest::newRow("http private net") << QStringLiteral("http://192.168.1.1/v") << false;
    // This host merely begins with the loopback digits and is a name in another domain, so
    // comparing the start of the text would wrongly accept it.
    QTest::newRow("http name") << QStringLiteral("http://127.0.0.1.example.com/v") << false;
    // The https scheme is not enough by itself; a host is required too.
    QTest::newRow("https without host") << QStringLiteral("https:///v") << false;
}

void TestHttpClient::allowedUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(HttpClient::isAllowedUrl(QUrl(url, QUrl::TolerantMode)), allowed);
}

void TestHttpClient::contextGone()
{
    // The asker goes away while the request runs: no callback reaches it, and
    // the request still ends (here by its time-out) without a crash.
    LocalHttpServer server;
    QVERIFY(server.start());
    server.behaviour = LocalHttpServer::Behaviour::Silent;
    Outcome outcome;
    auto* context = new QObject;
    HttpClient client(server.url());
    client.setTimeout(300);
    send(client, &outcome, context);
    // Waiting until the server has the request makes sure that the context is deleted while the
    // request is under way and not before it was sent.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 10000);
    delete context;
    // 800 ms leaves room for the 300 ms time-out to fire while the test watches for a stray
    // callback.
    QTest::qWait(800);
    QVERIFY(!outcome.finished());

    // The same with an answer that does arrive.
    server.behaviour = LocalHttpServer::Behaviour::Answer;
    server.answer = "late";
    context = new QObject;
    HttpClient second(server.url());
    send(second, &outcome, context);
    // No event loop runs between the send and this delete, so the context is gone before the reply
    // can be handled.
    delete context;
    QTest::qWait(500);
    QVERIFY(!outcome.finished());

    // And a context that stays gets its answer.
    QObject stays;
    // The same client sends again, so an earlier send whose context vanished must not block it.
    // The outcome was still at zero, hence the one success below belongs to this send.
    send(second, &outcome, &stays);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.finished(), 10000);
    QCOMPARE(outcome.successes, 1);
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
