/*
 * Names temporary transfer files after the process that creates them, keeps a small text note
 * beside each, and later finds or deletes those whose process is gone. A token from makeToken goes
 * into a name of the form "transfer-<id>-<token>.tmp"; isOwnedByRunningProcess takes the name
 * apart again and compares it with /proc. leftovers and removeUnowned both rest on that test, so
 * the token format and its parsing must change together. No state is held in memory: file names
 * and notes carry everything from one run to the next.
 */
#include "core/net/TransferFiles.h"

#include "core/net/HeaderFields.h"

#include <fcntl.h>

#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace vorn::net::TransferFiles {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view PREFIX = "transfer-";
constexpr std::string_view SUFFIX = ".tmp";
constexpr std::string_view NOTE_SUFFIX = ".note";
constexpr std::string_view NOTE_HEADER = "vorn-transfer-note 1";

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks after boot.
// Together with the pid it names one process: a pid given again later has another start.
std::optional<std::string> startTimeOf(std::string_view pid) {
    std::ifstream file(fs::path("/proc") / std::string(pid) / "stat");
    std::string stat;
    if (!std::getline(file, stat)) {
        return std::nullopt;
    }
    // The command name (field 2) may hold spaces and parentheses; the fields after it may not.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // Counting starts at 3 because the first field after the parenthesis is field 3; after twenty
    // reads `field` holds field 22.
    for (int number = 3; number <= 22; ++number) {
        if (!(fields >> field)) {
            return std::nullopt;
        }
    }
    return field;
}

// False for empty text and for signs, so a pid that passes cannot be "self" or ".." when it
// becomes part of a /proc path.
bool isNumber(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string randomHex() {
    std::random_device random;
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 8; ++i) {
        text += DIGITS[random() % 16];
    }
    return text;
}

// The token of "transfer-<id>-<token>.tmp"; none for any other name.
std::optional<std::string_view> tokenOf(std::string_view name) {
    if (!name.starts_with(PREFIX) || !name.ends_with(SUFFIX)) {
        return std::nullopt;
    }
    name.remove_prefix(PREFIX.size());
    name.remove_suffix(SUFFIX.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos || !isNumber(name.substr(0, dash))) {
        return std::nullopt;
    }
    return name.substr(dash + 1);
}

} // namespace

// Joins pid, start time and random digits with dots. The first two are the same for every token of
// a process, so the random part tells its files apart.
std::string makeToken() {
    const std::string pid = std::to_string(::getpid());
    return pid + "." + startTimeOf(pid).value_or("0") + "." + randomHex();
}

bool isOwnedByRunningProcess(const std::string& fileName) {
    const auto token = tokenOf(fileName);
    if (!token) {
        return false;
    }
    const auto firstDot = token->find('.');
    // When there is no first dot, npos is passed on as it is, since adding 1 would wrap to 0 and
    // search from the beginning.
    const auto secondDot = token->find('.', firstDot == std::string_view::npos ? firstDot : firstDot + 1);
    if (firstDot == std::string_view::npos || secondDot == std::string_view::npos) {
        return false;
    }
    const auto pid = token->substr(0, firstDot);
    const auto start = token->substr(firstDot + 1, secondDot - firstDot - 1);
    if (!isNumber(pid) || !isNumber(start)) {
        return false;
    }
    const auto running = startTimeOf(pid);
    // For "812.5530.9fa01c3e", true only while process 812 exists and its start time reads 5530.
    return running && *running == start;
}

fs::path notePath(const fs::path& bodyFile) {
    return fs::path(bodyFile.string() + std::string(NOTE_SUFFIX));
}

bool writeNote(const fs::path& bodyFile, const TransferNote& note) {
    const auto oneLine = [](const std::optional<std::string>& value) {
        return !value || value->find_first_of("\r\n") == std::string::npos;
    };
    // A line break inside a value would be read back as a further key. The refusal comes before
    // the file is opened, so an earlier note stays as it was.
    if (!oneLine(note.note) || !oneLine(note.etag) || !oneLine(note.lastModified)) {
        return false;
    }
    std::string text = std::string(NOTE_HEADER) + "\nfirstByte " + std::to_string(note.firstByte) + "\n";
    if (note.etag) {
        text += "etag " + *note.etag + "\n";
    }
    if (note.lastModified) {
        text += "lastModified " + *note.lastModified + "\n";
    }
    // Goes last, because readNote rejects text that stops before this line.
    text += "note " + note.note + "\n";
    const auto path = notePath(bodyFile);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // A failed or partial write removes the note; the previous one is already gone through
    // O_TRUNC.
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

std::optional<TransferNote> readNote(const fs::path& bodyFile) {
    std::ifstream file(notePath(bodyFile), std::ios::binary);
    std::string line;
    if (!std::getline(file, line) || line != NOTE_HEADER) {
        return std::nullopt;
    }
    TransferNote note;
    bool hasFirstByte = false;
    bool hasNote = false;
    while (std::getline(file, line)) {
        // Only the first space separates, so values may contain spaces themselves. Unknown keys
        // are skipped, and a repeated key keeps its last value.
        const auto space = line.find(' ');
        const std::string_view key = std::string_view(line).substr(0, space);
        const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (key == "firstByte") {
            const auto number = HeaderFields::parseNonNegative(value);
            if (!number) {
                return std::nullopt;
            }
            note.firstByte = *number;
            hasFirstByte = true;
        } else if (key == "etag") {
            note.etag = value;
        } else if (key == "lastModified") {
            note.lastModified = value;
        } else if (key == "note") {
            note.note = value;
            hasNote = true;
        }
    }
    // A note cut off by a crash while it was written misses its last line.
    if (!hasFirstByte || !hasNote) {
        return std::nullopt;
    }
    return note;
}

void removeNote(const fs::path& bodyFile) {
    ::unlink(notePath(bodyFile).c_str());
}

std::vector<Leftover> leftovers(const fs::path& folder) {
    std::vector<Leftover> found;
    std::error_code error;
    // A folder that is missing or cannot be read ends the loop without an exception, and the
    // entries found so far are returned.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code statusError;
        if (!tokenOf(name) || !entry->is_regular_file(statusError) || isOwnedByRunningProcess(name)) {
            continue;
        }
        const auto size = entry->file_size(statusError);
        // An unreadable size is reported as 0, and a missing or damaged note as none; the file is
        // listed either way.
        found.push_back({entry->path(), statusError ? 0 : static_cast<std::int64_t>(size), readNote(entry->path())});
    }
    return found;
}

std::size_t removeUnowned(const fs::path& folder) {
    std::size_t removed = 0;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().string();
        const bool isNote = name.ends_with(std::string(SUFFIX) + std::string(NOTE_SUFFIX));
        if (isNote) {
            // Cut back to the name of its body file, a note passes the same ownership test, so it
            // is also removed when the body no longer exists.
            name.resize(name.size() - NOTE_SUFFIX.size());
        }
        std::error_code statusError;
        if (!tokenOf(name) || !entry->is_regular_file(statusError) || isOwnedByRunningProcess(name)) {
            continue;
        }
        std::error_code removeError;
        // Notes are deleted but not counted: a body with its note adds 1 to the result.
        if (fs::remove(entry->path(), removeError) && !isNote) {
            ++removed;
        }
    }
    return removed;
}

} // namespace vorn::net::TransferFiles
