#pragma once

#include <QObject>

#include <filesystem>
#include <memory>
#include <vector>

class QMimeData;

namespace vorn {
class Analytics;
} // namespace vorn

namespace vorn::shell {

/// Files and folders dropped from other applications onto a file manager screen come in
/// as "Import file" brings them: copied into the screen's folder under the overlay, each
/// with "File Imported". Drags that start inside the application (the list's own rows)
/// are left alone, and the folder chooser takes no drops. Installed once on the
/// application as an event filter. GUI thread.
class FileDropImport final : public QObject {
    Q_OBJECT

public:
    explicit FileDropImport(std::shared_ptr<Analytics> analytics, QObject* parent = nullptr);

    /// The local files and folders a drop carries; other URLs are left out.
    [[nodiscard]] static std::vector<std::filesystem::path> droppedItems(const QMimeData& data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<Analytics> m_analytics;
};

} // namespace vorn::shell
