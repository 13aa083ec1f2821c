#include "core/app/Engine.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorn {
namespace {

using namespace std::chrono_literals;

// A paused single-part download with nothing received yet.
DownloadEntry pausedRecord(std::int64_t id) {
    DownloadEntry record;
    record.id = id;
    record.url = "http://127.0.0.1:9/report.pdf";
    record.filename = "report.pdf";
    record.savePath = "/report.pdf";
    record.creationToken = "token-" + std::to_string(id);
    record.setStatus(DownloadStatus::paused);
    record.requests.push_back(RequestEntry{});
    return record;
}

TEST(EngineTest, OwnsItsPartsAndTheSharedAccessorsAnswerWithThemWhileItLives) {
    std::weak_ptr<DownloadManager> manager;
    std::weak_ptr<DownloadTaskStore> store;
    {
        auto parts = Engine::Parts::standard();
        manager = parts.downloadManager;
        store = parts.downloadTaskStore;
        const Engine engine(std::move(parts));
        EXPECT_EQ(DownloadManager::shared().get(), &engine.downloadManager());
        EXPECT_EQ(DownloadTaskStore::shared().get(), &engine.downloadTaskStore());
        EXPECT_EQ(&NetworkHelper::shared(), &engine.networkHelper());
        EXPECT_EQ(&engine.settings(), &Settings::shared());
    }
    EXPECT_TRUE(manager.expired());
    EXPECT_TRUE(store.expired());
    EXPECT_TRUE(DownloadTaskStore::shared()->loadAll().empty()); // the store that keeps nothing
}

// The launch's hand-overs reach the engine's own parts: a record written by one engine
// comes back in the next one's manager, and leaving calls back once the downloads are saved.
TEST(EngineTest, TheLaunchRestoresWhatTheLastEngineStoredAndLeavingCallsBack) {
    {
        Engine first;
        first.downloadTaskStore().save(pausedRecord(7));
        first.shutDown();
    }
    Engine engine;
    auto services = AppServices::withLocalClients();
    engine.wireLaunch(services, 1s);
    EXPECT_EQ(services.settings, &engine.settings());
    ASSERT_TRUE(services.restoreDownloads && services.beforeQuit && services.startNetworkHelper &&
                services.stopNetworkHelper);

    services.restoreDownloads();
    ASSERT_EQ(engine.downloadManager().downloadTasks.count(7), 1U);
    EXPECT_EQ(engine.downloadManager().downloadTasks.at(7)->fileName.value(), "report.pdf");

    services.stopNetworkHelper();
    EXPECT_EQ(engine.networkHelper().serverState(), ServerState::disabled);
    bool left = false;
    services.beforeQuit([&] { left = true; });
    EXPECT_TRUE(test::runUntil([&] { return left; }));
}

} // namespace
} // namespace vorn
