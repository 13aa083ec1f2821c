#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

/// A prompt as core describes it; the shell turns it into a dialog. Action handlers
/// run on the main queue and receive the texts of the alert's text fields, in order.
struct AlertTextField {
    std::string placeholder;
    bool secure = false;
    std::string text;
};

enum class AlertActionStyle { normal, cancel, destructive };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::normal;
    std::function<void(const std::vector<std::string>& fieldTexts)> handler;
};

enum class AlertStyle { alert, actionSheet };
/// Prompts use the dark interface style; a few keep the system's style.
enum class AlertAppearance { dark, system };

struct Alert {
    std::string title;
    std::string message;
    AlertStyle style = AlertStyle::alert;
    AlertAppearance appearance = AlertAppearance::dark;
    std::vector<AlertTextField> textFields;
    std::vector<AlertAction> actions;
};

/// A notice: `title`, `message` and one "OK" that only closes it, dark, alert style.
[[nodiscard]] Alert makeNoticeAlert(std::string title, std::string message);

/// Shows alerts on the key window's root view. The shell installs one at start-up;
/// core tests install a recording fake. Main queue only.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    /// Shows `alert`; false when there is no window to show it on (nothing is shown).
    virtual bool present(Alert alert) = 0;

    /// The installed presenter, or none.
    [[nodiscard]] static std::shared_ptr<AlertPresenter> current();
    static void install(std::shared_ptr<AlertPresenter> presenter);
};

/// Shows `alert` through the installed presenter; false, and nothing shown, without one
/// or without a window. Main queue only.
bool presentAlert(Alert alert);

} // namespace vorn
