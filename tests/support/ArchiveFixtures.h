#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vorn::test {

/// One entry to write into a hand-made archive.
struct FixtureEntry {
    enum class Kind { file, folder, symbolicLink, hardLink, device };
    std::string name{};
    Kind kind = Kind::file;
    std::string data{};
    /// The target of a link.
    std::string link{};
    unsigned mode = 0644;
};

/// A tar (pax) archive written by libarchive, holding exactly `entries`, unchecked.
void writeTar(const std::filesystem::path& archive, const std::vector<FixtureEntry>& entries);
/// A zip archive written by minizip, made by Unix, holding `entries` (links as link modes).
void writeZip(const std::filesystem::path& archive, const std::vector<FixtureEntry>& entries);
/// A zip holding one entry of `size` zero bytes, streamed (never held in memory).
void writeZeroZip(const std::filesystem::path& archive, const std::string& name, std::uint64_t size);
/// A RAR 4 archive of stored (uncompressed) files and folders with UTF-8 names.
void writeStoredRar4(const std::filesystem::path& archive, const std::vector<FixtureEntry>& entries);

/// Every item below `root` by its relative path: a small file's contents (a larger one's
/// SHA-256), "<folder>" for a
/// folder, "<link>" for a symbolic link.
std::map<std::string, std::string> treeOf(const std::filesystem::path& root);

/// A small tree of files, an executable, an empty folder and UTF-8 names under `root`.
void makeSampleTree(const std::filesystem::path& root);

/// `size` bytes that do not compress.
std::string noise(std::size_t size);

/// Runs `command` through the shell; its exit status.
int shell(const std::string& command);

/// Items below `root` whose name says they are an unfinished write.
std::vector<std::filesystem::path> leftoverWorkFiles(const std::filesystem::path& root);

} // namespace vorn::test
