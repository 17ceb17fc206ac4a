/*
 * Accepts connections on the loopback address, gathers a request from the bytes that arrive,
 * stores it in requests and replies as behaviour, status and answer say. start has to succeed
 * before url is called, because the port is not known earlier. Reading and replying happen in
 * signal handlers, so a test must keep its event loop running while it waits.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include <memory>

LocalHttpServer::LocalHttpServer(QObject* parent) : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
}

bool LocalHttpServer::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

QString LocalHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

void LocalHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (behaviour == Behaviour::CloseAtOnce) {
            socket->abort();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        // A request may arrive in several pieces, so the shared buffer keeps the bytes between
        // calls and lives as long as this connection's handler.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // Without the header this is 0, and the request is complete at the blank line.
            const int length = request.headers.value("content-length").toInt();
            // The 4 is the blank line's "\r\n\r\n": with headerEnd 100 and length 5, 109 bytes are
            // needed.
            if (buffer->size() < headerEnd + 4 + length)
                return; // body not complete yet
            request.body = buffer->mid(headerEnd + 4, length);
            buffer->clear();
            requests.append(request);

            switch (behaviour) {
            case Behaviour::Silent:
                // The request is recorded but the socket stays open, so the client's own time-out
                // has to end the wait.
                return;
            case Behaviour::Garbage:
                socket->write("this is not http at all\r\n\r\n");
                break;
            default:
                socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\n"
                              "Content-Type: text/plain\r\nContent-Length: " +
                              QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
                break;
            }
            // Closes after the pending bytes are written, so the reply is not cut off.
            socket->disconnectFromHost();
        });
    }
}
