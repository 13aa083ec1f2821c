#include "shell/downloads/DownloadCellView.h"

#include "core/downloads/DownloadTask.h"
#include "core/foundation/Queue.h"
#include "core/foundation/Settings.h"
#include "core/foundation/Throttle.h"
#include "core/net/NetworkPath.h"
#include "shell/app/Icons.h"
#include "shell/app/Theme.h"
#include "shell/downloads/MultiProgressBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <chrono>
#include <tuple>

namespace vorn::shell {
namespace {

using namespace std::chrono_literals;

/// Speed and sizes reach the labels at most this often.
constexpr auto SPEED_TEXT_INTERVAL = 1000ms;

// The same question the transfers' Wi-Fi-only gate asks, so that the row says "Waiting
// for Wi-Fi" exactly while the gate holds the parts (a wired link counts as unmetered).
bool unmeteredNetworkIsUp() {
    return net::NetworkPath::hasUnmeteredInterface();
}

std::function<bool()>& wifiAddressCheck() {
    static std::function<bool()> check = unmeteredNetworkIsUp;
    return check;
}

QLabel* makeLabel(const char* name, int pointSize, bool bold, bool secondary) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(0x8e, 0x8e, 0x93));
        label->setPalette(palette);
    }
    return label;
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

} // namespace

DownloadCellView::DownloadCellView(QWidget* parent)
    : QWidget(parent), m_fileName(makeLabel("fileName", 12, true, false)),
      m_statusLabel(makeLabel("statusLabel", 10, false, true)),
      m_progressLabel(makeLabel("progressLabel", 10, false, true)),
      m_partsLabel(makeLabel("partsLabel", 10, false, true)), m_connectionIcon(new QLabel),
      m_controlButton(new QToolButton), m_progressBar(new MultiProgressBar) {
    setObjectName(QStringLiteral("downloadCell"));
    setFixedHeight(ROW_HEIGHT);
    setAttribute(Qt::WA_TranslucentBackground); // the list paints the selection beneath

    m_fileName->setTextInteractionFlags(Qt::NoTextInteraction);
    m_fileName->setMinimumWidth(1);
    m_statusLabel->setMinimumWidth(1);
    m_progressLabel->setMinimumWidth(1);
    m_partsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_connectionIcon->setObjectName(QStringLiteral("connectionIcon"));
    m_connectionIcon->setPixmap(Icons::tinted("bolt.horizontal", QColor(0x8e, 0x8e, 0x93)).pixmap(14, 14));

    m_controlButton->setObjectName(QStringLiteral("controlButton"));
    m_controlButton->setAutoRaise(true);
    m_controlButton->setIconSize(QSize(30, 30));
    m_controlButton->setFixedSize(40, 40);
    m_controlButton->setFocusPolicy(Qt::NoFocus);
    connect(m_controlButton, &QToolButton::clicked, this, &DownloadCellView::toggleDownload);

    m_progressBar->setFixedHeight(4);
    m_progressBar->emptyColor = QColor(0x48, 0x48, 0x4a);
    m_progressBar->fillColorLeft = Theme::systemOrange();
    m_progressBar->fillColorRight = QColor(0xff, 0xd6, 0x0a);

    auto* parts = new QHBoxLayout;
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(4);
    parts->addWidget(m_connectionIcon);
    parts->addWidget(m_partsLabel);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 10, 12, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->addWidget(m_fileName, 0, 0, 1, 2);
    grid->addWidget(m_statusLabel, 1, 0);
    grid->addWidget(m_progressLabel, 1, 0);
    grid->addLayout(parts, 1, 1, Qt::AlignRight);
    grid->addWidget(m_progressBar, 2, 0, 1, 2);
    grid->addWidget(m_controlButton, 0, 2, 3, 1, Qt::AlignVCenter);
    grid->setColumnStretch(0, 1);

    // Made without a task: nothing shows until `configure`.
    for (QWidget* widget : {static_cast<QWidget*>(m_statusLabel), static_cast<QWidget*>(m_progressLabel),
                            static_cast<QWidget*>(m_partsLabel), static_cast<QWidget*>(m_connectionIcon),
                            static_cast<QWidget*>(m_controlButton), static_cast<QWidget*>(m_progressBar)}) {
        widget->hide();
    }
}

DownloadCellView::~DownloadCellView() = default;

QSize DownloadCellView::sizeHint() const {
    return {QWidget::sizeHint().width(), ROW_HEIGHT};
}

void DownloadCellView::setWifiAddressCheck(std::function<bool()> check) {
    wifiAddressCheck() = check ? std::move(check) : unmeteredNetworkIsUp;
}

void DownloadCellView::configure(std::shared_ptr<DownloadTask> task) {
    m_task = std::move(task);
    m_disposeBag = DisposeBag();

    m_progressBar->immediateUpdate = true;
    m_progressBar->setProgress({0.0F});
    if (!m_task) {
        return;
    }

    const QueuePtr& main = Queue::main();
    QPointer<DownloadCellView> self(this);
    m_task->fileName.asObservable()
        .observeOn(main)
        .subscribe([self](const std::string& name) {
            if (self) {
                self->m_fileName->setText(text(name));
            }
        })
        .disposed(m_disposeBag);

    auto speedAndSizes =
        throttle(combineLatest(m_task->bytesPerSecond.asObservable(), m_task->bytesWritten.asObservable()),
                 SPEED_TEXT_INTERVAL, main);
    combineLatest(m_task->status.asObservable(), m_task->contentLength.asObservable(),
                  m_task->finishProgress.asObservable(), m_task->chunks.asObservable(), speedAndSizes)
        .observeOn(main)
        .subscribe([self](const auto& values) {
            if (!self) {
                return;
            }
            const auto& [status, contentLength, finishProgress, chunks, pair] = values;
            const auto& [speed, written] = pair;
            self->updateTexts(status, contentLength, finishProgress, chunks, speed, written);
        })
        .disposed(m_disposeBag);

    m_task->progress.asObservable()
        .observeOn(main)
        .subscribe([self](const std::vector<float>& fractions) {
            if (self) {
                self->updateProgressBar(fractions);
            }
        })
        .disposed(m_disposeBag);
}

void DownloadCellView::updateTexts(DownloadStatus status, std::optional<std::int64_t> contentLength,
                                   float finishProgress, int chunks, std::int64_t speed,
                                   const std::vector<std::int64_t>& bytesWritten) {
    DownloadRowInput input;
    input.status = status;
    input.contentLength = contentLength;
    input.finishProgress = finishProgress;
    input.chunks = chunks;
    input.bytesPerSecond = speed;
    input.bytesWritten = bytesWritten;
    input.downloadOverWifi = Settings::shared().boolean(SettingsKey::downloadOverWifi);
    // The address is looked up only when it can matter.
    input.hasWifiAddress =
        !(speed == 0 && input.downloadOverWifi && status == DownloadStatus::active) || wifiAddressCheck()();
    const DownloadRowState state = makeDownloadRowState(input);

    m_progressBar->setVisible(!state.progressBarHidden);
    m_statusLabel->setVisible(!state.statusLabelHidden);
    m_progressLabel->setVisible(!state.activeDetailsHidden);
    m_partsLabel->setVisible(!state.activeDetailsHidden);
    m_connectionIcon->setVisible(!state.activeDetailsHidden);
    m_partsLabel->setText(text(state.partsText));
    if (!state.statusLabelHidden) {
        m_statusLabel->setText(text(state.statusText));
    }
    if (!state.activeDetailsHidden) {
        m_progressLabel->setText(text(state.progressText));
    }

    m_buttonState = state.buttonState;
    switch (state.buttonState) {
    case ButtonState::pause:
        m_controlButton->setIcon(Icons::tinted("PauseDownload", Theme::systemOrange()));
        break;
    case ButtonState::play:
        m_controlButton->setIcon(Icons::tinted("PlayDownload", Theme::systemOrange()));
        break;
    case ButtonState::none:
        break;
    }
    const bool shown = state.buttonState != ButtonState::none;
    m_controlButton->setVisible(shown);
    m_controlButton->setEnabled(shown);
}

void DownloadCellView::updateProgressBar(const std::vector<float>& fractions) {
    m_progressBar->setProgress(fractions);
}

void DownloadCellView::toggleDownload() {
    if (!m_task) {
        return;
    }
    switch (m_buttonState) {
    case ButtonState::none:
        break;
    case ButtonState::pause:
        m_task->pause();
        break;
    case ButtonState::play:
        m_task->connect();
        break;
    }
}

} // namespace vorn::shell
