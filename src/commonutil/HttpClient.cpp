/*
 * Turns a chained description into a network request and its possible endings into a single
 * callback. execute() checks the address, then shares a PendingRequest among the signal handlers,
 * so nothing in flight refers to the client. The deadline and the size check both end a request by
 * setting a flag and aborting the reply; the error handler picks its message from those flags. The
 * finished handler delivers the answer and schedules the reply and its manager for deletion.
 */
#include "HttpClient.h"
#include "FoundationLog.h"

#include <QDebug>
#include <QHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTextCodec>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

// Holds only the description. execute() reads it before returning, so deleting it afterwards
// touches no request under way.
class HttpClientPrivate
{
public:
    QString url;
    QUrlQuery query;
    QHash<QString, QString> headers;
    int timeoutMs = HttpClient::kDefaultTimeoutMs;
};

namespace {

// What one send needs after the client is gone. Ends the request once.
struct PendingRequest {
    HttpClient::Callback success;
    HttpClient::Callback fail;
    QByteArray encoding;
    QPointer<QObject> context;
    // Tells a caller that gave no context from one whose context has died: the pointer is null in
    // both cases.
    bool hasContext = false;
    bool done = false;
    bool tooLarge = false;
    bool timedOut = false;

    // True when the caller may still be called back (and marks the request done).
    bool take()
    {
        // The error and finished handlers both report a failed request; the first one through wins
        // and the second ends here.
        if (done)
            return false;
        done = true;
        return !hasContext || context;
    }
    void succeed(const QString& answer)
    {
        if (take() && success)
            success(answer);
    }
    void failWith(const QString& error)
    {
        if (take() && fail)
            fail(error);
    }
};

} // namespace

HttpClient::HttpClient(const QString& url) : d(new HttpClientPrivate)
{
    d->url = url;
}

HttpClient::~HttpClient()
{
    delete d;
}

HttpClient& HttpClient::addQueryParam(const QString& name, const QString& value)
{
    d->query.addQueryItem(name, value);
    return *this;
}

HttpClient& HttpClient::addHeader(const QString& name, const QString& value)
{
    d->headers.insert(name, value);
    return *this;
}

HttpClient& HttpClient::setTimeout(int ms)
{
    d->timeoutMs = ms;
    return *this;
}

void HttpClient::sendPost(Callback success, Callback fail, const char* encoding, QObject* context)
{
    execute(true, std::move(success), std::move(fail), encoding, context);
}

bool HttpClient::isAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    // Plain http only where nobody can listen in: this computer.
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

void HttpClient::execute(bool post, Callback success, Callback fail, const char* encoding, QObject* context)
{
    auto pending = std::make_shared<PendingRequest>();
    pending->success = std::move(success);
    pending->fail = std::move(fail);
    // Copied, because the answer is decoded after this call has returned, when the caller's text
    // may be gone.
    pending->encoding = encoding ? QByteArray(encoding) : QByteArray("UTF-8");
    pending->context = context;
    pending->hasContext = context != nullptr;

    const QUrl url(d->url, QUrl::TolerantMode);
    if (!isAllowedUrl(url)) {
        qCWarning(lcFoundation) << "HttpClient refused the address: only https, or http to this computer, is sent";
        // Still later, never inside the call, like every other outcome.
        QTimer::singleShot(0, [pending] { pending->failWith(QStringLiteral("address refused")); });
        return;
    }

    QNetworkRequest request(url);
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2);
        request.setSslConfiguration(tls);
    }
    for (auto it = d->headers.cbegin(); it != d->headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());

    auto* manager = new QNetworkAccessManager;
    QNetworkReply* reply = post ? manager->post(request, d->query.toString(QUrl::FullyEncoded).toUtf8())
                                : manager->get(request);

    // A deadline for the whole request, not only for silence, so a server that
    // drips bytes cannot hold the caller either.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, pending] {
        // Set before abort(), whose error signal makes the handler below read it.
        pending->timedOut = true;
        reply->abort();
    });
    deadline->start(d->timeoutMs);

    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, pending](qint64 received, qint64 total) {
        // total is the announced length, or -1 when unknown, so a long answer can be refused
        // before it has arrived. With the limit at 65536 bytes, 65536 still passes and 65537
        // aborts.
        if (!pending->tooLarge && (received > kMaxAnswerBytes || total > kMaxAnswerBytes)) {
            pending->tooLarge = true;
            reply->abort();
        }
    });
    // Runs before finished, so its more specific text is the one delivered. An error other than
    // the abort's own keeps its message even when the deadline has passed.
    QObject::connect(reply, &QNetworkReply::errorOccurred, reply, [reply, pending](QNetworkReply::NetworkError code) {
        if (pending->tooLarge)
            pending->failWith(QStringLiteral("answer too large"));
        else if (pending->timedOut && code == QNetworkReply::OperationCanceledError)
            pending->failWith(QStringLiteral("timed out"));
        else
            pending->failWith(reply->errorString());
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, manager, pending] {
        qCDebug(lcFoundation) << "execute finished error message:" << reply->error();
        if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > kMaxAnswerBytes)
            pending->failWith(QStringLiteral("answer too large")); // it all came in one piece
        else if (reply->error() == QNetworkReply::NoError)
            pending->succeed(readReply(reply, pending->encoding.constData()));
        else
            pending->failWith(reply->errorString()); // no-op when the error handler ran
        // Deferred, since this runs inside the reply's own signal. The deadline timer is the
        // reply's child and goes with it.
        reply->deleteLater();
        manager->deleteLater();
    });
}

QString HttpClient::readReply(QNetworkReply* reply, const char* encoding)
{
    // An unknown codec name falls back to UTF-8 instead of failing.
    QTextCodec* codec = encoding ? QTextCodec::codecForName(encoding) : nullptr;
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    const QByteArray body = reply->read(kMaxAnswerBytes);
    QTextStream stream(body);
    stream.setCodec(codec);
    QString text;
    while (!stream.atEnd())
        text += stream.readLine();
    return text;
}
