/*
 * Keeps one download row, its name, texts and progress bar, in step with a task. configure() drops
 * the subscriptions to the previous task, fills the row from the new task's current values and
 * then subscribes; the update methods store what they get and emit changed() when the row must be
 * repainted. toggleDownload() acts on the button state that the row last stored.
 */
#include "shell/downloads/DownloadCellView.h"

#include "core/downloads/DownloadTask.h"
#include "core/foundation/Queue.h"
#include "core/foundation/Settings.h"
#include "core/foundation/Throttle.h"
#include "core/net/NetworkPath.h"
#include "shell/app/Theme.h"
#include "shell/common/Bind.h"

#include <chrono>
#include <tuple>

namespace vorn::shell {
namespace {

using namespace std::chrono_literals;

/// Speed and sizes reach the texts at most this often.
constexpr auto SPEED_TEXT_INTERVAL = 1000ms;

// The same question the transfers' Wi-Fi-only gate asks, so that the row says "Waiting
// for Wi-Fi" exactly while the gate holds the parts (a wired link counts as unmetered).
bool unmeteredNetworkIsUp() {
    return net::NetworkPath::hasUnmeteredInterface();
}

// One check for all rows, held in a function-local static so that it is built on first use.
std::function<bool()>& wifiAddressCheck() {
    static std::function<bool()> check = unmeteredNetworkIsUp;
    return check;
}

} // namespace

DownloadCellView::DownloadCellView(QObject* parent) : QObject(parent) {
    m_progressBar.emptyColor = QColor(0x48, 0x48, 0x4a);
    m_progressBar.fillColorLeft = Theme::systemOrange();
    m_progressBar.fillColorRight = QColor(0xff, 0xd6, 0x0a);
    // Made without a task: nothing shows until `configure`.
    m_state.statusLabelHidden = true;
}

DownloadCellView::~DownloadCellView() = default;

void DownloadCellView::setWifiAddressCheck(std::function<bool()> check) {
    // An empty function restores the real network check, so the stored one can be called without
    // testing it.
    wifiAddressCheck() = check ? std::move(check) : unmeteredNetworkIsUp;
}

void DownloadCellView::configure(std::shared_ptr<DownloadTask> task) {
    m_task = std::move(task);
    // Replacing the bag ends the old task's subscriptions, so that its later values don't
    // overwrite the new task's row.
    m_disposeBag = DisposeBag();

    m_progressBar.immediateUpdate = true;
    // Wipes the previous task's fill from a reused row.
    m_progressBar.setProgress({0.0F});
    if (!m_task) {
        m_fileName.clear();
        m_state = DownloadRowState{};
        m_state.statusLabelHidden = true;
        emit changed();
        return;
    }
    // A row that scrolls into view is painted at once with what its download shows now;
    // the subscriptions below then keep it current.
    showFileName(m_task->fileName.value());
    updateTexts(m_task->status.value(), m_task->contentLength.value(), m_task->finishProgress.value(),
                m_task->chunks.value(), m_task->bytesPerSecond.value(), m_task->bytesWritten.value());
    updateProgressBar(m_task->progress.value());
    // Set again so that the first value from the subscription below passes the equality check in
    // updateProgressBar() even when it repeats the one just shown.
    m_progressBar.immediateUpdate = true;

    bindTo(m_task->fileName, this, &DownloadCellView::showFileName).disposed(m_disposeBag);

    const QueuePtr& main = Queue::main();
    // Only speed and sizes are throttled; status, length, finish progress and chunks go around the
    // throttle, so a pause shows without waiting out the interval.
    auto speedAndSizes =
        throttle(combineLatest(m_task->bytesPerSecond.asObservable(), m_task->bytesWritten.asObservable()),
                 SPEED_TEXT_INTERVAL, main);
    bindTo(combineLatest(m_task->status.asObservable(), m_task->contentLength.asObservable(),
                         m_task->finishProgress.asObservable(), m_task->chunks.asObservable(), speedAndSizes),
           this,
           [](DownloadCellView* cell, const auto& values) {
               const auto& [status, contentLength, finishProgress, chunks, pair] = values;
               const auto& [speed, written] = pair;
               cell->updateTexts(status, contentLength, finishProgress, chunks, speed, written);
           })
        .disposed(m_disposeBag);

    bindTo(m_task->progress, this, &DownloadCellView::updateProgressBar).disposed(m_disposeBag);
}

void DownloadCellView::showFileName(const std::string& name) {
    const QString text = QString::fromStdString(name);
    if (text != m_fileName) {
        m_fileName = text;
        emit changed();
    }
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
    DownloadRowState state = makeDownloadRowState(input);
    // Updates often give the same texts; comparing the states spares those repaints.
    if (state != m_state) {
        m_state = std::move(state);
        emit changed();
    }
}

void DownloadCellView::updateProgressBar(const std::vector<float>& fractions) {
    if (fractions == m_progressBar.progress() && !m_progressBar.immediateUpdate) {
        return;
    }
    m_progressBar.setProgress(fractions);
    emit changed();
}

void DownloadCellView::toggleDownload() {
    if (!m_task) {
        return;
    }
    // Follows the state the row shows, not the task's current status, so a click does what the
    // button said.
    switch (m_state.buttonState) {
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
