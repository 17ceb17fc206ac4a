#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace Fuzz {

namespace {

void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

// The event loop of one wait step; bounded so a harness never hangs on its
// own (libFuzzer's -timeout reports a program that does).
constexpr int kSettleLimitMs = 10000;

} // namespace

void initApplication(bool gui)
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QVX_FUZZ_LOG"))
        qInstallMessageHandler(quietHandler);
    if (gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    } else {
        new QCoreApplication(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
}

int kernelUnread(qintptr descriptor)
{
    int n = 0;
    return descriptor >= 0 && ::ioctl(int(descriptor), SIOCINQ, &n) == 0 ? n : -1;
}

int kernelUnsent(qintptr descriptor)
{
    // Not yet sent, rather than not yet acknowledged: the peer's delayed
    // acknowledgement would add tens of milliseconds to every input. On
    // loopback a sent segment is in the peer's receive queue when the send
    // returns.
    int n = 0;
    return descriptor >= 0 && ::ioctl(int(descriptor), SIOCOUTQNSD, &n) == 0 ? n : -1;
}

LoopbackLink::LoopbackLink()
{
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "fuzz: cannot listen on 127.0.0.1\n");
        std::abort();
    }
}

LoopbackLink::~LoopbackLink()
{
    resetPhone();
}

bool LoopbackLink::connect(QTcpSocket* pc)
{
    pc->connectToHost(QHostAddress::LocalHost, port());
    return accept() && pc->waitForConnected(kSettleLimitMs);
}

bool LoopbackLink::accept()
{
    resetPhone();
    if (!m_server.hasPendingConnections() && !m_server.waitForNewConnection(kSettleLimitMs))
        return false;
    m_phone.reset(m_server.nextPendingConnection());
    if (!m_phone)
        return false;
    // Owned here, not by the server.
    m_phone->setParent(nullptr);
    // Each write goes out at once, not held back for an acknowledgement.
    m_phone->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return true;
}

void LoopbackLink::writeAll(const QByteArray& bytes)
{
    if (!m_phone)
        return;
    m_phone->write(bytes);
    QDeadlineTimer deadline(kSettleLimitMs);
    while (m_phone->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()
           && (m_phone->bytesToWrite() > 0 || kernelUnsent(m_phone->socketDescriptor()) > 0)) {
        if (m_phone->bytesToWrite() > 0)
            m_phone->waitForBytesWritten(5);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (kernelUnsent(m_phone->socketDescriptor()) > 0)
            QThread::usleep(50);
    }
}

void LoopbackLink::settle(QTcpSocket* pc)
{
    QDeadlineTimer deadline(kSettleLimitMs);
    // Qt reads the kernel queue and emits readyRead within one round of the
    // event loop, so once the queue is empty after a round, the program's
    // handler has seen every byte.
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (deadline.hasExpired() || pc->state() != QAbstractSocket::ConnectedState)
            break;
        if (kernelUnread(pc->socketDescriptor()) == 0)
            break;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void LoopbackLink::resetPhone()
{
    if (!m_phone)
        return;
    const qintptr fd = m_phone->socketDescriptor();
    if (fd >= 0) {
        const linger reset{1, 0};
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    m_phone->abort();
    m_phone.reset();
}

} // namespace Fuzz
