/*
 * Reads the head of the file into memory, skips a UTF-8 byte order mark and walks the lines until
 * the first one that is neither blank nor a comment. That line alone decides the result.
 */
#include "core/files/PlaylistFile.h"

#include "core/foundation/Debug.h"

#include <fstream>
#include <string>

namespace vorn {
namespace {

constexpr std::size_t READ_LIMIT_BYTES = 64 * 1024;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

} // namespace

std::optional<Url> playlistStreamUrl(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(READ_LIMIT_BYTES, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    // A file shorter than the limit sets the fail bit together with end of file, which is fine.
    // Failure without end of file means that opening or reading went wrong.
    if (!in && !in.eof()) {
        Debug::log("Playlist " + file.filename().string() + " cannot be read");
        return std::nullopt;
    }
    std::string_view text = head;
    if (text.starts_with("\xef\xbb\xbf")) {
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trimmed(text.substr(0, end));
        // The last line may lack a newline; the text then becomes empty and the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        auto url = Url::parse(line);
        if (url && (url->scheme() == "http" || url->scheme() == "https") && url->host()) {
            return url;
        }
        // Later lines are not tried, even if one holds a usable URL.
        break;
    }
    Debug::log("Playlist " + file.filename().string() + " names no http or https stream");
    return std::nullopt;
}

} // namespace vorn
