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
    return ask(type, text, QString(), QString());
}

int UserPrompt::ask(int type, const QString& text, const QString& confirmText, const QString& cancelText)
{
    if (handler())
        return handler()(type, text);
    VAlarmDialog dialog(type, nullptr);
    dialog.setMessage(text);
    if (!confirmText.isEmpty())
        dialog.setConfirmText(confirmText);
    if (!cancelText.isEmpty())
        dialog.setCancelText(cancelText);
    // In the middle of the screen, where the window that asks usually is,
    // rather than wherever a window manager puts a window without a place.
    dialog.moveCenter();
    return dialog.exec();
}
