#pragma once

#include "core/foundation/Disposable.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <filesystem>
#include <functional>

namespace vorn {
class MusicPlayer;
class RemoteCommandCenter;
} // namespace vorn

namespace vorn::shell {

/// The desktop's media keys and its panel's player over MPRIS 2: one object at
/// /org/mpris/MediaPlayer2 with the root and the player interface, under the name
/// org.mpris.MediaPlayer2.vorn (a second process takes ….vorn.instance<pid>). Commands go
/// through the player's command handlers; properties are read from the player, and
/// their changes are announced as they happen. GUI thread.
class MprisService final : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    struct Dependencies {
        MusicPlayer& player;
        RemoteCommandCenter& commands;
        /// Only audio files inside this folder may be opened from outside.
        std::filesystem::path documents;
        /// Opens an audio file as the file manager does (the player, then its screen).
        std::function<void(const std::filesystem::path&)> openFile = nullptr;
        /// Brings the program's window to the front.
        std::function<void()> raise = nullptr;
    };

    explicit MprisService(Dependencies dependencies, QObject* parent = nullptr);
    ~MprisService() override;

    /// Puts the object and the name on `bus`. False, with one log line, when there is no
    /// session bus or the object cannot be registered; the player works on without.
    bool registerOn(QDBusConnection bus);
    /// The bus name taken; empty before registering.
    [[nodiscard]] const QString& serviceName() const { return m_serviceName; }

    static constexpr const char* OBJECT_PATH = "/org/mpris/MediaPlayer2";
    static constexpr const char* NO_TRACK = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

    // What the adaptors read and do.
    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] QVariantMap metadata() const;
    [[nodiscard]] QDBusObjectPath trackId() const;
    [[nodiscard]] qlonglong position() const;
    [[nodiscard]] double rate() const;
    [[nodiscard]] double volume() const;
    void setVolume(double volume);
    [[nodiscard]] bool hasPlayer() const;
    [[nodiscard]] bool canGoNext() const;

    void play();
    void pause();
    void playPause();
    void next();
    void previous();
    void seek(qlonglong offset);
    void setPosition(const QDBusObjectPath& track, qlonglong position);
    void openUri(const QString& uri);
    void raise();

signals:
    /// The position jumped (microseconds).
    void seeked(qlonglong position);

private:
    void schedulePublish();
    void publish();
    [[nodiscard]] QVariantMap playerProperties() const;

    Dependencies m_dependencies;
    QDBusConnection m_bus{QString()};
    QString m_serviceName;
    QVariantMap m_published;
    bool m_publishScheduled = false;
    DisposeBag m_disposeBag;
};

} // namespace vorn::shell
