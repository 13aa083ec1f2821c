/*
 * Wires a media player to a picture, a play button, a slider and a time label. User input goes to
 * the player, and the controls are redrawn from the player's signals rather than from the clicks,
 * so they follow its real state. The signals are connected before the source is set, so no report
 * about loading is missed. Every way out ends in releasing the media.
 */
#include "shell/files/VideoPlayerDialog.h"

#include "core/player/PlayerTimeFormat.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace vorn::shell {

VideoPlayerDialog::VideoPlayerDialog(const QUrl& url, QWidget* parent) : QDialog(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("videoPlayer"));
    // An address without a file name, such as one ending in a slash, is shown whole.
    setWindowTitle(url.fileName().isEmpty() ? url.toDisplayString() : url.fileName());
    resize(800, 520);

    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_video = new QVideoWidget(this);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video);

    m_play = new QToolButton(this);
    m_play->setObjectName(QStringLiteral("playPause"));
    // Without focus on the button or the slider, Space reaches the dialog's key handler instead of
    // being taken by a control.
    m_play->setFocusPolicy(Qt::NoFocus);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_time = new QLabel(this);

    auto* controls = new QHBoxLayout();
    controls->addWidget(m_play);
    controls->addWidget(m_slider, 1);
    controls->addWidget(m_time);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_video, 1);
    layout->addLayout(controls);

    connect(m_play, &QToolButton::clicked, this, &VideoPlayerDialog::togglePlayback);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayerDialog::updatePlayButton);
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        // The slider counts in milliseconds, as the player does, so its values are used as
        // positions without conversion.
        m_slider->setRange(0, static_cast<int>(duration));
        updateTime();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        // While the user holds the handle, playback must not pull it back to the current position.
        if (!m_slider->isSliderDown()) {
            m_slider->setValue(static_cast<int>(position));
        }
        updateTime();
    });
    // `sliderMoved` comes from dragging only, so the `setValue` above does not cause a seek in
    // turn.
    connect(m_slider, &QSlider::sliderMoved, m_player, [this](int position) { m_player->setPosition(position); });
    // Paused on the first frame once loaded, so the picture shows before the user starts it.
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        // The check for the stopped state leaves playback alone when the user pressed play before
        // loading finished.
        if (status == QMediaPlayer::LoadedMedia && m_player->playbackState() == QMediaPlayer::StoppedState) {
            m_player->pause();
        }
    });

    updatePlayButton();
    updateTime();
    // Loaded, not started: the user starts playback.
    m_player->setSource(url);
}

VideoPlayerDialog::~VideoPlayerDialog() {
    // Covers deletion without closing, for instance together with the parent.
    release();
}

void VideoPlayerDialog::togglePlayback() {
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
    } else {
        m_player->play();
    }
}

void VideoPlayerDialog::done(int result) {
    // Escape and closing the window both arrive here. The media is let go at once, while the
    // deletion of the dialog follows later.
    release();
    QDialog::done(result);
}

void VideoPlayerDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        togglePlayback();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs twice when a closed dialog is deleted; the second run finds the player stopped and its
// source empty.
void VideoPlayerDialog::release() {
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
}

void VideoPlayerDialog::updateTime() {
    // The player reports milliseconds and the formatter takes seconds: 90500 becomes 90.5.
    const auto text = formatPlayerTime(static_cast<double>(m_player->position()) / 1000.0) + " / " +
                      formatPlayerTime(static_cast<double>(m_player->duration()) / 1000.0);
    m_time->setText(QString::fromStdString(text));
}

void VideoPlayerDialog::updatePlayButton() {
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    m_play->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

} // namespace vorn::shell
