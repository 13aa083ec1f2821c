/*
 * Drives MusicPlayer with a scripted audio player, so position, end, errors and length change when
 * a test says so rather than with real playback. Opening a file builds the queue from its folder
 * and loads the file through the factory. Transport calls, remote commands, route changes and
 * engine callbacks then act on that state, and the tests compare what MusicPlayer publishes with
 * what the fake engine was told. Tests of the progress timer and of route changes also need the
 * main loop to run.
 */
#include "core/player/MusicPlayer.h"

#include "core/foundation/Debug.h"
#include "tests/support/FakeAudioPlayer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vorn;
using namespace std::chrono_literals;

namespace {

// Counts finished tracks. Tests that loop over cases set the count back to zero after each one.
class CountingDelegate final : public MusicPlayerDelegate {
public:
    void playerDidFinishTrack() override { ++finished; }
    int finished = 0;
};

class MusicPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        // The text file lies in the same folder to show that the queue takes in only the songs.
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "notes.txt"}) {
            test::writeFile(folder.path() / name, "");
        }
        // Ordering and sorting are pinned, so the queue is a, b, c and tests can rely on its
        // indexes.
        settings.set(SettingsKey::fileOrdering, std::int64_t{0});
        settings.set(SettingsKey::fileSorting, true);
        player.setDelegate(&delegate);
    }

    std::filesystem::path file(const std::string& name) const { return folder.path() / name; }
    // An empty string stands for no current file, so the result can be compared without a check.
    std::string currentName() const { return player.currentFile() ? player.currentFile()->filename().string() : ""; }
    // Looks up the loaded player on each call, because a load replaces it. A reference kept across
    // a load would point to the old player.
    test::FakeAudioPlayer& audio() const {
        auto* current = audioFactory.current();
        EXPECT_NE(current, nullptr);
        return *current;
    }
    // Leaving out the position sends a command without a time, which the position command must
    // refuse.
    RemoteCommandStatus send(RemoteCommand command, std::optional<double> position = std::nullopt) {
        return commands.send({.command = command, .positionTime = position});
    }
    // Opens `name` as the file manager does, then waits paused at `seconds`.
    void openAt(const std::string& name, double seconds, PlaybackStart start = PlaybackStart::playing) {
        player.openFile(file(name));
        // A fatal assertion in a helper leaves only the helper; the test that called it goes on.
        ASSERT_TRUE(player.hasPlayer());
        player.interruptPlayback();
        // The interruption silences the audio but keeps the state playing, so the seek starts the
        // audio again. A test that wants a paused player therefore needs the explicit pause below.
        player.seek(seconds);
        if (start == PlaybackStart::paused) {
            player.pause();
        }
    }

    test::TemporaryDirectory folder;
    // Kept apart from the songs, so the settings file does not turn up in the folder the queue is
    // built from.
    test::TemporaryDirectory settingsFolder;
    Settings settings{settingsFolder.path() / "settings.json"};
    // A script set for a file name decides that file's length, channels and powers; other files
    // use the default script, which lasts 10 seconds. Scripts must be set before the file is
    // opened.
    test::FakeAudioPlayerFactory audioFactory;
    RemoteCommandCenter commands;
    NowPlayingInfoCenter nowPlaying;
    RouteChangeCenter routes;
    // Keyed by file name without the folder. Names that are not entered read as songs without
    // tags.
    std::map<std::string, SongTags> tags;
    CountingDelegate delegate;
    // Declared last because it refers to the members above: it is built after them and destroyed
    // before them. The fixed seed makes a shuffle come out the same in each run.
    MusicPlayer player{{.makeAudioPlayer = audioFactory.factory(),
                        .remoteCommands = commands,
                        .nowPlaying = nowPlaying,
                        .routeChanges = routes,
                        .settings = settings,
                        .readTags =
                            [this](const std::filesystem::path& path) {
                                const auto found = tags.find(path.filename().string());
                                return found == tags.end() ? SongTags{} : found->second;
                            },
                        .shuffleSeed = 1}};
};

TEST_F(MusicPlayerTest, openingAFileQueuesItsFolderAndPlaysIt) {
    tags["b.mp3"] = {.title = "Bee", .artist = std::nullopt};
    player.openFile(file("b.mp3"));
    // Three of the four files: the text file is left out.
    ASSERT_EQ(player.playQueue().size(), 3U);
    EXPECT_EQ(player.playQueue()[0].filename(), "a.mp3");
    EXPECT_EQ(player.queueIndex(), 1U);
    EXPECT_TRUE(player.isPlaying().value());
    EXPECT_TRUE(audio().isPlaying());
    EXPECT_TRUE(player.isObservingPlayer());
    EXPECT_EQ(player.duration().value(), 10.0);
    // The title comes from the tags, while the missing artist is filled in with the fixed text.
    EXPECT_EQ(player.metaData().value(), (SongMetaData{.title = "Bee", .artist = "Unknown Artist"}));
    for (const auto command : {RemoteCommand::play, RemoteCommand::pause, RemoteCommand::changePlaybackPosition,
                               RemoteCommand::nextTrack, RemoteCommand::previousTrack}) {
        EXPECT_TRUE(commands.isEnabled(command));
        EXPECT_EQ(commands.targetCount(command), 1U);
    }
    // Installing again replaces the handlers rather than adding more.
    player.openFile(file("a.mp3"));
    EXPECT_EQ(commands.targetCount(RemoteCommand::play), 1U);
    // The first player has been released by the time the second is loaded.
    EXPECT_EQ(audioFactory.alive(), 1U);
}

TEST_F(MusicPlayerTest, transportKeepsPlayerTimerAndLevelsInStep) {
    // On the scale from -30 to -5 dB, -17.5 gives 12.5/25 = 0.5, and -40 lies below the scale and
    // gives 0.
    audioFactory.defaultScript.powers = {-17.5F, -40.0F};
    player.openFile(file("a.mp3"));
    audio().advance(2.0);
    // Moving the fake's position publishes nothing by itself. The observer's timer has to fire in
    // the main loop to pass on levels and time.
    ASSERT_TRUE(test::runUntil([&] { return player.channelPower().value()[0] > 0; }, 2s));
    EXPECT_EQ(player.channelPower().value(), (std::array<float, 2>{0.5F, 0.0F}));
    EXPECT_DOUBLE_EQ(player.currentTime().value(), 2.0);

    // An interruption stops the audio and the timer and clears the levels, but the published state
    // stays playing. That is how the next seek knows it should resume.
    player.interruptPlayback();
    EXPECT_TRUE(player.isPlaying().value());
    EXPECT_FALSE(audio().isPlaying());
    EXPECT_FALSE(player.isObservingPlayer());
    EXPECT_EQ(player.channelPower().value(), (std::array<float, 2>{0.0F, 0.0F}));

    player.seek(4.0);
    EXPECT_TRUE(audio().isPlaying());
    EXPECT_TRUE(player.isObservingPlayer());
    EXPECT_DOUBLE_EQ(player.currentTime().value(), 4.0);
    // The target of a seek is published separately from the running position.
    EXPECT_DOUBLE_EQ(player.seeked().value(), 4.0);

    // Unlike an interruption, a pause also clears the playing state, so a later seek has nothing
    // to resume.
    player.pause();
    EXPECT_FALSE(player.isPlaying().value());
    EXPECT_FALSE(audio().isPlaying());
    EXPECT_FALSE(player.isObservingPlayer());
    // A seek while paused moves the position and stays paused.
    player.seek(1.0);
    EXPECT_FALSE(audio().isPlaying());
    EXPECT_DOUBLE_EQ(audio().currentTime(), 1.0);
}

TEST_F(MusicPlayerTest, levelsFollowThePowerOfEachChannel) {
    struct PowerCase {
        float decibels;
        float level;
    };
    // The level is (dB + 30) / 25, held between 0 and 1: -9 gives 21/25 = 0.84. NaN needs care of
    // its own, since it compares false with both bounds and would slip through a plain clamp.
    for (const auto& c :
         {PowerCase{-31.0F, 0.0F}, PowerCase{-30.0F, 0.0F}, PowerCase{-17.5F, 0.5F}, PowerCase{-9.0F, 0.84F},
          PowerCase{-5.0F, 1.0F}, PowerCase{0.0F, 1.0F}, PowerCase{std::nanf(""), 0.0F}}) {
        EXPECT_NEAR(levelForPower(c.decibels), c.level, 1e-6) << c.decibels;
    }
    // One channel gives its level twice.
    audioFactory.scripts["a.mp3"] = {.duration = 10.0, .channels = 1, .powers = {-17.5F, -160.0F}};
    player.openFile(file("a.mp3"));
    // Called directly, so the test need not wait for the timer.
    player.updatePlaybackProgress();
    EXPECT_EQ(player.channelPower().value(), (std::array<float, 2>{0.5F, 0.5F}));
    // Nothing is measured while paused.
    player.pause();
    // The engine's own count shows whether it was asked to measure; unchanged levels alone would
    // not.
    const int updates = audio().meterUpdates();
    player.updatePlaybackProgress();
    EXPECT_EQ(audio().meterUpdates(), updates);
}

TEST_F(MusicPlayerTest, seekingNearTheEndCountsAsTheEnd) {
    struct SeekCase {
        std::optional<double> duration = std::nullopt;
        double target = 0;
        bool ends = false;
    };
    // The end begins 0.2 s before the duration, and that point counts as reached: with 10.0 the
    // limit is 9.8, so 9.8 ends the track and 9.7 does not. A target past the duration ends it as
    // well.
    for (const auto& c : {SeekCase{.duration = 10.0, .target = 9.85, .ends = true},
                          SeekCase{.duration = 10.0, .target = 9.8, .ends = true},
                          SeekCase{.duration = 10.0, .target = 9.7, .ends = false},
                          SeekCase{.duration = 10.0, .target = 12.0, .ends = true},
                          // An unknown length has no end to reach.
                          SeekCase{.duration = std::nullopt, .target = 9.9, .ends = false}}) {
        SCOPED_TRACE(c.target);
        // Set before the file is opened, because the script is applied when the player is made.
        audioFactory.defaultScript.duration = c.duration;
        openAt("a.mp3", 1.0);
        player.interruptPlayback();
        player.seek(c.target);
        // Reaching the end by seeking does what a played-out track does: it moves on to the next
        // file and reports one finish.
        EXPECT_EQ(currentName(), c.ends ? "b.mp3" : "a.mp3");
        EXPECT_EQ(delegate.finished, c.ends ? 1 : 0);
        delegate.finished = 0;
    }
}

TEST_F(MusicPlayerTest, theEndOfATrackRepeatsMovesOnOrStops) {
    // The start file and playing state are set up first, then repeat and the deletions, and then
    // the track ends. The expected fields describe the state after that.
    struct EndCase {
        std::string label;
        std::string start;
        bool repeat;
        bool playing;
        // Files removed after the queue was built, so they are still listed in it.
        std::vector<std::string> deleted = {};
        std::string expected;
        bool expectPlaying = false;
    };
    for (const auto& c : {
             EndCase{.label = "repeat",
            .start = "a.mp3",
            .repeat = true,
            .playing = true,
            .expected = "a.mp3",
            .expectPlaying = true},
             EndCase{.label = "next playing",
             .start = "a.mp3",
             .repeat = false,
             .playing = true,
             .expected = "b.mp3",
             .expectPlaying = true},
             EndCase{.label = "next paused",
             .start = "a.mp3",
             .repeat = false,
             .playing = false,
             .expected = "b.mp3",
             .expectPlaying = false},
             EndCase{.label = "deleted next skipped",
             .start = "a.mp3",
             .repeat = false,
             .playing = true,
             .deleted = {"b.mp3"},
             .expected = "c.mp3",
             .expectPlaying = true},
             EndCase{.label = "last stops",
             .start = "c.mp3",
             .repeat = false,
             .playing = true,
             .expected = "c.mp3",
             .expectPlaying = false},
         }) {
        SCOPED_TRACE(c.label);
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
            // Restores what an earlier case deleted, so that each case starts with the full
            // folder.
            test::writeFile(file(name), "");
        }
        openAt(c.start, 3.0, c.playing ? PlaybackStart::playing : PlaybackStart::paused);
        player.setRepeat(c.repeat);
        for (const auto& name : c.deleted) {
            // Removed only after opening. The skip therefore depends on a check made while moving
            // on, not on the queue having been built without the file.
            std::filesystem::remove(file(name));
        }
        // Taken just before the end, so that the loads caused by the end can be told apart from
        // those of the setup.
        const auto loads = audioFactory.opened().size();
        // Acts as if the engine had played to the end. This may load another file, so the lines
        // below fetch the player anew.
        audio().finish();
        EXPECT_EQ(currentName(), c.expected);
        EXPECT_EQ(player.isPlaying().value(), c.expectPlaying);
        EXPECT_EQ(audio().isPlaying(), c.expectPlaying);
        // One finish is reported whether the track repeats, moves on or stops.
        EXPECT_EQ(delegate.finished, 1);
        // Repeating or stopping on the same file reuses the loaded player instead of opening the
        // file again.
        if (c.expected == c.start) {
            EXPECT_EQ(audioFactory.opened().size(), loads) << "no new load";
        }
        if (c.label == "repeat") {
            EXPECT_DOUBLE_EQ(player.currentTime().value(), 0.0);
        }
        // After the last track the position rests at its end rather than jumping back to zero.
        if (c.label == "last stops") {
            EXPECT_DOUBLE_EQ(player.currentTime().value(), player.duration().value());
        }
        delegate.finished = 0;
        // Repeat belongs to the player, not to the loaded file, so it would carry over into the
        // next case.
        player.setRepeat(false);
    }
}

TEST_F(MusicPlayerTest, playAfterTheEndRestartsTheLastTrack) {
    // c.mp3 is last in the queue, so its end stops playback instead of loading another file.
    openAt("c.mp3", 9.0);
    audio().finish();
    ASSERT_FALSE(player.isPlaying().value());
    EXPECT_DOUBLE_EQ(player.currentTime().value(), 10.0);
    // The position still stands at 10.0, so play has to go back to zero first; otherwise it would
    // start at the end.
    EXPECT_EQ(send(RemoteCommand::play), RemoteCommandStatus::success);
    EXPECT_TRUE(audio().isPlaying());
    EXPECT_DOUBLE_EQ(player.currentTime().value(), 0.0);
}

TEST_F(MusicPlayerTest, repeatOfAVeryShortTrackRestartsOnce) {
    audioFactory.defaultScript.duration = 0.15;
    player.openFile(file("a.mp3"));
    player.setRepeat(true);
    // Every position of this track lies within 0.2 s of its end.
    player.interruptPlayback();
    // With a length of 0.15 the end zone begins at -0.05, so even a seek to zero counts as the
    // end. The rewind for the repeat must not be judged by the same rule, or it would end the
    // track again without stopping.
    player.seek(0);
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(currentName(), "a.mp3");
    EXPECT_TRUE(audio().isPlaying());
    EXPECT_DOUBLE_EQ(audio().currentTime(), 0.0);
    // An end reported by the engine is counted as well, and the track starts over once more.
    audio().finish();
    EXPECT_EQ(delegate.finished, 2);
    EXPECT_TRUE(audio().isPlaying());
}

TEST_F(MusicPlayerTest, commandsAnswerSuccessOrFailure) {
    // A case opens the start file at the given second and state, removes the deleted files and
    // sends one command. The remaining fields are the expected answer and the state after it.
    struct CommandCase {
        std::string label;
        std::string start;
        double at;
        PlaybackStart state;
        RemoteCommand command;
        std::optional<double> position = std::nullopt;
        std::vector<std::string> deleted = {};
        RemoteCommandStatus status = RemoteCommandStatus::success;
        std::string expected;
        // Left empty where the case makes no claim about the position.
        std::optional<double> expectedTime = std::nullopt;
        bool expectPlaying = false;
    };
    using enum RemoteCommand;
    constexpr auto OK = RemoteCommandStatus::success;
    constexpr auto FAILED = RemoteCommandStatus::commandFailed;
    constexpr auto PLAYING = PlaybackStart::playing;
    constexpr auto PAUSED = PlaybackStart::paused;
    // Play fails while playing and pause fails while paused, since neither would change anything.
    // Previous goes to the file before up to and including 5.0 s, but restarts the current one at
    // 5.01 s or when no file comes before it. Moving to another file keeps the playing or paused
    // state.
    for (const auto& c : {
             CommandCase{.label = "play while paused",
            .start = "a.mp3",
            .at = 1,
            .state = PAUSED,
            .command = play,
            .status = OK,
            .expected = "a.mp3",
            .expectPlaying = true},
             CommandCase{.label = "play while playing",
             .start = "a.mp3",
             .at = 1,
             .state = PLAYING,
             .command = play,
             .status = FAILED,
             .expected = "a.mp3",
             .expectPlaying = true},
             CommandCase{.label = "pause while playing",
             .start = "a.mp3",
             .at = 1,
             .state = PLAYING,
             .command = pause,
             .status = OK,
             .expected = "a.mp3",
             .expectPlaying = false},
             CommandCase{.label = "pause while paused",
             .start = "a.mp3",
             .at = 1,
             .state = PAUSED,
             .command = pause,
             .status = FAILED,
             .expected = "a.mp3",
             .expectPlaying = false},
             CommandCase{.label = "position",
             .start = "a.mp3",
             .at = 1,
             .state = PLAYING,
             .command = changePlaybackPosition,
             .position = 6.5,
             .status = OK,
             .expected = "a.mp3",
             .expectedTime = 6.5,
             .expectPlaying = true},
             CommandCase{.label = "position without a time",
             .start = "a.mp3",
             .at = 1,
             .state = PLAYING,
             .command = changePlaybackPosition,
             .status = FAILED,
             .expected = "a.mp3",
             .expectedTime = 1,
             .expectPlaying = true},
             CommandCase{.label = "next",
             .start = "a.mp3",
             .at = 1,
             .state = PAUSED,
             .command = nextTrack,
             .status = OK,
             .expected = "b.mp3",
             .expectPlaying = false},
             CommandCase{.label = "next skips a deleted file",
             .start = "a.mp3",
             .at = 1,
             .state = PLAYING,
             .command = nextTrack,
             .deleted = {"b.mp3"},
             .status = OK,
             .expected = "c.mp3",
             .expectPlaying = true},
             CommandCase{.label = "next on the last",
             .start = "c.mp3",
             .at = 1,
             .state = PLAYING,
             .command = nextTrack,
             .status = FAILED,
             .expected = "c.mp3",
             .expectedTime = 1,
             .expectPlaying = true},
             CommandCase{.label = "previous at 5.0 s",
             .start = "b.mp3",
             .at = 5.0,
             .state = PLAYING,
             .command = previousTrack,
             .status = OK,
             .expected = "a.mp3",
             .expectedTime = 0,
             .expectPlaying = true},
             CommandCase{.label = "previous at 5.01 s restarts",
             .start = "b.mp3",
             .at = 5.01,
             .state = PLAYING,
             .command = previousTrack,
             .status = OK,
             .expected = "b.mp3",
             .expectedTime = 0,
             .expectPlaying = true},
             CommandCase{.label = "previous on the first restarts",
             .start = "a.mp3",
             .at = 3,
             .state = PAUSED,
             .command = previousTrack,
             .status = OK,
             .expected = "a.mp3",
             .expectedTime = 0,
             .expectPlaying = false},
             CommandCase{.label = "previous paused loads paused",
             .start = "c.mp3",
             .at = 3,
             .state = PAUSED,
             .command = previousTrack,
             .deleted = {"b.mp3"},
             .status = OK,
             .expected = "a.mp3",
             .expectPlaying = false},
         }) {
        SCOPED_TRACE(c.label);
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
            test::writeFile(file(name), "");
        }
        // Loads the file again for each case, so the queue and the state do not depend on the case
        // before.
        openAt(c.start, c.at, c.state);
        for (const auto& name : c.deleted) {
            // The queue already lists these files, so next and previous have to pass over them
            // while walking.
            std::filesystem::remove(file(name));
        }
        // Cleared after the setup, so whatever is found at the end was written by the command
        // itself.
        nowPlaying.setNowPlayingInfo(std::nullopt);
        EXPECT_EQ(send(c.command, c.position), c.status);
        EXPECT_EQ(currentName(), c.expected);
        EXPECT_EQ(player.isPlaying().value(), c.expectPlaying);
        EXPECT_EQ(audio().isPlaying(), c.expectPlaying);
        if (c.expectedTime) {
            // Reads the engine's position, not the published one, to show that the seek reached
            // the engine.
            EXPECT_DOUBLE_EQ(audio().currentTime(), *c.expectedTime);
        }
        // Only a command that succeeded writes the now-playing information.
        EXPECT_EQ(nowPlaying.nowPlayingInfo().value().has_value(), c.status == OK);
    }
}

TEST_F(MusicPlayerTest, withoutAPlayerEveryCommandFails) {
    // Installs the handlers by hand, as no file is opened. The failures then come from the missing
    // player, not from commands without a target.
    player.setupRemoteCommands();
    for (const auto command : {RemoteCommand::play, RemoteCommand::pause, RemoteCommand::changePlaybackPosition,
                               RemoteCommand::nextTrack, RemoteCommand::previousTrack}) {
        // The position is supplied so that the position command cannot fail merely for want of a
        // time.
        EXPECT_EQ(send(command, 1.0), RemoteCommandStatus::commandFailed);
    }
    // No command may try to load something on its own.
    EXPECT_TRUE(audioFactory.opened().empty());
}

TEST_F(MusicPlayerTest, losingAnExternalOutputPausesPlayback) {
    const std::vector<AudioOutput> headphones{{.portType = AudioPortType::headphones, .name = "Headphones"}};
    const std::vector<AudioOutput> speaker{{.portType = AudioPortType::builtInSpeaker, .name = "Speaker"}};
    struct RouteCase {
        std::string label;
        RouteChange change;
        bool playing;
        bool pauses;
    };
    // Playback pauses only when three things hold together: the reason is a lost device, the
    // previous outputs were known and external, and music was playing. Each of the other cases
    // breaks one of these conditions.
    for (const auto& c : {
             RouteCase{.label = "headphones gone while playing",
            .change = {.reason = RouteChangeReason::oldDeviceUnavailable, .previousOutputs = headphones},
            .playing = true,
            .pauses = true},
             RouteCase{.label = "headphones gone while paused",
             .change = {.reason = RouteChangeReason::oldDeviceUnavailable, .previousOutputs = headphones},
             .playing = false,
             .pauses = false},
             RouteCase{.label = "a new device",
             .change = {.reason = RouteChangeReason::newDeviceAvailable, .previousOutputs = headphones},
             .playing = true,
             .pauses = false},
             RouteCase{.label = "only the speaker before",
             .change = {.reason = RouteChangeReason::oldDeviceUnavailable, .previousOutputs = speaker},
             .playing = true,
             .pauses = false},
             RouteCase{.label = "no previous route",
             .change = {.reason = RouteChangeReason::oldDeviceUnavailable, .previousOutputs = std::nullopt},
             .playing = true,
             .pauses = false},
             RouteCase{.label = "no reason",
             .change = {.reason = std::nullopt, .previousOutputs = headphones},
             .playing = true,
             .pauses = false},
         }) {
        SCOPED_TRACE(c.label);
        openAt("a.mp3", 1.0, c.playing ? PlaybackStart::playing : PlaybackStart::paused);
        // Posted from the thread that watches the outputs; handled on the main queue.
        std::thread([&] { routes.post(c.change); }).join();
        // The posting thread has been joined, so its work is already waiting on the main queue.
        // Nothing is handled until the loop runs it.
        test::mainLoop().drain();
        EXPECT_EQ(player.isPlaying().value(), c.playing && !c.pauses);
        EXPECT_EQ(audio().isPlaying(), c.playing && !c.pauses);
    }
}

TEST_F(MusicPlayerTest, aFailedLoadLeavesNothingPlaying) {
    // The fake factory refuses this name, as a real engine would refuse a damaged file.
    audioFactory.unplayable = {"b.mp3"};
    tags["a.mp3"] = {.title = "Song A", .artist = "Band"};
    player.openFile(file("a.mp3"));
    // Position, tags and now-playing information are filled first, so that the checks below can
    // tell cleared values from values never set.
    audio().advance(4.0);
    player.updatePlaybackProgress();
    player.updateNowPlayingInfo();
    ASSERT_TRUE(nowPlaying.nowPlayingInfo().value().has_value());

    // Starts listening before the command, since the message is written during the load.
    DebugCapture log;
    // The answer says that the player moved on to the next file, not that this file could be
    // played.
    EXPECT_EQ(send(RemoteCommand::nextTrack), RemoteCommandStatus::success);
    EXPECT_EQ(currentName(), "b.mp3");
    EXPECT_FALSE(player.hasPlayer());
    // The player of a.mp3 is released even though no new one takes its place.
    EXPECT_EQ(audioFactory.alive(), 0U);
    EXPECT_FALSE(player.isObservingPlayer());
    EXPECT_FALSE(player.isPlaying().value());
    EXPECT_EQ(player.channelPower().value(), (std::array<float, 2>{0.0F, 0.0F}));
    EXPECT_EQ(player.currentTime().value(), 0.0);
    EXPECT_EQ(player.duration().value(), 0.0);
    // The title now comes from the new file's name, so nothing of "Song A" remains.
    EXPECT_EQ(player.metaData().value(), (SongMetaData{.title = "b", .artist = "Unknown Artist"}));
    EXPECT_FALSE(nowPlaying.nowPlayingInfo().value().has_value());
    EXPECT_TRUE(log.contains("cannot play")) << "the reason is logged";
    // The screen's next button still walks on from the broken file.
    EXPECT_TRUE(player.goToNext());
    EXPECT_EQ(currentName(), "c.mp3");
    EXPECT_TRUE(player.hasPlayer());
}

TEST_F(MusicPlayerTest, aCurrentFileOutsideTheQueueStartsTheNextWalkAtTheFirstItem) {
    player.openFile(file("notes.txt"));
    EXPECT_EQ(player.playQueue().size(), 3U);
    // The opened file is not among the three songs, so it has no index, yet the queue of its
    // folder is built all the same.
    EXPECT_EQ(player.queueIndex(), std::nullopt);
    EXPECT_TRUE(player.goToNext());
    EXPECT_EQ(currentName(), "a.mp3");
    EXPECT_EQ(player.queueIndex(), 0U);
}

TEST_F(MusicPlayerTest, anotherSpellingOfTheFolderStillFindsTheCurrentFile) {
    // The path contains an extra "." and so differs as text from the one in the queue. The index
    // is found only if the two spellings are treated as the same file.
    player.openFile(folder.path() / "." / "b.mp3");
    EXPECT_EQ(player.queueIndex(), 1U);
}

TEST_F(MusicPlayerTest, theSeekEndStepRewindsOnlyThePlayerThatEnded) {
    openAt("a.mp3", 2.0);
    player.interruptPlayback();
    // 9.9 lies within the last 0.2 s of a 10-second track, so the seek ends a.mp3 and loads b.mp3
    // in the same call.
    player.seek(9.9);
    ASSERT_EQ(currentName(), "b.mp3");
    // Any rewinding after the end belongs to the player that ended. By this point the loaded
    // player is already the new one, and it must not receive a seek.
    EXPECT_EQ(audio().seekCount(), 0) << "the next file starts where it starts";
    EXPECT_TRUE(audio().isPlaying());
}

TEST_F(MusicPlayerTest, endsOfAPlayerNoLongerLoadedChangeNothing) {
    player.openFile(file("a.mp3"));
    test::FakeAudioPlayerFactory otherFactory;
    // Comes from a factory of its own, so it never becomes the loaded player, yet it reports to
    // the same delegate. This stands for callbacks that arrive late from a player already
    // replaced.
    test::FakeAudioPlayer stranger(otherFactory, file("c.mp3"), {});
    stranger.setDelegate(&player);
    // End, error and a new length all carry their sender, and each has to be ignored when the
    // sender is not the loaded player.
    stranger.finish();
    stranger.fail("broken");
    stranger.changeDuration(99.0);
    EXPECT_EQ(currentName(), "a.mp3");
    EXPECT_TRUE(player.isPlaying().value());
    EXPECT_EQ(player.duration().value(), 10.0);
    EXPECT_EQ(delegate.finished, 0);
}

TEST_F(MusicPlayerTest, theDurationFollowsTheEngineWhenItWasUnknown) {
    // The engine does not know the length when the file opens, as can happen with files that do
    // not state it.
    audioFactory.defaultScript.duration = std::nullopt;
    player.openFile(file("a.mp3"));
    // An unknown length is published as zero, which must not be taken for a real end at zero.
    EXPECT_EQ(player.duration().value(), 0.0);
    audio().advance(3.0);
    player.updatePlaybackProgress();
    EXPECT_DOUBLE_EQ(player.currentTime().value(), 3.0) << "no known end to clamp at";
    // The engine reports the length later on, and the published value follows without a new load.
    audio().changeDuration(12.5);
    EXPECT_EQ(player.duration().value(), 12.5);
}

TEST_F(MusicPlayerTest, anErrorWhilePlayingPausesWhereItIs) {
    openAt("a.mp3", 4.0);
    DebugCapture log;
    // An error stops playback at its position. It neither counts as a finish nor moves on to the
    // next file.
    audio().fail("decoding failed");
    EXPECT_EQ(currentName(), "a.mp3");
    EXPECT_FALSE(player.isPlaying().value());
    EXPECT_FALSE(player.isObservingPlayer());
    EXPECT_DOUBLE_EQ(audio().currentTime(), 4.0);
    EXPECT_EQ(delegate.finished, 0);
    EXPECT_TRUE(log.contains("decoding failed"));
}

TEST_F(MusicPlayerTest, rateAndVolumeReachEveryNewPlayer) {
    // Set while no player is loaded, so the values have to be kept and handed to the player made
    // later.
    player.setRate(1.5F);
    player.setVolume(0.25F);
    player.openFile(file("a.mp3"));
    EXPECT_EQ(audio().rate(), 1.5F);
    EXPECT_EQ(audio().volume(), 0.25F);
    player.setRate(2.0F);
    EXPECT_EQ(audio().rate(), 2.0F);
    player.updateNowPlayingInfo();
    // The rate published is the one in effect: 2.0 while playing and 0 while paused, although the
    // chosen rate stays the same.
    EXPECT_EQ(nowPlaying.nowPlayingInfo().value()->playbackRate, 2.0F);
    player.pause();
    player.updateNowPlayingInfo();
    EXPECT_EQ(nowPlaying.nowPlayingInfo().value()->playbackRate, 0.0F);

    // Drops the player, the queue, the current file and the now-playing information, and sets the
    // rate back to 1.0.
    player.reset();
    EXPECT_FALSE(player.hasPlayer());
    EXPECT_FALSE(nowPlaying.nowPlayingInfo().value().has_value());
    EXPECT_EQ(player.rate().value(), 1.0F);
    EXPECT_TRUE(player.playQueue().empty());
    EXPECT_FALSE(player.currentFile().has_value());
    player.openFile(file("b.mp3"));
    EXPECT_EQ(audio().rate(), 1.0F);
    EXPECT_EQ(audio().volume(), 0.25F) << "the volume outlives a reset";
}

TEST_F(MusicPlayerTest, resetTurnsTheModesOff) {
    player.openFile(file("a.mp3"));
    // Both modes are switched on first, so that the checks after the reset see a change.
    player.setRepeat(true);
    player.setShuffle(true);
    player.reset();
    EXPECT_FALSE(player.isRepeat().value());
    EXPECT_FALSE(player.isShuffle().value());
    EXPECT_EQ(player.queueIndex(), std::nullopt);
}

TEST_F(MusicPlayerTest, shuffleRebuildsTheQueueAroundTheCurrentFile) {
    player.openFile(file("b.mp3"));
    // Kept only to compare identities later: the same address shows that rebuilding the queue did
    // not load the file again.
    auto* playing = audioFactory.current();
    player.setShuffle(true);
    player.buildPlayQueue();
    ASSERT_EQ(player.playQueue().size(), 3U);
    // A shuffled queue begins with the current file, so its index becomes 0 and the other two
    // songs still lie ahead.
    EXPECT_EQ(player.playQueue()[0].filename(), "b.mp3");
    EXPECT_EQ(player.queueIndex(), 0U);
    player.setShuffle(false);
    player.buildPlayQueue();
    // Without shuffle the order is a, b, c again, and the index follows the current file to its
    // old place.
    EXPECT_EQ(player.playQueue()[1].filename(), "b.mp3");
    EXPECT_EQ(player.queueIndex(), 1U);
    EXPECT_EQ(audioFactory.current(), playing) << "the current file keeps playing";
}

TEST_F(MusicPlayerTest, theObserverStopsAndStartsAgain) {
    player.openFile(file("a.mp3"));
    player.stopPlayerObserver();
    // Taken after the stop. If the timer were still running, the 100 ms below would raise the
    // count.
    const int updates = audio().meterUpdates();
    test::mainLoop().runFor(100ms);
    EXPECT_EQ(audio().meterUpdates(), updates);
    player.startPlayerObserver();
    // Waits for at least two further updates, so a single one made at the start is not enough: the
    // timer has to keep repeating.
    EXPECT_TRUE(test::runUntil([&] { return audio().meterUpdates() > updates + 1; }, 2s));
}

} // namespace
