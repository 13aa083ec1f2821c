/*
 * Builds the download alerts as plain values with localized texts and presents two of them. The
 * make functions only build, and the show functions hand the same value to presentAlert. The login
 * prompt passes the typed texts to its callback by field position, so the order of its fields
 * matters.
 */
#include "core/downloads/DownloadAlerts.h"

#include "core/foundation/Localized.h"

namespace vorn {
namespace {

Alert makeNotice(const std::string& title, const std::string& message) {
    return makeNoticeAlert(title, message);
}

} // namespace

Alert makeInvalidUrlAlert() {
    return makeNotice(Localized::error(), Localized::urlInvalid());
}

Alert makeRestrictedContentAlert() {
    return makeNotice(Localized::cannotDownload(), Localized::restrictedContentMessage());
}

Alert makeLoginAlert(std::function<void(const std::string&, const std::string&)> onLogin,
                     std::function<void()> onCancel) {
    Alert alert;
    alert.message = Localized::siteAsksLogin();
    alert.style = AlertStyle::alert;
    alert.appearance = AlertAppearance::system;
    // The order of the two pushes decides what onLogin receives: texts[0] is the user and texts[1]
    // the password.
    alert.textFields.push_back(AlertTextField{Localized::user(), false, {}});
    alert.textFields.push_back(AlertTextField{Localized::password(), true, {}});
    alert.actions.push_back(AlertAction{Localized::login(), AlertActionStyle::normal,
                                        [onLogin = std::move(onLogin)](const std::vector<std::string>& texts) {
                                            // Calling an empty std::function throws, so the
                                            // callback is tested first and may be left out.
                                            if (onLogin) {
                                                // A text that is not there is passed as an empty
                                                // string: with one text, the password is "".
                                                onLogin(texts.size() > 0 ? texts[0] : std::string(),
                                                        texts.size() > 1 ? texts[1] : std::string());
                                            }
                                        }});
    alert.actions.push_back(AlertAction{Localized::cancel(), AlertActionStyle::cancel,
                                        [onCancel = std::move(onCancel)](const std::vector<std::string>&) {
                                            if (onCancel) {
                                                onCancel();
                                            }
                                        }});
    return alert;
}

void showInvalidUrlAlert() {
    presentAlert(makeInvalidUrlAlert());
}

void showRestrictedContentAlert() {
    presentAlert(makeRestrictedContentAlert());
}

} // namespace vorn
