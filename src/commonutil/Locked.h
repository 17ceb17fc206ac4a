#pragma once
// A value that is read and written whole under a mutex, for the few shared
// run-time fields (texts, sizes) that cannot be atomics. Several Locked values
// may share one mutex; it is held only for the copy, never across a call out.
// Thread: any. Ownership: the mutex belongs to whoever owns the Locked values
// and must outlive them.

#include <mutex>

template <typename T>
class Locked
{
public:
    Locked(std::mutex* mutex, const T& initial) : m_mutex(mutex), m_value(initial) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    T load() const
    {
        std::lock_guard<std::mutex> locker(*m_mutex);
        return m_value;
    }

    void store(const T& value)
    {
        std::lock_guard<std::mutex> locker(*m_mutex);
        m_value = value;
    }

    // So code that treats the field as a plain member still reads naturally.
    operator T() const { return load(); }
    Locked& operator=(const T& value)
    {
        store(value);
        return *this;
    }

private:
    std::mutex* m_mutex;
    T m_value;
};
