/*
 * Plays one file through a GStreamer playbin and presents it as a main-queue object. The engine's
 * threads enter through a synchronous bus handler, which stores levels and the first error under a
 * mutex and posts ends, errors and duration changes to the main queue. There a posted event is
 * handled only if its state still exists, still has an owner and has not been moved by a seek
 * since. Opening blocks until the pipeline is prerolled; the player is created only after that
 * succeeds. The shared state owns the pipeline and shuts it down when its last reference goes.
 */
#include "core/player/GstAudioPlayer.h"

#include "core/foundation/Debug.h"
#include "core/foundation/Queue.h"

// The level element reports its values in a GValueArray, which GLib marks as deprecated.
#define GLIB_DISABLE_DEPRECATION_WARNINGS
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace vorn {
namespace {

// `scaletempo` keeps the pitch when the rate changes. The name `meter` is looked up again when a
// file is opened, and the interval is in nanoseconds: 33000000 is 33 ms.
constexpr const char* AUDIO_FILTER = "scaletempo ! audioconvert ! level name=meter interval=33000000";
// In decibels. Stands in for the minus infinity that digital silence measures, and for channels
// without a reading.
constexpr float SILENCE = -160.0F;
// playbin's flags: audio and software volume only, so that video and subtitles of a
// file are never decoded.
constexpr guint PLAY_FLAGS_AUDIO_WITH_SOFT_VOLUME = 0x2 | 0x10;

// Gives each player its starting number only; seeks then step the player's own counter. Numbers of
// different players may coincide, because a posted event is tied to its player by a weak pointer.
std::atomic<std::uint64_t> nextGeneration{1};

std::optional<std::string> initialiseEngine() {
    // Runs once, on first use, even with several threads calling. The outcome is kept, so a failed
    // start is reported again on later calls rather than retried.
    static const std::optional<std::string> failure = []() -> std::optional<std::string> {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error) == FALSE) {
            std::string text = error != nullptr ? error->message : "GStreamer cannot start";
            g_clear_error(&error);
            return text;
        }
        return std::nullopt;
    }();
    return failure;
}

struct ObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr) {
            gst_object_unref(object);
        }
    }
};

AudioPlayerError engineError(std::string message) {
    return {.code = AudioPlayerError::Code::engineUnavailable, .message = std::move(message)};
}

// Returns null and fills `failure` on any error. The parser can report an error and still hand
// back a bin, which is then released here. TRUE exposes the unlinked pads on the bin, so that it
// can be used like a single element.
GstElement* parseBin(const char* description, std::string& failure) {
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description, TRUE, &error);
    if (error != nullptr) {
        failure = std::string("cannot make \"") + description + "\": " + error->message;
        g_clear_error(&error);
        if (bin != nullptr) {
            gst_object_unref(bin);
        }
        return nullptr;
    }
    return bin;
}

} // namespace

struct GstAudioPlayer::State {
    enum class Event { end, error, durationChanged };

    GstElement* pipeline = nullptr;
    GstElement* meter = nullptr;
    // Set by `open` right after construction; posted events hold copies of it and so do not keep a
    // closed player alive.
    std::weak_ptr<State> self;
    std::filesystem::path file;

    // Main queue only.
    GstAudioPlayer* owner = nullptr;
    AudioPlayerDelegate* delegate = nullptr;
    bool playing = false;
    float rate = 1.0F;
    int channels = 0;
    std::optional<double> duration;
    // The last known place in seconds, returned when the pipeline cannot answer a position query.
    // Mutable because the const query refreshes it.
    mutable double lastPosition = 0;
    std::vector<float> meterPowers;

    // Messages carry the generation they were posted in; a seek starts a new one, so an
    // end or error of the position left behind never arrives.
    std::atomic<std::uint64_t> generation{nextGeneration++};

    // From the engine's threads.
    std::mutex mutex;
    // The newest reading, one value per channel. `updateMeters` copies it to `meterPowers`, which
    // the main queue then reads without the lock.
    std::vector<float> latestPowers;
    // Kept for `open`, which waits for preroll and needs the reason at once instead of through a
    // posted event. Later errors do not overwrite it, as they are often consequences of the first.
    std::string firstError;

    ~State() {
        if (pipeline != nullptr) {
            // Joins the engine's threads: no message handler runs after this.
            gst_element_set_state(pipeline, GST_STATE_NULL);
            std::unique_ptr<GstBus, ObjectUnref> bus(gst_element_get_bus(pipeline));
            gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
            // Looking an element up by name returned a reference of its own, separate from the one
            // the pipeline holds.
            if (meter != nullptr) {
                gst_object_unref(meter);
            }
            gst_object_unref(pipeline);
        }
    }

    void post(Event event, std::string text = {}) {
        // The generation is read now, on the posting thread, and compared when the task runs. An
        // end posted at 7 is dropped if a seek has made it 8 in the meantime.
        Queue::main()->async([weak = self, tag = generation.load(), event, text = std::move(text)] {
            // The lock keeps the state alive through `handle`, even if the delegate destroys the
            // player from inside its callback.
            const auto state = weak.lock();
            if (state && state->generation == tag && state->owner != nullptr) {
                state->handle(event, text);
            }
        });
    }

    void handle(Event event, const std::string& text) {
        switch (event) {
        case Event::end:
            // Rests paused at the start, so that playing again starts the track anew.
            playing = false;
            gst_element_set_state(pipeline, GST_STATE_PAUSED);
            seekTo(0);
            // Told last, when the player is already paused and rewound, so a delegate that calls
            // `play` from here starts from the beginning.
            if (delegate != nullptr) {
                delegate->audioPlayerDidFinishPlaying(*owner);
            }
            break;
        case Event::error:
            Debug::log("[player] " + file.string() + ": " + text);
            // While paused an error is only logged. Clearing the flag also means that a burst of
            // errors reaches the delegate once, not once per message.
            if (playing) {
                // Read before the state changes, so the place where playback broke off is kept.
                lastPosition = position();
                playing = false;
                gst_element_set_state(pipeline, GST_STATE_PAUSED);
                if (delegate != nullptr) {
                    delegate->audioPlayerDidFail(*owner, text);
                }
            }
            break;
        case Event::durationChanged:
            // The engine may announce a change without a new value; the delegate hears only of a
            // real difference, including one from or to unknown.
            if (const auto known = queryDuration(); known != duration) {
                duration = known;
                if (delegate != nullptr) {
                    delegate->audioPlayerDurationDidChange(*owner);
                }
            }
            break;
        }
    }

    [[nodiscard]] std::optional<double> queryDuration() const {
        gint64 nanoseconds = 0;
        // Zero counts as unknown, like a failed query. 2500000000 ns gives 2.5 seconds.
        if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &nanoseconds) == TRUE && nanoseconds > 0) {
            return static_cast<double>(nanoseconds) / GST_SECOND;
        }
        return std::nullopt;
    }

    [[nodiscard]] double position() const {
        gint64 nanoseconds = 0;
        if (gst_element_query_position(pipeline, GST_FORMAT_TIME, &nanoseconds) == TRUE && nanoseconds >= 0) {
            lastPosition = static_cast<double>(nanoseconds) / GST_SECOND;
        }
        return lastPosition;
    }

    void seekTo(double seconds) {
        // Raised before the seek is sent, so events already waiting on the main queue no longer
        // match.
        ++generation;
        // Negative values and NaN become 0, and 1.5 becomes 1500000000 ns. There is no upper bound
        // here.
        const auto target = static_cast<gint64>(std::max(0.0, seconds) * GST_SECOND);
        // Flushing drops the sound already queued, so the jump is heard at once; the accurate flag
        // asks for the exact time rather than a nearby convenient one.
        const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        if (gst_element_seek(pipeline, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, target, GST_SEEK_TYPE_NONE,
                             GST_CLOCK_TIME_NONE) == FALSE) {
            Debug::log("[player] cannot seek in " + file.string());
        }
        lastPosition = std::max(0.0, seconds);
    }

    // Runs on whichever engine thread posts the message, so it must not touch the main-queue
    // fields. `file` may be read because it is set before the handler is installed and not changed
    // afterwards.
    static GstBusSyncReply onMessage(GstBus* /*bus*/, GstMessage* message, gpointer data) {
        auto* state = static_cast<State*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ELEMENT:
            state->takeLevels(message);
            break;
        case GST_MESSAGE_EOS:
            state->post(Event::end);
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message, &error, &debug);
            std::string text = error != nullptr ? error->message : "playback error";
            g_clear_error(&error);
            g_free(debug);
            {
                // Held only for the store and released before the event is posted.
                std::lock_guard lock(state->mutex);
                if (state->firstError.empty()) {
                    state->firstError = text;
                }
            }
            state->post(Event::error, std::move(text));
            break;
        }
        case GST_MESSAGE_WARNING: {
            GError* warning = nullptr;
            gst_message_parse_warning(message, &warning, nullptr);
            Debug::log("[player] " + state->file.string() + ": " + (warning != nullptr ? warning->message : "warning"));
            g_clear_error(&warning);
            break;
        }
        case GST_MESSAGE_DURATION_CHANGED:
            state->post(Event::durationChanged);
            break;
        default:
            break;
        }
        // Nobody pops the bus: every message ends here.
        return GST_BUS_DROP;
    }

    void takeLevels(GstMessage* message) {
        const GstStructure* structure = gst_message_get_structure(message);
        if (structure == nullptr || gst_structure_has_name(structure, "level") == FALSE) {
            return;
        }
        const GValue* value = gst_structure_get_value(structure, "rms");
        if (value == nullptr || !G_VALUE_HOLDS(value, G_TYPE_VALUE_ARRAY)) {
            return;
        }
        const auto* array = static_cast<const GValueArray*>(g_value_get_boxed(value));
        std::vector<float> powers;
        for (guint index = 0; array != nullptr && index < array->n_values; ++index) {
            const double power = g_value_get_double(&array->values[index]);
            // Silence is measured as minus infinity, which would spoil a caller's arithmetic, so
            // anything not finite becomes -160.
            powers.push_back(std::isfinite(power) ? static_cast<float>(power) : SILENCE);
        }
        // Taken only once the list is built, so the main queue waits for no more than a move.
        std::lock_guard lock(mutex);
        latestPowers = std::move(powers);
    }

    // Reads the format agreed on the meter's input pad. The answer is 0 until one has been agreed,
    // which callers take as "not known yet".
    [[nodiscard]] int negotiatedChannels() const {
        if (meter == nullptr) {
            return 0;
        }
        std::unique_ptr<GstPad, ObjectUnref> pad(gst_element_get_static_pad(meter, "sink"));
        GstCaps* caps = pad ? gst_pad_get_current_caps(pad.get()) : nullptr;
        int count = 0;
        if (caps != nullptr) {
            if (gst_caps_get_size(caps) > 0) {
                gst_structure_get_int(gst_caps_get_structure(caps, 0), "channels", &count);
            }
            gst_caps_unref(caps);
        }
        return count;
    }
};

tl::expected<std::unique_ptr<GstAudioPlayer>, AudioPlayerError>
GstAudioPlayer::open(const std::filesystem::path& file, const GstAudioPlayerOptions& options) {
    if (const auto failure = initialiseEngine()) {
        return tl::unexpected(engineError(*failure));
    }
    // From here on each early return destroys this state, whose destructor stops and releases the
    // pipeline. The bins made below are not covered until playbin takes them, hence the releases
    // by hand.
    auto state = std::make_shared<State>();
    state->self = state;
    state->file = file;

    state->pipeline = gst_element_factory_make("playbin", nullptr);
    if (state->pipeline == nullptr) {
        return tl::unexpected(engineError("the GStreamer element playbin is missing"));
    }
    // A new element has a floating reference; this makes it an owned one, matching the release in
    // the destructor.
    gst_object_ref_sink(state->pipeline);
    std::string failure;
    GstElement* filter = parseBin(AUDIO_FILTER, failure);
    if (filter == nullptr) {
        return tl::unexpected(engineError(failure));
    }
    state->meter = gst_bin_get_by_name(GST_BIN(filter), "meter");
    GstElement* sink = parseBin(options.audioSink.c_str(), failure);
    if (sink == nullptr) {
        gst_object_unref(filter);
        return tl::unexpected(engineError(failure));
    }
    GstElement* videoSink = gst_element_factory_make("fakesink", nullptr);
    if (videoSink == nullptr) {
        gst_object_unref(filter);
        gst_object_unref(sink);
        return tl::unexpected(engineError("the GStreamer element fakesink is missing"));
    }

    GError* uriError = nullptr;
    // Takes care of relative paths and of characters that a URI must escape, such as spaces.
    gchar* uri = gst_filename_to_uri(file.c_str(), &uriError);
    if (uri == nullptr) {
        std::string text = uriError != nullptr ? uriError->message : "no URI for the file";
        g_clear_error(&uriError);
        gst_object_unref(filter);
        gst_object_unref(sink);
        gst_object_unref(videoSink);
        return tl::unexpected(AudioPlayerError{.code = AudioPlayerError::Code::unplayable, .message = text});
    }
    // Playbin takes over the filter and both sinks here, so the returns further down must not
    // release them.
    g_object_set(state->pipeline, "uri", uri, "audio-filter", filter, "audio-sink", sink, "video-sink", videoSink,
                 "flags", PLAY_FLAGS_AUDIO_WITH_SOFT_VOLUME, nullptr);
    g_free(uri);

    {
        std::unique_ptr<GstBus, ObjectUnref> bus(gst_element_get_bus(state->pipeline));
        // Installed before the first state change, so that errors during preroll are caught. The
        // raw pointer stays valid because the destructor stops the engine's threads before the
        // state goes away.
        gst_bus_set_sync_handler(bus.get(), &State::onMessage, state.get(), nullptr);
    }

    // Prefers the engine's own first error to the general text. The lock is needed because the
    // engine's threads may still be reporting.
    const auto unplayable = [&](AudioPlayerError::Code code, std::string fallback) {
        std::string reason;
        {
            std::lock_guard lock(state->mutex);
            reason = state->firstError;
        }
        return tl::unexpected(AudioPlayerError{.code = code, .message = reason.empty() ? fallback : reason});
    };
    if (gst_element_set_state(state->pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        return unplayable(AudioPlayerError::Code::unplayable, "the file cannot be played");
    }
    // Milliseconds to nanoseconds: the default 5000 becomes 5000000000.
    const auto timeout = static_cast<GstClockTime>(options.prerollTimeout.count()) * GST_MSECOND;
    switch (gst_element_get_state(state->pipeline, nullptr, nullptr, timeout)) {
    case GST_STATE_CHANGE_FAILURE:
        return unplayable(AudioPlayerError::Code::unplayable, "the file cannot be played");
    // Still changing state when the wait ran out, which is a time-out and not a failure of the
    // file.
    case GST_STATE_CHANGE_ASYNC:
        return unplayable(AudioPlayerError::Code::timedOut, "the file was not ready to play in time");
    default:
        break;
    }
    // The stream count is meaningful only after preroll, when the file's contents have been
    // discovered.
    gint audioStreams = 0;
    g_object_get(state->pipeline, "n-audio", &audioStreams, nullptr);
    if (audioStreams <= 0) {
        return tl::unexpected(
            AudioPlayerError{.code = AudioPlayerError::Code::unplayable, .message = "the file holds no audio"});
    }
    // Both may still be unknown at this point: the duration can follow by message, and the channel
    // count is asked for again on demand.
    state->duration = state->queryDuration();
    state->channels = state->negotiatedChannels();
    return std::unique_ptr<GstAudioPlayer>(new GstAudioPlayer(std::move(state)));
}

AudioPlayerFactory GstAudioPlayer::factory(GstAudioPlayerOptions options) {
    // The factory keeps its own copy of the options, so it can outlive the caller's and be used
    // for many files.
    return [options = std::move(options)](
               const std::filesystem::path& file) -> tl::expected<std::unique_ptr<AudioPlayer>, AudioPlayerError> {
        auto player = open(file, options);
        if (!player) {
            return tl::unexpected(player.error());
        }
        return std::unique_ptr<AudioPlayer>(std::move(*player));
    };
}

GstAudioPlayer::GstAudioPlayer(std::shared_ptr<State> state) : m_state(std::move(state)) {
    m_state->owner = this;
}

GstAudioPlayer::~GstAudioPlayer() {
    // If the player is destroyed from within a delegate call, the running task still holds the
    // state; without an owner, further events are dropped.
    m_state->owner = nullptr;
}

void GstAudioPlayer::setDelegate(AudioPlayerDelegate* delegate) {
    m_state->delegate = delegate;
}

void GstAudioPlayer::play() {
    // Set even if the engine refuses the change, because `handle` passes an error to the delegate
    // only while this flag is up.
    m_state->playing = true;
    if (gst_element_set_state(m_state->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Debug::log("[player] cannot play " + m_state->file.string());
    }
}

void GstAudioPlayer::pause() {
    if (m_state->playing) {
        m_state->lastPosition = m_state->position();
    }
    m_state->playing = false;
    gst_element_set_state(m_state->pipeline, GST_STATE_PAUSED);
}

bool GstAudioPlayer::isPlaying() const {
    return m_state->playing;
}

std::optional<double> GstAudioPlayer::duration() const {
    return m_state->duration;
}

double GstAudioPlayer::currentTime() const {
    return m_state->position();
}

void GstAudioPlayer::setCurrentTime(double seconds) {
    m_state->seekTo(seconds);
}

void GstAudioPlayer::setRate(float rate) {
    // Zero, negative and non-finite rates are ignored and the old one stays. An unchanged rate
    // returns early too, which spares an audible flush.
    if (!std::isfinite(rate) || rate <= 0 || rate == m_state->rate) {
        return;
    }
    // Stored before the seek, since `seekTo` reads the rate from here.
    m_state->rate = rate;
    // The rate lives in the segment: a seek to where playback stands carries it.
    m_state->seekTo(m_state->position());
}

float GstAudioPlayer::rate() const {
    return m_state->rate;
}

void GstAudioPlayer::setVolume(float volume) {
    g_object_set(m_state->pipeline, "volume", static_cast<gdouble>(std::clamp(volume, 0.0F, 1.0F)), nullptr);
}

int GstAudioPlayer::numberOfChannels() const {
    // Asks again as long as the count is 0, then keeps the first real answer.
    if (m_state->channels == 0) {
        m_state->channels = m_state->negotiatedChannels();
    }
    return m_state->channels;
}

void GstAudioPlayer::updateMeters() {
    // One copy for all channels, so that the `averagePower` calls up to the next update describe
    // the same moment.
    std::lock_guard lock(m_state->mutex);
    m_state->meterPowers = m_state->latestPowers;
}

float GstAudioPlayer::averagePower(int channel) const {
    // Before the first update the list is empty, so every channel reads -160. With a stereo
    // reading, channels 0 and 1 have values and channel 2 gives -160.
    if (channel < 0 || static_cast<std::size_t>(channel) >= m_state->meterPowers.size()) {
        return SILENCE;
    }
    return m_state->meterPowers[static_cast<std::size_t>(channel)];
}

} // namespace vorn
