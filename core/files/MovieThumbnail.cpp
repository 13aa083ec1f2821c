/*
 * Turns one decoded video frame into a small RGBA picture. The file is opened and its best video
 * stream chosen, a decoder is set up, and the reading position moves forward in longer movies
 * before packets are fed in until a frame comes out. That frame is then shrunk and converted in
 * one scaler pass. Each stage that fails ends the call with its own error code, and the FFmpeg
 * objects are released by their owning pointers on every return.
 */
#include "core/files/MovieThumbnail.h"

#include "core/player/FfmpegSupport.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace vorn {
namespace {

struct ScalerFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using Scaler = std::unique_ptr<SwsContext, ScalerFree>;

tl::unexpected<MovieThumbnailError> failure(MovieThumbnailError::Code code, std::string message) {
    return tl::unexpected(MovieThumbnailError{code, std::move(message)});
}

// The first frame the decoder gives at or after where the reading starts.
ffmpeg::Frame firstFrame(AVFormatContext& input, AVCodecContext& decoder, int stream) {
    auto packet = ffmpeg::makePacket();
    auto frame = ffmpeg::makeFrame();
    if (!packet || !frame) {
        return nullptr;
    }
    // A bound on the packets read, so that a stream that never yields a picture ends.
    for (int packets = 0; packets < 2000 && av_read_frame(&input, packet.get()) >= 0; ++packets) {
        // Read before the unref below, which resets the packet's fields.
        const bool ours = packet->stream_index == stream;
        const int sent = ours ? avcodec_send_packet(&decoder, packet.get()) : 0;
        av_packet_unref(packet.get());
        if (!ours || sent < 0) {
            continue;
        }
        // A decoder may take several packets before it gives a picture, so no frame yet just means
        // reading on.
        if (avcodec_receive_frame(&decoder, frame.get()) == 0) {
            return frame;
        }
    }
    // A null packet starts draining, which brings out frames the decoder still holds back for
    // reordering, as in a very short movie.
    avcodec_send_packet(&decoder, nullptr);
    if (avcodec_receive_frame(&decoder, frame.get()) == 0) {
        return frame;
    }
    return nullptr;
}

} // namespace

tl::expected<ThumbnailImage, MovieThumbnailError> movieThumbnail(const std::filesystem::path& path, int maxWidth,
                                                                 int maxHeight) {
    using Code = MovieThumbnailError::Code;
    auto opened = ffmpeg::openInput(path);
    if (!opened) {
        return failure(Code::unreadable, opened.error());
    }
    auto& input = **opened;
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(&input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    // The search also fails when a video stream exists but no decoder for it does, so that case is
    // reported as `noVideo` too.
    if (stream < 0 || codec == nullptr) {
        return failure(Code::noVideo, "no video stream");
    }
    for (unsigned index = 0; index < input.nb_streams; ++index) {
        // Lets the demuxer drop the packets of other streams, so they don't use up the packet
        // bound in `firstFrame`.
        input.streams[index]->discard = static_cast<int>(index) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    ffmpeg::CodecContext decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), input.streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return failure(Code::undecodable, "cannot open the video decoder");
    }
    // A second in, where a movie that fades in shows something; a shorter one from its start.
    if (input.duration > 2 * AV_TIME_BASE) {
        // Stream -1 means the time is in AV_TIME_BASE units. The backward flag lands on a keyframe
        // at or before that time, where decoding can begin.
        av_seek_frame(&input, -1, AV_TIME_BASE, AVSEEK_FLAG_BACKWARD);
    }
    auto frame = firstFrame(input, *decoder, stream);
    if (!frame && input.duration > 2 * AV_TIME_BASE) {
        av_seek_frame(&input, -1, 0, AVSEEK_FLAG_BACKWARD);
        // The first try may have left the decoder draining, and it takes no new packets until it
        // is flushed.
        avcodec_flush_buffers(decoder.get());
        frame = firstFrame(input, *decoder, stream);
    }
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        return failure(Code::undecodable, "no picture decoded");
    }
    // The 1.0 keeps small pictures from being enlarged. For 1920x1080 into 320x320 the ratios are
    // 0.167 and 0.296; the smaller wins and gives 320x180.
    const double scale =
        std::min({1.0, static_cast<double>(maxWidth) / frame->width, static_cast<double>(maxHeight) / frame->height});
    ThumbnailImage image;
    // A very flat picture could round to zero: 4000x2 into 100x100 has scale 0.025 and height
    // 0.05, which becomes 1.
    image.width = std::max(1, static_cast<int>(std::lround(frame->width * scale)));
    image.height = std::max(1, static_cast<int>(std::lround(frame->height * scale)));
    Scaler scaler(sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), image.width,
                                 image.height, AV_PIX_FMT_RGBA, SWS_AREA, nullptr, nullptr, nullptr));
    if (!scaler) {
        return failure(Code::undecodable, "cannot convert the picture");
    }
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    // RGBA is packed into a single plane, but the scaler takes arrays of four.
    std::uint8_t* planes[] = {image.rgba.data(), nullptr, nullptr, nullptr};
    const int strides[] = {image.width * 4, 0, 0, 0};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) {
        return failure(Code::undecodable, "cannot convert the picture");
    }
    return image;
}

} // namespace vorn
