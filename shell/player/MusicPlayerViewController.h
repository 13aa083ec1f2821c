#pragma once

#include "core/foundation/Disposable.h"

#include <QDialog>
#include <QTimer>

#include <filesystem>

class QLabel;
class QMenu;
class QSlider;
class QToolButton;

namespace vorn {
class MusicPlayer;
}

namespace vorn::shell {

class WaveformView;

/// The music player's screen: play and pause, previous and next, the seek slider with
/// both times, the rate, repeat and shuffle, the volume, the title and artist and the
/// waveform. A window-modal dialog over its parent; there is one, shown again for every
/// file. It holds no playback state: it shows the player's relays and calls its
/// operations, and every dismissal resets the player. GUI thread.
class MusicPlayerViewController final : public QDialog {
    Q_OBJECT

public:
    MusicPlayerViewController(MusicPlayer& player, QWidget* parent);
    ~MusicPlayerViewController() override;

    /// Opening an audio file: the player loads it playing with its folder's queue, then the
    /// screen shows (or stays shown, with the new file).
    void openFile(const std::filesystem::path& file);
    /// The program became active again: the slider and the elapsed time show the audio
    /// player's own position.
    void onEnterForeground();

    /// Accepts and rejects both dismiss the screen, which resets the player.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void bindToPlayer();
    void onPlayResume();
    void onToggleShuffle();
    void onSeekAction(int action);
    void rebuildRateMenu();
    void showRateSheet(const QPoint& position);
    void smoothWaveform();
    void setRepeatTint(bool on);
    void setShuffleTint(bool on);
    void showTime(QLabel* label, double seconds);

    MusicPlayer& m_player;
    QToolButton* m_playResumeButton = nullptr;
    QToolButton* m_backwardButton = nullptr;
    QToolButton* m_forwardButton = nullptr;
    QToolButton* m_rateButton = nullptr;
    QToolButton* m_repeatButton = nullptr;
    QToolButton* m_shuffleButton = nullptr;
    QToolButton* m_dismissButton = nullptr;
    QSlider* m_seekSlider = nullptr;
    QSlider* m_volumeSlider = nullptr;
    QLabel* m_currentTime = nullptr;
    QLabel* m_durationTime = nullptr;
    QLabel* m_noteIcon = nullptr;
    QLabel* m_nowPlayingLabel = nullptr;
    QLabel* m_artistLabel = nullptr;
    WaveformView* m_waveformView = nullptr;
    QMenu* m_rateMenu = nullptr;
    QTimer m_waveformTimer;
    float m_currentAmplitude1 = 0;
    float m_currentAmplitude2 = 0;
    float m_targetAmplitude1 = 0;
    float m_targetAmplitude2 = 0;
    DisposeBag m_disposeBag;
};

} // namespace vorn::shell
