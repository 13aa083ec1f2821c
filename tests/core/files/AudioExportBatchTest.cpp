/*
 * Runs AudioExportBatch mostly with fake media steps, to check order, naming and reporting, and
 * once with real clips made by ffmpeg. A batch walks the videos from a start index, puts its
 * results into a folder and reports through the overlay, alerts and analytics. The fakes write
 * text that names their input, so the contents of a result tell which steps produced it. The end
 * of a batch is seen from the overlay: the tests turn the main loop until it is no longer shown.
 */
#include "core/files/AudioExportBatch.h"

#include "tests/support/ArchiveFixtures.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using Tree = std::map<std::string, std::string>;

class AudioExportBatchTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder());
        std::filesystem::create_directories(caches());
        ProgressOverlay::install(m_overlay);
    }
    void TearDown() override { ProgressOverlay::install(nullptr); }

    std::filesystem::path folder() const { return m_dir.path() / "docs"; }
    // Handed to the batch as its place for intermediate files. It stays apart from folder() so
    // that leftovers can be told from results.
    std::filesystem::path caches() const { return m_dir.path() / "caches"; }

    // Fake media steps: a video named "silent..." has no sound, "broken..." fails, and
    // the MP3 encoder fails when `encoderFails` is set.
    AudioExportBatch::Dependencies fakes() {
        AudioExportSteps steps;
        steps.exportM4a = [](const std::filesystem::path& video,
                             const std::filesystem::path& m4a) -> AudioTrackExport::Result {
            // The outcome hangs on the file name alone and the video is never opened, so the fake
            // batches need no video files on disk.
            const auto name = video.filename().string();
            if (name.starts_with("silent")) {
                return tl::unexpected(AudioExportError{.code = AudioExportError::Code::noAudioTrack, .message = ""});
            }
            if (name.starts_with("broken")) {
                return tl::unexpected(AudioExportError{.code = AudioExportError::Code::failed, .message = ""});
            }
            // Each step puts its own name before the text it was given: a.mp4 becomes "m4a of
            // a.mp4", then "wav of m4a of a.mp4", and at last "mp3 of wav of m4a of a.mp4".
            test::writeFile(m4a, "m4a of " + name);
            return {};
        };
        steps.convertToWav = [](const std::filesystem::path& m4a, const std::filesystem::path& wav) {
            test::writeFile(wav, "wav of " + test::readFile(m4a));
            return true;
        };
        steps.convertWavToMp3 = [this](const std::filesystem::path& wav, const std::filesystem::path& mp3) {
            // Writes its output before it reports failure, so the failing case also shows that a
            // bad MP3 reaches neither the folder nor stays in the caches.
            test::writeFile(mp3, "mp3 of " + test::readFile(wav));
            // Read when the step runs, not when fakes() is called, through the captured fixture.
            return !encoderFails;
        };
        return {.analytics = m_analytics, .steps = steps, .caches = caches()};
    }

    // Starts a batch and returns once it is over, so callers can check the results directly. The
    // names become paths below "videos", which need not exist when the steps are fakes.
    void run(std::vector<std::string> names, std::size_t index, AudioExportFormat format,
             AudioExportBatch::Dependencies dependencies) {
        std::vector<std::filesystem::path> videos;
        for (const auto& name : names) {
            videos.push_back(m_dir.path() / "videos" / name);
        }
        AudioExportBatch::start(videos, index, format, folder(),
                                {.folderChanged = [this] { ++m_listings; },
                                 .presentAlert = [this](Alert alert) { m_alerts.push_back(alert); }},
                                std::move(dependencies));
        // A batch with nothing to do never shows the overlay, so the condition holds from the
        // start and the wait does not use up its minute.
        test::runUntil([this] { return !m_overlay->shown(); }, std::chrono::seconds(60));
    }

    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        for (const auto& alert : m_alerts) {
            texts.push_back(alert.title + ": " + alert.message);
        }
        return texts;
    }

    // Makes the fake MP3 step report failure; the M4A and WAV steps ignore it.
    bool encoderFails = false;
    test::TemporaryDirectory m_dir;
    std::shared_ptr<test::RecordingProgressOverlay> m_overlay = std::make_shared<test::RecordingProgressOverlay>();
    std::shared_ptr<test::RecordingAnalytics> m_analytics = std::make_shared<test::RecordingAnalytics>();
    std::vector<Alert> m_alerts;
    // Counts calls of folderChanged over all batches of one test.
    int m_listings = 0;
};

TEST_F(AudioExportBatchTest, ABatchExportsOneFileAfterAnotherAndStopsAtTheFirstFailure) {
    // One batch and what it must leave behind. The defaults mean an M4A export from the first
    // video with a working encoder, so a row names just what differs.
    struct Case {
        std::vector<std::string> videos;
        std::size_t index = 0;
        AudioExportFormat format = AudioExportFormat::m4a;
        bool encoderFails = false;
        std::vector<std::string> overlay;
        std::size_t events;
        std::vector<std::string> alerts;
        Tree folder;
    };
    const std::string failed = "Audio export failed: ";
    // The label gives the place in the whole list, not in the part that is run: three videos from
    // index 2 show "3/3" at once. A single video shows an empty label. The events count files
    // begun, the failing one included: a.mp4, silent.mp4, c.mkv gives 2 events and one alert,
    // keeps a.m4a and never reaches c.mkv. An empty list, or an index equal to its length, does
    // nothing at all.
    const Case cases[] = {
        {.videos = {"a.mp4", "b.mov", "c.mkv"},
         .overlay = {"show:", "show:1/3", "show:2/3", "show:3/3", "dismiss"},
         .events = 3,
         .alerts = {},
         .folder = {{"a.m4a", "m4a of a.mp4"}, {"b.m4a", "m4a of b.mov"}, {"c.m4a", "m4a of c.mkv"}}},
        {.videos = {"a.mp4", "silent.mp4", "c.mkv"},
         .overlay = {"show:", "show:1/3", "show:2/3", "dismiss"},
         .events = 2,
         .alerts = {failed + "No tracks found."},
         .folder = {{"a.m4a", "m4a of a.mp4"}}},
        {.videos = {"broken.mp4"},
         .overlay = {"show:", "show:", "dismiss"},
         .events = 1,
         .alerts = {failed + "Error occured while exporting audio."},
         .folder = {}},
        {.videos = {"a.mp4", "b.mp4"},
         .format = AudioExportFormat::mp3,
         .overlay = {"show:", "show:1/2", "show:2/2", "dismiss"},
         .events = 2,
         .alerts = {},
         .folder = {{"a.mp3", "mp3 of wav of m4a of a.mp4"}, {"b.mp3", "mp3 of wav of m4a of b.mp4"}}},
        {.videos = {"a.mp4", "b.mp4"},
         .format = AudioExportFormat::mp3,
         .encoderFails = true,
         .overlay = {"show:", "show:1/2", "dismiss"},
         .events = 1,
         .alerts = {failed + "Error occured while exporting audio."},
         .folder = {}},
        {.videos = {"a.mp4", "b.mp4", "c.mp4"},
         .index = 2,
         .overlay = {"show:", "show:3/3", "dismiss"},
         .events = 1,
         .alerts = {},
         .folder = {{"c.m4a", "m4a of c.mp4"}}},
        {.videos = {}, .overlay = {}, .events = 0, .alerts = {}, .folder = {}},
        {.videos = {"a.mp4"}, .index = 1, .overlay = {}, .events = 0, .alerts = {}, .folder = {}},
    };
    for (const auto& c : cases) {
        // Results of the row before would take the names, and a.m4a would come out as a(1).m4a.
        std::filesystem::remove_all(folder());
        std::filesystem::create_directories(folder());
        // The recorders only ever add to their lists, so a row needs new ones. This has to happen
        // before fakes() is called, because it copies the analytics pointer it finds at that
        // moment.
        m_overlay = std::make_shared<test::RecordingProgressOverlay>();
        ProgressOverlay::install(m_overlay);
        m_analytics = std::make_shared<test::RecordingAnalytics>();
        m_alerts.clear();
        encoderFails = c.encoderFails;
        run(c.videos, c.index, c.format, fakes());
        // front() must not be called on an empty list, hence the fixed label for that row.
        const auto label = c.videos.empty() ? std::string("none") : c.videos.front() + "..";
        EXPECT_EQ(m_overlay->calls(), c.overlay) << label;
        EXPECT_EQ(m_analytics->events("Audio Exported").size(), c.events) << label;
        EXPECT_EQ(alertTexts(), c.alerts) << label;
        EXPECT_EQ(test::treeOf(folder()), c.folder) << label;
        EXPECT_TRUE(test::treeOf(caches()).empty()) << label;
    }
}

TEST_F(AudioExportBatchTest, ResultsNeverReplaceAFileAndAGoneScreenStillEndsTheOverlay) {
    test::writeFile(folder() / "clip.m4a", "mine");
    // Neither callback is given, as when the screen has gone away. The second video fails, so
    // there is an alert that nobody can present, and the overlay must be dismissed all the same.
    AudioExportBatch::start({m_dir.path() / "clip.mp4", m_dir.path() / "silent.mp4"}, 0, AudioExportFormat::m4a,
                            folder(), {}, fakes());
    // Before its first call the overlay is not shown either, so the list of calls must have grown
    // as well for this to mean that the batch is over.
    ASSERT_TRUE(test::runUntil([this] { return !m_overlay->shown() && !m_overlay->calls().empty(); }));
    EXPECT_EQ(test::treeOf(folder()), (Tree{{"clip.m4a", "mine"}, {"clip(1).m4a", "m4a of clip.mp4"}}));
}

TEST_F(AudioExportBatchTest, RealMediaBecomesM4aAndMp3AndASilentVideoHasNoTracks) {
    const auto videos = m_dir.path() / "videos";
    std::filesystem::create_directories(videos);
    const auto quiet = " -hide_banner -loglevel error -y ";
    // One second of a small test picture with a 440 Hz tone. The second clip is made without a
    // sound input and so has no audio track.
    ASSERT_EQ(test::shell("ffmpeg" + std::string(quiet) +
                          "-f lavfi -i testsrc=size=64x64:rate=10 -f lavfi -i sine=frequency=440 -t 1 "
                          "-c:v libx264 -c:a aac -shortest " +
                          (videos / "clip.mp4").string()),
              0);
    ASSERT_EQ(test::shell("ffmpeg" + std::string(quiet) + "-f lavfi -i testsrc=size=64x64:rate=10 -t 1 -c:v libx264 " +
                          (videos / "silent.mp4").string()),
              0);
    // No steps are set, so the batch runs with its default ones. The value is copied into each run
    // and can be used again.
    AudioExportBatch::Dependencies media{.analytics = m_analytics, .caches = caches()};
    run({"clip.mp4"}, 0, AudioExportFormat::m4a, media);
    // The same export once more must keep the first result and add clip(1).m4a.
    run({"clip.mp4"}, 0, AudioExportFormat::m4a, media);
    run({"clip.mp4"}, 0, AudioExportFormat::mp3, media);
    run({"silent.mp4"}, 0, AudioExportFormat::mp3, media);
    std::vector<std::string> names;
    for (const auto& [name, contents] : test::treeOf(folder())) {
        names.push_back(name);
        // Tells real audio from a file that is empty or holds little more than a header.
        EXPECT_GT(std::filesystem::file_size(folder() / name), 1000U) << name;
    }
    // The names come in byte order, where "(" sorts before "."; that puts clip(1).m4a ahead of
    // clip.m4a.
    EXPECT_EQ(names, (std::vector<std::string>{"clip(1).m4a", "clip.m4a", "clip.mp3"}));
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Audio export failed: No tracks found."}));
    EXPECT_TRUE(test::treeOf(caches()).empty());
    // Four runs but three listings: the silent video changes nothing in the folder and so does not
    // report a change.
    EXPECT_EQ(m_listings, 3);
}

} // namespace
} // namespace vorn
