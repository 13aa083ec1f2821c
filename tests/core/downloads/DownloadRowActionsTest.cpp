/*
 * Checks which actions a download row offers for each status, how they are titled and styled, and
 * how the action sheet and the add prompt react. Expected titles and images stand in tables, and
 * the prompt tests call the action handlers directly, so no user interface is needed. Callbacks
 * append to local vectors that are compared whole, so a missing, extra or misordered call fails.
 */
#include "core/downloads/DownloadRowActions.h"

#include "core/downloads/DownloadsListPrompts.h"
#include "core/foundation/Localized.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

using A = DownloadRowAction;
using S = DownloadStatus;

// Keeps the order of the actions, so one vector comparison covers the choice, the order and the
// wording of the entries.
std::vector<std::string> titles(const std::vector<A>& actions) {
    std::vector<std::string> result;
    for (const A action : actions) {
        result.push_back(downloadRowActionTitle(action));
    }
    return result;
}

TEST(DownloadRowActionsTest, EntriesOfSheetAndMenuByStatus) {
    // The dotted keys read as their English values from the string table.
    const std::string show = Localized::showFile();
    const std::string clear = Localized::clearDownload();
    const std::vector<std::pair<std::optional<S>, std::vector<std::string>>> table = {
        {S::completed, {show, "Copy URL", clear, "Clear & Delete File"}},
        {S::paused, {"Redownload", "Copy URL", "Refresh URL", clear}},
        {S::fail, {"Redownload", "Copy URL", "Refresh URL", clear}},
        {S::active, {"Redownload", "Copy URL", clear}},
        {S::connecting, {"Redownload", "Copy URL", clear}},
        {S::finishing, {"Redownload", "Copy URL", clear}},
        {std::nullopt, {"Copy URL", clear}}, // a row that shows no task
    };
    for (const auto& [status, expected] : table) {
        SCOPED_TRACE(status ? static_cast<int>(*status) : 0);
        EXPECT_EQ(titles(downloadRowActions(status)), expected);
    }
    // The swipe uses an entry that every list above contains, even the one for a row without a
    // task.
    EXPECT_EQ(DOWNLOAD_ROW_SWIPE_ACTION, A::clearDownload);
    EXPECT_TRUE(isDestructive(DOWNLOAD_ROW_SWIPE_ACTION));
}

TEST(DownloadRowActionsTest, MenuImagesAndDestructiveStyle) {
    const std::vector<std::tuple<A, std::string, bool>> table = {
        {A::showFile, "magnifyingglass", false}, {A::redownload, "arrow.clockwise", false},
        {A::copyUrl, "doc.on.doc", false},       {A::refreshUrl, "repeat", false},
        {A::clearDownload, "trash", true},       {A::clearAndDeleteFile, "trash", true},
    };
    for (const auto& [action, image, destructive] : table) {
        EXPECT_EQ(downloadRowActionImage(action), image);
        EXPECT_EQ(isDestructive(action), destructive);
    }
}

TEST(DownloadRowActionsTest, SheetEndsWithCancelAndReportsTheChosenAction) {
    std::vector<A> chosen;
    const Alert sheet =
        makeRowActionSheet(downloadRowActions(S::completed), [&](A action) { chosen.push_back(action); });
    EXPECT_EQ(sheet.style, AlertStyle::actionSheet);
    EXPECT_TRUE(sheet.title.empty());
    EXPECT_TRUE(sheet.message.empty());
    // ASSERT stops here on a wrong count, because the indexing below relies on it: four entries
    // for a completed download plus Cancel make 5.
    ASSERT_EQ(sheet.actions.size(), 5U);
    EXPECT_EQ(sheet.actions.back().title, "Cancel");
    EXPECT_EQ(sheet.actions.back().style, AlertActionStyle::cancel);
    EXPECT_EQ(sheet.actions[0].style, AlertActionStyle::normal);
    EXPECT_EQ(sheet.actions[2].style, AlertActionStyle::destructive);
    EXPECT_EQ(sheet.actions[3].style, AlertActionStyle::destructive);
    // Called in the order 3, 0, so the expected vector shows that each handler reports its own
    // action.
    sheet.actions[3].handler({});
    sheet.actions[0].handler({});
    // Cancel may come without a handler; if it has one, calling it must add nothing to chosen.
    if (sheet.actions.back().handler) {
        sheet.actions.back().handler({});
    }
    EXPECT_EQ(chosen, (std::vector<A>{A::clearAndDeleteFile, A::showFile}));
}

TEST(DownloadRowActionsTest, AddPromptPassesTypedTextUnchangedAndIgnoresEmptyText) {
    std::vector<std::string> added;
    const Alert prompt = makeAddDownloadPrompt([&](const std::string& text) { added.push_back(text); });
    EXPECT_EQ(prompt.title, "Add Download");
    EXPECT_EQ(prompt.message, "Insert download URL:");
    ASSERT_EQ(prompt.textFields.size(), 1U);
    EXPECT_TRUE(prompt.textFields[0].text.empty());
    ASSERT_EQ(prompt.actions.size(), 2U);
    EXPECT_EQ(prompt.actions[0].style, AlertActionStyle::cancel);
    EXPECT_EQ(prompt.actions[1].title, Localized::addItem());
    // The empty text is dropped, while the leading space of the second one survives: the handler
    // does not trim.
    prompt.actions[1].handler({""});
    prompt.actions[1].handler({" example.com/a.zip"});
    EXPECT_EQ(added, (std::vector<std::string>{" example.com/a.zip"}));
}

} // namespace
} // namespace vorn
