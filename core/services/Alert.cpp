#include "core/services/Alert.h"

#include <mutex>

namespace vorn {
namespace {

std::mutex& presenterMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<AlertPresenter>& presenterSlot() {
    static auto* slot = new std::shared_ptr<AlertPresenter>();
    return *slot;
}

} // namespace

std::shared_ptr<AlertPresenter> AlertPresenter::current() {
    std::lock_guard lock(presenterMutex());
    return presenterSlot();
}

void AlertPresenter::install(std::shared_ptr<AlertPresenter> presenter) {
    std::lock_guard lock(presenterMutex());
    presenterSlot() = std::move(presenter);
}

bool presentAlert(Alert alert) {
    auto presenter = AlertPresenter::current();
    return presenter && presenter->present(std::move(alert));
}

} // namespace vorn
