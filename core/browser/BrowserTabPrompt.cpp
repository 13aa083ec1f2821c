/*
 * Builds the download question for an offered file and the names that go with it. The full name is
 * made fit for a folder once and handed to the download action, while the title gets a copy cut by
 * user-perceived characters, so that an emoji or accented letter is not split. ICU finds the
 * character boundaries, and the offsets it gives are UTF-16 positions.
 */
#include "core/browser/BrowserTabPrompt.h"

#include "core/foundation/SafeFileName.h"
#include "core/foundation/Localized.h"
#include "core/foundation/Url.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace vorn::BrowserTabPrompt {
namespace {

// The UTF-16 offset after the first `count` grapheme clusters, or none when `text` has
// no more than that.
std::optional<int32_t> offsetAfterCharacters(const icu::UnicodeString& text, int count) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !iterator) {
        // When ICU cannot supply an iterator, code points stand in for grapheme clusters, so a
        // combined character may then be split.
        return text.countChar32() > count ? std::optional<int32_t>(text.moveIndex32(0, count)) : std::nullopt;
    }
    iterator->setText(text);
    int32_t end = iterator->first();
    for (int seen = 0; seen < count; ++seen) {
        end = iterator->next();
        // The text ended before the count was reached, so there is nothing to cut.
        if (end == icu::BreakIterator::DONE) {
            return std::nullopt;
        }
    }
    // One step further tells a text of exactly the count from a longer one. With 30 clusters the
    // next step is DONE and the name stays whole; with 31 the cut falls after the 30th.
    return iterator->next() == icu::BreakIterator::DONE ? std::nullopt : std::optional<int32_t>(end);
}

icu::UnicodeString trimmedWhiteSpace(const icu::UnicodeString& text) {
    int32_t begin = 0;
    int32_t end = text.length();
    while (begin < end && u_isUWhiteSpace(text.char32At(begin))) {
        begin = text.moveIndex32(begin, 1);
    }
    while (end > begin) {
        const int32_t previous = text.moveIndex32(end, -1);
        // Steps back by whole code points, so the test does not land in the middle of a surrogate
        // pair.
        if (!u_isUWhiteSpace(text.char32At(previous))) {
            break;
        }
        end = previous;
    }
    return icu::UnicodeString(text, begin, end - begin);
}

} // namespace

std::string fileName(const DownloadOffer& offer) {
    // An empty suggestion counts as none and gives way to the URL.
    if (offer.fileName && !offer.fileName->empty()) {
        return safeFileName(*offer.fileName);
    }
    const auto url = Url::parse(offer.url);
    return safeFileName(url ? url->lastPathComponent() : std::string());
}

std::string shownName(std::string_view name) {
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    const auto cut = offsetAfterCharacters(text, SHOWN_NAME_LENGTH);
    if (!cut) {
        return std::string(name);
    }
    std::string shown;
    // Trimming after the cut keeps a space from standing just before the ellipsis.
    trimmedWhiteSpace(icu::UnicodeString(text, 0, *cut)).toUTF8String(shown);
    return shown + "\u2026";
}

Alert makeAlert(const DownloadOffer& offer, std::function<void(const std::string&)> onDownload,
                std::function<void(const std::string&)> onCopyUrl) {
    // The actions capture this name by value because they run later, when the offer may be gone.
    const std::string name = fileName(offer);
    Alert alert;
    alert.title = fillPlaceholders(Localized::downloadQuestion(), {{"{filename}", shownName(name)}});
    alert.style = AlertStyle::alert;
    alert.appearance = AlertAppearance::dark;
    alert.actions.push_back(AlertAction{Localized::download(), AlertActionStyle::normal,
                                        [name, onDownload = std::move(onDownload)](const auto&) {
                                            if (onDownload) {
                                                onDownload(name);
                                            }
                                        }});
    alert.actions.push_back(AlertAction{Localized::copyUrl(), AlertActionStyle::normal,
                                        [url = offer.url, onCopyUrl = std::move(onCopyUrl)](const auto&) {
                                            if (onCopyUrl) {
                                                onCopyUrl(url);
                                            }
                                        }});
    alert.actions.push_back(AlertAction{Localized::cancel(), AlertActionStyle::cancel, {}});
    return alert;
}

} // namespace vorn::BrowserTabPrompt
