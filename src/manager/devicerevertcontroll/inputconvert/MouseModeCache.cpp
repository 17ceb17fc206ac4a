#include "MouseModeCache.h"

#include <QDateTime>

MouseModeCache* MouseModeCache::instance()
{
    static MouseModeCache cache;
    return &cache;
}

void MouseModeCache::save(const QString& packageName, bool cursorHidden)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (Entry& e : m_entries) {
        if (e.packageName == packageName) {
            e.timeMs = now;
            e.cursorHidden = cursorHidden;
            return;
        }
    }
    m_entries.append({packageName, now, cursorHidden});
}

bool MouseModeCache::restore(const QString& packageName)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    bool hidden = false;
    bool known = false;
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        Entry& e = m_entries[i];
        const bool fresh = now - e.timeMs <= kKeepMs;
        if (e.packageName == packageName) {
            known = true;
            hidden = fresh && e.cursorHidden;
            e.timeMs = now;
        } else if (!fresh) {
            m_entries.removeAt(i);
        }
    }
    if (!known)
        m_entries.append({packageName, now, false});
    return hidden;
}

void MouseModeCache::clear()
{
    m_entries.clear();
}
