#pragma once
// The cursor mode the user left each game in, so a key map loaded again for
// the same game within a few seconds (the phone showed another app for a
// moment) starts in that mode. The key-map converter saves the mode before
// it is replaced; the session restores it just before it loads the game's
// map and clears the memory when it ends.
//
// Thread: GUI only (no lock). Ownership: one process-wide instance, created
// on first use. Units: times are milliseconds since the epoch.

#include <QList>
#include <QString>

#include <functional>

class MouseModeCache
{
public:
    struct Entry {
        QString packageName;
        qint64 timeMs = 0;
        bool cursorHidden = false;
    };

    // How long a saved mode is worth restoring.
    static constexpr qint64 kKeepMs = 5000;

    static MouseModeCache* instance();

    // Records the mode for the package (its first entry, or a new one).
    void save(const QString& packageName, bool cursorHidden);
    // The package's saved mode when it is at most kKeepMs old, else false.
    // Refreshes the package's time (adding it as not hidden when unknown)
    // and drops every other entry older than kKeepMs.
    bool restore(const QString& packageName);
    void clear();
    QList<Entry> entries() const { return m_entries; }

    // The clock (ms since the epoch); an empty one restores the wall clock.
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);

private:
    MouseModeCache() = default;
    static qint64 now();

    QList<Entry> m_entries;
};
