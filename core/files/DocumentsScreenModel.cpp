/*
 * Keeps a folder's rows in three stages: reload lists them, resort orders that listing, and
 * refilter applies the search text and publishes the result. Each stage runs the ones after it, so
 * a change enters at the earliest stage it affects. Changes of order can also climb the chain of
 * parent models, and work put on the main queue holds the model weakly, so it does nothing once
 * the model is gone.
 */
#include "core/files/DocumentsScreenModel.h"

#include "core/foundation/Settings.h"
#include "core/services/Analytics.h"

#include <algorithm>

namespace vorn {

std::shared_ptr<DocumentsScreenModel> DocumentsScreenModel::make(Dependencies dependencies,
                                                                 std::filesystem::path folder, ListingContent content,
                                                                 std::weak_ptr<DocumentsScreenModel> parent) {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<DocumentsScreenModel> model(
        new DocumentsScreenModel(std::move(dependencies), std::move(folder), content, std::move(parent)));
    model->loadOrdering();
    return model;
}

DocumentsScreenModel::DocumentsScreenModel(Dependencies dependencies, std::filesystem::path folder,
                                           ListingContent content, std::weak_ptr<DocumentsScreenModel> parent)
    : m_dependencies(std::move(dependencies)), m_folder(std::move(folder)), m_content(content),
      m_parent(std::move(parent)) {}

void DocumentsScreenModel::reload() {
    m_rows = listFolderRows(m_folder, m_content);
    resort();
}

void DocumentsScreenModel::notifyFolderChanged() {
    m_dependencies.mainQueue->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->reload();
        }
    });
}

void DocumentsScreenModel::setSearchText(std::string text) {
    searchText.accept(std::move(text));
    refilter();
}

void DocumentsScreenModel::setOrderType(OrderType order, Propagation propagation) {
    orderType.accept(order);
    resort();
    if (propagation == Propagation::toAncestors) {
        // The loop visits every living ancestor itself and passes none, so each one sorts once
        // instead of starting its own walk upwards.
        for (auto ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
            ancestor->setOrderType(order, Propagation::none);
        }
    }
}

void DocumentsScreenModel::setOrderAscending(bool ascending, Propagation propagation) {
    isOrderAscending.accept(ascending);
    resort();
    if (propagation == Propagation::toAncestors) {
        for (auto ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
            ancestor->setOrderAscending(ascending, Propagation::none);
        }
    }
}

void DocumentsScreenModel::selectOrder(OrderType order) {
    m_dependencies.analytics.track("Sorting Changed", {{"to", std::string(orderName(order))}});
    bool ascending = true;
    // Choosing the current order while it ascends gives false; choosing a different one gives
    // true. The comparison must come before setOrderType, which overwrites the current order.
    if (order == orderType.value()) {
        ascending = !isOrderAscending.value();
    } else {
        setOrderType(order, Propagation::toAncestors);
    }
    setOrderAscending(ascending, Propagation::toAncestors);
    saveOrdering();
}

void DocumentsScreenModel::loadOrdering() {
    if (const auto order = orderFromNumber(m_dependencies.settings.integer(SettingsKey::fileOrdering))) {
        orderType.accept(*order);
    }
    // The relays are set directly so that one resort covers both values; the setters would sort
    // twice.
    isOrderAscending.accept(m_dependencies.settings.boolean(SettingsKey::fileSorting));
    resort();
}

void DocumentsScreenModel::saveOrdering() const {
    m_dependencies.settings.set(SettingsKey::fileOrdering, static_cast<std::int64_t>(orderType.value()));
    m_dependencies.settings.set(SettingsKey::fileSorting, isOrderAscending.value());
}

void DocumentsScreenModel::resort() {
    m_sorted = sortRows(m_rows, orderType.value(), isOrderAscending.value());
    refilter();
}

void DocumentsScreenModel::refilter() {
    auto shown = filterRows(m_sorted, searchText.value());
    m_selection.keepOnly(shown);
    if (m_autoSelectFile) {
        const auto name = std::move(*m_autoSelectFile);
        // Moving the string out leaves the optional engaged, so it must be reset. Otherwise the
        // listing requested below would come back here and request another, without end.
        m_autoSelectFile.reset();
        if (std::any_of(shown.begin(), shown.end(), [&](const FileDescriptor& row) { return row.name == name; })) {
            scheduleHighlight(name);
        }
        notifyFolderChanged();
    }
    sections.accept(FileSectionModel{std::move(shown)});
}

void DocumentsScreenModel::scheduleHighlight(const std::string& name) {
    // If a second highlight is scheduled 300 ms after the first, the first one's clearing at 600
    // ms finds a newer generation and does nothing; the second shows at 400 ms and clears at 900
    // ms.
    const auto generation = ++m_highlightGeneration;
    const auto& queue = m_dependencies.mainQueue;
    queue->asyncAfter(HIGHLIGHT_DELAY, [weak = weak_from_this(), name, generation, queue] {
        auto self = weak.lock();
        if (!self || self->m_highlightGeneration != generation) {
            return;
        }
        self->highlightedName.accept(name);
        queue->asyncAfter(HIGHLIGHT_DURATION, [weak, generation] {
            auto later = weak.lock();
            if (later && later->m_highlightGeneration == generation) {
                later->highlightedName.accept(std::nullopt);
            }
        });
    });
}

} // namespace vorn
