#pragma once

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vorn::test {

/// Makes and inspects media files with the ffmpeg and ffprobe commands, in a folder of
/// its own that goes away with it. Test thread only.
class TestMedia {
public:
    /// True when both commands can be run.
    [[nodiscard]] static bool toolsAvailable();

    [[nodiscard]] const std::filesystem::path& folder() const { return m_folder.path(); }
    /// A path in the folder (nothing is created).
    [[nodiscard]] std::filesystem::path path(const std::string& name) const { return folder() / name; }

    /// Runs ffmpeg with `arguments` (inputs, codecs, options) writing `name`; the path.
    /// Fails the test when ffmpeg does not succeed.
    std::filesystem::path make(const std::string& name, const std::vector<std::string>& arguments) const;

    /// Writes the first half of `file` as `name`, the way an interrupted copy leaves it; the path.
    std::filesystem::path firstHalfOf(const std::filesystem::path& file, const std::string& name) const;

    /// Command-line arguments made of several groups, in order.
    [[nodiscard]] static std::vector<std::string> joined(const std::vector<std::vector<std::string>>& groups);
    /// A sine tone of `seconds`: ffmpeg's input arguments for it.
    [[nodiscard]] static std::vector<std::string> tone(double seconds);
    /// A small moving picture of `seconds`: ffmpeg's input arguments for it.
    [[nodiscard]] static std::vector<std::string> picture(double seconds);

    /// ffprobe's `key=value` entries for the first audio stream of `file` and the file
    /// itself (stream entries as "stream.<key>", container entries as "format.<key>").
    [[nodiscard]] static std::map<std::string, std::string> probe(const std::filesystem::path& file);
    /// The number of streams of each kind in `file`, as "audio", "video", ...
    [[nodiscard]] static std::map<std::string, int> streamKinds(const std::filesystem::path& file);
    /// A digest of each packet of the first audio stream of `file`, in order.
    [[nodiscard]] static std::vector<std::string> audioPacketDigests(const std::filesystem::path& file);

    /// The names in the folder of `file`, for checking that nothing else was left there.
    [[nodiscard]] static std::vector<std::string> namesBeside(const std::filesystem::path& file);

private:
    TemporaryDirectory m_folder;
};

/// A test that makes its media with `TestMedia` and writes its results into `output`
/// (an empty folder beside the media). Skipped when the commands are missing.
class MediaTest : public testing::Test {
protected:
    void SetUp() override;

    TestMedia media;
    std::filesystem::path output = media.path("out");
};

/// Caps the size of every file this process writes while it lives, so that writing past
/// `bytes` fails as on a full disk (the signal such writes raise is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long m_previous;
    void (*m_previousHandler)(int);
};

} // namespace vorn::test
