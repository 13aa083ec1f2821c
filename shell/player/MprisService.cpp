/*
 * Presents the music player to the desktop over D-Bus, in both directions. Incoming calls are
 * checked and turned into remote commands, or into callbacks for opening a file and raising the
 * window. Outgoing news starts at the player's relays: a change schedules one comparison with the
 * properties last published, and the differences are sent as a single signal. Construction sets up
 * the adaptors and subscriptions, but nothing is visible on the bus until `registerOn` succeeds.
 */
#include "shell/player/MprisService.h"

#include "core/foundation/Debug.h"
#include "core/foundation/UrlHelpers.h"
#include "core/player/MusicPlayer.h"
#include "core/player/RemoteCommandCenter.h"
#include "shell/player/MprisPlayerAdaptor.h"
#include "shell/player/MprisRootAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <system_error>

namespace vorn::shell {
namespace {

constexpr const char* SERVICE_NAME = "org.mpris.MediaPlayer2.vorn";
constexpr const char* PLAYER_INTERFACE = "org.mpris.MediaPlayer2.Player";
constexpr double MICROSECONDS = 1e6;

// Turns 1.5 seconds into 1500000. Negative, infinite and NaN values, which an unloaded player
// might give, become 0, since rounding them to an integer would have no defined result.
qlonglong microseconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        return 0;
    }
    return static_cast<qlonglong>(std::llround(seconds * MICROSECONDS));
}

// `path` resolved, when it is an existing file inside `root` (also resolved).
std::optional<std::filesystem::path> fileInside(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::error_code error;
    const auto canonicalRoot = std::filesystem::canonical(root, error);
    if (error) {
        return std::nullopt;
    }
    // Links and ".." are resolved before the comparison, so a link inside the root that points
    // outside is judged by its target. A missing file gives an error here.
    const auto canonicalFile = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(canonicalFile, error)) {
        return std::nullopt;
    }
    // Compared by path components rather than by text: for the root /a/Doc, /a/Doc/x.mp3 gives
    // "x.mp3", while /a/Doc2/x.mp3 gives "../Doc2/x.mp3" and is refused.
    const auto relative = canonicalFile.lexically_relative(canonicalRoot);
    if (relative.empty() || *relative.begin() == "..") {
        return std::nullopt;
    }
    return canonicalFile;
}

} // namespace

MprisService::MprisService(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_dependencies(std::move(dependencies)) {
    // Both adaptors belong to this object as children, so the pointers need not be kept. They must
    // exist before the object is registered, because registration exports the adaptors.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);

    // The subscriptions hold a guarded pointer, so a value that arrives after this object is gone
    // does nothing.
    const QPointer<MprisService> self(this);
    const auto changed = [self](const auto&) {
        if (self) {
            self->schedulePublish();
        }
    };
    auto& player = m_dependencies.player;
    player.isPlaying().subscribe(changed).disposed(m_disposeBag);
    player.metaData().subscribe(changed).disposed(m_disposeBag);
    player.duration().subscribe(changed).disposed(m_disposeBag);
    player.rate().subscribe(changed).disposed(m_disposeBag);
    player.volume().subscribe(changed).disposed(m_disposeBag);
    player.loadCount().subscribe(changed).disposed(m_disposeBag);
    // The first value is the one before any seek.
    auto first = std::make_shared<bool>(true);
    player.seeked()
        .subscribe([self, first](double seconds) {
            // `exchange` reads the flag and clears it in one step, so exactly the first value is
            // skipped.
            if (std::exchange(*first, false) || !self) {
                return;
            }
            emit self->seeked(microseconds(seconds));
        })
        .disposed(m_disposeBag);
    // The starting point for comparisons: the first announcement holds only what has changed since
    // construction.
    m_published = playerProperties();
}

MprisService::~MprisService() {
    if (m_bus.isConnected()) {
        m_bus.unregisterObject(QString::fromLatin1(OBJECT_PATH));
        // The name is empty when the object was registered but no bus name could be taken.
        if (!m_serviceName.isEmpty()) {
            m_bus.unregisterService(m_serviceName);
        }
    }
}

bool MprisService::registerOn(QDBusConnection bus) {
    if (!bus.isConnected()) {
        Debug::log("[mpris] no session bus: the desktop's media keys and player panel are not available (" +
                   bus.lastError().message().toStdString() + ")");
        return false;
    }
    // The object comes before the name, so a client that sees the name appear already finds the
    // player behind it.
    if (!bus.registerObject(QString::fromLatin1(OBJECT_PATH), this, QDBusConnection::ExportAdaptors)) {
        Debug::log("[mpris] cannot register the player object: " + bus.lastError().message().toStdString());
        return false;
    }
    // Kept before a name is taken, so the destructor removes the object even when both names fail.
    m_bus = bus;
    // A second process of the program keeps a name of its own.
    QString name = QString::fromLatin1(SERVICE_NAME);
    if (!bus.registerService(name)) {
        // Process 4242 becomes org.mpris.MediaPlayer2.vorn.instance4242, still under the prefix by
        // which clients look for players.
        name += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        if (!bus.registerService(name)) {
            Debug::log("[mpris] cannot take a bus name: " + bus.lastError().message().toStdString());
            return false;
        }
    }
    m_serviceName = name;
    return true;
}

QString MprisService::playbackStatus() const {
    if (!hasPlayer()) {
        return QStringLiteral("Stopped");
    }
    return m_dependencies.player.isPlaying().value() ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QDBusObjectPath MprisService::trackId() const {
    if (!hasPlayer()) {
        return QDBusObjectPath(QString::fromLatin1(NO_TRACK));
    }
    // Built from the load count rather than the file, so loading the same file again gives a new
    // track, and a late request for the earlier one can be told apart.
    return QDBusObjectPath(QStringLiteral("/org/vorn/track/%1").arg(m_dependencies.player.loadCount().value()));
}

QVariantMap MprisService::metadata() const {
    QVariantMap metadata;
    // The track id is present even without a player, as the path that stands for no track.
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId()));
    if (!hasPlayer()) {
        return metadata;
    }
    const auto song = m_dependencies.player.metaData().value();
    metadata.insert(QStringLiteral("xesam:title"), QString::fromStdString(song.title));
    // The metadata format wants a list of artists, even for one.
    metadata.insert(QStringLiteral("xesam:artist"), QStringList{QString::fromStdString(song.artist)});
    // The length is left out while it is unknown, rather than announced as 0.
    if (const double duration = m_dependencies.player.duration().value(); duration > 0) {
        metadata.insert(QStringLiteral("mpris:length"), microseconds(duration));
    }
    return metadata;
}

qlonglong MprisService::position() const {
    return microseconds(m_dependencies.player.playerPosition());
}

double MprisService::rate() const {
    return m_dependencies.player.rate().value();
}

double MprisService::volume() const {
    return m_dependencies.player.volume().value();
}

void MprisService::setVolume(double volume) {
    // NaN would pass through the clamp unchanged, so it is dropped first. Finite values are
    // limited: 1.7 becomes 1.
    if (std::isfinite(volume)) {
        m_dependencies.player.setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
    }
}

bool MprisService::hasPlayer() const {
    return m_dependencies.player.hasPlayer();
}

bool MprisService::canGoNext() const {
    return hasPlayer() && m_dependencies.player.nextPosition().has_value();
}

void MprisService::play() {
    // The transport methods send a command instead of calling the player; the resulting state
    // comes back through the subscribed relays.
    m_dependencies.commands.send({.command = RemoteCommand::play});
}

void MprisService::pause() {
    m_dependencies.commands.send({.command = RemoteCommand::pause});
}

void MprisService::playPause() {
    // Decided by the player's state at the moment of the call, so the command sent is always a
    // definite play or pause.
    if (m_dependencies.player.isPlaying().value()) {
        pause();
    } else {
        play();
    }
}

void MprisService::next() {
    m_dependencies.commands.send({.command = RemoteCommand::nextTrack});
}

void MprisService::previous() {
    m_dependencies.commands.send({.command = RemoteCommand::previousTrack});
}

void MprisService::seek(qlonglong offset) {
    if (!hasPlayer()) {
        return;
    }
    // Wide arithmetic: an offset near the limits of 64 bits must not wrap around.
    const long double target = static_cast<long double>(position()) + static_cast<long double>(offset);
    // A jump back beyond the start ends at 0: at 5 seconds, an offset of -8000000 gives -3000000,
    // which is raised to 0.
    const double seconds = static_cast<double>(std::max(target, 0.0L) / MICROSECONDS);
    m_dependencies.commands.send({.command = RemoteCommand::changePlaybackPosition, .positionTime = seconds});
}

void MprisService::setPosition(const QDBusObjectPath& track, qlonglong position) {
    // A client may answer for a track that has just been replaced; its id no longer matches and
    // the request is dropped.
    if (!hasPlayer() || track != trackId() || position < 0) {
        return;
    }
    const double seconds = static_cast<double>(position) / MICROSECONDS;
    const double duration = m_dependencies.player.duration().value();
    // A duration of 0 means not known yet, so the upper limit applies only to a positive one. A
    // position beyond the end is ignored, not shortened.
    if (duration > 0 && seconds > duration) {
        return;
    }
    m_dependencies.commands.send({.command = RemoteCommand::changePlaybackPosition, .positionTime = seconds});
}

void MprisService::openUri(const QString& uri) {
    const auto refuse = [this, &uri](const QString& why) {
        Debug::log("[mpris] OpenUri refused: " + why.toStdString());
        // Only a call from the bus has a sender to answer; a direct call is just logged.
        if (calledFromDBus()) {
            sendErrorReply(QDBusError::InvalidArgs, why + QStringLiteral(": ") + uri);
        }
    };
    const QUrl url(uri);
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty()) {
        refuse(QStringLiteral("only file: URIs of this machine can be opened"));
        return;
    }
    const std::filesystem::path path = url.toLocalFile().toStdString();
    const auto file = fileInside(m_dependencies.documents, path);
    if (!file) {
        refuse(QStringLiteral("only existing files inside Documents can be opened"));
        return;
    }
    // From here on the resolved path is used, so for a link the type of its target decides, and
    // that target is what is opened.
    if (!isAudio(*file)) {
        refuse(QStringLiteral("only audio files can be opened"));
        return;
    }
    if (m_dependencies.openFile) {
        m_dependencies.openFile(*file);
    }
}

void MprisService::raise() {
    if (m_dependencies.raise) {
        m_dependencies.raise();
    }
}

QVariantMap MprisService::playerProperties() const {
    // Only properties that can change are listed. The position is left out because it moves all
    // the time; clients count on from the rate and from `Seeked`.
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Rate"), rate()},
        {QStringLiteral("Volume"), volume()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), hasPlayer()},
        {QStringLiteral("CanPlay"), hasPlayer()},
        {QStringLiteral("CanPause"), hasPlayer()},
        {QStringLiteral("CanSeek"), hasPlayer()},
    };
}

void MprisService::schedulePublish() {
    // Several relays change in one step (a load writes five): one announcement for all.
    if (m_publishScheduled) {
        return;
    }
    m_publishScheduled = true;
    // A delay of 0 runs once control is back in the event loop, after the current step has written
    // all its values. The timer is dropped if this object goes first.
    QTimer::singleShot(0, this, &MprisService::publish);
}

void MprisService::publish() {
    // Cleared first, so a change that arrives from now on schedules a new round.
    m_publishScheduled = false;
    const auto current = playerProperties();
    QVariantMap changed;
    for (auto it = current.begin(); it != current.end(); ++it) {
        // A property is sent whole: a new title alone sends the entire metadata map.
        if (m_published.value(it.key()) != it.value()) {
            changed.insert(it.key(), it.value());
        }
    }
    // Renewed even when nothing can be sent, so changes made while off the bus are not announced
    // later as new.
    m_published = current;
    if (changed.isEmpty() || !m_bus.isConnected()) {
        return;
    }
    // QtDBus announces no property changes of its own.
    auto signal =
        QDBusMessage::createSignal(QString::fromLatin1(OBJECT_PATH), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The signal carries the interface, the new values and a list of names without values, which
    // is empty because each value is included.
    signal << QString::fromLatin1(PLAYER_INTERFACE) << changed << QStringList();
    m_bus.send(signal);
}

} // namespace vorn::shell
