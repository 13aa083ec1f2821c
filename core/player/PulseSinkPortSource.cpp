/*
 * Watches the default output's ports through PulseAudio's asynchronous client on a threaded main
 * loop. start() queues connectNow for the loop's thread; once the context is ready, stateChanged
 * subscribes to sink and server events and asks for a first reading. A reading is a chain of two
 * questions, the name of the default sink and then that sink, whose answer sinkPortStateOf turns
 * into the state given to the handler. The callbacks share one Connection by raw pointer, so the
 * destructor has to end the loop's thread before that object goes.
 */
#include "core/player/PulseSinkPortSource.h"

#include "core/foundation/Debug.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

namespace vorn {
namespace {

AudioPortType portTypeOf(const pa_sink_port_info& port) {
    switch (port.type) {
    case PA_DEVICE_PORT_TYPE_SPEAKER:
        return AudioPortType::builtInSpeaker;
    case PA_DEVICE_PORT_TYPE_EARPIECE:
    case PA_DEVICE_PORT_TYPE_HANDSET:
        return AudioPortType::builtInReceiver;
    case PA_DEVICE_PORT_TYPE_HEADPHONES:
    case PA_DEVICE_PORT_TYPE_HEADSET:
        return AudioPortType::headphones;
    case PA_DEVICE_PORT_TYPE_HDMI:
        return AudioPortType::hdmi;
    case PA_DEVICE_PORT_TYPE_USB:
        return AudioPortType::usb;
    case PA_DEVICE_PORT_TYPE_BLUETOOTH:
        return AudioPortType::bluetooth;
    case PA_DEVICE_PORT_TYPE_UNKNOWN:
        // Servers before port types, and cards that name their ports only.
        return portTypeFromName(port.name != nullptr ? port.name : "");
    // Line outs and the remaining types count as external outputs.
    default:
        return AudioPortType::external;
    }
}

PortAvailability availabilityOf(const pa_sink_port_info& port) {
    switch (port.available) {
    case PA_PORT_AVAILABLE_YES:
        return PortAvailability::available;
    case PA_PORT_AVAILABLE_NO:
        return PortAvailability::unavailable;
    // Unknown is kept apart from unplugged, because routeChangeBetween judges a port that cannot
    // tell by where the sound went instead.
    default:
        return PortAvailability::unknown;
    }
}

} // namespace

// The names are copied into strings because PulseAudio's structures last only for the callback
// that delivers them. A null name becomes an empty one.
SinkPortState sinkPortStateOf(const pa_sink_info& sink) {
    SinkPortState state{.sink = sink.name != nullptr ? sink.name : "", .ports = {}, .activePort = {}};
    for (std::uint32_t i = 0; sink.ports != nullptr && i < sink.n_ports && sink.ports[i] != nullptr; ++i) {
        const pa_sink_port_info& port = *sink.ports[i];
        state.ports.push_back({.name = port.name != nullptr ? port.name : "",
                               .type = portTypeOf(port),
                               .availability = availabilityOf(port)});
    }
    if (sink.active_port != nullptr && sink.active_port->name != nullptr) {
        state.activePort = sink.active_port->name;
    }
    return state;
}

/// Everything of the server's side lives on the loop's thread and is touched only with
/// the loop's lock held (the loop holds it while it runs its callbacks).
struct PulseSinkPortSource::Connection {
    PulseSinkPortSourceOptions options;
    Handler handler;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    // Set by the destructor under the lock. It silences report() and makes a connectNow still
    // waiting in the queue return before it creates a context that nobody would release.
    bool stopping = false;
    bool reportedGone = false;

    void report(const std::optional<SinkPortState>& state) {
        if (!stopping && handler) {
            handler(state);
        }
    }

    // A connection that fails at once can come here twice, from the result of pa_context_connect
    // and from stateChanged. The flag lets only the first one log and report, and it is never
    // reset.
    void reportGone(const std::string& why) {
        if (!reportedGone) {
            reportedGone = true;
            Debug::log("[player] no sound server to watch the headphone jack: " + why);
            report(std::nullopt);
        }
    }

    static void connectNow(pa_mainloop_api* api, void* userdata) {
        auto& self = *static_cast<Connection*>(userdata);
        if (self.stopping) {
            return;
        }
        self.context = pa_context_new(api, "Vorn");
        if (self.context == nullptr) {
            self.reportGone("cannot make a client");
            return;
        }
        // Set before connecting, so that no change of state goes unseen.
        pa_context_set_state_callback(self.context, &Connection::stateChanged, &self);
        // Never start a server: the desktop starts its own, and none is wanted where it does not.
        const char* server = self.options.server ? self.options.server->c_str() : nullptr;
        if (pa_context_connect(self.context, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            self.reportGone(pa_strerror(pa_context_errno(self.context)));
        }
    }

    static void stateChanged(pa_context* context, void* userdata) {
        auto& self = *static_cast<Connection*>(userdata);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            // Subscribing comes before the first reading: a change made while that reading is
            // under way then leads to another one.
            pa_context_set_subscribe_callback(context, &Connection::eventArrived, &self);
            release(pa_context_subscribe(
                context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
                nullptr, nullptr));
            self.readDefaultSink();
            break;
        case PA_CONTEXT_FAILED:
            self.reportGone(pa_strerror(pa_context_errno(context)));
            break;
        default:
            break;
        }
    }

    static void eventArrived(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* userdata) {
        // The value packs the facility together with the kind of event: a changed server arrives
        // as 0x17, and the mask leaves 0x07, the server. New, changed and removed sinks all lead
        // to a fresh reading.
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            static_cast<Connection*>(userdata)->readDefaultSink();
        }
    }

    // Asks for the default sink's name every time, since the event may mean that another sink is
    // the default now.
    void readDefaultSink() { release(pa_context_get_server_info(context, &Connection::serverInfoArrived, this)); }

    static void serverInfoArrived(pa_context* context, const pa_server_info* info, void* userdata) {
        // A failed question or a server without a default sink ends the chain with no report, so
        // the receiver keeps its last reading.
        if (info == nullptr || info->default_sink_name == nullptr) {
            return;
        }
        release(
            pa_context_get_sink_info_by_name(context, info->default_sink_name, &Connection::sinkInfoArrived, userdata));
    }

    static void sinkInfoArrived(pa_context*, const pa_sink_info* info, int endOfList, void* userdata) {
        // The list's end (and a sink gone between the two questions) carry no sink.
        if (endOfList == 0 && info != nullptr) {
            static_cast<Connection*>(userdata)->report(sinkPortStateOf(*info));
        }
    }

    // Drops only this side's reference: the request goes on and its callback still comes.
    // PulseAudio returns null for a request it could not make.
    static void release(pa_operation* operation) {
        if (operation != nullptr) {
            pa_operation_unref(operation);
        }
    }
};

PulseSinkPortSource::PulseSinkPortSource(PulseSinkPortSourceOptions options)
    : m_connection(std::make_unique<Connection>()) {
    m_connection->options = std::move(options);
}

// Must not run on the loop's own thread, for instance from within the handler, because stopping
// the loop waits for that thread to end.
PulseSinkPortSource::~PulseSinkPortSource() {
    auto& connection = *m_connection;
    if (connection.loop == nullptr) {
        return;
    }
    pa_threaded_mainloop_lock(connection.loop);
    connection.stopping = true;
    if (connection.context != nullptr) {
        // The callbacks go first, so that disconnecting does not call back into this object.
        pa_context_set_state_callback(connection.context, nullptr, nullptr);
        pa_context_set_subscribe_callback(connection.context, nullptr, nullptr);
        pa_context_disconnect(connection.context);
        pa_context_unref(connection.context);
        connection.context = nullptr;
    }
    // The lock has to be released before the stop: the loop's thread needs it to finish, and the
    // stop would wait for ever.
    pa_threaded_mainloop_unlock(connection.loop);
    pa_threaded_mainloop_stop(connection.loop);
    pa_threaded_mainloop_free(connection.loop);
}

// A second call while the loop exists does nothing, and its handler is dropped. The handler is
// stored without the lock because the loop's thread does not run yet.
void PulseSinkPortSource::start(Handler handler) {
    auto& connection = *m_connection;
    if (connection.loop != nullptr) {
        return;
    }
    connection.handler = std::move(handler);
    connection.loop = pa_threaded_mainloop_new();
    if (connection.loop == nullptr) {
        Debug::log("[player] cannot watch the headphone jack: no sound-server loop");
        return;
    }
    pa_threaded_mainloop_set_name(connection.loop, "vorn-sound-server");
    // Reading the client's configuration and reaching the server happen on the loop's
    // thread: the caller (the GUI thread) never waits for them.
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(connection.loop), &Connection::connectNow, &connection);
    if (pa_threaded_mainloop_start(connection.loop) < 0) {
        Debug::log("[player] cannot watch the headphone jack: the sound-server loop does not start");
        // With the pointer null again, the destructor has nothing to stop and start() may be tried
        // once more.
        pa_threaded_mainloop_free(connection.loop);
        connection.loop = nullptr;
    }
}

} // namespace vorn
