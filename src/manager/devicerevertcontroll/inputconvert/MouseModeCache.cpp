/*
 * Remembers per package whether the cursor was hidden, in one list that save and restore both
 * search by name. Either call reads the clock once, so a single instant dates or judges the
 * entries.
 */
#include "MouseModeCache.h"

#include <QDateTime>

namespace {
MouseModeCache::Clock& installedClock()
{
    static MouseModeCache::Clock c;
    return c;
}
} // namespace

MouseModeCache* MouseModeCache::instance()
{
    static MouseModeCache cache;
    return &cache;
}

void MouseModeCache::setClock(Clock c)
{
    installedClock() = std::move(c);
}

qint64 MouseModeCache::now()
{
    return installedClock() ? installedClock()() : QDateTime::currentMSecsSinceEpoch();
}

void MouseModeCache::save(const QString& packageName, bool cursorHidden)
{
    const qint64 t = now();
    for (Entry& e : m_entries) {
        if (e.packageName == packageName) {
            e.timeMs = t;
            e.cursorHidden = cursorHidden;
            return;
        }
    }
    m_entries.append(Entry{packageName, t, cursorHidden});
}

// With the 5000 ms limit, a hidden mode saved at 1000 is returned by a restore at 6000, which
// restamps it 6000; a restore at 6001 instead would give false.
bool MouseModeCache::restore(const QString& packageName)
{
    const qint64 t = now();
    bool result = false;
    bool found = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const bool fresh = t - it->timeMs <= kKeepMs;
        if (it->packageName == packageName && !found) {
            found = true;
            result = fresh && it->cursorHidden;
            // A stale mode is forgotten with its time refreshed: otherwise a
            // second restore within the next seconds would hand it out as new.
            if (!fresh)
                it->cursorHidden = false;
            it->timeMs = t;
            ++it;
        } else if (!fresh) {
            // erase returns the next entry, so this branch must not advance the iterator as well.
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    if (!found)
        m_entries.append(Entry{packageName, t, false});
    return result;
}

void MouseModeCache::clear()
{
    m_entries.clear();
}
