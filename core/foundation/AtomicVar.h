#pragma once

#include <mutex>
#include <utility>

namespace vorn {

/// One value guarded by its own lock: every read and write takes the lock, and
/// `mutate` performs a read-modify-write as one locked step. Any thread.
template <typename T> class AtomicVar {
public:
    explicit AtomicVar(T initial = T{}) : m_value(std::move(initial)) {}
    AtomicVar(const AtomicVar&) = delete;
    AtomicVar& operator=(const AtomicVar&) = delete;

    [[nodiscard]] T get() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void set(T value) {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }
    /// Calls `change` with a reference to the value under the lock and returns its result.
    template <typename F> decltype(auto) mutate(F&& change) {
        std::lock_guard lock(m_mutex);
        return std::forward<F>(change)(m_value);
    }

private:
    mutable std::mutex m_mutex;
    T m_value;
};

} // namespace vorn
