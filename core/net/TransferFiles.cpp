#include "core/net/TransferFiles.h"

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
    for (int number = 3; number <= 22; ++number) {
        if (!(fields >> field)) {
            return std::nullopt;
        }
    }
    return field;
}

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
    return running && *running == start;
}

std::size_t removeUnowned(const fs::path& folder) {
    std::size_t removed = 0;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code statusError;
        if (!tokenOf(name) || !entry->is_regular_file(statusError) || isOwnedByRunningProcess(name)) {
            continue;
        }
        std::error_code removeError;
        if (fs::remove(entry->path(), removeError)) {
            ++removed;
        }
    }
    return removed;
}

} // namespace vorn::net::TransferFiles
