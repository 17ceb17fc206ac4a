/*
 * Turns each incoming descriptor into a socket whose class is picked from two flags, checks it
 * against the first peer's address, shows it to the hook and queues it as pending. The flags
 * advance only after a connection is accepted, so a refused one leaves the order as it was. Flags
 * and peer outlive close(), so resetAcceptOrder() must run before the next session.
 */
#include "ControllServer.h"
#include "SessionLog.h"

#include "AudioSocket.h"
#include "VideoSocket.h"

#include <QDebug>
#include <QThread>

namespace {

// Gives a media socket a thread of its own that ends once the socket is gone.
void moveToOwnThread(QTcpSocket* socket, const char* name)
{
    auto* thread = new QThread;
    thread->setObjectName(name);
    QObject::connect(socket, &QObject::destroyed, thread, &QThread::quit);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
    // Allowed only from the socket's current thread and while it has no parent, hence the nullptr
    // at creation.
    socket->moveToThread(thread);
}

ControllServer::AcceptHook& acceptHook()
{
    static ControllServer::AcceptHook hook;
    return hook;
}

} // namespace

void ControllServer::setAcceptHook(AcceptHook hook)
{
    acceptHook() = std::move(hook);
}

ControllServer::ControllServer(QObject* parent)
    : QTcpServer(parent)
{
}

ControllServer::~ControllServer() = default;

void ControllServer::resetAcceptOrder()
{
    m_videoNext = true;
    m_audioNext = false;
    m_peer = QHostAddress();
}

bool ControllServer::acceptPeer(const QHostAddress& peer)
{
    if (m_peer.isNull()) {
        m_peer = peer;
        return true;
    }
    return m_peer.isEqual(peer, QHostAddress::TolerantConversion);
}

void ControllServer::incomingConnection(qintptr socketDescriptor)
{
    QTcpSocket* socket;
    Role role = RoleControl;
    if (m_videoNext) {
        socket = new VideoSocket(nullptr);
        role = RoleVideo;
    } else if (m_audioNext) {
        socket = new AudioSocket(nullptr);
        role = RoleAudio;
    } else {
        socket = new QTcpSocket(nullptr);
    }
    socket->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite);

    // Roles follow the order of arrival, so a stranger must not take one.
    if (!acceptPeer(socket->peerAddress())) {
        qCWarning(lcSession) << "Refused a connection from" << socket->peerAddress().toString()
                   << "while waiting for" << m_peer.toString();
        socket->abort();
        delete socket;
        return;
    }

    if (acceptHook())
        acceptHook()(socket, role);
    addPendingConnection(socket);
    // The flags still hold what chose the class above. In push mode video leaves both false, so
    // the next connection becomes control, and that one sets m_audioNext for the third.
    if (m_videoNext) {
        moveToOwnThread(socket, "video");
        m_videoNext = false;
        if (!m_pushMode)
            m_audioNext = true;
    } else if (m_audioNext) {
        moveToOwnThread(socket, "audio");
        m_audioNext = false;
    } else if (m_pushMode) {
        m_audioNext = true;
    }
}
