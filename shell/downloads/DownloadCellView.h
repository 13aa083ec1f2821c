#pragma once

#include "core/downloads/DownloadRowState.h"
#include "core/downloads/DownloadStatus.h"
#include "core/foundation/Disposable.h"
#include "shell/downloads/MultiProgressBar.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorn {
class DownloadTask;
}

namespace vorn::shell {

/// What one row of the downloads list shows, kept up to date from its download: the
/// file name, the status word or the speed and size line, the number of parts, the
/// pause/resume button and the segmented progress bar. The list paints it (see
/// DownloadRowDelegate) and keeps cells only for the rows on screen, reusing them as the
/// rows scroll by, so rows off screen cost nothing. Once given a task a cell follows the
/// task's relays by itself; speed and sizes reach it at most once a second. Giving it
/// another task ends the subscriptions to the one before. `changed` tells the list to
/// paint the row again. GUI thread.
class DownloadCellView : public QObject {
    Q_OBJECT

public:
    using ButtonState = DownloadButtonState;
    static constexpr int ROW_HEIGHT = 83;

    explicit DownloadCellView(QObject* parent = nullptr);
    ~DownloadCellView() override;

    /// Shows `task`: resets the bar to one empty segment drawn without animation, shows
    /// the task's current values at once, then binds the texts and the bar to the task's
    /// relays.
    virtual void configure(std::shared_ptr<DownloadTask> task);
    /// Sets the texts, what shows and the button.
    void updateTexts(DownloadStatus status, std::optional<std::int64_t> contentLength, float finishProgress, int chunks,
                     std::int64_t speed, const std::vector<std::int64_t>& bytesWritten);
    /// Gives the fractions to the bar.
    void updateProgressBar(const std::vector<float>& fractions);
    /// A press of the button: pauses or connects the task; nothing without a task or
    /// while the button is hidden. The task's status then brings the new state.
    virtual void toggleDownload();

    [[nodiscard]] const std::shared_ptr<DownloadTask>& task() const { return m_task; }
    [[nodiscard]] ButtonState buttonState() const { return m_state.buttonState; }
    /// The texts and what shows (texts of hidden parts are empty).
    [[nodiscard]] const DownloadRowState& state() const { return m_state; }
    [[nodiscard]] const QString& fileName() const { return m_fileName; }
    [[nodiscard]] MultiProgressBar& progressBar() { return m_progressBar; }
    [[nodiscard]] const MultiProgressBar& progressBar() const { return m_progressBar; }

    /// The row this cell shows now (kept in place by the model as rows come and go).
    QPersistentModelIndex row;

    /// Whether the device is on a network the Wi-Fi-only downloads may use (for "Waiting
    /// for Wi-Fi"). By default the transfers' own gate answers: an unmetered link is up.
    static void setWifiAddressCheck(std::function<bool()> check);

signals:
    /// Something shown changed: the row is to be painted again.
    void changed();

private:
    void showFileName(const std::string& name);

    QString m_fileName;
    DownloadRowState m_state;
    MultiProgressBar m_progressBar;
    std::shared_ptr<DownloadTask> m_task;
    DisposeBag m_disposeBag;
};

} // namespace vorn::shell
