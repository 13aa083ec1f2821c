/*
 * Checks folderWalk, which takes a root and a folder and returns the names to step through from
 * the root down to the deepest folder that exists. The fixture builds a small tree in a temporary
 * home, and the tests compare walks over it by name list. An empty list stands both for the root
 * itself and for a folder outside it.
 */
#include "core/files/FolderNavigation.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class FolderNavigationTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_documents / "a" / "c");
        // Shares its leading characters with Documents, so comparing paths as plain text would
        // wrongly place it inside.
        fs::create_directories(m_home.path() / "Documentsx" / "a");
        test::writeFile(m_documents / "a" / "file.txt", "x");
    }

    test::TemporaryDirectory m_home;
    // Built from m_home, so it has to be declared after it.
    fs::path m_documents = m_home.path() / "Documents";
};

TEST_F(FolderNavigationTest, WalksDownToTheDeepestExistingFolderInsideDocuments) {
    struct Case {
        fs::path folder;
        Names names;
    };
    const Case cases[] = {
        {.folder = m_documents / "a" / "c", .names = {"a", "c"}},
        {.folder = m_documents / "a" / "b", .names = {"a"}},
        {.folder = m_documents / "a" / "b" / "c", .names = {"a"}},
        {.folder = m_documents / "a" / "file.txt", .names = {"a"}},
        {.folder = m_documents / "a" / "c" / "", .names = {"a", "c"}},
        {.folder = m_documents / "a" / ".." / "a", .names = {"a"}},
        {.folder = m_documents, .names = {}},
        {.folder = m_documents / "", .names = {}},
        // Outside Documents the walk ends at once: the root screen, nothing pushed.
        {.folder = "/", .names = {}},
        {.folder = m_home.path(), .names = {}},
        {.folder = m_documents / ".." / "elsewhere", .names = {}},
        {.folder = m_home.path() / "Documentsx" / "a", .names = {}},
    };
    for (const auto& item : cases) {
        // For a/b/c, b does not exist, so the walk stops at a even though a/c does.
        EXPECT_EQ(folderWalk(m_documents, item.folder), item.names) << item.folder;
    }
}

TEST_F(FolderNavigationTest, ALinkedHomeIsTheSameFolderEitherWay) {
    const auto linkedHome = m_home.path() / "linked";
    // The link sits in the home and points back to it, giving one Documents folder two spellings.
    // Either spelling may be the root or the target.
    fs::create_directory_symlink(m_home.path(), linkedHome);
    EXPECT_EQ(folderWalk(linkedHome / "Documents", m_documents / "a" / "c"), (Names{"a", "c"}));
    EXPECT_EQ(folderWalk(m_documents, linkedHome / "Documents" / "a"), (Names{"a"}));
}

} // namespace
} // namespace vorn
