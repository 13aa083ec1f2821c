/*
 * Tests the logic behind a settings screen without any user interface: switches, footers, pickers
 * and the choice of a download folder. The model gets its settings, analytics and side effects
 * from the fixture. Analytics and the callbacks write to one shared list of steps, so a test can
 * compare the order across them and not just the calls themselves. Folder tests work on real
 * directories inside a temporary folder.
 */
#include "core/app/SettingsScreenModel.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using Steps = std::vector<std::string>;

// Appends to the fixture's list instead of keeping its own, so events fall into sequence with the
// other recorded steps.
class RecordingAnalytics final : public Analytics {
public:
    explicit RecordingAnalytics(Steps& steps) : m_steps(steps) {}
    void track(std::string_view event, const nlohmann::json& properties) override {
        // An event without properties is kept as its bare name; otherwise compact JSON follows
        // after a space, as in Part Number Changed {"no":1}.
        m_steps.push_back(std::string(event) + (properties.empty() ? "" : " " + properties.dump()));
    }
    void registerSuperProperties(const nlohmann::json&) override {}

private:
    Steps& m_steps;
};

class SettingsScreenModelTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(documents / "Music" / "Live Recordings 2024"); }

    SettingsScreenModel make() {
        return SettingsScreenModel(
            {.settings = settings,
             .analytics = analytics,
             .updateServerState =
                 [this] {
                     // The setting is read when the callback runs, so "on=1" proves that the new
                     // value was stored before sharing was updated.
                     steps.push_back(std::string("update sharing, on=") +
                                     (settings.boolean(SettingsKey::enableFileServer) ? "1" : "0"));
                 },
             .setIdleInhibited = [this](bool on) { steps.push_back(on ? "inhibit idle" : "allow idle"); },
             .restartActiveDownloads = [this] { steps.push_back("restart downloads"); },
             .documents = [this] { return documents; }});
    }

    test::TemporaryDirectory folder;
    fs::path documents = folder.path() / "Documents";
    Settings settings{folder.path() / "settings.json"};
    // Declared before analytics, which holds a reference to it and must not outlive it.
    Steps steps;
    RecordingAnalytics analytics{steps};
};

TEST_F(SettingsScreenModelTest, EachSwitchWritesThenWorksThenReports) {
    auto model = make();
    struct Case {
        SettingsSwitch which;
        bool on;
        std::string_view key;
        Steps steps;
    };
    // The expected steps fix the order as well as the content. Sharing is updated first, then
    // reported, and only then is idling inhibited or allowed; the wifi switch reports before it
    // restarts the downloads. The popup and ad switches have no work beyond the report.
    for (const auto& c : std::vector<Case>{
             {.which = SettingsSwitch::shareFiles,
              .on = true,
              .key = SettingsKey::enableFileServer,
              .steps = {"update sharing, on=1", "Share Enabled", "inhibit idle"}},
             {.which = SettingsSwitch::shareFiles,
             .on = false,
             .key = SettingsKey::enableFileServer,
             .steps = {"update sharing, on=0", "Share Disabled", "allow idle"}},
             {.which = SettingsSwitch::blockPopups,
             .on = false,
             .key = SettingsKey::blockPopups,
             .steps = {"Popup Block Disabled"}},
             {.which = SettingsSwitch::blockAds,
             .on = true,
             .key = SettingsKey::blockAds,
             .steps = {"Ad Block Enabled"}},
             {.which = SettingsSwitch::downloadOverWifi,
             .on = true,
             .key = SettingsKey::downloadOverWifi,
             .steps = {"Over Wifi Enabled", "restart downloads"}},
         }) {
        // Earlier rows leave their steps behind, so the list is emptied to compare this switch
        // alone.
        steps.clear();
        model.setSwitch(c.which, c.on);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(settings.boolean(c.key), c.on);
        EXPECT_EQ(model.switchValue(c.which), c.on);
    }
}

TEST_F(SettingsScreenModelTest, FootersAndTheQrRowFollowTheSharingState) {
    using S = ServerState;
    // For the value 1 the footer depends on the sharing state and appears only in the two states
    // that need an explanation. The value 2 has a footer even while sharing is disabled, and 0 has
    // none.
    EXPECT_EQ(SettingsScreenModel::footerText(1, S::enabledNotConnected),
              std::optional<std::string>("Please connect this device to a wifi network to start file sharing."));
    EXPECT_EQ(SettingsScreenModel::footerText(1, S::enabledNotConnectedError),
              std::optional<std::string>("An error occured while starting file sharing."));
    EXPECT_FALSE(SettingsScreenModel::footerText(1, S::disabled));
    EXPECT_FALSE(SettingsScreenModel::footerText(1, S::enabledConnected));
    EXPECT_TRUE(SettingsScreenModel::footerText(2, S::disabled));
    EXPECT_FALSE(SettingsScreenModel::footerText(0, S::enabledNotConnected));
    for (const auto state : {S::disabled, S::enabledNotConnected, S::enabledNotConnectedError}) {
        EXPECT_FALSE(SettingsScreenModel::isQrRowEnabled(state));
    }
    EXPECT_TRUE(SettingsScreenModel::isQrRowEnabled(S::enabledConnected));
    EXPECT_EQ(SettingsScreenModel::qrText("127.0.0.1:8080"), "http://127.0.0.1:8080");
}

TEST_F(SettingsScreenModelTest, PickersShowWhatReadersUseWhateverIsStored) {
    auto model = make();
    // The stored values are of the variant type, so a row can also hold a text where a number
    // belongs.
    struct Case {
        SettingsValue searchEngine;
        SettingsValue chunkNumber;
        std::string engineLabel;
        std::string partsLabel;
    };
    // An unknown or unreadable search engine falls back to Google. A number of parts outside 1 to
    // 12 moves to the nearest limit, so 99 shows as 12 and 0 as 1, while a text gives the default
    // of 6.
    for (const auto& c : std::vector<Case>{
             {.searchEngine = std::int64_t{2},
              .chunkNumber = std::int64_t{6},
              .engineLabel = "DuckDuckGo",
              .partsLabel = "6"},
             {.searchEngine = std::int64_t{9},
             .chunkNumber = std::int64_t{99},
             .engineLabel = "Google",
             .partsLabel = "12"},
             {.searchEngine = std::int64_t{-1},
             .chunkNumber = std::int64_t{0},
             .engineLabel = "Google",
             .partsLabel = "1"},
             {.searchEngine = std::string("x"),
             .chunkNumber = std::string("twelve"),
             .engineLabel = "Google",
             .partsLabel = "6"},
         }) {
        settings.set(SettingsKey::searchEngine, c.searchEngine);
        settings.set(SettingsKey::chunkNumber, c.chunkNumber);
        EXPECT_EQ(model.label(SettingsPicker::searchEngine), c.engineLabel);
        EXPECT_EQ(model.label(SettingsPicker::parts), c.partsLabel);
        // Reading changes nothing in the store.
        EXPECT_EQ(settings.value(SettingsKey::searchEngine), std::optional<SettingsValue>(c.searchEngine));
    }
}

TEST_F(SettingsScreenModelTest, ChoicesAreStoredAndReported) {
    auto model = make();
    model.choose(SettingsPicker::searchEngine, 1);
    // Rows count from 0 and parts from 1, so row 0 stores 1 and row 11 stores 12. Row 12 would
    // mean 13 parts; it must neither change the setting nor send an event.
    model.choose(SettingsPicker::parts, 0);
    model.choose(SettingsPicker::parts, 11);
    model.choose(SettingsPicker::parts, 12); // no such row
    EXPECT_EQ(steps, (Steps{R"(Search Engine Changed {"name":"Bing"})", R"(Part Number Changed {"no":1})",
                            R"(Part Number Changed {"no":12})"}));
    EXPECT_EQ(settings.integer(SettingsKey::searchEngine), 1);
    EXPECT_EQ(settings.integer(SettingsKey::chunkNumber), 12);
    EXPECT_EQ(model.selectedRow(SettingsPicker::parts), 11);
}

TEST_F(SettingsScreenModelTest, TheDownloadFolderIsSavedOnlyInsideDocuments) {
    auto model = make();
    EXPECT_EQ(model.downloadFolderLabel(), "Documents");
    ASSERT_TRUE(model.saveDownloadFolder(documents / "Music" / "Live Recordings 2024"));
    // The folder is stored as its path components below Documents, not as an absolute path.
    EXPECT_EQ(settings.stringList(SettingsKey::downloadFolder), (Steps{"Music", "Live Recordings 2024"}));
    // The label keeps the first 10 characters, "Live Recor", and ends in an ellipsis.
    EXPECT_EQ(model.downloadFolderLabel(), "Live Recor\u2026");
    EXPECT_EQ(model.downloadFolderToOpen(), documents / "Music" / "Live Recordings 2024");

    // Refused choices keep the stored folder.
    fs::create_directories(folder.path() / "outside");
    // The link lies inside Documents by name but leads out of it, so comparing path texts alone
    // would accept it. The folder it leads to exists, which leaves its place as the reason for
    // refusal.
    fs::create_directory_symlink(folder.path() / "outside", documents / "out");
    // These are a folder outside, a link that leads outside and a folder that does not exist.
    for (const auto& chosen : {folder.path() / "outside", documents / "out", documents / "gone"}) {
        EXPECT_FALSE(model.saveDownloadFolder(chosen)) << chosen;
    }
    EXPECT_EQ(settings.stringList(SettingsKey::downloadFolder), (Steps{"Music", "Live Recordings 2024"}));

    // A folder deleted later keeps its label; the chooser opens at its nearest parent.
    fs::remove(documents / "Music" / "Live Recordings 2024");
    EXPECT_EQ(model.downloadFolderLabel(), "Live Recor\u2026");
    EXPECT_EQ(model.downloadFolderToOpen(), documents / "Music");

    // Documents itself is a valid choice and has no components below it, so an empty list is
    // stored.
    ASSERT_TRUE(model.saveDownloadFolder(documents));
    EXPECT_TRUE(settings.stringList(SettingsKey::downloadFolder).empty());
}

} // namespace
} // namespace vorn
