#pragma once

#include <QHostAddress>
#include <QTcpServer>

#include <functional>

// The TCP listener of the reverse-tunnel and wireless roads. It turns each
// accepted connection into its socket by the order of arrival: video, audio,
// control (push mode: video, control, audio); every later one is a further
// control connection. The video and audio sockets get threads of their own
// ("video", "audio") that end when their socket is destroyed.
// Only the peer address of the first connection is accepted afterwards: a
// connection from any other address is closed at once and logged.
// Thread: GUI (the listener and the control socket); the media sockets are
// moved to their threads before they are handed out.
// Ownership: pending sockets have no parent; whoever takes them owns them.
class ControllServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit ControllServer(QObject* parent = nullptr);
    ~ControllServer() override;

    enum Role { RoleVideo = 0, RoleAudio = 1, RoleControl = 2 };
    // Test seam: sees every accepted socket (with the role it is about to
    // get) before it is handed out, so a test can break it. GUI thread.
    using AcceptHook = std::function<void(QTcpSocket* socket, Role role)>;
    static void setAcceptHook(AcceptHook hook);

    void setPushMode(bool pushMode) { m_pushMode = pushMode; }
    bool isPushMode() const { return m_pushMode; }
    // Back to "video next" with no peer: called at every start of a session.
    void resetAcceptOrder();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    bool acceptPeer(const QHostAddress& peer);

    bool m_videoNext = true;
    bool m_audioNext = false;
    bool m_pushMode = false;
    QHostAddress m_peer; // null until the first connection
};
