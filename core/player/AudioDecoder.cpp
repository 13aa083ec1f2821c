/*
 * Decodes the first audio stream of a file into 16-bit stereo samples and pushes them to a sink on
 * the calling thread. Packets read from the container go to the codec, receiveFrames pulls out the
 * finished frames, and Resampling converts each one and calls the sink. Codec and resampler both
 * hold samples back, so at the end of the input the codec is emptied first and the resampler
 * second. Errors travel back up as strings and end the decoding at once.
 */
#include "core/player/AudioDecoder.h"

#include "core/player/FfmpegSupport.h"
#include "core/player/WavFormat.h"

#include <algorithm>
#include <vector>

namespace vorn {
namespace {

using Failure = tl::unexpected<std::string>;

/// Turns decoded frames into the sample format. It is set up from the first frame and
/// set up again (after draining) when a stream changes its rate, format or channels.
class Resampling {
public:
    tl::expected<void, std::string> convert(const AVFrame& frame, const AudioDecoder::Sink& sink) {
        ffmpeg::ChannelLayout layout;
        // An unspecified layout carries just a channel count, so the default layout for that count
        // stands in: 2 channels become left and right.
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(layout.get(), frame.ch_layout.nb_channels);
        } else if (const int status = layout.assign(frame.ch_layout); status < 0) {
            return Failure("cannot read the channel layout: " + ffmpeg::errorText(status));
        }
        const bool sameInput = m_resampler && frame.format == m_inputFormat && frame.sample_rate == m_inputRate &&
                               av_channel_layout_compare(layout.get(), m_inputLayout.get()) == 0;
        if (!sameInput) {
            // Must precede setUp, which replaces the resampler and with it the samples still
            // delayed inside. On the first frame there is no resampler and this does nothing.
            if (auto drained = drain(sink); !drained) {
                return drained;
            }
            if (auto ready = setUp(layout, frame.format, frame.sample_rate); !ready) {
                return ready;
            }
        }
        // extended_data rather than data, because planar audio with more than 8 channels has plane
        // pointers that data cannot hold.
        return run(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples, sink);
    }

    /// Hands on the samples the resampler still holds (its filter delay).
    tl::expected<void, std::string> drain(const AudioDecoder::Sink& sink) {
        if (!m_resampler) {
            return {};
        }
        // Null input with 0 frames tells the library to flush. One call may not empty it, so this
        // repeats until run reports 0 frames produced.
        do {
            if (auto produced = run(nullptr, 0, sink); !produced) {
                return produced;
            }
        } while (m_lastProduced > 0);
        // Without a resampler the next convert sets one up afresh, and a second drain returns at
        // once.
        m_resampler.reset();
        return {};
    }

private:
    tl::expected<void, std::string> setUp(ffmpeg::ChannelLayout& layout, int format, int rate) {
        ffmpeg::ChannelLayout stereo;
        av_channel_layout_default(stereo.get(), WavFormat::CHANNELS);
        // The layouts are only read; this library version declares them without const.
        SwrContext* raw = nullptr;
        int status = swr_alloc_set_opts2(&raw, stereo.get(), AV_SAMPLE_FMT_S16, WavFormat::SAMPLE_RATE, layout.get(),
                                         static_cast<AVSampleFormat>(format), rate, 0, nullptr);
        // Owns the context before status is checked, so the failure return below frees it too.
        ffmpeg::Resampler resampler(raw);
        // The library's own mix puts a mono channel on both sides 3 dB lower; a mono
        // recording should sound as loud on two speakers as on one.
        if (status >= 0 && layout.get()->nb_channels == 1) {
            const double bothSidesAtFullLevel[] = {1.0, 1.0};
            // The matrix has one row per output side and one column per input channel, hence the
            // stride of 1: left = 1.0 × mono, right = 1.0 × mono. It has to be set before
            // swr_init.
            status = swr_set_matrix(resampler.get(), bothSidesAtFullLevel, 1);
        }
        if (status >= 0) {
            status = swr_init(resampler.get());
        }
        if (status >= 0) {
            status = m_inputLayout.assign(*layout.get());
        }
        if (status < 0) {
            return Failure("cannot convert the samples: " + ffmpeg::errorText(status));
        }
        m_resampler = std::move(resampler);
        m_inputFormat = format;
        m_inputRate = rate;
        return {};
    }

    tl::expected<void, std::string> run(const std::uint8_t** input, int frames, const AudioDecoder::Sink& sink) {
        // An upper bound on the output frames for this input, counting what the resampler has
        // buffered.
        const int needed = swr_get_out_samples(m_resampler.get(), frames);
        if (needed < 0) {
            return Failure("cannot convert the samples: " + ffmpeg::errorText(needed));
        }
        // The floor of one block keeps room in the buffer even when the estimate is 0, as it can
        // be while draining.
        const int capacity = std::max(needed, static_cast<int>(WavFormat::FRAMES_PER_BLOCK));
        m_output.resize(static_cast<std::size_t>(capacity) * WavFormat::BYTES_PER_FRAME);
        std::uint8_t* output = m_output.data();
        const int produced = swr_convert(m_resampler.get(), &output, capacity, input, frames);
        if (produced < 0) {
            return Failure("cannot convert the samples: " + ffmpeg::errorText(produced));
        }
        m_lastProduced = produced;
        // The sink gets a pointer into m_output, which the next run overwrites, so it must use the
        // samples before returning. It is not called for 0 frames, which are normal while the
        // filter fills.
        if (produced > 0 && !sink(output, static_cast<std::size_t>(produced) * WavFormat::BYTES_PER_FRAME)) {
            return Failure("cannot write the samples");
        }
        return {};
    }

    ffmpeg::Resampler m_resampler;
    int m_inputFormat = AV_SAMPLE_FMT_NONE;
    int m_inputRate = 0;
    ffmpeg::ChannelLayout m_inputLayout;
    int m_lastProduced = 0;
    std::vector<std::uint8_t> m_output;
};

} // namespace

struct AudioDecoder::State {
    ffmpeg::Input input;
    int streamIndex = -1;
    ffmpeg::CodecContext codec;
    Resampling resampling;

    /// Passes every frame the decoder has ready to the resampler.
    tl::expected<void, std::string> receiveFrames(AVFrame& frame, const Sink& sink) {
        while (true) {
            const int status = avcodec_receive_frame(codec.get(), &frame);
            // EAGAIN means the decoder wants another packet, EOF that it has been fully drained;
            // both end the loop successfully.
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) {
                return {};
            }
            if (status < 0) {
                return Failure("cannot decode the audio: " + ffmpeg::errorText(status));
            }
            auto converted = resampling.convert(frame, sink);
            // Released before the result is checked, so the frame's buffers are let go on failure
            // as well.
            av_frame_unref(&frame);
            if (!converted) {
                return converted;
            }
        }
    }
};

AudioDecoder::AudioDecoder(std::unique_ptr<State> state) : m_state(std::move(state)) {}
// The moves and the destructor are defined here because destroying the unique_ptr needs the
// complete State. A moved-from decoder has no state, so decode must not be called on it.
AudioDecoder::AudioDecoder(AudioDecoder&&) noexcept = default;
AudioDecoder& AudioDecoder::operator=(AudioDecoder&&) noexcept = default;
AudioDecoder::~AudioDecoder() = default;

tl::expected<AudioDecoder, std::string> AudioDecoder::open(const std::filesystem::path& source) {
    auto input = ffmpeg::openInput(source);
    if (!input) {
        return Failure(input.error());
    }
    auto state = std::make_unique<State>();
    state->input = std::move(*input);
    state->streamIndex = ffmpeg::selectFirstAudioStream(*state->input);
    if (state->streamIndex < 0) {
        return Failure(source.string() + " holds no audio");
    }
    const AVCodecParameters* parameters = state->input->streams[state->streamIndex]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) {
        return Failure(std::string("no decoder for ") + avcodec_get_name(parameters->codec_id));
    }
    state->codec.reset(avcodec_alloc_context3(decoder));
    if (!state->codec) {
        return Failure("out of memory");
    }
    int status = avcodec_parameters_to_context(state->codec.get(), parameters);
    if (status >= 0) {
        // Set before the codec is opened, so that it can interpret the packets' timestamps.
        state->codec->pkt_timebase = state->input->streams[state->streamIndex]->time_base;
        status = avcodec_open2(state->codec.get(), decoder, nullptr);
    }
    if (status < 0) {
        return Failure(std::string("cannot open the ") + decoder->name + " decoder: " + ffmpeg::errorText(status));
    }
    return AudioDecoder(std::move(state));
}

tl::expected<void, std::string> AudioDecoder::decode(const Sink& sink) {
    auto& state = *m_state;
    auto packet = ffmpeg::makePacket();
    auto frame = ffmpeg::makeFrame();
    if (!packet || !frame) {
        return Failure("out of memory");
    }
    int status = 0;
    // A negative status ends the loop and is examined after it, where the end of the file is told
    // apart from a read error.
    while ((status = av_read_frame(state.input.get(), packet.get())) >= 0) {
        if (packet->stream_index != state.streamIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        // A short read at the end of a cut-off file; decoding it would pass a truncated
        // source off as complete.
        if (packet->flags & AV_PKT_FLAG_CORRUPT) {
            return Failure("the source is damaged or cut short");
        }
        status = avcodec_send_packet(state.codec.get(), packet.get());
        av_packet_unref(packet.get());
        // receiveFrames empties the decoder after each packet, so it is ready for the next one and
        // even EAGAIN counts as a failure here.
        if (status < 0) {
            return Failure("cannot decode the audio: " + ffmpeg::errorText(status));
        }
        if (auto received = state.receiveFrames(*frame, sink); !received) {
            return received;
        }
    }
    if (status != AVERROR_EOF) {
        return Failure("cannot read the source: " + ffmpeg::errorText(status));
    }
    // The end of the stream: the decoder and then the resampler give up what they hold.
    if (status = avcodec_send_packet(state.codec.get(), nullptr); status < 0) {
        return Failure("cannot decode the audio: " + ffmpeg::errorText(status));
    }
    if (auto received = state.receiveFrames(*frame, sink); !received) {
        return received;
    }
    // Comes last because the frames just received may have added samples to the resampler. If no
    // frame was ever decoded, this succeeds without calling the sink.
    return state.resampling.drain(sink);
}

} // namespace vorn
