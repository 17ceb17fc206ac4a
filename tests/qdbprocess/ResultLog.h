#pragma once
// Records every adbProcessResult of one QdbProcess, for the tests.

#include "QdbProcess.h"

#include <QList>
#include <QObject>
#include <QtTest>

class ResultLog : public QObject
{
public:
    explicit ResultLog(QdbProcess* process)
    {
        connect(process, &QdbProcess::adbProcessResult, this,
                [this](QdbProcess::ADB_EXEC_RESULT r) { results << int(r); });
    }

    // True once a result other than "started" has arrived.
    bool hasFinal() const
    {
        for (int r : results)
            if (r != QdbProcess::AER_STARTED)
                return true;
        return false;
    }

    // Waits for the final result, then lets the event loop run a little
    // longer so that a second, wrong report would be seen as well.
    bool waitFinal(int timeoutMs = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (!hasFinal() && t.elapsed() < timeoutMs)
            QTest::qWait(10);
        QTest::qWait(150);
        return hasFinal();
    }

    QList<int> results;
};
