#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

/// An item inside the shared folder that a request named.
struct SharePath {
    /// The item's real path, symlinks resolved; it lies inside the shared folder.
    std::filesystem::path absolute;
    /// The request's path in normal form: its names joined by "/", "" for the root.
    std::string relative;
};

enum class SharePathKind { folder, file };

/// Resolves `requested` (a "/"-separated path relative to `canonicalRoot`, already
/// percent-decoded) to an existing item of `kind` inside the root. None when the text
/// holds NUL, is absolute, has a step that begins with "." ("." and ".." included: hidden
/// items are not shared), names nothing, names an item of the other kind (files are
/// regular files only), or leads out of the root through a symlink.
/// `canonicalRoot` must be in canonical form. Any thread.
[[nodiscard]] std::optional<SharePath> resolveSharePath(const std::filesystem::path& canonicalRoot,
                                                        std::string_view requested, SharePathKind kind);

/// True when `path`, symlinks resolved, is an item inside `canonicalRoot` (or the root).
[[nodiscard]] bool resolvesInside(const std::filesystem::path& canonicalRoot, const std::filesystem::path& path);

} // namespace vorn
