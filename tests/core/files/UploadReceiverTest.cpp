#include "core/files/UploadReceiver.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(UploadReceiverTest, OnlyOldTemporaryFilesOfUploadsAreRemoved) {
    test::TemporaryDirectory root;
    test::TemporaryDirectory outside;
    const auto old = fs::file_time_type::clock::now() - 2h;
    const auto place = [&](const fs::path& path, bool stale) {
        test::writeFile(path, "bytes");
        if (stale) {
            fs::last_write_time(path, old);
        }
        return path;
    };
    const auto abandoned = place(root.path() / ".vorn-upload-0123456789abcdef.part", true);
    const auto deep = place(root.path() / "Music" / "Live" / ".vorn-upload-fedcba9876543210.part", true);
    // An upload in progress writes its file all the time.
    const auto live = place(root.path() / ".vorn-upload-00000000000000aa.part", false);
    // The user's own files, even when named much alike.
    const std::vector<fs::path> kept = {
        live,
        place(root.path() / ".vorn-upload-notours.part", true),
        place(root.path() / "vorn-upload-0123456789abcdef.part", true),
        place(root.path() / ".vorn-upload-0123456789abcdef.part.txt", true),
        // Hidden folders are not walked.
        place(root.path() / ".git" / ".vorn-upload-2222222222222222.part", true),
    };
    // A folder link leading out of the shared folder is not followed.
    const auto beyond = place(outside.path() / ".vorn-upload-1111111111111111.part", true);
    fs::create_directory_symlink(outside.path(), root.path() / "link");

    EXPECT_EQ(UploadReceiver::removeAbandonedFiles(root.path(), 1h), 2u);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_FALSE(fs::exists(deep));
    for (const auto& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::exists(beyond));
    EXPECT_EQ(UploadReceiver::removeAbandonedFiles(root.path() / "missing", 1h), 0u);
}

} // namespace
} // namespace vorn
