#include "LogHandler.h"

#include "FoundationLog.h"

#include "SaveLogMsg.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {

std::atomic<QtMessageHandler> gPreviousHandler{nullptr};
std::atomic<void (*)()> gFatalHook{nullptr};
std::once_flag gWriterOnce;
SaveLogMsg* gWriter = nullptr;
// Set while this thread creates the writer: a message raised by that
// creation goes only to the previous handler instead of dead-locking.
thread_local bool tCreatingWriter = false;

void createWriter()
{
    tCreatingWriter = true;
    gWriter = new SaveLogMsg;
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("saveLog"));
    thread->start(QThread::InheritPriority);
    gWriter->moveToThread(thread);
    tCreatingWriter = false;
}

} // namespace

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    if (QtMessageHandler previous = gPreviousHandler.load())
        previous(type, context, msg);
    if (tCreatingWriter)
        return;
    std::call_once(gWriterOnce, createWriter);
    // A fatal message ends the process right after this handler, so it is
    // written at once. So is every message while no application object
    // exists (before it is made and after it is gone): Qt drops an event that
    // reaches a thread's event loop without one, so a queued line could be
    // lost whenever the writer thread ran ahead of main.
    if (type == QtFatalMsg || !QCoreApplication::instance())
        gWriter->writeNow(msg);
    else
        gWriter->postMsg(msg);
    if (type == QtFatalMsg) {
        if (void (*hook)() = gFatalHook.exchange(nullptr))
            hook();
    }
}

void setFatalMessageHook(void (*hook)())
{
    gFatalHook = hook;
}

void installLogMessageHandler()
{
    // The verbose lines stay out until the debug switch is turned on.
    LogSwitch::applyDebugSwitch(false);
    const QtMessageHandler previous = qInstallMessageHandler(logMessageHandler);
    if (previous != logMessageHandler)
        gPreviousHandler = previous;
}
