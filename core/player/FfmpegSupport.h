#pragma once

// The media layer's own plumbing over the FFmpeg libraries. Only the media layer's
// sources include this header; the public headers beside it hold no library handle.

#include <tl/expected.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <filesystem>
#include <memory>
#include <string>

namespace vorn::ffmpeg {

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Resampler = std::unique_ptr<SwrContext, ResamplerFree>;

/// A channel layout that releases what it holds (custom layouts own a channel map).
class ChannelLayout {
public:
    ChannelLayout() = default;
    ~ChannelLayout() { av_channel_layout_uninit(&m_layout); }
    ChannelLayout(const ChannelLayout&) = delete;
    ChannelLayout& operator=(const ChannelLayout&) = delete;

    [[nodiscard]] AVChannelLayout* get() { return &m_layout; }
    [[nodiscard]] const AVChannelLayout* get() const { return &m_layout; }
    /// Replaces the layout by a copy of `other`; a negative error code when that fails.
    [[nodiscard]] int assign(const AVChannelLayout& other) {
        av_channel_layout_uninit(&m_layout);
        return av_channel_layout_copy(&m_layout, &other);
    }

private:
    AVChannelLayout m_layout{};
};

/// The library's text for an error code ("Invalid data found when processing input").
[[nodiscard]] std::string errorText(int code);

/// Opens `path` and reads enough of it to know its streams. The error says what failed.
[[nodiscard]] tl::expected<Input, std::string> openInput(const std::filesystem::path& path);

/// The index of the first audio stream of `input`, or -1 when it has none. Every other
/// stream is marked to be discarded, so the demuxer skips their packets.
[[nodiscard]] int selectFirstAudioStream(AVFormatContext& input);

/// A new packet or frame; empty when memory ran out.
[[nodiscard]] Packet makePacket();
[[nodiscard]] Frame makeFrame();

} // namespace vorn::ffmpeg
