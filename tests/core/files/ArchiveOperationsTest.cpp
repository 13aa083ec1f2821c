/*
 * Runs archive extraction and zip creation on real archives in a temporary directory and checks
 * the files, alerts, analytics events and overlay calls that come out. The fixture gives the
 * operations a recording analytics object and an alert sink, and counts how often the relist
 * callback runs. Prompts come back as plain Alert values, so a test presses a button by calling
 * the handler of the action with that title. Extraction and zipping end later on the main loop, so
 * a test first waits for the listing count to reach a number and then looks at the disk.
 */
#include "core/files/ArchiveOperations.h"

#include "core/foundation/Paths.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using Tree = std::map<std::string, std::string>;
using test::FixtureEntry;

class ArchiveOperationsTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(docs());
        ProgressOverlay::install(m_overlay);
    }
    // The overlay is installed through a static call, so without this the recorder of one test
    // would still be in place for the next.
    void TearDown() override { ProgressOverlay::install(nullptr); }

    // Sits one level below the temporary directory, so an archive entry or a name that climbs out
    // with "../" would land in m_dir, where the tests look for it.
    std::filesystem::path docs() const { return m_dir.path() / "docs"; }
    // The alert sink captures the fixture, so the returned object must not outlive it. Alerts
    // gather in m_alerts in the order they are presented.
    ArchiveOperations operations() {
        return ArchiveOperations(
            {.analytics = m_analytics, .presentAlert = [this](Alert alert) { m_alerts.push_back(alert); }});
    }
    // The count is the total since the test began, not the number of new listings. A timeout here
    // fails the test but returns from this helper alone, so the caller still runs its remaining
    // checks.
    void waitForListings(int count) {
        ASSERT_TRUE(test::runUntil([&] { return m_listings >= count; }));
    }
    std::function<void()> relist() {
        return [this] { ++m_listings; };
    }
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        for (const auto& alert : m_alerts) {
            texts.push_back(alert.title + ": " + alert.message);
        }
        return texts;
    }
    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& event : m_analytics->events()) {
            names.push_back(event.name);
        }
        return names;
    }
    // Presses the first action with this title and passes the texts as the contents of the text
    // fields. An action without a handler counts as pressed; a title that is not found fails the
    // test.
    static void answer(const Alert& alert, const std::string& title, const std::vector<std::string>& texts = {}) {
        for (const auto& action : alert.actions) {
            if (action.title == title) {
                if (action.handler) {
                    action.handler(texts);
                }
                return;
            }
        }
        FAIL() << "no action " << title;
    }

    test::TemporaryDirectory m_dir;
    std::shared_ptr<test::RecordingProgressOverlay> m_overlay = std::make_shared<test::RecordingProgressOverlay>();
    std::shared_ptr<test::RecordingAnalytics> m_analytics = std::make_shared<test::RecordingAnalytics>();
    std::vector<Alert> m_alerts;
    int m_listings = 0;
};

TEST_F(ArchiveOperationsTest, ExtractingMakesAFreeFolderBesideTheArchiveEachTime) {
    test::writeZip(docs() / "a.zip", {{.name = "inside.txt", .data = "in"}});
    // Takes the name the archive would get, so the two extractions below have to move on to a(1)
    // and a(2).
    std::filesystem::create_directory(docs() / "a");
    auto ops = operations();
    const auto prompt = ops.extractionPrompt(docs() / "a.zip", relist());
    EXPECT_EQ(prompt.title, "Extract a.zip?");
    ASSERT_EQ(prompt.actions.size(), 2U);
    EXPECT_EQ(prompt.actions[0].title, "Cancel");
    answer(prompt, "Cancel");
    EXPECT_FALSE(std::filesystem::exists(docs() / "a(1)"));
    answer(prompt, "Extract");
    // Started without waiting for the extraction behind the prompt, so two runs look for a free
    // name at nearly the same time. If both settled on a(1), the check of a(2) would fail.
    ops.extractZip(docs() / "a.zip", relist());
    waitForListings(2);
    EXPECT_EQ(test::readFile(docs() / "a(1)" / "inside.txt"), "in");
    EXPECT_EQ(test::readFile(docs() / "a(2)" / "inside.txt"), "in");
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"File Unzipped", "File Unzipped"}));
    // Both ran at once under one overlay, dismissed once.
    EXPECT_EQ(m_overlay->calls(), (std::vector<std::string>{"show:", "show:", "dismiss"}));
    EXPECT_TRUE(m_alerts.empty());
}

TEST_F(ArchiveOperationsTest, TheFolderIsNamedAfterTheArchiveAndEachFamilyHasItsEvent) {
    // A name that is nothing but an extension leaves no stem to name the folder after; the folder
    // is then called "zip".
    test::writeZip(docs() / ".zip", {{.name = "z.txt", .data = "z"}});
    test::writeTar(docs() / "plain.tar", {{.name = "t.txt", .data = "t"}});
    // Just the last extension is dropped, so x.tar.xz unpacks into a folder named x.tar. The
    // plain.tar inside it has to come out as a regular file and is not unpacked in turn.
    ASSERT_EQ(test::shell("cd " + docs().string() + " && tar cJf x.tar.xz plain.tar"), 0);
    test::writeStoredRar4(docs() / "r.rar", {{.name = "r.txt", .data = "r"}});
    test::writeFile(docs() / "x.RAR", "not offered");
    auto ops = operations();
    for (const auto* name : {".zip", "plain.tar", "x.tar.xz", "r.rar", "x.RAR"}) {
        ops.extractArchive(docs() / name, relist());
    }
    // Five names go in but four listings come back: x.RAR in capitals starts nothing, so it gives
    // no folder, no event and no alert to wait for.
    waitForListings(4);
    EXPECT_EQ(test::readFile(docs() / "zip" / "z.txt"), "z");
    EXPECT_EQ(test::readFile(docs() / "plain" / "t.txt"), "t");
    EXPECT_TRUE(std::filesystem::is_regular_file(docs() / "x.tar" / "plain.tar"));
    EXPECT_EQ(test::readFile(docs() / "r" / "r.txt"), "r");
    EXPECT_FALSE(std::filesystem::exists(docs() / "x"));
    EXPECT_EQ(eventNames(),
              (std::vector<std::string>{"File Unzipped", "File LZMA Extracted", "File LZMA Extracted", "File Unrar"}));
    // Whatever an extraction puts into the caches on its way has to be gone once it has ended.
    EXPECT_TRUE(test::treeOf(Paths::caches()).empty());
}

TEST_F(ArchiveOperationsTest, FailuresAreToldAndAnExtractionThatWroteNothingLeavesNoFolder) {
    test::writeFile(m_dir.path() / "secret.txt", "s");
    // zip runs inside the temporary directory so that the entry is stored as plain secret.txt,
    // without a path.
    ASSERT_EQ(test::shell("cd " + m_dir.path().string() + " && zip -q -P pw " + (docs() / "locked.zip").string() +
                          " secret.txt"),
              0);
    test::writeFile(docs() / "junk.zip", "junk");
    // Mixes an entry that climbs out of the target with a good one. The good one must still be
    // written, the other must appear nowhere, and the alert speaks of skipped items instead of a
    // damaged archive.
    test::writeTar(docs() / "evil.tar", {{.name = "../escape", .data = "x"}, {.name = "ok.txt", .data = "ok"}});
    auto ops = operations();
    for (const auto* name : {"locked.zip", "junk.zip", "evil.tar"}) {
        ops.extractArchive(docs() / name, relist());
        // Waits for one archive before starting the next, which fixes the order of the alerts. The
        // sum is taken after extractArchive has returned, so it counts on the callback coming
        // later: a call made inside extractArchive would already be in m_listings and the wait
        // would ask for one more.
        waitForListings(m_listings + 1);
    }
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Error: locked.zip is protected by a password.",
                                                      "Error: junk.zip is damaged or not an archive.",
                                                      "Error: Some items of evil.tar were skipped."}));
    EXPECT_FALSE(std::filesystem::exists(docs() / "locked"));
    EXPECT_FALSE(std::filesystem::exists(docs() / "junk"));
    EXPECT_EQ(test::treeOf(docs() / "evil"), (Tree{{"ok.txt", "ok"}}));
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "escape"));
    // A full disk is told through a result built by hand. The status is partial, as when items are
    // skipped, but the reason decides the message.
    const auto space = extractionAlert(
        {.status = ArchiveExtractionResult::Status::partial, .reason = ArchiveExtractionResult::Reason::space},
        "big.zip");
    ASSERT_TRUE(space);
    EXPECT_EQ(space->message, "Not enough free space for big.zip.");
}

TEST_F(ArchiveOperationsTest, AddToZipPromptsForANameAndRefusesOneThatCannotBeUsed) {
    // Not a real zip. Its text shows later that the existing file was neither replaced nor added
    // to.
    test::writeFile(docs() / "photos.zip", "older");
    test::writeFile(docs() / "one.jpg", "1");
    auto ops = operations();
    int completions = 0;
    const auto complete = [&] { ++completions; };
    const auto prompt = ops.zipPrompt(docs(), {docs() / "one.jpg"}, complete, relist());
    // The event belongs to building the prompt; no button has been pressed yet.
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"File Zipped"}));
    EXPECT_EQ(prompt.title, "Add to zip");
    EXPECT_EQ(prompt.message, "Insert zip archive name:");
    ASSERT_EQ(prompt.textFields.size(), 1U);

    answer(prompt, "Cancel");
    EXPECT_EQ(completions, 1);
    // A blank name and one with a path are refused with an alert and without completion, so the
    // count stays at the 1 from Cancel.
    answer(prompt, "OK", {"  "});
    answer(prompt, "OK", {"../up"});
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(alertTexts(),
              (std::vector<std::string>{"Error: This name cannot be used.", "Error: This name cannot be used."}));
    // With or without the suffix the wanted name is photos.zip. It is taken, so the two answers
    // end as photos(1).zip and photos(2).zip.
    answer(prompt, "OK", {"photos"});
    answer(prompt, "OK", {"photos.zip"});
    // Checked before the wait: completion runs as soon as a name is accepted, not when the archive
    // is finished.
    EXPECT_EQ(completions, 3);
    waitForListings(2);
    EXPECT_EQ(test::readFile(docs() / "photos.zip"), "older");
    // The quotes keep the shell from reading the parentheses in the name as its own syntax.
    EXPECT_EQ(test::shell("unzip -tq '" + (docs() / "photos(1).zip").string() + "' >/dev/null"), 0);
    EXPECT_TRUE(std::filesystem::exists(docs() / "photos(2).zip"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "up.zip"));
    EXPECT_FALSE(m_overlay->shown());
}

TEST_F(ArchiveOperationsTest, AddToZipTellsAFileItCouldNotReadAndLeavesNoArchive) {
    test::writeFile(docs() / "one.jpg", "1");
    auto ops = operations();
    // A file whose reads fail for root as well: its first page is never mapped.
    const auto prompt = ops.zipPrompt(docs(), {docs() / "one.jpg", "/proc/self/mem"}, {}, relist());
    answer(prompt, "OK", {"photos"});
    waitForListings(1);
    EXPECT_EQ(alertTexts(),
              (std::vector<std::string>{"Error: Not every file could be read, so photos.zip was not made."}));
    // Compares the whole folder, so a half-written archive under any name would show up here.
    EXPECT_EQ(test::treeOf(docs()), (Tree{{"one.jpg", "1"}}));
    EXPECT_FALSE(m_overlay->shown());
}

} // namespace
} // namespace vorn
