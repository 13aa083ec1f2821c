#pragma once

#include "core/browser/BrowserSuggestions.h"

#include <QAbstractListModel>

#include <optional>

namespace vorn::shell {

/// The suggestion list as rows: each section of `BrowserSuggestions` is a header row
/// followed by its items. The screen changes the suggestions through `update`, which
/// resets the rows. GUI thread.
class BrowserSuggestionsListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        /// True for a section's header row.
        isHeaderRole = Qt::UserRole + 1,
        /// The item's URL (empty for a web suggestion and a header).
        detailRole,
        /// The name of the row's icon.
        iconNameRole,
    };

    explicit BrowserSuggestionsListModel(BrowserSuggestions& suggestions, QObject* parent = nullptr);

    /// Runs `change` on the suggestions and shows the result.
    template <typename Change> void update(Change&& change) {
        beginResetModel();
        change(m_suggestions);
        rebuild();
        endResetModel();
    }

    /// The item at `row`; none for a header row or out of range.
    [[nodiscard]] std::optional<BrowserSuggestionItem> item(int row) const;
    /// The next item row from `row` in direction `step` (±1), skipping headers; `row` −1
    /// starts before the first. None past either end.
    [[nodiscard]] std::optional<int> nextItemRow(int row, int step) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        std::size_t section;
        std::optional<std::size_t> item; // none: the section's header
    };
    void rebuild();

    BrowserSuggestions& m_suggestions;
    std::vector<Row> m_rows;
};

} // namespace vorn::shell
