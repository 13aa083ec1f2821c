/*
 * Keeps the address bar's text, cancel button and alignment in step as editing begins, ends,
 * commits or is cancelled. Visible suggestions keep the editing look alive after the focus is
 * lost. A commit sets a flag that stops the following `endEditing` or `cancel` from putting the
 * page's text back.
 */
#include "core/browser/AddressBarModel.h"

namespace vorn {

void AddressBarModel::setPageUrl(const std::optional<std::string>& url) {
    m_pageUrl = url;
    m_text = pageText();
}

AddressBarEditingStart AddressBarModel::beginEditing() {
    m_editing = true;
    m_cancelVisible = true;
    // Visible suggestions mean an edit is being resumed, so the typed text is kept; otherwise it
    // starts from the page's search term or, without one, its address.
    const bool afresh = !m_suggestionsVisible;
    if (afresh) {
        if (m_pageUrl) {
            m_text = m_engine.searchTerm(*m_pageUrl).value_or(*m_pageUrl);
        } else {
            m_text.clear();
        }
    }
    m_alignment = AddressBarAlignment::leading;
    return {.afresh = afresh, .text = m_text};
}

void AddressBarModel::textEdited(std::string text) {
    m_text = std::move(text);
}

std::optional<std::string> AddressBarModel::commit() {
    m_didCommitSearch = true;
    m_suggestionsVisible = false;
    if (m_text.empty()) {
        return std::nullopt;
    }
    return m_text;
}

void AddressBarModel::chooseSearchSuggestion(const std::string& title) {
    m_didCommitSearch = true;
    m_suggestionsVisible = false;
    m_text = title;
}

void AddressBarModel::endEditing() {
    m_editing = false;
    // The commit flag, cancel button and alignment stay as they are until `cancel` or a later
    // `endEditing`.
    if (m_suggestionsVisible) {
        return;
    }
    if (!m_didCommitSearch) {
        m_text = pageText();
    }
    m_didCommitSearch = false;
    m_cancelVisible = false;
    m_alignment = AddressBarAlignment::centred;
}

void AddressBarModel::cancel() {
    m_cancelVisible = false;
    m_suggestionsVisible = false;
    if (!m_didCommitSearch) {
        m_text = pageText();
    }
    if (!m_editing) {
        // The field had already lost the focus (the list stayed): end the editing look now.
        m_didCommitSearch = false;
        m_alignment = AddressBarAlignment::centred;
    }
}

void AddressBarModel::showSuggestions() {
    m_suggestionsVisible = true;
}

void AddressBarModel::hideSuggestions() {
    m_suggestionsVisible = false;
}

} // namespace vorn
