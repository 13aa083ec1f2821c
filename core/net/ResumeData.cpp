/*
 * Turns the description of a partly received body file into JSON text and back. Decoding checks
 * the format, the types and the ranges of the stored values but does not touch the disk. Looking
 * up the temporary file adds that step: it decodes first and then compares the file on disk with
 * the recorded length.
 */
#include "core/net/ResumeDataFormat.h"

#include "core/foundation/PercentEncoding.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vorn::net {
namespace {

constexpr const char* FORMAT_KEY = "vorn.resume";
constexpr int FORMAT_VERSION = 1;
// A path that is UTF-8 is stored as text under "file", as it always was; any other path
// (a HOME with a Latin-1 byte) as its bytes in hexadecimal under "fileBytes", since JSON
// text cannot hold it.
constexpr const char* FILE_KEY = "file";
constexpr const char* FILE_BYTES_KEY = "fileBytes";

std::string hexOf(std::string_view bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // char may be signed, and a byte such as 0xE9 would then be negative and give a wrong
        // index. As unsigned it splits into 14 and 9, written "e9".
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0f]);
    }
    return hex;
}

// Reverses hexOf and accepts just what that writes: an odd length, an upper-case digit or any
// other character gives none. "e9" becomes 14 * 16 + 9 = 233.
std::optional<std::string> bytesOfHex(std::string_view hex) {
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]);
        const int low = value(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>((high << 4) | low));
    }
    return bytes;
}

std::optional<std::string> storedFile(const nlohmann::json& json) {
    // The text form wins when both keys are present; an entry that is not a string is passed over.
    if (const auto text = json.find(FILE_KEY); text != json.end() && text->is_string()) {
        return text->get<std::string>();
    }
    if (const auto hex = json.find(FILE_BYTES_KEY); hex != json.end() && hex->is_string()) {
        return bytesOfHex(hex->get<std::string>());
    }
    return std::nullopt;
}

} // namespace

ResumeData encodeResumeData(const ResumeDataContents& contents) {
    nlohmann::json json = {
        {FORMAT_KEY, FORMAT_VERSION}, {"length", contents.length}, {"firstByte", contents.firstByte}};
    const auto path = contents.file.string();
    // dump throws on a string that is not valid UTF-8, so such a path must not be stored as text.
    if (isValidUtf8(path)) {
        json[FILE_KEY] = path;
    } else {
        json[FILE_BYTES_KEY] = hexOf(path);
    }
    return ResumeData{json.dump()};
}

std::optional<ResumeDataContents> decodeResumeData(const ResumeData& data) {
    // With exceptions turned off, malformed input yields a discarded value, which fails the object
    // test below.
    const auto json = nlohmann::json::parse(data.bytes, nullptr, false);
    if (!json.is_object() || json.value(FORMAT_KEY, 0) != FORMAT_VERSION) {
        return std::nullopt;
    }
    const auto file = storedFile(json);
    const auto length = json.find("length");
    const auto firstByte = json.find("firstByte");
    // A fractional number such as 1.5 is refused here; get would silently truncate it.
    if (!file || length == json.end() || !length->is_number_integer() || firstByte == json.end() ||
        !firstByte->is_number_integer()) {
        return std::nullopt;
    }
    ResumeDataContents contents{*file, length->get<std::int64_t>(), firstByte->get<std::int64_t>()};
    // A relative path would depend on the working directory of the process that reads it. Zero is
    // allowed for both numbers.
    if (contents.file.empty() || !contents.file.is_absolute() || contents.length < 0 || contents.firstByte < 0) {
        return std::nullopt;
    }
    return contents;
}

std::optional<std::filesystem::path> resumeDataTemporaryFilePath(const ResumeData& data) {
    const auto contents = decodeResumeData(data);
    if (!contents) {
        return std::nullopt;
    }
    // The file must still be the one the transfer closed: a regular file of that length.
    std::error_code error;
    // symlink_status does not follow links, so a symbolic link in the file's place is refused even
    // if its target is a regular file.
    const auto status = std::filesystem::symlink_status(contents->file, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(contents->file, error);
    // The cast to unsigned keeps the value, because decoding has already refused negative lengths.
    if (error || size != static_cast<std::uintmax_t>(contents->length)) {
        return std::nullopt;
    }
    return contents->file;
}

} // namespace vorn::net
