/*
 * Runs AudioHelper's two conversions, media to WAV and WAV to MP3, on small generated files and
 * checks the results byte by byte and through a media probe. The helpers at the top read the WAV
 * by hand, which pins its layout and sound level without relying on the code under test. Later
 * tests cover sources without samples, undecodable input, destinations that cannot be written, a
 * write that fails midway and the asynchronous forms. Sources live in the media folder and results
 * go to output, so leftover files show up when output is listed.
 */
#include "core/player/AudioHelper.h"

#include "core/foundation/Queue.h"
#include "core/player/WavFormat.h"
#include "tests/core/player/TestMedia.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::TestMedia;

// Starts with the highest byte and shifts it up, so 44 AC 00 00 reads as 0xAC44, or 44100. The
// cast to unsigned char stops bytes of 0x80 and above from being sign-extended over the others.
// The index is not checked: four bytes must exist from `at` on.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

std::uint16_t le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

/// Checks the layout the MP3 encoding relies on and returns the WAV's length in seconds.
double expectWavLayout(const fs::path& wav) {
    const std::string bytes = test::readFile(wav);
    EXPECT_GE(bytes.size(), WavFormat::DATA_OFFSET);
    // EXPECT_GE records a failure but carries on, so this second test is what prevents reads past
    // the end. ASSERT_GE is no option here, because it needs a function that returns void.
    if (bytes.size() < WavFormat::DATA_OFFSET) {
        return 0;
    }
    const std::size_t dataBytes = bytes.size() - WavFormat::DATA_OFFSET;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // A RIFF size leaves out the tag and the size field itself, hence the 8.
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le16(bytes, 20), 1);      // integer PCM
    EXPECT_EQ(le16(bytes, 22), 2);      // channels
    EXPECT_EQ(le32(bytes, 24), 44100u); // frames per second
    EXPECT_EQ(le16(bytes, 32), 4);      // bytes per frame
    EXPECT_EQ(le16(bytes, 34), 16);     // bits per sample
    // The data chunk's tag and size fill bytes 4088 to 4095, so the samples begin at 4096 rather
    // than at byte 44 as in a minimal header.
    EXPECT_EQ(bytes.substr(4088, 4), "data");
    EXPECT_EQ(le32(bytes, 4092), dataBytes);
    EXPECT_EQ(dataBytes % 4, 0u);
    // One second takes 44100 * 4 = 176400 bytes, so 264600 bytes of samples give 1.5 seconds.
    return static_cast<double>(dataBytes) / (44100.0 * 4);
}

struct ChannelLevels {
    double leftRms = 0;
    double rightRms = 0;
    bool identical = true;
};

// Computes the root mean square of each side and whether the two sides match in every frame. With
// no frames the levels stay 0 and identical stays true, so identical means little unless the
// levels are checked too.
ChannelLevels channelLevels(const fs::path& wav) {
    const std::string bytes = test::readFile(wav);
    ChannelLevels levels;
    double left = 0;
    double right = 0;
    std::size_t frames = 0;
    // The bound admits whole four-byte frames only; one to three stray bytes at the end are
    // ignored.
    for (std::size_t at = WavFormat::DATA_OFFSET; at + 4 <= bytes.size(); at += 4, ++frames) {
        const auto l = static_cast<std::int16_t>(le16(bytes, at));
        const auto r = static_cast<std::int16_t>(le16(bytes, at + 2));
        left += double(l) * l;
        right += double(r) * r;
        levels.identical = levels.identical && l == r;
    }
    if (frames > 0) {
        levels.leftRms = std::sqrt(left / double(frames));
        levels.rightRms = std::sqrt(right / double(frames));
    }
    return levels;
}

// An empty duration becomes -1, which fails the tolerance checks, where std::stod would throw on
// the empty text.
double seconds(const std::string& text) {
    return text.empty() ? -1 : std::stod(text);
}

class AudioHelperTest : public test::MediaTest {
protected:
    /// A file of `totalBytes` bytes: the conversions' WAV header (cut short when smaller) and samples.
    fs::path makeWav(const std::string& name, std::size_t totalBytes) {
        const auto header = WavFormat::header(0);
        std::string bytes(reinterpret_cast<const char*>(header.data()), header.size());
        // The resize works both ways: a total below the header's size keeps only its first bytes,
        // and a larger one is filled up with 0x11 bytes as samples.
        bytes.resize(totalBytes, '\x11');
        const auto file = media.path(name);
        test::writeFile(file, bytes);
        return file;
    }
};

// One case for the parameterized test. The label becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores.
struct Source {
    std::string label;
    std::string file;
    std::vector<std::string> arguments;
    double seconds;
    // When set, the test also requires both sides of the WAV to be identical and at full level.
    bool mono;
};

// googletest finds this through the namespace of Source and prints the label in its messages
// instead of a dump of the object's bytes.
void PrintTo(const Source& source, std::ostream* stream) {
    *stream << source.label;
}

class AudioHelperSourceTest : public AudioHelperTest, public testing::WithParamInterface<Source> {};

TEST_P(AudioHelperSourceTest, DecodesToStereoWavAndEncodesThatToMp3ReplacingOldFiles) {
    const auto& source = GetParam();
    const auto input = media.make(source.file, source.arguments);
    const auto wav = output / "temp.wav";
    const auto mp3 = output / "song.mp3";
    // Both destinations exist beforehand, so a conversion that refused to overwrite, or reported
    // success without writing, would fail the checks below.
    test::writeFile(wav, "an older file");
    test::writeFile(mp3, "an older file");

    ASSERT_TRUE(AudioHelper::convertToWav(input, wav));
    // Some codecs pad their last block, so the WAV may run a little long; short by more than
    // rounding means the tail held in the decoder or the resampler was lost.
    const double wavSeconds = expectWavLayout(wav);
    // Eight frames are about 0.18 ms, far less than a codec block, so a lost block at the end is
    // noticed.
    EXPECT_GE(wavSeconds, source.seconds - 8 / 44100.0);
    EXPECT_LE(wavSeconds, source.seconds + 0.05);
    const auto wavInfo = TestMedia::probe(wav);
    EXPECT_EQ(wavInfo.at("stream.codec_name"), "pcm_s16le");
    EXPECT_EQ(wavInfo.at("stream.sample_fmt"), "s16");
    EXPECT_EQ(wavInfo.at("stream.sample_rate"), "44100");
    EXPECT_EQ(wavInfo.at("stream.channels"), "2");
    EXPECT_NEAR(seconds(wavInfo.at("stream.duration")), source.seconds, 0.05);
    // The tone reaches both sides; a mono source is the same on both.
    const auto levels = channelLevels(wav);
    EXPECT_GT(levels.leftRms, 1000);
    EXPECT_GT(levels.rightRms, 1000);
    if (source.mono) {
        // The tone's level is 32767 / 8 / sqrt(2), about 2900: each side plays the mono
        // channel at its full level.
        EXPECT_TRUE(levels.identical);
        // Spreading mono at equal power would divide the level by sqrt(2), to about 2050. That
        // passes the limit of 1000 above but not this one.
        EXPECT_GT(levels.leftRms, 2600);
    }

    ASSERT_TRUE(AudioHelper::convertWavToMp3(wav, mp3));
    const auto mp3Info = TestMedia::probe(mp3);
    EXPECT_EQ(mp3Info.at("stream.codec_name"), "mp3");
    EXPECT_EQ(mp3Info.at("stream.sample_rate"), "44100");
    EXPECT_EQ(mp3Info.at("stream.channels"), "2");
    // MP3 holds whole frames of 1152 samples, about 26 ms at 44100 Hz, and the encoder adds
    // padding, so the tolerance is wider than for the WAV.
    EXPECT_NEAR(seconds(mp3Info.at("format.duration")), source.seconds, 0.1);
    // A temporary file left behind by either conversion would appear here as a third name.
    EXPECT_EQ(TestMedia::namesBeside(wav), (std::vector<std::string>{"song.mp3", "temp.wav"}));
}

// The second source must be resampled from 22050 Hz and spread from one channel to two. The third
// must be resampled from 48000 Hz and has a video stream that the decoder has to pass over.
INSTANTIATE_TEST_SUITE_P(
    Sources, AudioHelperSourceTest,
    testing::Values(
        Source{"AacInM4a", "tone.m4a", TestMedia::joined({TestMedia::tone(1.5), {"-ac", "2", "-c:a", "aac"}}), 1.5,
               false},
        Source{"Mp3Mono22050", "tone.mp3",
               TestMedia::joined({TestMedia::tone(2.0), {"-ac", "1", "-ar", "22050", "-c:a", "libmp3lame"}}), 2.0,
               true},
        Source{"Mp4VideoWithAac48000", "clip.mp4",
               TestMedia::joined({TestMedia::picture(1.0),
                                  TestMedia::tone(1.0),
                                  {"-c:v", "mpeg4", "-c:a", "aac", "-ar", "48000", "-ac", "2", "-shortest"}}),
               1.0, false}),
    [](const testing::TestParamInfo<Source>& param) { return param.param.label; });

TEST_F(AudioHelperTest, SourceWithoutFramesGivesEmptyWavAndMp3OfTheFlushAlone) {
    // A canonical 44-byte WAV header of mono 8 kHz samples and no data.
    std::string empty = "RIFF";
    // Appends the low byte first, as WAV requires: 8000, or 0x1F40, becomes 40 1F 00 00.
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            empty.push_back(static_cast<char>(v >> (8 * i)));
        }
    };
    const auto u16 = [&](std::uint16_t v) {
        empty.push_back(static_cast<char>(v));
        empty.push_back(static_cast<char>(v >> 8));
    };
    // The calls follow the field order of the header and must stay in it. 36 is the 44 header
    // bytes less the first 8, and 16000 is 8000 frames of 2 bytes each per second.
    u32(36);
    empty += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    empty += "data";
    u32(0);
    const auto source = media.path("silence.wav");
    test::writeFile(source, empty);

    const auto wav = output / "temp.wav";
    ASSERT_TRUE(AudioHelper::convertToWav(source, wav));
    EXPECT_EQ(fs::file_size(wav), WavFormat::DATA_OFFSET);
    EXPECT_EQ(expectWavLayout(wav), 0.0);

    const auto mp3 = output / "silence.mp3";
    ASSERT_TRUE(AudioHelper::convertWavToMp3(wav, mp3));
    const auto flushOnly = output / "reference.mp3";
    // The reference comes from a bare header, so equal MP3s show that the decoded empty source
    // adds no sound of its own.
    ASSERT_TRUE(AudioHelper::convertWavToMp3(makeWav("header-only.wav", WavFormat::DATA_OFFSET), flushOnly));
    EXPECT_TRUE(test::readFile(mp3) == test::readFile(flushOnly));
}

TEST_F(AudioHelperTest, WavWithoutWholeFramesPastTheHeaderGivesOnlyTheFlushOutput) {
    const auto reference = output / "reference.mp3";
    ASSERT_TRUE(AudioHelper::convertWavToMp3(makeWav("header.wav", WavFormat::DATA_OFFSET), reference));
    const std::string flushOutput = test::readFile(reference);
    // If the reference were empty, the comparisons below would also accept conversions that wrote
    // nothing.
    ASSERT_FALSE(flushOutput.empty());
    // The sizes are an empty file, two headers cut short, and a full header followed by 3 bytes,
    // one less than a frame. Each must count as a success without samples, not as an error.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{100}, WavFormat::DATA_OFFSET - 1, WavFormat::DATA_OFFSET + 3}) {
        SCOPED_TRACE(size);
        const auto mp3 = output / ("short-" + std::to_string(size) + ".mp3");
        ASSERT_TRUE(AudioHelper::convertWavToMp3(makeWav("short.wav", size), mp3));
        EXPECT_TRUE(test::readFile(mp3) == flushOutput);
    }
}

TEST_F(AudioHelperTest, SourcesThatCannotBeDecodedFailAndLeaveTheDestinationAlone) {
    const auto m4a = media.make("whole.m4a", TestMedia::joined({TestMedia::tone(2.0), {"-c:a", "aac"}}));
    // The faststart flag moves the index to the front, so half of this file still has its index
    // but lacks samples the index lists. Half of the other file has lost the index itself. Both
    // must fail; a shorter WAV is not accepted.
    const auto streamable = media.make(
        "streamable.m4a", TestMedia::joined({TestMedia::tone(2.0), {"-c:a", "aac", "-movflags", "+faststart"}}));
    test::writeFile(media.path("empty.m4a"), "");
    test::writeFile(media.path("notes.m4a"), std::string(2000, 'x') + "this is not a media file\n");
    const std::vector<std::pair<std::string, fs::path>> cases{
        {"missing", media.path("missing.m4a")},
        {"zero bytes", media.path("empty.m4a")},
        {"not media", media.path("notes.m4a")},
        {"cut-off m4a, index at the end", media.firstHalfOf(m4a, "cut.m4a")},
        {"cut-off m4a, index at the start", media.firstHalfOf(streamable, "cut-streamable.m4a")},
        {"video without sound",
         media.make("silent.mp4", TestMedia::joined({TestMedia::picture(1.0), {"-c:v", "mpeg4", "-an"}}))},
    };
    const auto wav = output / "temp.wav";
    for (const auto& [label, source] : cases) {
        SCOPED_TRACE(label);
        // Written again in each round, so one case that damaged the file cannot upset the next.
        test::writeFile(wav, "an older file");
        EXPECT_FALSE(AudioHelper::convertToWav(source, wav));
        EXPECT_TRUE(test::readFile(wav) == "an older file");
        EXPECT_EQ(TestMedia::namesBeside(wav), std::vector<std::string>{"temp.wav"});
    }
}

TEST_F(AudioHelperTest, MissingWavFailsAndLeavesTheMp3DestinationAlone) {
    const auto mp3 = output / "song.mp3";
    test::writeFile(mp3, "an older file");
    EXPECT_FALSE(AudioHelper::convertWavToMp3(media.path("missing.wav"), mp3));
    EXPECT_TRUE(test::readFile(mp3) == "an older file");
    EXPECT_EQ(TestMedia::namesBeside(mp3), std::vector<std::string>{"song.mp3"});
}

TEST_F(AudioHelperTest, UnwritableDestinationsFailWithoutLeavingFiles) {
    const auto source = media.make("tone.m4a", TestMedia::joined({TestMedia::tone(0.5), {"-c:a", "aac"}}));
    // The samples after the header take 44100 * 4 bytes, one second of sound, so the encoder has
    // real output to write.
    const auto wav = makeWav("tone.wav", WavFormat::DATA_OFFSET + 44100 * 4);
    test::writeFile(media.path("plain-file"), "");
    // Mode 0555 below still lets the folder be listed but no longer lets files be created in it.
    // The mode is put back at the end so that the folder can be cleaned up.
    fs::create_directories(media.path("read-only"));
    ::chmod(media.path("read-only").c_str(), 0555);
    std::vector<std::pair<std::string, fs::path>> folders{{"missing folder", media.path("missing")},
                                                          {"parent is a file", media.path("plain-file")}};
    // Permissions do not hold back the superuser.
    if (::geteuid() != 0) {
        folders.emplace_back("read-only folder", media.path("read-only"));
    }
    for (const auto& [label, folder] : folders) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(AudioHelper::convertToWav(source, folder / "temp.wav"));
        EXPECT_FALSE(AudioHelper::convertWavToMp3(wav, folder / "song.mp3"));
        // Only the read-only folder gets past this test; is_empty would throw for the missing one.
        if (fs::is_directory(folder)) {
            EXPECT_TRUE(fs::is_empty(folder));
        }
    }
    ::chmod(media.path("read-only").c_str(), 0755);
}

TEST_F(AudioHelperTest, WriteErrorPartWayFailsWithoutLeavingAPartialFile) {
    const auto source = media.make("tone.m4a", TestMedia::joined({TestMedia::tone(5.0), {"-c:a", "aac"}}));
    const auto wav = media.path("tone.wav");
    // The input for the second conversion is made before the limit applies, because five seconds
    // of WAV, about 882000 bytes, would not fit under it. It lies in media, so output can be
    // expected to be empty at the end.
    ASSERT_TRUE(AudioHelper::convertToWav(source, wav));
    {
        const test::FileSizeLimit limit(8 * 1024);
        EXPECT_FALSE(AudioHelper::convertToWav(source, output / "temp.wav"));
        EXPECT_FALSE(AudioHelper::convertWavToMp3(wav, output / "song.mp3"));
    }
    EXPECT_TRUE(fs::is_empty(output));
}

TEST_F(AudioHelperTest, AsynchronousFormsReportOnTheQueueGiven) {
    const auto source = media.make("tone.m4a", TestMedia::joined({TestMedia::tone(1.0), {"-c:a", "aac"}}));
    const auto wav = output / "temp.wav";
    const auto mp3 = output / "song.mp3";
    std::optional<bool> decoded;
    std::optional<bool> encoded;
    bool reportedOnMain = true;
    // The lambdas capture locals by reference, so the test must not leave before they have run.
    // The encoding starts inside the first callback because the WAV is finished only then.
    AudioHelper::convertToWav(source, wav, Queue::main(), [&](bool ok) {
        reportedOnMain = reportedOnMain && Queue::main()->isCurrent();
        decoded = ok;
        AudioHelper::convertWavToMp3(wav, mp3, Queue::main(), [&](bool encodedOk) {
            reportedOnMain = reportedOnMain && Queue::main()->isCurrent();
            encoded = encodedOk;
        });
        // The callback must come through the queue even when the caller is already on it, so it
        // cannot have run before this line.
        EXPECT_FALSE(encoded.has_value());
    });
    EXPECT_FALSE(decoded.has_value());
    // Waiting for encoded is enough: it is set only after decoded, so both can be dereferenced
    // below.
    ASSERT_TRUE(test::runUntil([&] { return encoded.has_value(); }, 60s));
    EXPECT_TRUE(*decoded);
    EXPECT_TRUE(*encoded);
    EXPECT_TRUE(reportedOnMain);

    // A failure must reach the callback too, as false, instead of leaving the caller waiting.
    std::optional<bool> failed;
    AudioHelper::convertToWav(media.path("missing.m4a"), wav, Queue::main(), [&](bool ok) { failed = ok; });
    ASSERT_TRUE(test::runUntil([&] { return failed.has_value(); }, 60s));
    EXPECT_FALSE(*failed);
}

} // namespace
} // namespace vorn
