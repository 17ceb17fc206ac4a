#pragma once
// One HTTP request, described by chaining and then sent; the answer reaches
// the caller through callbacks on the calling thread's event loop.
//
// Thread: create and send on a thread with an event loop (the GUI thread);
// the callbacks run there. Ownership: the client only describes the request;
// each send owns its own network manager and reply, which delete themselves
// when the reply has finished, so the client may be destroyed right after
// sendPost. Units: time-outs in milliseconds.
//
// Only https addresses are sent, or plain http to this computer (loopback);
// anything else fails at once. Every request ends after the time-out. For one
// send exactly one of the two callbacks runs, once, unless the context object
// handed to sendPost is destroyed first: then none runs. Answers are read up
// to kMaxAnswerBytes; a longer one is a failure.

#include <QObject>
#include <QString>

#include <functional>

class QNetworkReply;
class QUrl;
class HttpClientPrivate;

class HttpClient : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const QString&)>;
    static constexpr int kDefaultTimeoutMs = 15000;
    static constexpr int kMaxAnswerBytes = 64 * 1024;

    explicit HttpClient(const QString& url);
    ~HttpClient() override;

    // Appends a query item; the items are the body of a POST, in order.
    HttpClient& addQueryParam(const QString& name, const QString& value);
    // Sets a raw request header; the same name again replaces the value.
    HttpClient& addHeader(const QString& name, const QString& value);
    HttpClient& setTimeout(int ms);

    // Sends the request as a POST and returns at once. `encoding` names the
    // text codec of the answer. `context`, when given, is the object that
    // asked: once it is destroyed no callback runs.
    void sendPost(Callback success, Callback fail, const char* encoding = "UTF-8", QObject* context = nullptr);

    // The answer body decoded with the codec, its line breaks dropped.
    static QString readReply(QNetworkReply* reply, const char* encoding);
    // https, or http to a loopback address.
    static bool isAllowedUrl(const QUrl& url);

private:
    void execute(bool post, Callback success, Callback fail, const char* encoding, QObject* context);

    HttpClientPrivate* d;
};
