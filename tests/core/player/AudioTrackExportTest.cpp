/*
 * Exports the first audio track of generated media files with AudioTrackExport and probes what
 * lands on disk. A test builds a source in the media folder, exports it into the separate output
 * folder, then compares streams, timing and packet digests, or checks the error code and that no
 * file is left. The last test uses the form that takes a queue and a callback, so it has to run
 * the main loop before it can look at the results.
 */
#include "core/player/AudioTrackExport.h"

#include "core/foundation/Queue.h"
#include "tests/core/player/TestMedia.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Code = AudioExportError::Code;
using test::TestMedia;

// Gives -1 for a key the probe did not report, which lies far from the positive times expected
// here. Text that is not a number makes std::stod throw, and that fails the test too.
double seconds(const std::map<std::string, std::string>& info, const std::string& key) {
    const auto found = info.find(key);
    return found == info.end() ? -1 : std::stod(found->second);
}

class AudioTrackExportTest : public test::MediaTest {
protected:
    // The picture lasts one second whatever audioSeconds is, so the sound can outlast it. The
    // audio options follow both inputs because they describe the output file.
    fs::path video(const std::string& name, const std::vector<std::string>& audio, double audioSeconds = 1.0) {
        return media.make(
            name,
            TestMedia::joined({TestMedia::picture(1.0), TestMedia::tone(audioSeconds), audio, {"-c:v", "mpeg4"}}));
    }
};

TEST_F(AudioTrackExportTest, CopiesTheFirstAudioTrackIntoM4aWithoutReencoding) {
    struct Case {
        std::string label;
        std::string file;
        std::vector<std::string> audio;
    };
    const std::vector<Case> cases{
        {"AAC in MP4", "clip.mp4", {"-c:a", "aac", "-ac", "2"}},
        {"ALAC in MOV", "clip.mov", {"-c:a", "alac"}},
    };
    const auto target = output / "clip.m4a";
    for (const auto& [label, file, audio] : cases) {
        SCOPED_TRACE(label);
        const auto source = video(file, audio);
        // Rewritten in each round, so neither this text nor the copy from the round before can
        // pass for a fresh export.
        test::writeFile(target, "an older file");

        const auto result = AudioTrackExport::exportFirstAudioTrack(source, target);
        ASSERT_TRUE(result) << result.error().message;
        EXPECT_EQ(TestMedia::streamKinds(target), (std::map<std::string, int>{{"audio", 1}}));
        const auto before = TestMedia::probe(source);
        const auto after = TestMedia::probe(target);
        // A brand is four characters long, hence the trailing space.
        EXPECT_EQ(after.at("format.tags.major_brand"), "M4A ");
        EXPECT_EQ(after.at("stream.codec_name"), before.at("stream.codec_name"));
        EXPECT_NEAR(seconds(after, "stream.duration"), seconds(before, "stream.duration"), 0.001);
        const auto packets = TestMedia::audioPacketDigests(source);
        // Guards the comparison below: two empty lists would also be equal. Equal digests mean the
        // compressed packets were taken over as they are, since encoding again would change them.
        EXPECT_GT(packets.size(), 10u);
        EXPECT_EQ(TestMedia::audioPacketDigests(target), packets);
        // The target stands alone in its folder, so no temporary file may stay beside it.
        EXPECT_EQ(TestMedia::namesBeside(target), std::vector<std::string>{"clip.m4a"});
    }
}

TEST_F(AudioTrackExportTest, AudioThatStartsLateInTheVideoStartsAtZeroInTheCopy) {
    // The offset applies to the input that follows it, so it has to stand between the picture and
    // the tone: the sound then starts at 0.5 s.
    const auto source = media.make(
        "late.mp4",
        TestMedia::joined(
            {TestMedia::picture(2.0), {"-itsoffset", "0.5"}, TestMedia::tone(1.0), {"-c:v", "mpeg4", "-c:a", "aac"}}));
    // An ordinary AAC file serves as the yardstick for the start time, rather than an exact zero.
    const auto plain = media.make("plain.m4a", TestMedia::joined({TestMedia::tone(1.0), {"-c:a", "aac"}}));
    const auto target = output / "late.m4a";
    ASSERT_TRUE(AudioTrackExport::exportFirstAudioTrack(source, target));
    const auto copied = TestMedia::probe(target);
    // Without a late start in the source the checks below would prove nothing.
    ASSERT_GT(seconds(TestMedia::probe(source), "stream.start_time"), 0.4);
    EXPECT_NEAR(seconds(copied, "stream.start_time"), seconds(TestMedia::probe(plain), "stream.start_time"), 0.001);
    // One second, not 1.5: the gap before the sound is not carried over.
    EXPECT_NEAR(seconds(copied, "format.duration"), 1.0, 0.05);
}

TEST_F(AudioTrackExportTest, FailuresSayWhetherThereWasNoTrackAndLeaveNothingBehind) {
    test::writeFile(media.path("empty.mp4"), "");
    test::writeFile(media.path("notes.mp4"), std::string(2000, 'x') + "this is not a media file\n");
    struct Case {
        std::string label;
        fs::path source;
        Code code;
    };
    // Only a readable video without sound gives noAudioTrack. Opus gives failed, because a track
    // is there but does not fit the container. With the index at the start, the cut file still
    // describes its track and only the data runs out.
    const std::vector<Case> cases{
        {"video without sound",
         media.make("silent.mp4", TestMedia::joined({TestMedia::picture(1.0), {"-c:v", "mpeg4"}})), Code::noAudioTrack},
        {"Opus, which M4A cannot hold",
         media.make(
             "clip.webm",
             TestMedia::joined({TestMedia::picture(1.0), TestMedia::tone(1.0), {"-c:v", "libvpx", "-c:a", "libopus"}})),
         Code::failed},
        {"missing", media.path("missing.mp4"), Code::failed},
        {"zero bytes", media.path("empty.mp4"), Code::failed},
        {"not media", media.path("notes.mp4"), Code::failed},
        {"cut off, index at the end", media.firstHalfOf(video("whole.mp4", {"-c:a", "aac"}), "cut.mp4"), Code::failed},
        {"cut off, index at the start",
         media.firstHalfOf(video("streamable.mp4", {"-c:a", "aac", "-movflags", "+faststart"}), "cut-streamable.mp4"),
         Code::failed},
    };
    const auto target = output / "clip.m4a";
    for (const auto& [label, source, code] : cases) {
        SCOPED_TRACE(label);
        const auto result = AudioTrackExport::exportFirstAudioTrack(source, target);
        // Has to stop the test here, because error() may be read only when the result holds no
        // value.
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, code);
        EXPECT_FALSE(result.error().message.empty());
        // Checked in each round, so a leftover is reported under the label of the case that made
        // it.
        EXPECT_TRUE(fs::is_empty(output));
    }
}

TEST_F(AudioTrackExportTest, UnwritableDestinationFailsWithoutLeavingFiles) {
    const auto source = video("clip.mp4", {"-c:a", "aac"});
    test::writeFile(media.path("plain-file"), "");
    // One folder does not exist and the other is a regular file, so neither can hold the target.
    for (const auto& folder : {media.path("missing"), media.path("plain-file")}) {
        SCOPED_TRACE(folder);
        const auto result = AudioTrackExport::exportFirstAudioTrack(source, folder / "clip.m4a");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, Code::failed);
    }
    // The export must not create the missing folder on its own.
    EXPECT_FALSE(fs::exists(media.path("missing")));
}

TEST_F(AudioTrackExportTest, WriteErrorPartWayFailsWithoutLeavingAPartialFile) {
    const auto source = video("clip.mp4", {"-c:a", "aac", "-b:a", "256k"}, 5.0);
    // Set after the source is made, so it can only hit the export. Five seconds at a nominal 256
    // kbit/s come to about 160,000 bytes, far more than the 8192 allowed, so writing starts well
    // and breaks off later.
    const test::FileSizeLimit limit(8 * 1024);
    const auto result = AudioTrackExport::exportFirstAudioTrack(source, output / "clip.m4a");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, Code::failed);
    EXPECT_TRUE(fs::is_empty(output));
}

TEST_F(AudioTrackExportTest, AsynchronousFormReportsOnTheQueueGiven) {
    const auto source = video("clip.mp4", {"-c:a", "aac"});
    std::optional<AudioTrackExport::Result> copied;
    std::optional<AudioTrackExport::Result> silent;
    // Starts true and is combined with each report, so one callback on another queue is enough to
    // turn it false for good.
    bool reportedOnMain = true;
    AudioTrackExport::exportFirstAudioTrack(source, output / "clip.m4a", Queue::main(),
                                            [&](AudioTrackExport::Result result) {
                                                reportedOnMain = reportedOnMain && Queue::main()->isCurrent();
                                                copied = std::move(result);
                                            });
    AudioTrackExport::exportFirstAudioTrack(
        media.make("silent.mp4", TestMedia::joined({TestMedia::picture(1.0), {"-c:v", "mpeg4"}})),
        output / "silent.m4a", Queue::main(), [&](AudioTrackExport::Result result) {
            reportedOnMain = reportedOnMain && Queue::main()->isCurrent();
            silent = std::move(result);
        });
    // Waits for both reports, in whichever order they come. The condition asks whether the
    // optionals are filled, not whether the exports succeeded; that is checked below.
    ASSERT_TRUE(test::runUntil([&] { return copied && silent; }, 60s));
    EXPECT_TRUE(*copied);
    ASSERT_FALSE(*silent);
    EXPECT_EQ(silent->error().code, Code::noAudioTrack);
    EXPECT_TRUE(reportedOnMain);
    EXPECT_TRUE(fs::exists(output / "clip.m4a"));
}

} // namespace
} // namespace vorn
