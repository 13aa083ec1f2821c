/*
 * Imports documents, folders and photos into a temporary folder and checks what arrives, what is
 * counted and how often the end is reported. An import returns before it is done and later calls
 * back with the number of items copied and failed. The tests therefore turn the main loop until
 * the callback has set a local variable, and then compare the folder with the expected tree.
 * Sources lie outside the target, except where a folder is imported into itself.
 */
#include "core/files/FileImport.h"

#include "core/foundation/Paths.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <optional>

namespace vorn {
namespace {

using Tree = std::map<std::string, std::string>;

class FileImportTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder());
        ProgressOverlay::install(m_overlay);
    }
    void TearDown() override { ProgressOverlay::install(nullptr); }

    std::filesystem::path folder() const { return m_dir.path() / "docs"; }
    // Writes a source file outside the target folder and returns its path, as if the user had
    // picked it.
    std::filesystem::path picked(const std::string& name, const std::string& contents = "data") const {
        const auto path = m_dir.path() / "picked" / name;
        test::writeFile(path, contents);
        return path;
    }

    test::TemporaryDirectory m_dir;
    std::shared_ptr<test::RecordingProgressOverlay> m_overlay = std::make_shared<test::RecordingProgressOverlay>();
};

TEST_F(FileImportTest, DocumentsAndFoldersGetFreeNamesEventsAndTheBackupMarkAndOriginalsStay) {
    // With a.pdf and a(1).pdf both taken, the imported a.pdf has to become a(2).pdf. The folder
    // album below is taken too and gives album(1).
    test::writeFile(folder() / "a.pdf", "old");
    test::writeFile(folder() / "a(1).pdf", "older");
    std::filesystem::create_directory(folder() / "album");
    const auto pdf = picked("a.pdf", "new pdf");
    const auto album = m_dir.path() / "picked" / "album";
    test::writeFile(album / "one.jpg", "1");
    std::filesystem::create_directories(album / "empty");
    // A link inside a folder is left out quietly and the folder still counts as copied. The link
    // made next is picked by itself, and that counts as a failure.
    std::filesystem::create_symlink("/etc/passwd", album / "passwd");
    std::filesystem::create_symlink(pdf, m_dir.path() / "picked" / "link.pdf");
    // Never created, so it stands for a file that disappears between picking and copying.
    const auto gone = m_dir.path() / "picked" / "vanished.txt";

    auto analytics = std::make_shared<test::RecordingAnalytics>();
    std::optional<FileImportCount> result;
    FileImport::importDocuments({pdf, album, m_dir.path() / "picked" / "link.pdf", gone}, folder(), analytics,
                                [&](FileImportCount count) { result = count; });
    ASSERT_TRUE(test::runUntil([&] { return result.has_value(); }));

    // A folder is one item whatever it holds: a.pdf and album make 2 copied, link.pdf and
    // vanished.txt make 2 failed.
    EXPECT_EQ(result->copied, 2U);
    EXPECT_EQ(result->failed, 2U);
    EXPECT_EQ(test::treeOf(folder()), (Tree{{"a.pdf", "old"},
                                            {"a(1).pdf", "older"},
                                            {"a(2).pdf", "new pdf"},
                                            {"album", "<folder>"},
                                            {"album(1)", "<folder>"},
                                            {"album(1)/one.jpg", "1"},
                                            {"album(1)/empty", "<folder>"}}));
    EXPECT_TRUE(Paths::isExcludedFromBackup(folder() / "a(2).pdf"));
    EXPECT_EQ(test::readFile(pdf), "new pdf");
    std::vector<std::string> extensions;
    for (const auto& event : analytics->events("File Imported")) {
        extensions.push_back(event.properties.at("extension"));
    }
    // One event for each picked item in the order given, failed ones included. The folder has no
    // extension and gives an empty one.
    EXPECT_EQ(extensions, (std::vector<std::string>{"pdf", "", "pdf", "txt"}));
    EXPECT_EQ(m_overlay->calls(), (std::vector<std::string>{"show:", "dismiss"}));
}

TEST_F(FileImportTest, PipesAndSocketsInsideAFolderAreLeftOutWithoutHoldingUpTheImport) {
    const auto album = m_dir.path() / "picked" / "album";
    test::writeFile(album / "one.jpg", "1");
    // Opening a pipe for reading blocks until somebody opens it for writing, so an import that
    // tried to copy it would hang.
    ASSERT_EQ(::mkfifo((album / "pipe").c_str(), 0600), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto socketPath = (album / "socket").string();
    // sun_path is an array of fixed size. The strict comparison leaves room for the closing zero,
    // which is already there because the address starts out zeroed.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding is enough to create the socket file; nothing has to listen on it.
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    std::optional<FileImportCount> result;
    FileImport::importDocuments({album}, folder(), std::make_shared<test::RecordingAnalytics>(),
                                [&](FileImportCount count) { result = count; });
    // Kept instead of asserted at once. Leaving the test here would destroy result while a blocked
    // import could still call back and write to it, so the pipe is released first and the
    // assertion comes afterwards.
    const bool ended = test::runUntil([&] { return result.has_value(); });
    if (!ended) {
        // Lets the copy blocked on the pipe go on, so that the test can end.
        const int writer = ::open((album / "pipe").c_str(), O_WRONLY);
        ::close(writer);
        test::runUntil([&] { return result.has_value(); });
    }
    ::close(listening);
    ASSERT_TRUE(ended);
    EXPECT_EQ(result->copied, 1U);
    EXPECT_EQ(test::treeOf(folder()), (Tree{{"album", "<folder>"}, {"album/one.jpg", "1"}}));
}

TEST_F(FileImportTest, AFolderImportedIntoItselfOrBelowItIsCopiedOnce) {
    test::writeFile(folder() / "album" / "one.jpg", "1");
    std::filesystem::create_directories(folder() / "album" / "inner");
    // The order matters, as the second round copies what the first one left. Round one puts
    // album/album next to one.jpg and inner, without a further album inside it. Round two copies
    // into album/inner and so takes album/album along as ordinary content, but the copy's own
    // inner stays empty because the growing copy is not copied into itself.
    for (const auto& into : {folder() / "album", folder() / "album" / "inner"}) {
        std::optional<FileImportCount> result;
        FileImport::importDocuments({folder() / "album"}, into, std::make_shared<test::RecordingAnalytics>(),
                                    [&](FileImportCount count) { result = count; });
        ASSERT_TRUE(test::runUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->copied, 1U) << into;
    }
    EXPECT_EQ(test::treeOf(folder()), (Tree{{"album", "<folder>"},
                                            {"album/one.jpg", "1"},
                                            {"album/inner", "<folder>"},
                                            {"album/album", "<folder>"},
                                            {"album/album/one.jpg", "1"},
                                            {"album/album/inner", "<folder>"},
                                            {"album/inner/album", "<folder>"},
                                            {"album/inner/album/one.jpg", "1"},
                                            {"album/inner/album/inner", "<folder>"},
                                            {"album/inner/album/album", "<folder>"},
                                            {"album/inner/album/album/one.jpg", "1"},
                                            {"album/inner/album/album/inner", "<folder>"}}));
}

TEST_F(FileImportTest, PhotosOfTheSameNameAreAllKeptAndTheImportEndsOnceAfterAFailedCopy) {
    std::vector<std::filesystem::path> photos;
    for (int i = 0; i < 6; ++i) {
        // Six sources with the same file name in different folders, told apart by their contents.
        const auto path = m_dir.path() / ("camera" + std::to_string(i)) / "IMG_0001.JPG";
        test::writeFile(path, "photo " + std::to_string(i));
        photos.push_back(path);
    }
    // Never written, so its copy fails while the other six go through.
    photos.push_back(m_dir.path() / "camera0" / "deleted.mov");
    int calls = 0;
    FileImportCount result;
    FileImport::importPhotos(photos, folder(), [&](FileImportCount count) {
        ++calls;
        result = count;
    });
    ASSERT_TRUE(test::runUntil([&] { return calls > 0; }));
    // The condition never holds, so this just turns the loop for 100 ms and gives a wrong second
    // callback time to arrive.
    test::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result.copied, 6U);
    EXPECT_EQ(result.failed, 1U);
    // Six different contents mean that no photo replaced another, whichever of them got which
    // name.
    std::set<std::string> contents;
    for (const auto& [name, data] : test::treeOf(folder())) {
        contents.insert(data);
    }
    EXPECT_EQ(contents.size(), 6U);
    EXPECT_TRUE(std::filesystem::exists(folder() / "IMG_0001.JPG"));
    // The first photo keeps the plain name and the other five take (1) to (5), so this is the last
    // name in use.
    EXPECT_TRUE(std::filesystem::exists(folder() / "IMG_0001(5).JPG"));
    EXPECT_FALSE(m_overlay->shown());
}

TEST_F(FileImportTest, AnImportThatWaitsTooLongStillEndsOnce) {
    int calls = 0;
    // With no waiting time at all the import may give up before its copies are done. It must still
    // call back exactly once, even if the copies finish afterwards. The counts depend on timing
    // and are not checked.
    FileImport::importPhotos(
        {picked("a.jpg"), picked("b.jpg")}, folder(), [&](FileImportCount) { ++calls; }, std::chrono::milliseconds(0));
    ASSERT_TRUE(test::runUntil([&] { return calls > 0; }));
    test::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(m_overlay->shown());
}

TEST_F(FileImportTest, ThePhotoPickerNeedsAReadablePicturesFolderAndOffersImagesAndMovies) {
    // A folder that does not exist counts as unreadable; it does not raise an error.
    EXPECT_FALSE(FileImport::canReadPictures(m_dir.path() / "no such folder"));
    EXPECT_TRUE(FileImport::canReadPictures(m_dir.path()));
    const auto alert = FileImport::noPhotosPermissionAlert();
    EXPECT_EQ(alert.title, "No Photos Permission");
    EXPECT_EQ(alert.message, "Please enable access to Photos in settings to proceed.");
    // The extensions are plain lower-case words without a dot.
    const auto extensions = FileImport::photoExtensions();
    for (const auto* wanted : {"jpg", "png", "heic", "mp4", "mov"}) {
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), wanted), extensions.end()) << wanted;
    }
    EXPECT_EQ(std::find(extensions.begin(), extensions.end(), "pdf"), extensions.end());
}

} // namespace
} // namespace vorn
