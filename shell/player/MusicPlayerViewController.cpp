/*
 * Builds the dialog's widgets in code and ties them to the player in both directions. User input
 * goes out through clicks, slider signals and menu actions as calls on the player. State comes
 * back through subscriptions to the player's relays, which update icons, labels and sliders, so a
 * handler need not repaint its own control. Sliders count whole units, milliseconds for seeking
 * and percent for volume, and are converted at the border to seconds and to 0.0–1.0. The waveform
 * takes a third path: the power relay sets target amplitudes, and a timer that runs between show
 * and dismissal moves the drawn ones after them.
 */
#include "shell/player/MusicPlayerViewController.h"

#include "core/foundation/Localized.h"
#include "core/foundation/Resources.h"
#include "core/player/MusicPlayer.h"
#include "core/player/PlaybackRate.h"
#include "core/player/PlayerTimeFormat.h"
#include "core/player/WaveformGeometry.h"
#include "shell/app/Icons.h"
#include "shell/app/Theme.h"
#include "shell/player/WaveformView.h"

#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vorn::shell {
namespace {

// About 30 redraws a second (1000 / 33).
constexpr int WAVEFORM_INTERVAL_MS = 33;
constexpr int MILLISECONDS = 1000;

// The tint of the controls on the dark screen.
QColor controlTint() {
    return QColor::fromRgbF(0.95F, 0.95F, 0.95F);
}
const QColor MODE_ON(0xFF, 0x80, 0x00);
const QColor MODE_OFF(0x63, 0x63, 0x66);

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// Turns seconds into seek slider milliseconds: 12.345 becomes 12345. NaN, infinity and negative
// values give 0, because casting a non-finite double to int is undefined. The cap of 2.0e9 stays
// below the largest 32-bit int (2147483647), so a huge length saturates instead of overflowing the
// cast.
int sliderUnits(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        return 0;
    }
    return static_cast<int>(std::min(seconds * MILLISECONDS, 2.0e9));
}

// The object name is what style sheet selectors and child lookups go by. The "iconName" property
// keeps the icon's name readable from outside, since a QIcon does not give it back; code that
// swaps the icon later has to update the property too.
QToolButton* makeButton(QWidget* parent, const char* name, const char* icon, int size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(Icons::tinted(icon, controlTint()));
    button->setProperty("iconName", QString::fromLatin1(icon));
    button->setIconSize(QSize(size, size));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// Styles one slider by its object name, so the name passed here must equal the one set on the
// widget. When the thumb image is not found, %2 becomes empty and the handle rule keeps only its
// size and margin.
QString sliderStyle(const char* name) {
    QString thumb;
    if (const auto image = Resources::path("icons/MP.SliderThumb.svg")) {
        thumb = QStringLiteral("image: url(%1);").arg(QString::fromStdString(image->string()));
    }
    // The groove is 4px high and the handle 16px; the margin of -6px above and below lets the
    // handle reach past the groove (4 + 6 + 6 = 16) and stay centred on it.
    return QStringLiteral("QSlider#%1::groove:horizontal { height: 4px; background: #48484a; border-radius: 2px; }"
                          "QSlider#%1::sub-page:horizontal { background: #f2f2f2; border-radius: 2px; }"
                          "QSlider#%1::handle:horizontal { %2 width: 16px; height: 16px; margin: -6px 0; }"
                          "QSlider#%1:focus { background: rgba(255, 159, 10, 60); border-radius: 4px; }")
        .arg(QString::fromLatin1(name), thumb);
}

} // namespace

// The order matters: the rate menu is filled into a widget that buildControls creates, and the
// observers set in bindToPlayer use the controls without null checks. The player is kept by
// reference and must outlive the dialog.
MusicPlayerViewController::MusicPlayerViewController(MusicPlayer& player, QWidget* parent)
    : QDialog(parent), m_player(player) {
    setObjectName(QStringLiteral("MusicPlayerVC"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(380, 600);
    buildControls();
    rebuildRateMenu();
    m_waveformTimer.setInterval(WAVEFORM_INTERVAL_MS);
    connect(&m_waveformTimer, &QTimer::timeout, this, &MusicPlayerViewController::smoothWaveform);
    bindToPlayer();
    // Passing `this` as the context ends the connection with the dialog, although the application
    // object lives longer.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            onEnterForeground();
        }
    });
}

MusicPlayerViewController::~MusicPlayerViewController() = default;

void MusicPlayerViewController::buildControls() {
    // The transparent 2px border reserves the room of the focus ring, so a button does not change
    // size when focus only colours it. The menu indicator is hidden for the rate button, which has
    // a menu attached.
    setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent; border-radius: 10px; padding: 4px; "
                                 "background: transparent; color: #f2f2f2; }"
                                 "QToolButton:focus { border-color: #ff9f0a; }"
                                 "QToolButton:pressed { background: #3a3a3c; }"
                                 "QToolButton::menu-indicator { image: none; width: 0; }") +
                  sliderStyle("volumeSlider"));

    m_dismissButton = makeButton(this, "dismissButton", "chevron.down", 24);
    connect(m_dismissButton, &QToolButton::clicked, this, &QDialog::reject);

    m_noteIcon = new QLabel(this);
    m_noteIcon->setObjectName(QStringLiteral("noteIcon"));
    m_noteIcon->setPixmap(Icons::tinted("music.note", controlTint()).pixmap(QSize(44, 44)));
    m_nowPlayingLabel = new QLabel(this);
    m_nowPlayingLabel->setObjectName(QStringLiteral("nowPlayingLabel"));
    m_nowPlayingLabel->setWordWrap(true);
    // Titles and artists come from the audio file. As plain text, a tag such as "<b>Live</b>"
    // appears literally instead of being read as markup.
    m_nowPlayingLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = m_nowPlayingLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setBold(true);
    m_nowPlayingLabel->setFont(titleFont);
    m_artistLabel = new QLabel(this);
    m_artistLabel->setObjectName(QStringLiteral("artistLabel"));
    m_artistLabel->setWordWrap(true);
    m_artistLabel->setTextFormat(Qt::PlainText);
    m_artistLabel->setStyleSheet(QStringLiteral("color: #8e8e93;"));

    m_waveformView = new WaveformView(this);
    m_waveformView->setObjectName(QStringLiteral("waveformView"));
    m_waveformView->setMinimumHeight(140);
    m_waveformView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_seekSlider = new QSlider(Qt::Horizontal, this);
    m_seekSlider->setObjectName(QStringLiteral("seekSlider"));
    m_seekSlider->setFocusPolicy(Qt::StrongFocus);
    // Stays empty until the duration relay delivers a length; until then every position is clamped
    // to 0.
    m_seekSlider->setRange(0, 0);
    // With tracking on, value() follows the thumb during a drag, so the release handler below
    // reads the place where the thumb was let go. Without it, value() would still be the old
    // position at that moment.
    m_seekSlider->setTracking(true);
    m_seekSlider->setSingleStep(5 * MILLISECONDS);
    m_seekSlider->setPageStep(30 * MILLISECONDS);
    // A drag has three stages: pressing interrupts playback, moving changes only the elapsed
    // label, and releasing makes the single seek. Letting go at 83500 seeks to 83.5 seconds.
    connect(m_seekSlider, &QSlider::sliderPressed, this, [this] { m_player.interruptPlayback(); });
    connect(m_seekSlider, &QSlider::sliderReleased, this,
            [this] { m_player.seek(static_cast<double>(m_seekSlider->value()) / MILLISECONDS); });
    connect(m_seekSlider, &QSlider::sliderMoved, this,
            [this](int value) { showTime(m_currentTime, static_cast<double>(value) / MILLISECONDS); });
    connect(m_seekSlider, &QSlider::actionTriggered, this, &MusicPlayerViewController::onSeekAction);

    m_currentTime = new QLabel(this);
    m_currentTime->setObjectName(QStringLiteral("currentTime"));
    m_durationTime = new QLabel(this);
    m_durationTime->setObjectName(QStringLiteral("durationTime"));
    for (auto* label : {m_currentTime, m_durationTime}) {
        label->setStyleSheet(QStringLiteral("color: #8e8e93;"));
    }

    m_repeatButton = makeButton(this, "repeatButton", "repeat", 26);
    m_backwardButton = makeButton(this, "backwardButton", "backward.fill", 34);
    m_playResumeButton = makeButton(this, "playResumeButton", "MP.Play", 48);
    m_forwardButton = makeButton(this, "forwardButton", "forward.fill", 34);
    m_shuffleButton = makeButton(this, "shuffleButton", "shuffle", 26);
    connect(m_playResumeButton, &QToolButton::clicked, this, &MusicPlayerViewController::onPlayResume);
    connect(m_backwardButton, &QToolButton::clicked, this, [this] { m_player.goToPrevious(); });
    connect(m_forwardButton, &QToolButton::clicked, this, [this] { m_player.goToNext(); });
    // Only the relay is flipped here; the tint follows through the isRepeat observer.
    connect(m_repeatButton, &QToolButton::clicked, this, [this] { m_player.setRepeat(!m_player.isRepeat().value()); });
    connect(m_shuffleButton, &QToolButton::clicked, this, &MusicPlayerViewController::onToggleShuffle);

    m_rateButton = new QToolButton(this);
    m_rateButton->setObjectName(QStringLiteral("rateButton"));
    m_rateButton->setFocusPolicy(Qt::StrongFocus);
    // A normal click opens the menu at once. The context menu request opens a separate sheet with
    // the same rates.
    m_rateButton->setPopupMode(QToolButton::InstantPopup);
    m_rateButton->setMinimumWidth(64);
    m_rateMenu = new QMenu(m_rateButton);
    m_rateMenu->setObjectName(QStringLiteral("rateMenu"));
    m_rateButton->setMenu(m_rateMenu);
    m_rateButton->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is in the button's coordinates, while a popup menu is placed in
    // global ones.
    connect(m_rateButton, &QToolButton::customContextMenuRequested, this,
            [this](const QPoint& position) { showRateSheet(m_rateButton->mapToGlobal(position)); });

    m_volumeSlider = new QSlider(Qt::Horizontal, this);
    m_volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    m_volumeSlider->setFocusPolicy(Qt::StrongFocus);
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setSingleStep(5);
    m_volumeSlider->setPageStep(20);
    // Fires for every change of value, also while dragging: 35 sets the volume to 0.35. Changes
    // made by the program must block this signal, as the volume observer does.
    connect(m_volumeSlider, &QSlider::valueChanged, this,
            [this](int value) { m_player.setVolume(static_cast<float>(value) / 100.0F); });

    auto* header = new QHBoxLayout;
    header->addWidget(m_dismissButton);
    header->addStretch();
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_nowPlayingLabel);
    titles->addWidget(m_artistLabel);
    auto* song = new QHBoxLayout;
    song->setSpacing(12);
    song->addWidget(m_noteIcon, 0, Qt::AlignTop);
    song->addLayout(titles, 1);
    auto* times = new QHBoxLayout;
    times->addWidget(m_currentTime);
    times->addStretch();
    times->addWidget(m_durationTime);
    auto* transport = new QHBoxLayout;
    transport->addWidget(m_repeatButton);
    transport->addStretch();
    transport->addWidget(m_backwardButton);
    transport->addWidget(m_playResumeButton);
    transport->addWidget(m_forwardButton);
    transport->addStretch();
    transport->addWidget(m_shuffleButton);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_rateButton);
    bottom->addSpacing(12);
    bottom->addWidget(m_volumeSlider, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 20);
    layout->setSpacing(10);
    layout->addLayout(header);
    // The stretch of 1 gives the waveform the spare height when the window grows.
    layout->addWidget(m_waveformView, 1);
    layout->addLayout(song);
    layout->addSpacing(6);
    layout->addWidget(m_seekSlider);
    layout->addLayout(times);
    layout->addLayout(transport);
    layout->addSpacing(6);
    layout->addLayout(bottom);

    // Tab runs through the controls in reading order.
    QWidget* previous = m_dismissButton;
    // Each call links one pair, so the chain must be built front to back: dismiss to seek, seek to
    // repeat, and so on. A new control needs its place in this list as well as in the layout.
    for (QWidget* next :
         std::initializer_list<QWidget*>{m_seekSlider, m_repeatButton, m_backwardButton, m_playResumeButton,
                                         m_forwardButton, m_shuffleButton, m_rateButton, m_volumeSlider}) {
        setTabOrder(previous, next);
        previous = next;
    }
    m_playResumeButton->setFocus();
}

// Connects each relay to its widgets. The observers capture a QPointer, which turns null when the
// dialog is destroyed, so a later emission does nothing instead of reaching dead widgets.
void MusicPlayerViewController::bindToPlayer() {
    // The relays are written on the GUI thread, where these observers run at once.
    const QPointer<MusicPlayerViewController> self(this);
    m_player.isPlaying()
        .subscribe([self](bool playing) {
            if (self) {
                const char* icon = playing ? "MP.Pause" : "MP.Play";
                self->m_playResumeButton->setIcon(Icons::tinted(icon, controlTint()));
                self->m_playResumeButton->setProperty("iconName", QString::fromLatin1(icon));
            }
        })
        .disposed(m_disposeBag);
    m_player.duration()
        .subscribe([self](double duration) {
            if (self) {
                // Lowering the maximum also clamps the value: with a new length of 60000, a thumb
                // at 90000 moves to 60000. The blocker keeps that adjustment from being signalled
                // as if it came from the user.
                const QSignalBlocker blocker(self->m_seekSlider);
                self->m_seekSlider->setMaximum(sliderUnits(duration));
                self->showTime(self->m_durationTime, duration);
            }
        })
        .disposed(m_disposeBag);
    m_player.currentTime()
        .subscribe([self](double time) {
            // While the thumb is held, playback times are ignored; otherwise each update would
            // pull the thumb and the elapsed label away from the drag.
            if (self && !self->m_seekSlider->isSliderDown()) {
                const QSignalBlocker blocker(self->m_seekSlider);
                self->m_seekSlider->setValue(sliderUnits(time));
                self->showTime(self->m_currentTime, time);
            }
        })
        .disposed(m_disposeBag);
    m_player.rate()
        .subscribe([self](float rate) {
            if (self) {
                self->m_rateButton->setText(text(playbackRateTitle(rate)));
                // The mark follows the rate, whichever way it was chosen.
                self->rebuildRateMenu();
            }
        })
        .disposed(m_disposeBag);
    m_player.isShuffle()
        .subscribe([self](bool on) {
            if (self) {
                self->setShuffleTint(on);
            }
        })
        .disposed(m_disposeBag);
    m_player.isRepeat()
        .subscribe([self](bool on) {
            if (self) {
                self->setRepeatTint(on);
            }
        })
        .disposed(m_disposeBag);
    m_player.metaData()
        .subscribe([self](const SongMetaData& metaData) {
            if (self) {
                self->m_nowPlayingLabel->setText(text(metaData.title));
                self->m_artistLabel->setText(text(metaData.artist));
                self->setWindowTitle(text(metaData.title));
            }
        })
        .disposed(m_disposeBag);
    m_player.channelPower()
        .subscribe([self](const std::array<float, 2>& levels) {
            if (self) {
                // Only the targets change here. The timer draws them, so the redraw rate does not
                // depend on how often power values arrive.
                self->m_targetAmplitude1 = WaveformGeometry::target(levels[0]);
                self->m_targetAmplitude2 = WaveformGeometry::target(levels[1]);
            }
        })
        .disposed(m_disposeBag);
    m_player.volume()
        .subscribe([self](float volume) {
            if (self) {
                // Without the blocker the slider would write its rounded value back to the player:
                // a volume of 0.123 would show as 12 and return as 0.12.
                const QSignalBlocker blocker(self->m_volumeSlider);
                self->m_volumeSlider->setValue(static_cast<int>(std::lround(volume * 100.0F)));
            }
        })
        .disposed(m_disposeBag);
}

// The player loads the file first, so the screen appears with the load already requested. A screen
// that is already visible gets no new show event and keeps its timer running; raising and
// activating bring it forward in both cases.
void MusicPlayerViewController::openFile(const std::filesystem::path& file) {
    m_player.openFile(file);
    if (!isVisible()) {
        show();
    }
    raise();
    activateWindow();
}

// Asks the audio player for its position directly instead of waiting for the next relay update.
// Without a loaded player there is no position to show, and the controls stay as they are.
void MusicPlayerViewController::onEnterForeground() {
    if (!m_player.hasPlayer()) {
        return;
    }
    const double position = m_player.playerPosition();
    const QSignalBlocker blocker(m_seekSlider);
    m_seekSlider->setValue(sliderUnits(position));
    showTime(m_currentTime, position);
}

// The dialog is only hidden, not deleted, so it can be shown again. The timer has to stop here, or
// it would go on smoothing and repainting an unseen waveform; showEvent starts it again.
void MusicPlayerViewController::done(int result) {
    m_waveformTimer.stop();
    m_player.reset();
    QDialog::done(result);
}

// Runs at every showing, not just the first, which is why the timer start and the initial focus
// belong here. Starting a timer that already runs merely restarts its interval.
void MusicPlayerViewController::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_waveformTimer.start();
    m_playResumeButton->setFocus();
}

// Decides by the player's relay, not by the icon, so the choice is also right when playback was
// changed from elsewhere, such as a media key.
void MusicPlayerViewController::onPlayResume() {
    if (m_player.isPlaying().value()) {
        m_player.pause();
    } else {
        m_player.play();
    }
}

// The mode is handed over before the queue is rebuilt; in the reverse order the queue would be
// built under the old mode.
void MusicPlayerViewController::onToggleShuffle() {
    m_player.setShuffle(!m_player.isShuffle().value());
    m_player.buildPlayQueue();
}

void MusicPlayerViewController::onSeekAction(int action) {
    // Keys and clicks on the groove move the slider in one step: they seek at once. A drag
    // seeks when it is released.
    if (action == QAbstractSlider::SliderNoAction || action == QAbstractSlider::SliderMove ||
        m_seekSlider->isSliderDown()) {
        return;
    }
    // Qt emits actionTriggered after moving sliderPosition() but before value() changes. One
    // right-arrow step from 10000 has a position of 15000 while value() still says 10000, so
    // reading value() would seek to the old place.
    const double target = static_cast<double>(m_seekSlider->sliderPosition()) / MILLISECONDS;
    m_player.interruptPlayback();
    m_player.seek(target);
}

// Replaces all entries and marks the current rate. The comparison of floats is exact, so a rate
// that is not one of PLAYBACK_RATES leaves every entry unmarked. The menu must be emptied first,
// or each rate change would add the list again.
void MusicPlayerViewController::rebuildRateMenu() {
    m_rateMenu->clear();
    const float current = m_player.rate().value();
    auto* group = new QActionGroup(m_rateMenu);
    group->setExclusive(true);
    for (const float rate : PLAYBACK_RATES) {
        QAction* action = m_rateMenu->addAction(text(playbackRateTitle(rate)));
        action->setCheckable(true);
        action->setChecked(rate == current);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, rate] { m_player.setRate(rate); });
    }
}

// Creates a fresh menu at each request. popup() returns immediately, so the sheet must live on the
// heap, and WA_DeleteOnClose frees it once it closes.
void MusicPlayerViewController::showRateSheet(const QPoint& position) {
    auto* sheet = new QMenu(this);
    sheet->setObjectName(QStringLiteral("rateSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    for (const float rate : PLAYBACK_RATES) {
        QAction* action = sheet->addAction(text(playbackRateTitle(rate)));
        connect(action, &QAction::triggered, this, [this, rate] { m_player.setRate(rate); });
    }
    sheet->addSeparator();
    // Has no handler: choosing it just closes the sheet and leaves the rate alone.
    sheet->addAction(text(Localized::cancel()));
    sheet->popup(position);
}

// One timer tick: each channel takes a step from its current amplitude towards its target, and the
// result is the start of the next step. The two channels are smoothed independently.
void MusicPlayerViewController::smoothWaveform() {
    m_currentAmplitude1 = WaveformGeometry::smoothedAmplitude(m_currentAmplitude1, m_targetAmplitude1);
    m_currentAmplitude2 = WaveformGeometry::smoothedAmplitude(m_currentAmplitude2, m_targetAmplitude2);
    m_waveformView->setAmplitude({m_currentAmplitude1, m_currentAmplitude2});
    m_waveformView->update();
}

// The "tint" property repeats the colour used for the icon, as it cannot be read back from the
// icon itself; both must change together.
void MusicPlayerViewController::setRepeatTint(bool on) {
    m_repeatButton->setIcon(Icons::tinted("repeat", on ? MODE_ON : MODE_OFF));
    m_repeatButton->setProperty("tint", on ? MODE_ON : MODE_OFF);
}

void MusicPlayerViewController::setShuffleTint(bool on) {
    m_shuffleButton->setIcon(Icons::tinted("shuffle", on ? MODE_ON : MODE_OFF));
    m_shuffleButton->setProperty("tint", on ? MODE_ON : MODE_OFF);
}

// Both time labels go through this one formatter, so elapsed time, length and the drag preview
// share the same form.
void MusicPlayerViewController::showTime(QLabel* label, double seconds) {
    label->setText(text(formatPlayerTime(seconds)));
}

} // namespace vorn::shell
