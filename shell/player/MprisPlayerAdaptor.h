/*
 * Declares the D-Bus face of the player, whose properties, slots and signal QtDBus exports through
 * the meta-object. The names are therefore part of the protocol: renaming a slot, or changing its
 * parameter types, changes what desktop clients can call. Getters and slots lead to the service,
 * apart from the few answered here with fixed values.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace vorn::shell {

class MprisService;

/// org.mpris.MediaPlayer2.Player: the transport, the position and what plays. GUI thread.
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ hasPlayer)
    Q_PROPERTY(bool CanPlay READ hasPlayer)
    Q_PROPERTY(bool CanPause READ hasPlayer)
    Q_PROPERTY(bool CanSeek READ hasPlayer)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    // The service becomes the QObject parent, which is how QtDBus finds the adaptor and what
    // deletes it.
    explicit MprisPlayerAdaptor(MprisService* service);

    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] double rate() const;
    /// The rate is chosen on the screen; writes from outside are ignored.
    void setRate(double /*rate*/) {}
    [[nodiscard]] QVariantMap metadata() const;
    [[nodiscard]] double volume() const;
    void setVolume(double volume);
    // In microseconds, like the other times of this interface.
    [[nodiscard]] qlonglong position() const;
    [[nodiscard]] double minimumRate() const;
    [[nodiscard]] double maximumRate() const;
    [[nodiscard]] bool canGoNext() const;
    // Answers for four properties: going back, playing, pausing and seeking are all possible as
    // soon as a player exists.
    [[nodiscard]] bool hasPlayer() const;
    [[nodiscard]] bool canControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

signals:
    // Carries the new position after a jump, which clients could not work out from the rate and
    // the elapsed time.
    void Seeked(qlonglong Position);

private:
    // Not owned; as the parent it outlives the adaptor.
    MprisService* m_service;
};

} // namespace vorn::shell
