#pragma once
// Test-side handle on the fake device bridge (tests/sim/fakeadb): writes its
// scenario, points the environment at it and reads back the log of calls.
// Test code only. Not thread-safe; use it from the test's main thread.
// The scenario format is described in fakeadb.cpp and tests/sim/README.md.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// One answer of the fake bridge. Empty strings and zero values are left out
// of the scenario, so a default-constructed rule answers every call with exit 0.
struct FakeAdbRule {
    QString command;          // word prefix, e.g. "shell am start"; "" matches all
    QString contains;         // optional word anywhere in the command
    QString serial;           // optional "-s" serial to match
    int exitCode = 0;
    QString stdoutText;
    QString stderrText;
    struct Chunk {
        bool toStderr = false;
        QString text;
        int delayMs = 0;
    };
    QList<Chunk> chunks;      // written after stdout/stderr, one pipe write each
    int delayMs = 0;          // pause before exiting
    bool crash = false;       // raise SIGSEGV
    bool runUntilKilled = false;
    int startPhonePort = 0;   // connect to 127.0.0.1:port (FakePhone::triggerPort)

    QJsonObject toJson() const;
};

// One logged call.
struct FakeAdbCall {
    QStringList argv;         // everything after the program name, exactly
    qint64 pid = 0;
    QString time;             // ISO 8601 UTC with milliseconds
};

class FakeAdb
{
public:
    // Files live in dir ("fakeadb-scenario.json", "fakeadb-calls.log").
    explicit FakeAdb(const QString& dir);

    // Path of the built fakeadb executable.
    static QString executablePath();

    QString scenarioPath() const { return m_scenario; }
    QString logPath() const { return m_log; }

    // Sets FAKEADB_SCENARIO and FAKEADB_LOG, and QVX_ADB_PATH to the fake when
    // setAdbPath is true. Child processes started afterwards inherit them.
    void exportEnvironment(bool setAdbPath = true) const;

    // Rewrites the scenario; the next call of the fake reads it.
    bool setRules(const QList<FakeAdbRule>& rules, const FakeAdbRule& fallback = FakeAdbRule());

    // From the next setRules on, the fake keeps the phone's tunnels in
    // "fakeadb-tunnels.json" (the scenario's "tunnels"): successful reverse
    // and forward commands add and remove them when they end.
    void keepTunnelState(bool keep);
    // The tunnels standing now (reverse ones first, each kind oldest first),
    // as "SERIAL reverse REMOTE LOCAL"
    // or "SERIAL forward LOCAL REMOTE".
    QStringList tunnels() const;
    void clearTunnels() const;

    // Calls logged so far, oldest first.
    QList<FakeAdbCall> calls() const;
    QList<QStringList> argvs() const;
    void clearLog() const;

private:
    QString m_scenario;
    QString m_log;
    QString m_tunnels;
    bool m_keepTunnels = false;
};
