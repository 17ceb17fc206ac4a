#include "UserPrompt.h"

#include "VAlarmDialog.h"

namespace {
UserPrompt::Handler& handler()
{
    static UserPrompt::Handler h;
    return h;
}
} // namespace

void UserPrompt::setHandler(Handler h) { handler() = std::move(h); }

int UserPrompt::ask(int type, const QString& text)
{
    if (handler())
        return handler()(type, text);
    VAlarmDialog dialog(type, nullptr);
    dialog.setMessage(text);
    return dialog.exec();
}
