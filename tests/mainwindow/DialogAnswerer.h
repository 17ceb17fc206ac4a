#pragma once
// Answers the program's modal notices the way a user would: it waits for a
// VAlarmDialog to come up, notes what it says, then ticks its box when asked
// and presses its confirm or cancel button. Test code only; GUI thread.

#include "VAlarmDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTimer>

class DialogAnswerer : public QObject
{
public:
    struct Seen {
        QString message;
        QString confirmText;
        bool checkBoxVisible = false;
        QString checkBoxText;
        bool cancelVisible = false;
    };
    struct Answer {
        bool confirm = true;
        bool tickBox = false;
    };

    DialogAnswerer()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    // Answers to give, in order; once they run out every notice is confirmed.
    void push(Answer a) { m_answers.append(a); }
    QList<Seen> seen;

private:
    void poll()
    {
        auto* dialog = qobject_cast<VAlarmDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            m_current = nullptr;
            return;
        }
        if (dialog == m_current)
            return; // this showing is answered already
        m_current = dialog;
        Seen s;
        if (auto* label = dialog->findChild<QLabel*>("message"))
            s.message = label->text();
        auto* confirm = dialog->findChild<QAbstractButton*>("confirmBn");
        auto* cancel = dialog->findChild<QAbstractButton*>("cancelBn");
        auto* box = dialog->findChild<QCheckBox*>("noticeAgain");
        if (confirm)
            s.confirmText = confirm->text();
        if (box) {
            s.checkBoxVisible = box->isVisible();
            s.checkBoxText = box->text();
        }
        s.cancelVisible = cancel && cancel->isVisible();
        seen.append(s);
        const Answer a = m_answers.isEmpty() ? Answer() : m_answers.takeFirst();
        if (box && a.tickBox)
            box->setChecked(true);
        QPointer<QAbstractButton> press = a.confirm ? confirm : cancel;
        // The shared notice dialog is shown again by the next notice without
        // a turn of the loop between: after the press, its next showing is
        // a new one.
        QTimer::singleShot(0, this, [this, press] {
            if (press)
                press->click();
            m_current = nullptr;
        });
    }

    QTimer m_timer;
    QList<Answer> m_answers;
    QPointer<VAlarmDialog> m_current;
};
