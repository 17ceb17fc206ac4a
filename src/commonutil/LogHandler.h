#pragma once
// The process's single entrance to its log. logMessageHandler passes every
// message to the handler installed before it and then to the log writer,
// which it creates, with its thread "saveLog", on the first message.
// Thread: any; the writer is created exactly once, also when several threads
// log their first message at the same time. Fatal messages are written
// synchronously, because the process ends right after the handler returns;
// so are messages while no application object exists, which the writer
// thread could not be handed.
// Ownership: the writer and its thread live until the process ends.

#include <QtGlobal>

class QMessageLogContext;
class QString;

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg);

// Installs logMessageHandler, keeping the previous handler for the chain.
void installLogMessageHandler();

// Called once a fatal message is written, just before Qt ends the process:
// main syncs the settings here, so a fatal error loses none of them.
void setFatalMessageHook(void (*hook)());
