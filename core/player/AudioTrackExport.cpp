/*
 * Copies one audio stream from a media file into an M4A container packet by packet, without
 * decoding it. The source is opened and its stream chosen first, then the muxer is asked whether
 * it can hold the codec, and only then is a staged file set up for writing. Header, packets,
 * trailer, close and commit must follow in that order, since the commit is what puts the result
 * under the destination's name. Errors travel back as values and are logged once, in the
 * synchronous entry point, which the asynchronous one also runs through.
 */
#include "core/player/AudioTrackExport.h"

#include "core/foundation/Debug.h"
#include "core/foundation/BackgroundWork.h"
#include "core/player/FfmpegSupport.h"
#include "core/foundation/StagedFile.h"

#include <memory>

namespace vorn {
namespace {

/// The muxer of audio-only MPEG-4 files (brand "M4A ").
constexpr const char* M4A_MUXER = "ipod";

tl::unexpected<AudioExportError> failure(std::string message) {
    return tl::unexpected(AudioExportError{AudioExportError::Code::failed, std::move(message)});
}

// Freeing a format context does not close its file handle, so that is done first. After a
// successful run `pb` is already null, because `avio_closep` clears it, and only the context is
// left to free.
struct OutputFree {
    void operator()(AVFormatContext* context) const {
        if (context->pb) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputFree>;

/// Copies the packets of one stream of `input` into the single stream of `output`,
/// moving them so that the stream's first sample lands at time zero.
tl::expected<void, std::string> copyPackets(AVFormatContext& input, const AVStream& source, AVFormatContext& output) {
    const AVStream& target = *output.streams[0];
    // Counted in the source's time base. With a base of 1/48000 and a start time of 96000, a first
    // packet stamped 96000 becomes 0 and one stamped 97024 becomes 1024.
    const int64_t offset = source.start_time == AV_NOPTS_VALUE ? 0 : source.start_time;
    auto packet = ffmpeg::makePacket();
    if (!packet) {
        return tl::unexpected(std::string("out of memory"));
    }
    int status = 0;
    while ((status = av_read_frame(&input, packet.get())) >= 0) {
        // The packet object is reused for the next read, so what a skipped one holds has to be
        // released here.
        if (packet->stream_index != source.index) {
            av_packet_unref(packet.get());
            continue;
        }
        if (packet->flags & AV_PKT_FLAG_CORRUPT) {
            return tl::unexpected(std::string("the source is damaged or cut short"));
        }
        // The "no timestamp" marker is itself a number; shifting it would turn it into a bogus
        // time that the muxer would take as real.
        if (packet->pts != AV_NOPTS_VALUE) {
            packet->pts -= offset;
        }
        if (packet->dts != AV_NOPTS_VALUE) {
            packet->dts -= offset;
        }
        // Must come after the shift, which is in source units. Writing the header may have changed
        // the target's time base, so it is read from the stream here: 1800 at 1/90000 becomes 960
        // at 1/48000, both 20 ms.
        av_packet_rescale_ts(packet.get(), source.time_base, target.time_base);
        packet->stream_index = 0;
        // A byte position in the source says nothing about the output, so it is marked unknown.
        packet->pos = -1;
        // Takes the packet's data in every case.
        if (status = av_interleaved_write_frame(&output, packet.get()); status < 0) {
            return tl::unexpected("cannot write a packet: " + ffmpeg::errorText(status));
        }
    }
    // The loop ends on any negative status. Only end of file means that the whole track was
    // copied; a read error must not pass for a shorter track.
    if (status != AVERROR_EOF) {
        return tl::unexpected("cannot read the source: " + ffmpeg::errorText(status));
    }
    return {};
}

AudioTrackExport::Result copyFirstAudioTrack(const std::filesystem::path& sourcePath,
                                             const std::filesystem::path& destination) {
    auto input = ffmpeg::openInput(sourcePath);
    if (!input) {
        return failure(input.error());
    }
    const int index = ffmpeg::selectFirstAudioStream(**input);
    if (index < 0) {
        return tl::unexpected(
            AudioExportError{AudioExportError::Code::noAudioTrack, sourcePath.string() + " has no audio track"});
    }
    // Points into the input context, so `input` has to stay alive until the packets are copied.
    const AVStream& source = *(*input)->streams[index];
    const AVCodecID codec = source.codecpar->codec_id;

    const AVOutputFormat* muxer = av_guess_format(M4A_MUXER, nullptr, nullptr);
    if (!muxer) {
        return failure("the M4A muxer is not available");
    }
    // The muxer's own answer decides which codecs M4A may hold (AAC, ALAC, ...).
    if (avformat_query_codec(muxer, codec, FF_COMPLIANCE_NORMAL) != 1) {
        // Any answer but 1 is a refusal, including the negative one for "not known". This comes
        // before anything is staged for writing.
        return failure(std::string("M4A cannot hold ") + avcodec_get_name(codec) + " audio");
    }

    // Declared before `output`, so that on an early return the context and its open handle are
    // gone before this object is destroyed.
    StagedFile staged(destination);
    AVFormatContext* raw = nullptr;
    int status = avformat_alloc_output_context2(&raw, muxer, nullptr, staged.temporaryPath().c_str());
    if (status < 0) {
        return failure("cannot set up the M4A muxer: " + ffmpeg::errorText(status));
    }
    Output output(raw);
    AVStream* target = avformat_new_stream(output.get(), nullptr);
    if (!target) {
        return failure("out of memory");
    }
    if (status = avcodec_parameters_copy(target->codecpar, source.codecpar); status < 0) {
        return failure("cannot copy the track's parameters: " + ffmpeg::errorText(status));
    }
    // The source container's tag means nothing here; the muxer picks its own.
    target->codecpar->codec_tag = 0;
    // Only a wish: the muxer may settle on another base when the header is written, which is why
    // the packets are rescaled.
    target->time_base = source.time_base;

    if (status = avio_open(&output->pb, staged.temporaryPath().c_str(), AVIO_FLAG_WRITE); status < 0) {
        return failure("cannot create " + destination.string() + ": " + ffmpeg::errorText(status));
    }
    if (status = avformat_write_header(output.get(), nullptr); status < 0) {
        return failure("cannot start the M4A file: " + ffmpeg::errorText(status));
    }
    if (auto copied = copyPackets(**input, source, *output); !copied) {
        return failure(sourcePath.string() + ": " + copied.error());
    }
    // Writes out the packets still held back for interleaving and completes the file's index,
    // without which players cannot find the samples.
    if (status = av_write_trailer(output.get()); status < 0) {
        return failure("cannot finish the M4A file: " + ffmpeg::errorText(status));
    }
    // Closed by hand because buffered data may fail to reach the disk only now, and the deleter
    // would ignore that. It must also precede the commit, so that the file is complete when it
    // gets its final name.
    if (status = avio_closep(&output->pb); status < 0) {
        return failure("cannot write " + destination.string() + ": " + ffmpeg::errorText(status));
    }
    if (!staged.commit()) {
        return failure("cannot write " + destination.string());
    }
    return {};
}

} // namespace

AudioTrackExport::Result AudioTrackExport::exportFirstAudioTrack(const std::filesystem::path& source,
                                                                 const std::filesystem::path& destination) {
    auto result = copyFirstAudioTrack(source, destination);
    if (!result) {
        Debug::log("[AudioTrackExport] " + result.error().message);
    }
    return result;
}

void AudioTrackExport::exportFirstAudioTrack(std::filesystem::path source, std::filesystem::path destination,
                                             QueuePtr resultQueue, Completion completion) {
    // The task owns its paths, since the caller's may be gone by the time it runs. Two arguments
    // select the synchronous overload, so there is no recursion.
    runInBackground(
        std::move(resultQueue),
        [source = std::move(source), destination = std::move(destination)] {
            return exportFirstAudioTrack(source, destination);
        },
        std::move(completion));
}

} // namespace vorn
