#pragma once

#include "core/browser/SearchEngine.h"

#include <optional>
#include <string>

namespace vorn {

/// How the address text stands in its field.
enum class AddressBarAlignment { centred, leading };

/// What `AddressBarModel::beginEditing` asks of the screen.
struct AddressBarEditingStart {
    /// Editing started afresh (the suggestion list was hidden): the screen selects the
    /// whole text a moment later and brings the bottom bar back.
    bool afresh = false;
    /// The text the suggestions follow.
    std::string text;
};

/// The address bar's state: the text it shows, whether it is being edited, whether the
/// typed text was committed, and the three views that move together (the suggestion
/// list shown hides the bottom bar and the reload button). Not editing, it shows the
/// shown page's search term or host, centred; editing, the full address, leading.
/// Main queue.
class AddressBarModel {
public:
    explicit AddressBarModel(const SearchEngine& engine) : m_engine(engine) {}

    /// The shown tab's last visited URL, after each change and when another tab is
    /// shown: the text becomes that page's term or host (also over typed text).
    void setPageUrl(const std::optional<std::string>& url);
    /// The field took the focus.
    AddressBarEditingStart beginEditing();
    /// The user changed the text.
    void textEdited(std::string text);
    /// Enter: the text to open, none when it is empty (the field only gives up the
    /// focus). Hides the suggestions.
    std::optional<std::string> commit();
    /// A search suggestion was chosen: it becomes the committed text.
    void chooseSearchSuggestion(const std::string& title);
    /// The field lost the focus. While the suggestions stay on screen, the cancel button
    /// stays usable and the text stays as typed.
    void endEditing();
    /// The cancel button or Escape: the suggestions go and, unless committed, the text
    /// goes back to the page's term or host.
    void cancel();
    void showSuggestions();
    void hideSuggestions();

    [[nodiscard]] const std::string& text() const { return m_text; }
    [[nodiscard]] bool isEditing() const { return m_editing; }
    [[nodiscard]] bool didCommitSearch() const { return m_didCommitSearch; }
    [[nodiscard]] AddressBarAlignment alignment() const { return m_alignment; }
    [[nodiscard]] bool cancelVisible() const { return m_cancelVisible; }
    [[nodiscard]] bool suggestionsVisible() const { return m_suggestionsVisible; }
    /// The bottom bar's view and the reload button show while the suggestions do not.
    [[nodiscard]] bool reloadVisible() const { return !m_suggestionsVisible; }

private:
    [[nodiscard]] std::string pageText() const { return m_engine.addressText(m_pageUrl); }

    const SearchEngine& m_engine;
    std::optional<std::string> m_pageUrl;
    std::string m_text;
    bool m_editing = false;
    bool m_didCommitSearch = false;
    bool m_cancelVisible = false;
    bool m_suggestionsVisible = false;
    AddressBarAlignment m_alignment = AddressBarAlignment::centred;
};

} // namespace vorn
