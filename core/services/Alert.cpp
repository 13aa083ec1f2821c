/*
 * Keeps one process-wide presenter behind a mutex and sends alerts through it. `presentAlert`
 * takes its own shared reference first, so the lock is free again while the presenter runs and a
 * replacement installed meanwhile cannot destroy it mid-call.
 */
#include "core/services/Alert.h"

#include "core/foundation/Localized.h"

#include <mutex>

namespace vorn {
namespace {

std::mutex& presenterMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<AlertPresenter>& presenterSlot() {
    // Never deleted, so the slot outlives static destruction at exit.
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

Alert makeNoticeAlert(std::string title, std::string message) {
    Alert alert;
    alert.title = std::move(title);
    alert.message = std::move(message);
    // The handler stays empty, so whoever runs the action must test it before calling.
    alert.actions.push_back(AlertAction{Localized::ok(), AlertActionStyle::normal, {}});
    return alert;
}

bool presentAlert(Alert alert) {
    auto presenter = AlertPresenter::current();
    return presenter && presenter->present(std::move(alert));
}

} // namespace vorn
