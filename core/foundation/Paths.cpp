/*
 * Works out the folders for documents, pictures, caches, data and settings from the environment,
 * and marks files for exclusion from backups. Base folders come from an XDG variable or a default
 * below home; documents and pictures also consult user-dirs.dirs in between. Only the documents
 * folder is remembered between calls, behind a mutex, while the others are resolved on each call.
 * The backup mark is an extended attribute that the setter and the getter must spell alike.
 */
#include "core/foundation/Paths.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vorn::Paths {
namespace {

constexpr const char* APP_FOLDER = "vorn";
constexpr const char* BACKUP_ATTRIBUTE = "user.xdg.robots.backup";

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// An XDG variable counts only when it holds an absolute path.
std::filesystem::path xdgBase(const char* variable, const char* fallbackBelowHome) {
    std::filesystem::path value = environment(variable);
    if (!value.empty() && value.is_absolute()) {
        return value;
    }
    return home() / fallbackBelowHome;
}

// Creates missing parents too. The error code overload keeps a failure from throwing, so the path
// comes back whether or not the folder exists.
std::filesystem::path ensured(std::filesystem::path folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

// Reads a user folder from user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
std::filesystem::path fromUserDirs(const std::string& variable) {
    std::ifstream file(xdgBase("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
    std::string line;
    const std::string key = variable + "=";
    while (std::getline(file, line)) {
        // Only a line that begins with the key counts, so commented-out and indented entries are
        // skipped.
        if (line.rfind(key, 0) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // The file is not run through a shell, so this one prefix is expanded by hand: with home
        // /home/me, "$HOME/Docs" drops its first five characters and becomes /home/me/Docs.
        if (value.rfind("$HOME", 0) == 0) {
            value = home().string() + value.substr(5);
        }
        std::filesystem::path path = value;
        // A relative value is passed over and the search goes on; the first absolute one wins.
        if (path.is_absolute()) {
            return path;
        }
    }
    // An empty path, also the result when the file cannot be opened, sends userFolder to its
    // fallback.
    return {};
}

// A user folder: the variable, else user-dirs.dirs, else `fallbackBelowHome`.
std::filesystem::path userFolder(const char* variable, const char* fallbackBelowHome) {
    std::filesystem::path base = environment(variable);
    if (base.empty() || !base.is_absolute()) {
        base = fromUserDirs(variable);
    }
    return base.empty() ? home() / fallbackBelowHome : base;
}

} // namespace

std::filesystem::path home() {
    std::string value = environment("HOME");
    if (!value.empty()) {
        return value;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/tmp";
}

std::filesystem::path documents() {
    // Every file of every download is found below this folder, so it is asked for very
    // often: it is worked out again (reading user-dirs.dirs and creating the folder) only
    // when what it depends on changed: the environment or that file.
    struct Inputs {
        std::string documentsVariable;
        std::string home;
        std::string configHome;
        struct stat userDirs {};
        bool hasUserDirs = false;

        // The file's details count only when it exists. Inode and device reveal a replaced file,
        // size and modification time one edited in place.
        bool operator==(const Inputs& other) const {
            return documentsVariable == other.documentsVariable && home == other.home &&
                   configHome == other.configHome && hasUserDirs == other.hasUserDirs &&
                   (!hasUserDirs ||
                    (userDirs.st_ino == other.userDirs.st_ino && userDirs.st_dev == other.userDirs.st_dev &&
                     userDirs.st_size == other.userDirs.st_size &&
                     userDirs.st_mtim.tv_sec == other.userDirs.st_mtim.tv_sec &&
                     userDirs.st_mtim.tv_nsec == other.userDirs.st_mtim.tv_nsec));
        }
    };
    Inputs inputs;
    inputs.documentsVariable = environment("XDG_DOCUMENTS_DIR");
    inputs.home = environment("HOME");
    inputs.configHome = environment("XDG_CONFIG_HOME");
    const std::filesystem::path userDirs = xdgBase("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs";
    // Taken before the file is read: if it changes in between, the older details are stored and
    // the next call resolves again.
    inputs.hasUserDirs = ::stat(userDirs.c_str(), &inputs.userDirs) == 0;

    static std::mutex mutex;
    static std::optional<Inputs> known;
    static std::filesystem::path resolved;
    // Held while resolving as well, so callers arriving together do the work once and never see a
    // half-written path.
    std::lock_guard lock(mutex);
    if (known && *known == inputs) {
        return resolved;
    }
    resolved = ensured(userFolder("XDG_DOCUMENTS_DIR", "Documents") / "Vorn");
    known = inputs;
    return resolved;
}

std::filesystem::path pictures() {
    return userFolder("XDG_PICTURES_DIR", "Pictures");
}

std::filesystem::path caches() {
    return ensured(xdgBase("XDG_CACHE_HOME", ".cache") / APP_FOLDER);
}

std::filesystem::path applicationSupport() {
    return ensured(xdgBase("XDG_DATA_HOME", ".local/share") / APP_FOLDER);
}

std::filesystem::path settingsFile() {
    return ensured(xdgBase("XDG_CONFIG_HOME", ".config") / APP_FOLDER) / "settings.json";
}

bool excludeFromBackup(const std::filesystem::path& path) {
    static constexpr char VALUE[] = "false";
    // The length leaves out the terminating zero, so exactly five bytes are stored, which is what
    // isExcludedFromBackup compares. Flags of 0 create the attribute or replace it.
    return setxattr(path.c_str(), BACKUP_ATTRIBUTE, VALUE, sizeof(VALUE) - 1, 0) == 0;
}

bool isExcludedFromBackup(const std::filesystem::path& path) {
    // A value longer than this buffer makes getxattr fail with -1, which reads as not excluded, as
    // does a missing attribute.
    char value[16] = {};
    const ssize_t length = getxattr(path.c_str(), BACKUP_ATTRIBUTE, value, sizeof(value));
    return length == 5 && std::string(value, 5) == "false";
}

} // namespace vorn::Paths
