#pragma once
// Asks the desktop to keep the display on and the system awake while the
// program wants it: the session bus's org.freedesktop.ScreenSaver inhibit
// (its cookie is kept) and, where logind runs, the system bus's "sleep:idle"
// block inhibitor (its file descriptor is kept open). release() gives both
// back. A desktop without either bus (a bare X server, a container) is
// logged once and otherwise ignored.
//
// The buses are only used where they exist: libdbus would otherwise start a
// private session bus for the X display on its own.
//
// Thread: GUI (the D-Bus replies arrive there). Ownership: one process-wide
// instance, made on first use, never destroyed; the inhibitors end with the
// process at the latest.

#include <QObject>
#include <QString>

class KeepAwake : public QObject
{
    Q_OBJECT
public:
    static KeepAwake* instance();

    // Both requests go out at once and are answered later; calling again
    // while held does nothing.
    void acquire(const QString& reason);
    void release();
    // A request is out or granted (what the program asked for, not what the
    // desktop granted).
    bool isWanted() const { return m_wanted; }
    // Granted inhibitors, for tests.
    bool holdsScreenSaverCookie() const { return m_cookie != 0; }
    bool holdsSleepInhibitor() const { return m_sleepFd >= 0; }

    // Whether a bus of that kind can be reached without starting one.
    static bool sessionBusAvailable();
    static bool systemBusAvailable();

private:
    KeepAwake() = default;
    void requestScreenSaver(const QString& reason);
    void requestSleepInhibitor(const QString& reason);
    void dropScreenSaver();
    void unInhibitScreenSaver(quint32 cookie);
    void dropSleepInhibitor();

    bool m_wanted = false;
    bool m_loggedNoBus = false;
    quint32 m_cookie = 0;
    int m_sleepFd = -1;
    // Counts acquire/release rounds, so a late reply to an earlier round is
    // given back instead of kept.
    quint64 m_round = 0;
};
