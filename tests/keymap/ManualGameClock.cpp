/*
 * Runs timers and single shots in simulated time from one shared list. Starting either appends an
 * item; advance() then repeatedly picks the earliest due item, sets the clock to its due time and
 * delivers it. An interval above zero marks a repeating timer, zero a single shot.
 */
#include "ManualGameClock.h"

#include <QCoreApplication>
#include <QTimerEvent>

ManualGameClock::ManualGameClock(qint64 start)
    : m_now(start)
{
}

ManualGameClock::~ManualGameClock() = default;

int ManualGameClock::startTimer(QObject* owner, int intervalMs)
{
    Item item;
    item.due = m_now + intervalMs;
    item.order = m_order++;
    // Kept at 1 or more, since zero would mark a single shot.
    item.interval = qMax(1, intervalMs);
    item.id = ++m_nextId;
    item.owner = owner;
    m_items.append(item);
    return item.id;
}

void ManualGameClock::killTimer(QObject*, int id)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).interval > 0 && m_items.at(i).id == id) {
            m_items.removeAt(i);
            return;
        }
    }
}

void ManualGameClock::singleShot(int ms, QObject* context, std::function<void()> fn)
{
    Item item;
    item.due = m_now + ms;
    item.order = m_order++;
    item.owner = context;
    // Needed because a destroyed context leaves the QPointer null, just like a shot made without
    // one.
    item.hasContext = context != nullptr;
    item.fn = std::move(fn);
    m_items.append(item);
}

int ManualGameClock::nextDue(qint64 until) const
{
    int best = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        const Item& it = m_items.at(i);
        if (it.due > until)
            continue;
        if (best < 0 || it.due < m_items.at(best).due ||
            (it.due == m_items.at(best).due && it.order < m_items.at(best).order))
            best = i;
    }
    return best;
}

void ManualGameClock::advance(qint64 ms)
{
    const qint64 until = m_now + ms;
    // Searched afresh each round, so items added by a handler also fire if due in time. With a 20
    // ms timer, advance(50) fires at 20 and 40, then ends at 50.
    for (int i = nextDue(until); i >= 0; i = nextDue(until)) {
        // A copy, because the handler may add or remove items and shift the index.
        Item item = m_items.at(i);
        m_now = item.due;
        if (item.interval > 0) {
            // Rescheduled before it runs: the handler may kill it.
            m_items[i].due += item.interval;
            // The new order number puts the timer behind items already waiting for the same
            // millisecond.
            m_items[i].order = m_order++;
            if (!item.owner) {
                m_items.removeAt(i);
                continue;
            }
            QTimerEvent event(item.id);
            QCoreApplication::sendEvent(item.owner, &event);
        } else {
            m_items.removeAt(i);
            // A shot whose context was destroyed is dropped without running.
            if (item.hasContext && !item.owner)
                continue;
            item.fn();
        }
        // Let the posted control messages reach the socket in between.
        QCoreApplication::sendPostedEvents();
    }
    m_now = until;
}

int ManualGameClock::activeTimers() const
{
    int n = 0;
    for (const Item& it : m_items)
        n += (it.interval > 0 && it.owner) ? 1 : 0;
    return n;
}

int ManualGameClock::pendingShots() const
{
    int n = 0;
    for (const Item& it : m_items)
        n += it.interval == 0 ? 1 : 0;
    return n;
}
