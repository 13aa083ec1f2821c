#include "core/net/ResumeDataFormat.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace vorn::net {
namespace {

constexpr const char* FORMAT_KEY = "vorn.resume";
constexpr int FORMAT_VERSION = 1;

} // namespace

ResumeData encodeResumeData(const ResumeDataContents& contents) {
    const nlohmann::json json = {{FORMAT_KEY, FORMAT_VERSION},
                                 {"file", contents.file.string()},
                                 {"length", contents.length},
                                 {"firstByte", contents.firstByte}};
    return ResumeData{json.dump()};
}

std::optional<ResumeDataContents> decodeResumeData(const ResumeData& data) {
    const auto json = nlohmann::json::parse(data.bytes, nullptr, false);
    if (!json.is_object() || json.value(FORMAT_KEY, 0) != FORMAT_VERSION) {
        return std::nullopt;
    }
    const auto file = json.find("file");
    const auto length = json.find("length");
    const auto firstByte = json.find("firstByte");
    if (file == json.end() || !file->is_string() || length == json.end() || !length->is_number_integer() ||
        firstByte == json.end() || !firstByte->is_number_integer()) {
        return std::nullopt;
    }
    ResumeDataContents contents{file->get<std::string>(), length->get<std::int64_t>(), firstByte->get<std::int64_t>()};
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
    const auto status = std::filesystem::symlink_status(contents->file, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(contents->file, error);
    if (error || size != static_cast<std::uintmax_t>(contents->length)) {
        return std::nullopt;
    }
    return contents->file;
}

} // namespace vorn::net
