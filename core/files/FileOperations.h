#pragma once

#include "core/services/Alert.h"

#include <tl/expected.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class Analytics;

struct FileOperationError {
    enum class Code {
        /// A typed name that cannot name an item; nothing was touched.
        invalidName,
        /// A folder moved into itself or below itself; nothing was touched.
        intoItself,
        /// The file system refused (gone, no permission, full disk); what could be undone was.
        failed,
    };
    Code code;
    std::string message;
};

/// The name a user typed for a new folder or a rename, trimmed of white space at both
/// ends; `invalidName` for "", ".", "..", a name holding "/", NUL or another control
/// character, or longer than 255 bytes. Any thread.
[[nodiscard]] tl::expected<std::string, FileOperationError> itemNameFromPrompt(std::string_view typed);

/// The alert that refuses a typed name: "Error", "This name cannot be used.", "OK".
[[nodiscard]] Alert invalidNameAlert();

/// What the file manager does to items: each result name is claimed in one atomic step
/// beside what is there (a counter in parentheses when the name is taken), so nothing
/// that appeared meanwhile, such as an upload, is ever replaced. A link is acted on as a
/// link, never through it. Failures are logged and returned; the caller lists the folder
/// again either way. Runs on the caller's thread (the main queue) and blocks it for the
/// whole operation.
class FileOperations {
public:
    explicit FileOperations(Analytics& analytics) : m_analytics(analytics) {}

    /// A new folder in `folder` named by the prompt's `typed` text ("New", then "New(1)").
    /// "Folder Created" is sent once a valid name was tried, whether or not it worked.
    tl::expected<std::filesystem::path, FileOperationError> createFolder(const std::filesystem::path& folder,
                                                                         std::string_view typed);
    /// Removes each item (a folder with everything in it); a failure goes on with the next.
    void deleteFiles(const std::vector<std::filesystem::path>& items);
    /// A copy of `item` beside it ("song.mp3" gives "song(1).mp3", "Pics" gives "Pics(1)"),
    /// written under a hidden work name and given its name only when complete: a failed
    /// copy leaves nothing.
    tl::expected<std::filesystem::path, FileOperationError> duplicate(const std::filesystem::path& item);
    void duplicateFiles(const std::vector<std::filesystem::path>& items);
    /// Moves `item` into `destination` under its name, or the next free one ("a(1).txt";
    /// also when the destination is its own folder). Across file systems the item is
    /// copied under a work name first and removed only once the copy is complete.
    tl::expected<std::filesystem::path, FileOperationError> move(const std::filesystem::path& item,
                                                                 const std::filesystem::path& destination);
    /// Renames `item` within its folder to the prompt's `typed` text, or the next free
    /// name ("b(1).txt"). None, and nothing done, when the name is unchanged.
    tl::expected<std::optional<std::filesystem::path>, FileOperationError> rename(const std::filesystem::path& item,
                                                                                  std::string_view typed);

private:
    Analytics& m_analytics;
};

} // namespace vorn
