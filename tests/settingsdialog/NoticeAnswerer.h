#pragma once
// Answers the program's modal notices as a user does: it waits for a
// VAlarmDialog to come up on screen, notes what it says and whether it is
// really the window on top where its buttons are, then clicks its confirm
// or cancel button (or presses Escape) through the X server. Test code
// only; GUI thread.

#include "RealInput.h"
#include "VAlarmDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWindow>

class NoticeAnswerer : public QObject
{
public:
    enum class Answer { Confirm, Cancel, Escape };
    struct Seen {
        QString message;
        bool cancelVisible = false;
        bool onTop = false; // the notice, not the window that opened it, is under its confirm button
    };

    NoticeAnswerer()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    // Answers to give, in order; once they run out every notice is confirmed.
    void push(Answer a) { m_answers.append(a); }
    QList<Seen> seen;
    QStringList messages() const
    {
        QStringList m;
        for (const Seen& s : seen)
            m << s.message;
        return m;
    }

private:
    void poll()
    {
        auto* dialog = qobject_cast<VAlarmDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()) {
            if (!dialog)
                m_current = nullptr;
            return;
        }
        if (dialog == m_current || m_busy)
            return; // this showing is answered already
        m_current = dialog;
        m_busy = true;
        // Let the window manager place and stack it before looking.
        RealInput::settle(150);
        Seen s;
        if (auto* label = dialog->findChild<QLabel*>("message"))
            s.message = label->text();
        auto* confirm = dialog->findChild<QAbstractButton*>("confirmBn");
        auto* cancel = dialog->findChild<QAbstractButton*>("cancelBn");
        s.cancelVisible = cancel && cancel->isVisible();
        if (confirm) {
            // The window manager may still be placing it: give it a second.
            QWidget* top = nullptr;
            for (int i = 0; i < 20 && !s.onTop; ++i) {
                top = RealInput::topLevelAt(confirm->mapToGlobal(confirm->rect().center()));
                s.onTop = top == dialog;
                if (!s.onTop)
                    RealInput::settle(50);
            }
            if (!s.onTop)
                qWarning() << "NoticeAnswerer: the window on top of the notice's button is" << top;
        }
        seen.append(s);
        const Answer a = m_answers.isEmpty() ? Answer::Confirm : m_answers.takeFirst();
        QPointer<VAlarmDialog> guard(dialog);
        if (a == Answer::Escape)
            RealInput::keyClick(Qt::Key_Escape);
        else if (QAbstractButton* b = a == Answer::Confirm ? confirm : cancel)
            RealInput::click(b);
        // A click that did not reach the notice (it is hidden) must not
        // leave the test waiting: close it the plain way.
        if (guard && guard->isVisible()) {
            RealInput::settle(300);
            if (guard && guard->isVisible())
                guard->done(a == Answer::Confirm ? 1 : 0);
        }
        m_busy = false;
    }

    QTimer m_timer;
    QList<Answer> m_answers;
    QPointer<VAlarmDialog> m_current;
    bool m_busy = false;
};
