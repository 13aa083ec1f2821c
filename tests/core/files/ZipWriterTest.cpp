#include "core/files/ZipWriter.h"

#include "core/files/ArchiveExtraction.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

class ZipWriterTest : public testing::Test {
protected:
    void SetUp() override { test::makeSampleTree(docs() / "photos"); }

    std::filesystem::path docs() const { return m_dir.path() / "docs"; }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& item : std::filesystem::directory_iterator(docs())) {
            found.push_back(item.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    test::TemporaryDirectory m_dir;
};

TEST_F(ZipWriterTest, TypedNamesFollowThePromptRules) {
    struct Case {
        std::string typed;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {.typed = "photos", .name = "photos.zip"},
        {.typed = "photos.zip", .name = "photos.zip"},
        {.typed = "  holiday 2024 ", .name = "holiday 2024.zip"},
        {.typed = "x.tar", .name = "x.tar.zip"},
        {.typed = "", .name = std::nullopt},
        {.typed = "   ", .name = std::nullopt},
        {.typed = ".", .name = std::nullopt},
        {.typed = "..", .name = std::nullopt},
        {.typed = "../x", .name = std::nullopt},
        {.typed = "a\nb", .name = std::nullopt},
        {.typed = std::string(252, 'n'), .name = std::nullopt},
        {.typed = std::string(251, 'n'), .name = std::string(251, 'n') + ".zip"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zipArchiveName(c.typed), c.name) << c.typed;
    }
}

TEST_F(ZipWriterTest, PacksFoldersRecursivelyForOtherProgramsAndRoundTrips) {
    std::filesystem::create_symlink("/etc/passwd", docs() / "photos" / "link");
    // Work files of an upload and of a copy being written are not the user's files yet.
    const auto upload = docs() / "photos" / ".vorn-upload-0123456789abcdef.part";
    const auto copy = docs() / "photos" / "bin" / ".run.sh.partial-12-3";
    test::writeFile(upload, "half an upload");
    test::writeFile(copy, "half a copy");
    const auto zip = ZipWriter::write(docs(), "photos.zip", {docs() / "photos"});
    ASSERT_TRUE(zip) << zip.error().message;
    EXPECT_EQ(*zip, docs() / "photos.zip");
    EXPECT_EQ(test::shell("unzip -tq " + zip->string() + " > /dev/null"), 0);
    EXPECT_EQ(test::shell("7zz t -bso0 -bd " + zip->string()), 0);

    // Another program sees the same tree, names, empty folders and modes; the link is not packed.
    const auto unzipped = m_dir.path() / "unzipped";
    ASSERT_EQ(test::shell("unzip -q " + zip->string() + " -d " + unzipped.string()), 0);
    for (const auto& notPacked : {docs() / "photos" / "link", upload, copy}) {
        std::filesystem::remove(notPacked);
    }
    EXPECT_EQ(test::treeOf(unzipped / "photos"), test::treeOf(docs() / "photos"));
    EXPECT_EQ(std::filesystem::status(unzipped / "photos" / "bin" / "run.sh").permissions(),
              std::filesystem::perms(0755));

    const auto target = m_dir.path() / "ours";
    std::filesystem::create_directory(target);
    EXPECT_EQ(ArchiveExtraction::extract(*zip, ArchiveKind::zip, target).status, ArchiveExtractionResult::Status::ok);
    EXPECT_EQ(test::treeOf(target), test::treeOf(unzipped));
}

TEST_F(ZipWriterTest, ATakenNameGetsTheNextNumberAndNothingIsReplaced) {
    test::writeFile(docs() / "photos.zip", "older");
    const auto first = ZipWriter::write(docs(), "photos.zip", {docs() / "photos" / "readme.txt"});
    const auto second = ZipWriter::write(docs(), "photos.zip", {docs() / "photos" / "readme.txt"});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->filename(), "photos(1).zip");
    EXPECT_EQ(second->filename(), "photos(2).zip");
    EXPECT_EQ(test::readFile(docs() / "photos.zip"), "older");
}

TEST_F(ZipWriterTest, AFullDiskLeavesNoArchive) {
    test::writeFile(docs() / "photos" / "big.bin", test::noise(4 << 20));
    const test::FileSizeLimit limit(1 << 20);
    ASSERT_TRUE(limit.active());
    const auto zip = ZipWriter::write(docs(), "photos.zip", {docs() / "photos"});
    ASSERT_FALSE(zip);
    EXPECT_EQ(zip.error().code, ZipWriterError::Code::writeFailed);
    EXPECT_EQ(names(), (std::vector<std::string>{"photos"}));
}

} // namespace
} // namespace vorn
