#pragma once
// A minimal HTTP/1.1 server on 127.0.0.1 for the tests: records each request
// and answers it the way the test asks. Test code only; runs on the test's
// event loop.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>

class LocalHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    enum class Behaviour {
        Answer,      // status line, headers and the body below
        Silent,      // read the request, never answer
        CloseAtOnce, // close the connection without a byte
        Garbage,     // a reply that is not HTTP
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit LocalHttpServer(QObject* parent = nullptr);
    bool start(); // listens on 127.0.0.1, any free port
    QString url(const QString& path = QStringLiteral("/")) const;

    Behaviour behaviour = Behaviour::Answer;
    int status = 200;
    QByteArray answer;
    QList<Request> requests;

private:
    void onNewConnection();
};
