/*
 * Wraps the FFmpeg calls that open a file, pick its audio stream and allocate packets and frames,
 * handing out owning pointers and error texts. Opening a file also installs the process-wide log
 * callback, so library errors reach the program's log from the first open on.
 */
#include "core/player/FfmpegSupport.h"

#include "core/foundation/Debug.h"

#include <cstdarg>
#include <mutex>

namespace vorn::ffmpeg {
namespace {

// The libraries' own messages go to the log facade instead of straight to stderr;
// below errors they are routine (estimated durations, skipped tags) and dropped.
void forwardLibraryLog(void* object, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_ERROR) {
        return;
    }
    // Longer messages are cut to fit. All the working data is local, as the library may call this
    // from several threads.
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (!text.empty()) {
        Debug::log("[ffmpeg] " + text);
    }
}

void routeLibraryLogOnce() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(forwardLibraryLog); });
}

} // namespace

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0) {
        return "error " + std::to_string(code);
    }
    return text;
}

tl::expected<Input, std::string> openInput(const std::filesystem::path& path) {
    routeLibraryLogOnce();
    AVFormatContext* raw = nullptr;
    if (const int status = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); status < 0) {
        return tl::unexpected("cannot open " + path.string() + ": " + errorText(status));
    }
    // Ownership is taken before the streams are probed, so a failed probe still closes the file.
    Input input(raw);
    if (const int status = avformat_find_stream_info(input.get(), nullptr); status < 0) {
        return tl::unexpected("cannot read the streams of " + path.string() + ": " + errorText(status));
    }
    return input;
}

int selectFirstAudioStream(AVFormatContext& input) {
    int found = -1;
    for (unsigned index = 0; index < input.nb_streams; ++index) {
        AVStream* stream = input.streams[index];
        // Later audio streams fall to the other branch too: for video, audio, audio the result is
        // 1, and streams 0 and 2 are discarded.
        if (found < 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            found = static_cast<int>(index);
        } else {
            stream->discard = AVDISCARD_ALL;
        }
    }
    return found;
}

Packet makePacket() {
    return Packet(av_packet_alloc());
}

Frame makeFrame() {
    return Frame(av_frame_alloc());
}

} // namespace vorn::ffmpeg
