#pragma once
// Helpers of the libFuzzer harnesses: the application object, a quiet log,
// and a loopback TCP link whose phone end writes one input and waits until
// every byte of it has reached the program's socket. Test code only.
//
// Thread: the harness thread (the one that made the application object).

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace Fuzz {

// Makes the application object once: a QGuiApplication on the offscreen
// platform when `gui` (the clipboard needs one), else a QCoreApplication.
// Qt's log is dropped unless QVX_FUZZ_LOG is set (fatal messages still
// abort); the application name is the program's, so the settings files lie
// where the program keeps them (below the isolated HOME run_fuzz.sh sets).
void initApplication(bool gui = false);

// Bytes in a socket's kernel receive queue, and in its send queue not yet
// sent; -1 when unknown.
int kernelUnread(qintptr descriptor);
int kernelUnsent(qintptr descriptor);

// One connection per input over 127.0.0.1 on a free port, the listening
// server kept for the whole run.
class LoopbackLink
{
public:
    LoopbackLink();
    ~LoopbackLink();
    quint16 port() const { return m_server.serverPort(); }

    // The program's socket connects from the harness thread; false when the
    // connection did not come up.
    bool connect(QTcpSocket* pc);
    // The program's socket was told to connect elsewhere (from its own
    // thread); takes the phone end once it is there.
    bool accept();

    QTcpSocket* phone() const { return m_phone.get(); }

    // Writes the input on the phone end and runs the harness thread's event
    // loop until the kernel has delivered all of it to the program's socket.
    void writeAll(const QByteArray& bytes);
    // Runs the event loop until the phone end has nothing unsent and the
    // program's socket (on this thread) nothing unread in the kernel.
    void settle(QTcpSocket* pc);

    // Ends the phone end with a reset, so no TIME_WAIT piles up over
    // thousands of connections.
    void resetPhone();

private:
    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_phone;
};

} // namespace Fuzz
