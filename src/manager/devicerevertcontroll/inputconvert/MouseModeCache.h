#pragma once
// The cursor mode the user left each game in, so a key map loaded again for
// the same game within a few seconds starts in that mode: the key-map
// converter saves it before it is replaced, the session restores it before
// it loads the game's map and clears the memory when it ends.
//
// Thread: GUI only. Ownership: one process-wide instance, made on first use.
// Units: ms since the epoch.

#include <QList>
#include <QString>

class MouseModeCache
{
public:
    static constexpr qint64 kKeepMs = 5000;

    static MouseModeCache* instance();

    void save(const QString& packageName, bool cursorHidden);
    // The package's saved mode when it is at most kKeepMs old (its time is
    // then refreshed), else false; drops other entries older than kKeepMs
    // and adds an unknown package as not hidden.
    bool restore(const QString& packageName);
    void clear();

private:
    struct Entry {
        QString packageName;
        qint64 timeMs = 0;
        bool cursorHidden = false;
    };
    QList<Entry> m_entries;
};
