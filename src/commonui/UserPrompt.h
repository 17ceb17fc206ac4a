#pragma once
// Questions and notices that code below the user interface puts to the user
// (the session's "Connection timeout, try again?", for one). By default each
// is the program's modal notice dialog, run with exec(): the event loop keeps
// running while it is open, so a caller checks its own guarded pointers
// afterwards. Tests install an answerer of their own.
//
// Thread: GUI only.

#include <QString>
#include <functional>

class UserPrompt
{
public:
    // type 1: a notice with one confirm button; any other type: a question
    // with cancel and confirm. Returns 1 on confirm, 0 otherwise.
    using Handler = std::function<int(int type, const QString& text)>;

    // An empty handler brings the dialog back.
    static void setHandler(Handler handler);
    static int ask(int type, const QString& text);
    // The same with the buttons' own texts (an empty text keeps the
    // dialog's); an installed answerer sees type and text only.
    static int ask(int type, const QString& text, const QString& confirmText, const QString& cancelText);
};
