#pragma once

#include "core/services/Alert.h"
#include "core/downloads/DownloadRowActions.h"

#include <functional>
#include <string>
#include <vector>

namespace vorn {

// The prompts and sheets of the downloads list, as alerts for the installed presenter.
// All use the dark style; sheets have no title or message and end with "Cancel". The
// handlers run on the main queue.

/// A row's action sheet: one button per action in order ("Clear.Download" and "Clear &
/// Delete File" destructive), then "Cancel". `choose` gets the action picked.
[[nodiscard]] Alert makeRowActionSheet(const std::vector<DownloadRowAction>& actions,
                                       std::function<void(DownloadRowAction)> choose);

/// The sheet of the list's other actions: "Clear All Completed" (destructive), "Cancel".
[[nodiscard]] Alert makeOtherActionsSheet(std::function<void()> clearAllCompleted);

/// "Add Download" / "Insert download URL:" with one empty text field, "Cancel" and
/// "Add.Item"; `add` gets the typed text unchanged, and is not called when it is empty.
[[nodiscard]] Alert makeAddDownloadPrompt(std::function<void(const std::string& text)> add);

/// "Refresh URL" / "Insert download URL:" with one empty text field, "Cancel" and
/// "Refresh"; `refresh` gets the typed text (possibly empty).
[[nodiscard]] Alert makeRefreshUrlPrompt(std::function<void(const std::string& text)> refresh);

/// The question before a URL whose file name differs is used: no title, "File name does
/// not match the original file. Are you sure you want to use this URL?", "Cancel" and
/// "Refresh", which calls `refresh`.
[[nodiscard]] Alert makeFileNameMismatchQuestion(std::function<void()> refresh);

} // namespace vorn
