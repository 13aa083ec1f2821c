/*
 * Plays generated sound files through GstAudioPlayer into a sink that makes no sound but follows
 * the clock. The fixture opens a file, attaches a delegate that records callbacks with their
 * arrival time, and the tests run the main loop so that playback and its callbacks can proceed.
 * Durations are real time, so checks on positions and end times carry tolerances. One test puts
 * MusicPlayer on top of the real engine to check the switch from one file to the next.
 */
#include "core/player/GstAudioPlayer.h"

#include "core/foundation/Debug.h"
#include "core/player/MusicPlayer.h"
#include "core/player/SongMetaData.h"
#include "tests/core/player/TestMedia.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace vorn;
using namespace std::chrono_literals;

namespace {

// A silent output that keeps the clock, so playback takes its real time.
const GstAudioPlayerOptions SILENT{.audioSink = "fakesink sync=true"};

// The kind is "end", "duration" or "error: " followed by the message. The player pointer only
// identifies the sender and owns nothing.
struct Event {
    const AudioPlayer* player;
    std::string kind;
    std::chrono::steady_clock::time_point at;
};

class RecordingDelegate final : public AudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlaying(AudioPlayer& player) override { record(player, "end"); }
    void audioPlayerDidFail(AudioPlayer& player, const std::string& message) override {
        record(player, "error: " + message);
    }
    void audioPlayerDurationDidChange(AudioPlayer& player) override { record(player, "duration"); }
    // Matches by prefix, so "error" counts errors with any message. A new kind must not begin with
    // the name of an existing one, or it would be counted with it.
    [[nodiscard]] int count(const std::string& kind) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [&](const Event& event) { return event.kind.starts_with(kind); }));
    }
    std::vector<Event> events;

private:
    void record(AudioPlayer& player, std::string kind) {
        // The time is taken when the callback arrives, on the same steady clock the tests use for
        // their start times, so the two can be subtracted.
        events.push_back({.player = &player, .kind = std::move(kind), .at = std::chrono::steady_clock::now()});
    }
};

class GstAudioPlayerTest : public test::MediaTest {
protected:
    // Reports a failed open and returns null, since a fatal assertion cannot be used in a function
    // that returns a value. Callers therefore check for null before going on. The delegate is
    // attached after opening, so nothing reported during the open is recorded.
    std::unique_ptr<GstAudioPlayer> open(const std::filesystem::path& file) {
        auto player = GstAudioPlayer::open(file, SILENT);
        EXPECT_TRUE(player.has_value()) << (player ? "" : player.error().message);
        if (!player) {
            return nullptr;
        }
        (*player)->setDelegate(&delegate);
        return std::move(*player);
    }
    // With no codec given, the encoder follows from the extension of the name.
    std::filesystem::path tone(const std::string& name, double seconds, std::vector<std::string> codec = {}) {
        return media.make(name, test::TestMedia::joined({test::TestMedia::tone(seconds), codec}));
    }

    // Lives in the fixture, so it outlasts the players, which are locals of the test bodies.
    RecordingDelegate delegate;
};

TEST_F(GstAudioPlayerTest, opensEachFormatPausedWithItsDuration) {
    struct FormatCase {
        std::string name;
        std::vector<std::string> codec;
    };
    for (const auto& c : {FormatCase{.name = "tone.wav", .codec = {}}, FormatCase{.name = "tone.flac", .codec = {}},
                          FormatCase{.name = "tone.mp3", .codec = {"-c:a", "libmp3lame"}},
                          FormatCase{.name = "tone.ogg", .codec = {"-c:a", "libvorbis"}},
                          FormatCase{.name = "tone.m4a", .codec = {"-c:a", "aac"}}}) {
        SCOPED_TRACE(c.name);
        const auto player = open(tone(c.name, 1.5, c.codec));
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->duration().has_value());
        // Lossy formats store sound in whole frames, so a length can be slightly off. An MP3 frame
        // of 1152 samples lasts about 26 ms at 44.1 kHz, which fits within the 50 ms allowed.
        EXPECT_NEAR(*player->duration(), 1.5, 0.05);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(player->currentTime(), 0.0);
        EXPECT_EQ(player->numberOfChannels(), 1);
    }
}

TEST_F(GstAudioPlayerTest, readsTitleAndArtistFromTheFileOrItsAudioStream) {
    // The umlaut shows that text outside ASCII comes through unchanged.
    const std::vector<std::string> tagged{"-metadata", "title=Morning ü", "-metadata", "artist=The Band"};
    const auto mp3 = tone("tagged.mp3", 0.5, test::TestMedia::joined({{"-c:a", "libmp3lame"}, tagged}));
    // Ogg keeps its tags on the stream.
    const auto ogg = tone("tagged.ogg", 0.5, test::TestMedia::joined({{"-c:a", "libvorbis"}, tagged}));
    for (const auto& file : {mp3, ogg}) {
        const auto tags = readSongTags(file);
        EXPECT_EQ(tags.title, "Morning ü") << file;
        EXPECT_EQ(tags.artist, "The Band") << file;
    }
    const auto plain = tone("plain song.wav", 0.5);
    // Without tags the title falls back to the file name without its extension, and the artist to
    // a fixed text.
    EXPECT_EQ(songMetaData(plain, readSongTags(plain)),
              (SongMetaData{.title = "plain song", .artist = "Unknown Artist"}));
    // A file that cannot be read gives empty tags instead of an exception.
    EXPECT_FALSE(readSongTags(media.path("missing.mp3")).title.has_value());
}

TEST_F(GstAudioPlayerTest, playsToOneEndAndRestsAtTheStart) {
    const auto player = open(tone("short.wav", 0.5));
    ASSERT_NE(player, nullptr);
    const auto started = std::chrono::steady_clock::now();
    player->play();
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(test::runUntil([&] { return delegate.count("end") > 0; }, 5s));
    // Looks at the first event of any kind, so nothing at all may be reported before about half a
    // second has been played.
    EXPECT_GE(delegate.events.front().at - started, 450ms);
    // Runs on after the end, so that a second end report would be counted.
    test::mainLoop().runFor(300ms);
    EXPECT_EQ(delegate.count("end"), 1);
    EXPECT_EQ(delegate.count("error"), 0);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NEAR(player->currentTime(), 0.0, 0.01);
}

TEST_F(GstAudioPlayerTest, rateTwoPlaysTwoSecondsPerSecond) {
    const auto player = open(tone("long.wav", 6.0));
    ASSERT_NE(player, nullptr);
    player->setRate(2.0F);
    player->play();
    // Lets playback get going first, so the start-up delay stays out of the measurement.
    test::mainLoop().runFor(300ms);
    const double from = player->currentTime();
    const auto start = std::chrono::steady_clock::now();
    test::mainLoop().runFor(1000ms);
    // Divides by the time that really passed, since the loop may run a little longer than asked:
    // 2.1 s of sound in 1.05 s still gives a rate of 2.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR((player->currentTime() - from) / seconds, 2.0, 0.2);
    EXPECT_EQ(player->rate(), 2.0F);
}

TEST_F(GstAudioPlayerTest, metersEachChannelsLevel) {
    // Sines whose RMS lies at -9 and -29 dBFS.
    const auto file = media.make("levels.wav", {"-f", "lavfi", "-i",
                                                "aevalsrc=exprs=0.50172*sin(2*PI*440*t)|0.050172*sin(2*PI*440*t):"
                                                "s=44100:d=3"});
    const auto player = open(file);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->numberOfChannels(), 2);
    player->play();
    test::mainLoop().runFor(400ms);
    player->updateMeters();
    // The level rises in a straight line from 0 at -30 dB to 1 at -5 dB, so -9 gives 21/25 = 0.84
    // and -29 gives 1/25 = 0.04. The tolerance of 0.02 equals half a decibel.
    EXPECT_NEAR(levelForPower(player->averagePower(0)), 0.84, 0.02);
    EXPECT_NEAR(levelForPower(player->averagePower(1)), 0.04, 0.02);
    // Index 2 is past the last channel and must read as silence.
    EXPECT_LT(player->averagePower(2), -100.0F);
}

TEST_F(GstAudioPlayerTest, seeksWhilePausedAndPlaying) {
    const auto player = open(tone("seek.wav", 4.0));
    ASSERT_NE(player, nullptr);
    player->setCurrentTime(2.5);
    // Gives the engine time to carry out the seek before the position is read.
    test::mainLoop().runFor(100ms);
    EXPECT_NEAR(player->currentTime(), 2.5, 0.05);
    player->play();
    test::mainLoop().runFor(300ms);
    player->setCurrentTime(1.0);
    test::mainLoop().runFor(200ms);
    // Playback goes on from the new position: 1.0 plus the 0.2 s just run.
    EXPECT_NEAR(player->currentTime(), 1.2, 0.15);
    player->pause();
    // Read after pausing, so the check below sees any drift during the pause.
    const double paused = player->currentTime();
    test::mainLoop().runFor(200ms);
    EXPECT_NEAR(player->currentTime(), paused, 0.01);
}

TEST_F(GstAudioPlayerTest, aFileOpenedAtOnceAfterAnotherPlaysWhole) {
    const auto first = tone("a.wav", 0.3);
    const auto second = tone("b.wav", 0.8);
    // A folder of its own keeps the settings file out of the media folder, whose files make up the
    // queue.
    test::TemporaryDirectory settingsFolder;
    Settings settings(settingsFolder.path() / "settings.json");
    RemoteCommandCenter commands;
    NowPlayingInfoCenter nowPlaying;
    RouteChangeCenter routes;
    // Holds on to the centres and settings declared above, which therefore have to outlive it.
    MusicPlayer player({.makeAudioPlayer = GstAudioPlayer::factory(SILENT),
                        .remoteCommands = commands,
                        .nowPlaying = nowPlaying,
                        .routeChanges = routes,
                        .settings = settings});
    struct Finishes final : MusicPlayerDelegate {
        void playerDidFinishTrack() override { ++count; }
        int count = 0;
    } finishes;
    player.setDelegate(&finishes);
    player.openFile(first);
    ASSERT_EQ(player.playQueue().size(), 2U);
    const auto started = std::chrono::steady_clock::now();
    // Replaces the first file right after it was started. An end report left over from that file
    // would come too early or be counted as a second finish.
    player.playItem(1, PlaybackStart::playing);
    ASSERT_TRUE(test::runUntil([&] { return finishes.count > 0; }, 5s));
    // The first file lasts only 0.3 s, so a finish that belonged to it would arrive well before
    // 750 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 750ms) << "b played whole";
    test::mainLoop().runFor(200ms);
    EXPECT_EQ(finishes.count, 1);
    EXPECT_EQ(player.currentFile()->filename(), "b.wav");
    EXPECT_FALSE(player.isPlaying().value());
    // The position shown stays at the end of the track, although the engine itself goes back to
    // the start.
    EXPECT_NEAR(player.currentTime().value(), 0.8, 0.05);
}

TEST_F(GstAudioPlayerTest, anMp3WithoutLengthHeaderPlaysToItsEnd) {
    // Variable bit rate without the Xing header: the file does not state its length, so a player
    // has to estimate it or find it out by reading on. The duration is therefore checked after the
    // end.
    const auto file = tone("vbr.mp3", 2.0, {"-c:a", "libmp3lame", "-q:a", "4", "-write_xing", "0"});
    const auto player = open(file);
    ASSERT_NE(player, nullptr);
    player->play();
    ASSERT_TRUE(test::runUntil([&] { return delegate.count("end") > 0; }, 6s));
    EXPECT_EQ(delegate.count("end"), 1);
    ASSERT_TRUE(player->duration().has_value());
    EXPECT_NEAR(*player->duration(), 2.0, 0.1);
}

TEST_F(GstAudioPlayerTest, goesOnPlayingAFileDeletedMeanwhile) {
    const auto file = tone("deleted.wav", 0.6);
    const auto player = open(file);
    ASSERT_NE(player, nullptr);
    player->play();
    // The file was opened before its name is removed, and on POSIX systems an open file stays
    // readable after that.
    std::filesystem::remove(file);
    ASSERT_TRUE(test::runUntil([&] { return delegate.count("end") > 0; }, 5s));
    EXPECT_EQ(delegate.count("error"), 0);
}

TEST_F(GstAudioPlayerTest, refusesWhatItCannotPlayWithAReason) {
    test::writeFile(media.path("empty.mp3"), "");
    test::writeFile(media.path("text.mp3"), std::string(2000, 'x') + "\nnot a song\n");
    const auto image = media.make("picture.png", {"-f", "lavfi", "-i", "testsrc=size=32x32", "-frames:v", "1"});
    // Made as a PNG and renamed afterwards, because the extension would otherwise choose the
    // encoder. The refusal has to rest on the content, not on the name.
    std::filesystem::rename(image, media.path("picture.mp3"));
    struct RefusalCase {
        std::string name;
        // The defaults describe the usual refusal, so most cases need only a name.
        GstAudioPlayerOptions options = SILENT;
        AudioPlayerError::Code code = AudioPlayerError::Code::unplayable;
    };
    for (const auto& c : {RefusalCase{.name = "empty.mp3"}, RefusalCase{.name = "text.mp3"},
                          RefusalCase{.name = "picture.mp3"}, RefusalCase{.name = "missing.mp3"},
                          RefusalCase{.name = "empty.mp3",
                          .options = {.audioSink = "no-such-sink"},
                          .code = AudioPlayerError::Code::engineUnavailable}}) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        const auto player = GstAudioPlayer::open(media.path(c.name), c.options);
        ASSERT_FALSE(player.has_value());
        // The last case combines an unusable file with an unknown sink and expects
        // engineUnavailable, so a broken output takes precedence over a bad file.
        EXPECT_EQ(player.error().code, c.code);
        EXPECT_FALSE(player.error().message.empty());
        // Opening has to come back with an answer in bounded time, also for data that never yields
        // a playable stream.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5500ms);
    }
}

TEST_F(GstAudioPlayerTest, namesThatNeedEscapingAndCutFilesPlay) {
    const auto whole = tone("whole.mp3", 2.0, {"-c:a", "libmp3lame"});
    // In a URI "#" starts a fragment and "%" an escape, so a path with these characters must be
    // encoded before it is used as one. MP3 data is a run of frames, so the first half can still
    // be played to its end.
    const auto cut = media.firstHalfOf(whole, "cut #1 100% ü.mp3");
    const auto player = open(cut);
    ASSERT_NE(player, nullptr);
    player->play();
    ASSERT_TRUE(test::runUntil([&] { return delegate.count("end") > 0; }, 5s));
}

} // namespace
