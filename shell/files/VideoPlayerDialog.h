#pragma once

#include <QDialog>
#include <QUrl>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

namespace vorn::shell {

/// Plays a movie file or a stream: the picture, a play/pause button, a position slider and
/// the time. It opens paused on its first frame: the user starts playback. Space plays or pauses, Escape
/// closes; closing stops the player and lets go of the media. Deletes itself when closed.
/// GUI thread.
class VideoPlayerDialog final : public QDialog {
    Q_OBJECT

public:
    VideoPlayerDialog(const QUrl& url, QWidget* parent);
    ~VideoPlayerDialog() override;

    [[nodiscard]] QMediaPlayer* player() const { return m_player; }
    [[nodiscard]] QToolButton* playButton() const { return m_play; }
    [[nodiscard]] QSlider* positionSlider() const { return m_slider; }
    [[nodiscard]] QLabel* timeLabel() const { return m_time; }

    void togglePlayback();
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void release();
    void updateTime();
    void updatePlayButton();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoWidget* m_video = nullptr;
    QToolButton* m_play = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_time = nullptr;
};

} // namespace vorn::shell
