#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace vorn {

/// Ends one subscription when `dispose` is called. Move-only; destroying a Disposable
/// does not end the subscription (put it into a DisposeBag for that).
class [[nodiscard]] Disposable {
public:
    Disposable() = default;
    explicit Disposable(std::function<void()> dispose) : m_dispose(std::move(dispose)) {}
    Disposable(Disposable&& other) noexcept : m_dispose(std::exchange(other.m_dispose, nullptr)) {}
    Disposable& operator=(Disposable&& other) noexcept {
        m_dispose = std::exchange(other.m_dispose, nullptr);
        return *this;
    }
    Disposable(const Disposable&) = delete;
    Disposable& operator=(const Disposable&) = delete;
    ~Disposable() = default;

    void dispose() {
        if (auto dispose = std::exchange(m_dispose, nullptr)) {
            dispose();
        }
    }

    /// Hands the subscription to `bag`, which ends it when the bag is replaced or destroyed.
    void disposed(class DisposeBag& bag);

private:
    std::function<void()> m_dispose;
};

/// Holds subscriptions and ends them all when it is destroyed or replaced by a new bag
/// (`bag = DisposeBag()`). Safe to use from several threads.
class DisposeBag {
public:
    DisposeBag() = default;
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;
    DisposeBag(DisposeBag&& other) noexcept : m_items(other.take()) {}
    DisposeBag& operator=(DisposeBag&& other) noexcept {
        if (this != &other) {
            auto incoming = other.take();
            auto outgoing = take();
            {
                std::lock_guard lock(m_mutex);
                m_items = std::move(incoming);
            }
            disposeAll(outgoing);
        }
        return *this;
    }
    ~DisposeBag() {
        auto items = take();
        disposeAll(items);
    }

    void insert(Disposable disposable) {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(disposable));
    }

private:
    std::vector<Disposable> take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_items, {});
    }
    static void disposeAll(std::vector<Disposable>& items) {
        for (auto& item : items) {
            item.dispose();
        }
    }

    std::mutex m_mutex;
    std::vector<Disposable> m_items;
};

inline void Disposable::disposed(DisposeBag& bag) {
    bag.insert(std::move(*this));
}

} // namespace vorn
