/*
 * Drives DocumentsScreenModel over real folders and checks how it orders, filters, highlights and
 * selects rows. Models are chained through a parent pointer, as screens are stacked, and share one
 * settings object and one analytics recorder. reload() lists before it returns, so rows can be
 * read right after it, while notifyFolderChanged() lists later and needs the main loop to turn.
 * Order choices travel from a model up to its ancestors and into the settings, where models made
 * later find them.
 */
#include "core/files/DocumentsScreenModel.h"

#include "core/foundation/Settings.h"
#include "core/services/Analytics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Joins the event and its properties into one string, so that a single comparison covers names,
// payloads and their order.
class RecordingAnalytics : public Analytics {
public:
    void track(std::string_view event, const nlohmann::json& properties) override {
        events.push_back(std::string(event) + " " + properties.dump());
    }
    void registerSuperProperties(const nlohmann::json&) override {}
    std::vector<std::string> events;
};

class DocumentsScreenModelTest : public testing::Test {
protected:
    // Makes a model and lists its folder at once, so the caller gets one whose rows are already
    // there. Without a parent it is the bottom of its stack.
    std::shared_ptr<DocumentsScreenModel> screen(const fs::path& folder,
                                                 const std::shared_ptr<DocumentsScreenModel>& parent = nullptr) {
        auto model = DocumentsScreenModel::make({m_settings, m_analytics, Queue::main()}, folder,
                                                ListingContent::everything, parent);
        model->reload();
        return model;
    }
    // Keeps the order of the rows, so comparing the result checks sorting as well as filtering.
    std::vector<std::string> shownNames(const DocumentsScreenModel& model) const {
        std::vector<std::string> names;
        for (const auto& row : model.sections.value().items) {
            names.push_back(row.name);
        }
        return names;
    }

    // Must stay ahead of the next two members: they are initialised in the order of declaration
    // and both take their paths from it.
    test::TemporaryDirectory m_home;
    fs::path m_documents = m_home.path() / "Documents";
    Settings m_settings{m_home.path() / "settings.json"};
    RecordingAnalytics m_analytics;
};

TEST_F(DocumentsScreenModelTest, AnOrderChosenThreeLevelsDownReordersEveryAncestorAndIsStored) {
    fs::create_directories(m_documents / "a" / "b" / "c");
    auto root = screen(m_documents);
    auto a = screen(m_documents / "a", root);
    auto b = screen(m_documents / "a" / "b", a);
    auto c = screen(m_documents / "a" / "b" / "c", b);

    // A newly chosen order starts ascending. Choosing the same one again turns the direction
    // round, and moving on to another order makes it ascending again, as the next two choices
    // show.
    c->selectOrder(OrderType::byDate);
    for (const auto& model : {root, a, b, c}) {
        EXPECT_EQ(model->orderType.value(), OrderType::byDate) << model->folder();
        EXPECT_TRUE(model->isOrderAscending.value());
    }
    c->selectOrder(OrderType::byDate);
    EXPECT_FALSE(root->isOrderAscending.value());
    b->selectOrder(OrderType::bySize);
    EXPECT_EQ(root->orderType.value(), OrderType::bySize);
    EXPECT_TRUE(root->isOrderAscending.value());
    // Screens deeper in the stack are not told; they read the settings when they are made.
    EXPECT_EQ(c->orderType.value(), OrderType::byDate);

    // One event for a choice, however many ancestors follow it. The direction is not part of it,
    // so the two choices of byDate look alike.
    EXPECT_EQ(m_analytics.events,
              (std::vector<std::string>{R"(Sorting Changed {"to":"byDate"})", R"(Sorting Changed {"to":"byDate"})",
                                        R"(Sorting Changed {"to":"bySize"})"}));
    // The last choice was bySize, which is stored as 1, with true for ascending.
    EXPECT_EQ(m_settings.integer(SettingsKey::fileOrdering), 1);
    EXPECT_TRUE(m_settings.boolean(SettingsKey::fileSorting));
    // The settings file holds them for the next start.
    Settings reopened(m_home.path() / "settings.json");
    // Made without a reload, so the order it shows comes from the settings alone and not from a
    // listing.
    auto later =
        DocumentsScreenModel::make({reopened, m_analytics, Queue::main()}, m_documents, ListingContent::everything, {});
    EXPECT_EQ(later->orderType.value(), OrderType::bySize);
}

TEST_F(DocumentsScreenModelTest, AStoredOrderOutOfRangeLeavesByNameButTheDirectionIsRead) {
    // No order has the number 7. Such a value is passed over, but the direction has its own key
    // and still counts.
    m_settings.set(SettingsKey::fileOrdering, std::int64_t{7});
    m_settings.set(SettingsKey::fileSorting, false);
    auto model = screen(m_documents);
    EXPECT_EQ(model->orderType.value(), OrderType::byName);
    EXPECT_FALSE(model->isOrderAscending.value());
}

TEST_F(DocumentsScreenModelTest, SearchRefiltersWithoutListingAndAListingSortsNewRows) {
    test::writeFile(m_documents / "report.pdf", "x");
    test::writeFile(m_documents / "notes.txt", "x");
    auto model = screen(m_documents);
    // The capitals still find report.pdf, so case does not matter in a search.
    model->setSearchText("PDF");
    EXPECT_EQ(shownNames(*model), (std::vector<std::string>{"report.pdf"}));
    // Written after the listing. Clearing the search brings back the two rows already known and
    // not this one, because a search filters the last listing and does not read the folder.
    test::writeFile(m_documents / "more.pdf", "x");
    model->setSearchText("");
    EXPECT_EQ(shownNames(*model), (std::vector<std::string>{"notes.txt", "report.pdf"}));
    model->notifyFolderChanged();
    EXPECT_EQ(shownNames(*model).size(), 2u); // later, not at once
    ASSERT_TRUE(test::runUntil([&] { return shownNames(*model).size() == 3; }));
    EXPECT_EQ(shownNames(*model), (std::vector<std::string>{"more.pdf", "notes.txt", "report.pdf"}));

    // The shown folder removed: no rows.
    fs::remove_all(m_documents);
    model->reload();
    EXPECT_TRUE(shownNames(*model).empty());
}

TEST_F(DocumentsScreenModelTest, AutoSelectHighlightsTheRowAfterATenthOfASecondForHalfASecond) {
    test::writeFile(m_documents / "movie.mp4", "x");
    auto model = screen(m_documents);
    std::vector<std::pair<std::optional<std::string>, DocumentsScreenModel::Clock::time_point>> seen;
    auto subscription = model->highlightedName.subscribe(
        [&](const auto& name) { seen.emplace_back(name, DocumentsScreenModel::Clock::now()); });
    // Drops whatever subscribing itself may have reported, so that the list holds just the changes
    // that follow.
    seen.clear();

    model->setAutoSelectFile("movie.mp4");
    // Taken before the listing starts, so the measured delay cannot come out shorter than the real
    // one. The checks below set lower bounds alone, as a busy machine may add to either time.
    const auto listed = DocumentsScreenModel::Clock::now();
    model->reload();
    // The name is used up by the listing itself, before the highlight appears, so a second listing
    // would not highlight the row again.
    EXPECT_FALSE(model->autoSelectFile());
    ASSERT_TRUE(test::runUntil([&] { return seen.size() == 2; }, 3s));
    EXPECT_EQ(seen[0].first, "movie.mp4");
    EXPECT_EQ(seen[1].first, std::nullopt);
    EXPECT_GE(seen[0].second - listed, 100ms);
    EXPECT_GE(seen[1].second - seen[0].second, 500ms);

    // A name that matches no row highlights nothing and is still used up.
    model->setAutoSelectFile("missing.mp4");
    model->reload();
    EXPECT_FALSE(model->autoSelectFile());
    // Longer than the 100 ms delay and the 500 ms highlight together, so a wrong highlight would
    // have been seen by now.
    test::mainLoop().runFor(700ms);
    EXPECT_EQ(seen.size(), 2u);
    // The callback writes into seen, which is destroyed before the model, so the subscription has
    // to end first.
    subscription.dispose();
}

TEST_F(DocumentsScreenModelTest, AListingDropsVanishedItemsFromTheSelection) {
    test::writeFile(m_documents / "keep.txt", "x");
    test::writeFile(m_documents / "gone.txt", "x");
    auto model = screen(m_documents);
    ASSERT_TRUE(model->selection().start(2));
    model->selection().selectAll(model->sections.value().items);
    ASSERT_EQ(model->selection().selectedFileUrls().size(), 2u);

    fs::remove(m_documents / "gone.txt");
    test::writeFile(m_documents / "new.txt", "x");
    model->reload();
    // gone.txt leaves the selection with its file. new.txt does not join it, although everything
    // had been selected before.
    EXPECT_EQ(model->selection().selectedList(), (std::vector<fs::path>{m_documents / "keep.txt"}));
    EXPECT_TRUE(model->selection().isSelecting());
}

} // namespace
} // namespace vorn
