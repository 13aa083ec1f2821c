#pragma once

#include "core/downloads/DownloadRowState.h"
#include "core/downloads/DownloadStatus.h"
#include "core/foundation/Disposable.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace vorn {
class DownloadTask;
}

namespace vorn::shell {

class MultiProgressBar;

/// One row of the downloads list, 83 pixels high: the file name, the status word or the
/// speed and size line, the number of parts with the connection icon, the pause/resume
/// button and the segmented progress bar. Once given a task it follows the task's relays
/// by itself (the list never rebuilds it); speed and sizes reach it at most once a
/// second. Giving it another task ends the subscriptions to the one before. GUI thread.
class DownloadCellView : public QWidget {
    Q_OBJECT

public:
    using ButtonState = DownloadButtonState;
    static constexpr int ROW_HEIGHT = 83;

    explicit DownloadCellView(QWidget* parent = nullptr);
    ~DownloadCellView() override;

    /// Shows `task`: resets the bar to one empty segment drawn without animation, then
    /// binds the labels and the bar to the task's relays.
    virtual void configure(std::shared_ptr<DownloadTask> task);
    /// Sets the labels, their visibility and the button.
    void updateTexts(DownloadStatus status, std::optional<std::int64_t> contentLength, float finishProgress, int chunks,
                     std::int64_t speed, const std::vector<std::int64_t>& bytesWritten);
    /// Gives the fractions to the bar.
    void updateProgressBar(const std::vector<float>& fractions);
    /// A press of the button: pauses or connects the task; nothing without a task or
    /// while the button is hidden. The task's status then brings the new state.
    virtual void toggleDownload();

    [[nodiscard]] const std::shared_ptr<DownloadTask>& task() const { return m_task; }
    [[nodiscard]] ButtonState buttonState() const { return m_buttonState; }
    [[nodiscard]] QLabel* fileName() const { return m_fileName; }
    [[nodiscard]] QLabel* statusLabel() const { return m_statusLabel; }
    [[nodiscard]] QLabel* progressLabel() const { return m_progressLabel; }
    [[nodiscard]] QLabel* partsLabel() const { return m_partsLabel; }
    [[nodiscard]] QLabel* connectionIcon() const { return m_connectionIcon; }
    [[nodiscard]] QToolButton* controlButton() const { return m_controlButton; }
    [[nodiscard]] MultiProgressBar* progressBar() const { return m_progressBar; }

    /// Whether the device is on a network the Wi-Fi-only downloads may use (for "Waiting
    /// for Wi-Fi"). By default the transfers' own gate answers: an unmetered link is up.
    static void setWifiAddressCheck(std::function<bool()> check);

    [[nodiscard]] QSize sizeHint() const override;

private:
    QLabel* m_fileName;
    QLabel* m_statusLabel;
    QLabel* m_progressLabel;
    QLabel* m_partsLabel;
    QLabel* m_connectionIcon;
    QToolButton* m_controlButton;
    MultiProgressBar* m_progressBar;
    ButtonState m_buttonState = ButtonState::none;
    std::shared_ptr<DownloadTask> m_task;
    DisposeBag m_disposeBag;
};

} // namespace vorn::shell
