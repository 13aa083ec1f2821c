#pragma once

#include <filesystem>

namespace vorn {

/// Where the application keeps its files, after the XDG base directories. Each call
/// reads the environment again (tests point HOME and the XDG variables elsewhere) and
/// creates the folder when it is missing (a failure to create is left to the caller's
/// next file operation). Any thread.
namespace Paths {

/// $HOME, or the password database's home folder when HOME is unset.
std::filesystem::path home();
/// The file manager's root: $XDG_DOCUMENTS_DIR/Vorn (the variable, else user-dirs.dirs,
/// else ~/Documents). Worked out (and the folder created) again only when the variables
/// it reads or user-dirs.dirs changed; otherwise the answer before.
std::filesystem::path documents();
/// The user's pictures folder, where photos are imported from: $XDG_PICTURES_DIR (the
/// variable, else user-dirs.dirs, else ~/Pictures). Never created here.
std::filesystem::path pictures();
/// Pieces, thumbnails, icons, work files and transfer temporary files: $XDG_CACHE_HOME/vorn.
std::filesystem::path caches();
/// The database, compiled rule lists and the event log: $XDG_DATA_HOME/vorn.
std::filesystem::path applicationSupport();
/// The settings store's file: $XDG_CONFIG_HOME/vorn/settings.json (folder created).
std::filesystem::path settingsFile();

/// Marks a file as excluded from backups (the freedesktop attribute
/// user.xdg.robots.backup=false). False when the file system refused; callers ignore it.
bool excludeFromBackup(const std::filesystem::path& path);
/// True when the file carries the exclude-from-backup attribute.
bool isExcludedFromBackup(const std::filesystem::path& path);

} // namespace Paths
} // namespace vorn
