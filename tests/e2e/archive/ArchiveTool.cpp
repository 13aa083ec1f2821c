// VornArchiveTool: the file manager's archive operations without the screen, for tests
// and for trying archives by hand.
//   VornArchiveTool extract ARCHIVE     extracts as "Extract" does, into a new folder beside it
//   VornArchiveTool zip NAME ITEM...    packs as "Add to zip" does, into the first item's folder
// Prints one JSON line: for extract {"status","reason","target","skipped"}, for zip
// {"status","archive"}. Exits 0 only when the status is "ok".

#include "core/files/ArchiveOperations.h"
#include "core/files/ZipWriter.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using vorn::ArchiveExtractionResult;

std::string statusName(ArchiveExtractionResult::Status status) {
    switch (status) {
    case ArchiveExtractionResult::Status::ok:
        return "ok";
    case ArchiveExtractionResult::Status::partial:
        return "partial";
    case ArchiveExtractionResult::Status::failed:
        break;
    }
    return "failed";
}

std::string reasonName(ArchiveExtractionResult::Reason reason) {
    switch (reason) {
    case ArchiveExtractionResult::Reason::none:
        return "";
    case ArchiveExtractionResult::Reason::password:
        return "password";
    case ArchiveExtractionResult::Reason::damaged:
        return "damaged";
    case ArchiveExtractionResult::Reason::space:
        return "space";
    case ArchiveExtractionResult::Reason::unsafe:
        break;
    }
    return "unsafe";
}

int extract(const std::filesystem::path& archive) {
    const auto outcome = vorn::ArchiveOperations::extractBeside(std::filesystem::absolute(archive));
    std::cout << nlohmann::json{{"status", statusName(outcome.result.status)},
                                {"reason", reasonName(outcome.result.reason)},
                                {"target", outcome.target.string()},
                                {"skipped", outcome.result.skipped}}
                     .dump()
              << std::endl;
    return outcome.result.status == ArchiveExtractionResult::Status::ok ? 0 : 1;
}

int zip(const std::string& typed, const std::vector<std::filesystem::path>& items) {
    const auto name = vorn::zipArchiveName(typed);
    const auto written =
        name ? vorn::ZipWriter().write(items.front().parent_path(), *name, items)
             : tl::expected<std::filesystem::path, vorn::ZipWriterError>(tl::unexpected(vorn::ZipWriterError{
                   .code = vorn::ZipWriterError::Code::nameUnavailable, .message = "name cannot be used"}));
    std::cout << nlohmann::json{{"status", written ? "ok" : "failed"},
                                {"archive", written ? written->string() : std::string()}}
                     .dump()
              << std::endl;
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "extract") {
        return extract(args[1]);
    }
    if (args.size() >= 3 && args[0] == "zip") {
        std::vector<std::filesystem::path> items;
        for (std::size_t i = 2; i < args.size(); ++i) {
            items.push_back(std::filesystem::absolute(args[i]));
        }
        return zip(args[1], items);
    }
    std::cerr << "usage: VornArchiveTool extract ARCHIVE | zip NAME ITEM...\n";
    return 2;
}
