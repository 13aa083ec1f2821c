#include "core/files/FileOperations.h"

#include "core/files/FreeNamePlacement.h"
#include "core/foundation/AtomicFile.h"
#include "core/foundation/Debug.h"
#include "core/foundation/FileHelpers.h"
#include "core/foundation/Localized.h"
#include "core/foundation/WorkFileName.h"
#include "core/services/Analytics.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t MAX_NAME_BYTES = 255;

tl::unexpected<FileOperationError> failure(std::string_view what, const fs::path& item, const std::error_code& error) {
    auto message = std::string(what) + " " + item.string() + ": " + error.message();
    Debug::log("[Files] " + message);
    return tl::unexpected(FileOperationError{FileOperationError::Code::failed, std::move(message)});
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Copies `item` to the new path `target`: a link as a link, a file with its permissions,
// a folder with everything in it. Pipes, sockets and devices inside a folder are left out
// (they hold nothing to copy, and the copy of the rest must not fail for them), and so are
// the work files of uploads and copies still being written.
std::error_code copyTree(const fs::path& item, const fs::path& target, bool inFolder) {
    std::error_code error;
    const auto status = fs::symlink_status(item, error);
    if (error) {
        return error;
    }
    if (fs::is_symlink(status)) {
        fs::copy_symlink(item, target, error);
    } else if (fs::is_regular_file(status)) {
        fs::copy_file(item, target, error);
    } else if (fs::is_directory(status)) {
        if (fs::create_directory(target, error); error) {
            return error;
        }
        for (fs::directory_iterator it(item, error), end; !error && it != end; it.increment(error)) {
            // An upload or a copy still being written there is nobody's file yet.
            if (isWorkFileName(it->path().filename().native())) {
                continue;
            }
            if (const auto inner = copyTree(it->path(), target / it->path().filename(), true)) {
                return inner;
            }
        }
        if (!error) {
            fs::permissions(target, status.permissions(), error);
        }
    } else if (!inFolder) {
        error = std::make_error_code(std::errc::operation_not_supported);
    }
    return error;
}

// Copies `item` (a link as a link, a folder with everything in it) to `target`, which
// must not exist; on failure removes whatever part of the copy was made.
std::error_code copyItem(const fs::path& item, const fs::path& target) {
    const auto error = copyTree(item, target, false);
    if (error) {
        std::error_code ignored;
        fs::remove_all(target, ignored);
    }
    return error;
}

// `item`'s copy claimed in `folder` under `name` or its next free candidate.
tl::expected<fs::path, std::error_code> copyToFreeName(const fs::path& item, const fs::path& folder,
                                                       const std::string& name) {
    const auto work = temporarySibling(folder / name);
    if (const auto error = copyItem(item, work)) {
        return tl::unexpected(error);
    }
    auto placed = moveToFreeName(work, folder, name);
    if (!placed) {
        std::error_code ignored;
        fs::remove_all(work, ignored);
        return tl::unexpected(placed.error());
    }
    return folder / *placed;
}

// Whether `destination` is `item` or lies below it, links resolved.
bool isInsideItself(const fs::path& item, const fs::path& destination) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(item, error))) {
        return false; // moving a link moves the link alone
    }
    const auto source = fs::weakly_canonical(item, error);
    const auto target = fs::weakly_canonical(destination, error);
    auto sourcePart = source.begin();
    auto targetPart = target.begin();
    for (; sourcePart != source.end(); ++sourcePart, ++targetPart) {
        if (sourcePart->empty()) {
            continue;
        }
        if (targetPart == target.end() || *sourcePart != *targetPart) {
            return false;
        }
    }
    return true;
}

} // namespace

tl::expected<std::string, FileOperationError> itemNameFromPrompt(std::string_view typed) {
    while (!typed.empty() && isSpace(typed.front())) {
        typed.remove_prefix(1);
    }
    while (!typed.empty() && isSpace(typed.back())) {
        typed.remove_suffix(1);
    }
    const bool hasBadCharacter = std::any_of(typed.begin(), typed.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || byte < 0x20 || byte == 0x7f;
    });
    if (typed.empty() || typed == "." || typed == ".." || hasBadCharacter || typed.size() > MAX_NAME_BYTES) {
        return tl::unexpected(
            FileOperationError{FileOperationError::Code::invalidName, "refused name \"" + std::string(typed) + "\""});
    }
    return std::string(typed);
}

Alert invalidNameAlert() {
    Alert alert;
    alert.title = Localized::error();
    alert.message = Localized::nameCannotBeUsed();
    alert.actions.push_back(AlertAction{.title = Localized::ok(), .style = AlertActionStyle::normal, .handler = {}});
    return alert;
}

tl::expected<fs::path, FileOperationError> FileOperations::createFolder(const fs::path& folder,
                                                                        std::string_view typed) {
    const auto name = itemNameFromPrompt(typed);
    if (!name) {
        return tl::unexpected(name.error());
    }
    auto made = createFreeFolder(folder, *name);
    m_analytics.track("Folder Created");
    if (!made) {
        return failure("cannot create a folder in", folder, made.error());
    }
    return folder / *made;
}

void FileOperations::deleteFiles(const std::vector<fs::path>& items) {
    for (const auto& item : items) {
        std::error_code error;
        // remove_all never follows a link: a link to a folder goes, the folder stays.
        fs::remove_all(item, error);
        if (error) {
            (void)failure("cannot delete", item, error);
        }
    }
}

tl::expected<fs::path, FileOperationError> FileOperations::duplicate(const fs::path& item) {
    auto copied = copyToFreeName(item, item.parent_path(), item.filename().string());
    if (!copied) {
        return failure("cannot duplicate", item, copied.error());
    }
    return *copied;
}

void FileOperations::duplicateFiles(const std::vector<fs::path>& items) {
    for (const auto& item : items) {
        (void)duplicate(item);
    }
}

tl::expected<fs::path, FileOperationError> FileOperations::move(const fs::path& item, const fs::path& destination) {
    if (isInsideItself(item, destination)) {
        auto message = "cannot move " + item.string() + " into itself";
        Debug::log("[Files] " + message);
        return tl::unexpected(FileOperationError{FileOperationError::Code::intoItself, std::move(message)});
    }
    const auto name = item.filename().string();
    auto placed = moveToFreeName(item, destination, name);
    if (placed) {
        return destination / *placed;
    }
    if (placed.error() != std::errc::cross_device_link) {
        return failure("cannot move", item, placed.error());
    }
    auto copied = copyToFreeName(item, destination, name);
    if (!copied) {
        return failure("cannot copy", item, copied.error());
    }
    std::error_code error;
    fs::remove_all(item, error);
    if (error) {
        (void)failure("copied, but cannot remove", item, error);
    }
    return *copied;
}

tl::expected<std::optional<fs::path>, FileOperationError> FileOperations::rename(const fs::path& item,
                                                                                 std::string_view typed) {
    const auto name = itemNameFromPrompt(typed);
    if (!name) {
        return tl::unexpected(name.error());
    }
    if (*name == item.filename().string()) {
        return std::optional<fs::path>();
    }
    const auto folder = item.parent_path();
    auto placed = moveToFreeName(item, folder, *name);
    if (!placed) {
        return failure("cannot rename", item, placed.error());
    }
    return std::optional<fs::path>(folder / *placed);
}

} // namespace vorn
