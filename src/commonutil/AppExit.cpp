/*
 * Hands an exit code to the one stored handler, or directly to QCoreApplication::exit while none
 * is set.
 */
#include "AppExit.h"

#include <QCoreApplication>

namespace {
AppExit::Handler& handler()
{
    static AppExit::Handler h;
    return h;
}
} // namespace

void AppExit::setHandler(Handler h) { handler() = std::move(h); }

void AppExit::request(int code)
{
    if (handler())
        handler()(code);
    else
        QCoreApplication::exit(code);
}
