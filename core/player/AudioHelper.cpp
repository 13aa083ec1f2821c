#include "core/player/AudioHelper.h"

#include "core/foundation/Debug.h"
#include "core/player/AudioDecoder.h"
#include "core/foundation/BackgroundWork.h"
#include "core/foundation/StagedFile.h"
#include "core/player/WavFormat.h"

#include <lame/lame.h>

#include <bit>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorn {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct EncoderCloser {
    void operator()(lame_global_flags* encoder) const { lame_close(encoder); }
};
using Encoder = std::unique_ptr<lame_global_flags, EncoderCloser>;

/// LAME's worst case for one block: 1.25 × the samples per channel + 7,200 bytes.
constexpr std::size_t MP3_BUFFER_BYTES = WavFormat::FRAMES_PER_BLOCK * 5 / 4 + 7'200;

void logFailure(const std::string& what) {
    Debug::log("[AudioHelper] " + what);
}

bool writeAll(std::FILE* file, const void* data, std::size_t bytes) {
    return std::fwrite(data, 1, bytes, file) == bytes;
}

/// Closes a file that was written, reporting the errors that only show at the last flush.
bool closeWritten(File file) {
    const bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    return (std::fclose(file.release()) == 0) && flushed;
}

/// A destination written through stdio under a temporary name (see `StagedFile`).
struct StagedOutput {
    explicit StagedOutput(const std::filesystem::path& destination)
        : staged(destination), file(std::fopen(staged.temporaryPath().c_str(), "wb")) {
        if (!file) {
            logFailure("cannot create " + destination.string());
        }
    }

    /// Closes the file, reporting the errors that only show at the last flush, and moves it into place.
    bool commit() {
        if (closeWritten(std::move(file)) && staged.commit()) {
            return true;
        }
        logFailure("cannot write " + staged.destination().string());
        return false;
    }

    StagedFile staged;
    File file; // closed before the temporary file is removed
};

/// An encoder with the library's defaults (44,100 Hz stereo input). The library fills
/// some process-wide tables the first time an encoder is prepared, without a lock of
/// its own, so preparations are made one at a time.
Encoder makeEncoder() {
    static std::mutex preparing;
    std::lock_guard lock(preparing);
    Encoder encoder(lame_init());
    if (encoder && lame_init_params(encoder.get()) < 0) {
        encoder.reset();
    }
    return encoder;
}

} // namespace

bool AudioHelper::convertToWav(const std::filesystem::path& source, const std::filesystem::path& destination) {
    auto decoder = AudioDecoder::open(source);
    if (!decoder) {
        logFailure(decoder.error());
        return false;
    }
    StagedOutput output(destination);
    if (!output.file) {
        return false;
    }
    // The sizes are only known at the end; the header is written again then.
    const auto placeholder = WavFormat::header(0);
    if (!writeAll(output.file.get(), placeholder.data(), placeholder.size())) {
        logFailure("cannot write " + destination.string());
        return false;
    }
    std::uint64_t dataBytes = 0;
    const auto decoded = decoder->decode([&](const std::uint8_t* samples, std::size_t bytes) {
        dataBytes += bytes;
        return writeAll(output.file.get(), samples, bytes);
    });
    if (!decoded) {
        logFailure(source.string() + ": " + decoded.error());
        return false;
    }
    const auto header = WavFormat::header(dataBytes);
    if (std::fseek(output.file.get(), 0, SEEK_SET) != 0 || !writeAll(output.file.get(), header.data(), header.size())) {
        logFailure("cannot write " + destination.string());
        return false;
    }
    return output.commit();
}

bool AudioHelper::convertWavToMp3(const std::filesystem::path& wav, const std::filesystem::path& destination) {
    Encoder encoder = makeEncoder();
    if (!encoder) {
        logFailure("cannot prepare the MP3 encoder");
        return false;
    }
    File input(std::fopen(wav.c_str(), "rb"));
    if (!input || std::fseek(input.get(), static_cast<long>(WavFormat::DATA_OFFSET), SEEK_SET) != 0) {
        logFailure("cannot read " + wav.string());
        return false;
    }
    StagedOutput output(destination);
    if (!output.file) {
        return false;
    }

    std::vector<short> samples(WavFormat::FRAMES_PER_BLOCK * WavFormat::CHANNELS);
    std::vector<unsigned char> mp3(MP3_BUFFER_BYTES);
    const int mp3Capacity = static_cast<int>(mp3.size());
    // Takes what the encoder returned: the number of MP3 bytes it put into `mp3`, or an
    // error code below 0, after which nothing more is encoded or written.
    const auto append = [&](int bytes) {
        if (bytes < 0) {
            logFailure("the MP3 encoder failed (" + std::to_string(bytes) + ") on " + wav.string());
            return false;
        }
        if (!writeAll(output.file.get(), mp3.data(), static_cast<std::size_t>(bytes))) {
            logFailure("cannot write " + destination.string());
            return false;
        }
        return true;
    };
    while (true) {
        // Whole frames only: a trailing partial frame is left unread.
        const std::size_t frames =
            std::fread(samples.data(), WavFormat::BYTES_PER_FRAME, WavFormat::FRAMES_PER_BLOCK, input.get());
        if (frames == 0) {
            break;
        }
        if constexpr (std::endian::native == std::endian::big) {
            for (auto& sample : samples) {
                const auto bits = static_cast<unsigned short>(sample);
                sample = static_cast<short>(static_cast<unsigned short>((bits << 8) | (bits >> 8)));
            }
        }
        if (!append(lame_encode_buffer_interleaved(encoder.get(), samples.data(), static_cast<int>(frames), mp3.data(),
                                                   mp3Capacity))) {
            return false;
        }
    }
    if (std::ferror(input.get())) {
        logFailure("cannot read " + wav.string());
        return false;
    }
    return append(lame_encode_flush(encoder.get(), mp3.data(), mp3Capacity)) && output.commit();
}

void AudioHelper::convertToWav(std::filesystem::path source, std::filesystem::path destination, QueuePtr resultQueue,
                               Completion completion) {
    runInBackground(
        std::move(resultQueue),
        [source = std::move(source), destination = std::move(destination)] {
            return convertToWav(source, destination);
        },
        std::move(completion));
}

void AudioHelper::convertWavToMp3(std::filesystem::path wav, std::filesystem::path destination, QueuePtr resultQueue,
                                  Completion completion) {
    runInBackground(
        std::move(resultQueue),
        [wav = std::move(wav), destination = std::move(destination)] { return convertWavToMp3(wav, destination); },
        std::move(completion));
}

} // namespace vorn
