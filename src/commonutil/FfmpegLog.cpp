#include "FfmpegLog.h"
#include "FoundationLog.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

void FfmpegLog::forward(const char* prefix, int level, const char* fmt, va_list args)
{
    if (level != AV_LOG_PANIC && level != AV_LOG_FATAL && level != AV_LOG_ERROR && level != AV_LOG_WARNING
        && level != AV_LOG_INFO)
        return;
    // A failed formatting leaves the buffer's contents undefined (possibly
    // without a terminator): nothing is logged from it then.
    char text[1024] = {};
    if (std::vsnprintf(text, sizeof(text), fmt, args) < 0)
        return;
    QString message = QString::fromUtf8(text);
    while (message.endsWith(QLatin1Char('\n')))
        message.chop(1);
    message.prepend(QString::fromUtf8(prefix));
    switch (level) {
    case AV_LOG_PANIC:
    case AV_LOG_FATAL:
        // Logged, but not at Qt's fatal level: that would abort the program
        // for a message about one stream.
        qCCritical(lcFoundation, "%s", qUtf8Printable(message));
        break;
    case AV_LOG_ERROR:
        qCCritical(lcFoundation, "%s", qUtf8Printable(message));
        break;
    case AV_LOG_WARNING:
        qCWarning(lcFoundation, "%s", qUtf8Printable(message));
        break;
    default:
        qCInfo(lcFoundation, "%s", qUtf8Printable(message));
        break;
    }
}
