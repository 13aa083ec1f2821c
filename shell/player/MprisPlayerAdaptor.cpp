/*
 * Forwards the property reads and method calls of the D-Bus player interface to the service it is
 * attached to. It holds no playback state, so each read gives the service's current value. Only
 * the rate limits come from elsewhere, the table of playback rates.
 */
#include "shell/player/MprisPlayerAdaptor.h"

#include "core/player/PlaybackRate.h"
#include "shell/player/MprisService.h"

namespace vorn::shell {

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), m_service(service) {
    // Relayed signal to signal, so that a seek leaves the process under the interface's own name.
    connect(service, &MprisService::seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::playbackStatus() const {
    return m_service->playbackStatus();
}
double MprisPlayerAdaptor::rate() const {
    return m_service->rate();
}
QVariantMap MprisPlayerAdaptor::metadata() const {
    return m_service->metadata();
}
double MprisPlayerAdaptor::volume() const {
    return m_service->volume();
}
void MprisPlayerAdaptor::setVolume(double volume) {
    m_service->setVolume(volume);
}
qlonglong MprisPlayerAdaptor::position() const {
    return m_service->position();
}
double MprisPlayerAdaptor::minimumRate() const {
    // The first and last entries serve as the limits, which holds only while the table is in
    // ascending order.
    return PLAYBACK_RATES.front();
}
double MprisPlayerAdaptor::maximumRate() const {
    return PLAYBACK_RATES.back();
}
bool MprisPlayerAdaptor::canGoNext() const {
    return m_service->canGoNext();
}
bool MprisPlayerAdaptor::hasPlayer() const {
    return m_service->hasPlayer();
}

void MprisPlayerAdaptor::Next() {
    m_service->next();
}
void MprisPlayerAdaptor::Previous() {
    m_service->previous();
}
void MprisPlayerAdaptor::Pause() {
    m_service->pause();
}
void MprisPlayerAdaptor::PlayPause() {
    m_service->playPause();
}
void MprisPlayerAdaptor::Stop() {
    // Playback is paused rather than ended: the screen keeps the file and its place.
    m_service->pause();
}
void MprisPlayerAdaptor::Play() {
    m_service->play();
}
// The offset is in microseconds and relative to the current position; a negative one goes back.
void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    m_service->seek(Offset);
}
// The position is absolute, and the service ignores it when `TrackId` is not the current track.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    m_service->setPosition(TrackId, Position);
}
void MprisPlayerAdaptor::OpenUri(const QString& Uri) {
    m_service->openUri(Uri);
}

} // namespace vorn::shell
