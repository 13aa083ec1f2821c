/*
 * Builds the alerts as plain values and leaves showing them to the caller. Each builder moves the
 * caller's callback into the handler of its button, so the callback lives as long as that handler
 * does. The two URL prompts share one builder and differ in their titles and in how they treat
 * empty text. Each callback is tested before the call, because calling an empty `std::function`
 * throws.
 */
#include "core/downloads/DownloadsListPrompts.h"

#include "core/foundation/Localized.h"

namespace vorn {
namespace {

AlertAction cancelAction() {
    // With an empty handler, a pick of "Cancel" reaches none of the callbacks given to the
    // builders.
    return AlertAction{Localized::cancel(), AlertActionStyle::cancel, {}};
}

Alert makeSheet() {
    Alert sheet;
    sheet.style = AlertStyle::actionSheet;
    sheet.appearance = AlertAppearance::dark;
    return sheet;
}

Alert makeUrlPrompt(const std::string& title, const std::string& confirm,
                    std::function<void(const std::string&)> confirmed) {
    Alert prompt;
    prompt.title = title;
    prompt.message = Localized::insertDownloadUrl();
    prompt.style = AlertStyle::alert;
    prompt.appearance = AlertAppearance::dark;
    prompt.textFields.push_back(AlertTextField{});
    prompt.actions.push_back(cancelAction());
    prompt.actions.push_back(AlertAction{confirm, AlertActionStyle::normal,
                                         [confirmed = std::move(confirmed)](const std::vector<std::string>& texts) {
                                             if (confirmed) {
                                                 // The prompt has one text field, so the first text
                                                 // is the typed one; an empty list is passed on as an
                                                 // empty string.
                                                 confirmed(texts.empty() ? std::string() : texts.front());
                                             }
                                         }});
    return prompt;
}

} // namespace

Alert makeRowActionSheet(const std::vector<DownloadRowAction>& actions, std::function<void(DownloadRowAction)> choose) {
    Alert sheet = makeSheet();
    // The buttons share one callback through this pointer instead of each holding a copy. Three
    // actions give three handlers that differ only in `action`, and any state inside `choose` is
    // common to them.
    auto shared = std::make_shared<std::function<void(DownloadRowAction)>>(std::move(choose));
    for (const DownloadRowAction action : actions) {
        sheet.actions.push_back(
            AlertAction{downloadRowActionTitle(action),
                        isDestructive(action) ? AlertActionStyle::destructive : AlertActionStyle::normal,
                        [shared, action](const std::vector<std::string>&) {
                            // This tests the function that the pointer holds; the pointer itself
                            // is never null.
                            if (*shared) {
                                (*shared)(action);
                            }
                        }});
    }
    sheet.actions.push_back(cancelAction());
    return sheet;
}

Alert makeOtherActionsSheet(std::function<void()> clearAllCompleted) {
    Alert sheet = makeSheet();
    sheet.actions.push_back(AlertAction{Localized::clearAllCompleted(), AlertActionStyle::destructive,
                                        [clear = std::move(clearAllCompleted)](const std::vector<std::string>&) {
                                            if (clear) {
                                                clear();
                                            }
                                        }});
    sheet.actions.push_back(cancelAction());
    return sheet;
}

Alert makeAddDownloadPrompt(std::function<void(const std::string&)> add) {
    return makeUrlPrompt(Localized::addDownload(), Localized::addItem(),
                         [add = std::move(add)](const std::string& text) {
                             // The wrapper lambda is never an empty function, so the test in
                             // `makeUrlPrompt` always passes for it and `add` needs its own test
                             // here. Only "" is held back: a single space is passed on.
                             if (!text.empty() && add) {
                                 add(text);
                             }
                         });
}

Alert makeRefreshUrlPrompt(std::function<void(const std::string&)> refresh) {
    // With no wrapper around it, `refresh` relies on the test in `makeUrlPrompt` for an empty
    // callback.
    return makeUrlPrompt(Localized::refreshUrl(), Localized::refresh(), std::move(refresh));
}

// The question does not carry the URL it asks about, so `refresh` must already hold it.
Alert makeFileNameMismatchQuestion(std::function<void()> refresh) {
    Alert question;
    question.message = Localized::fileNameMismatchWarning();
    question.style = AlertStyle::alert;
    question.appearance = AlertAppearance::dark;
    question.actions.push_back(cancelAction());
    question.actions.push_back(AlertAction{Localized::refresh(), AlertActionStyle::normal,
                                           [refresh = std::move(refresh)](const std::vector<std::string>&) {
                                               if (refresh) {
                                                   refresh();
                                               }
                                           }});
    return question;
}

} // namespace vorn
