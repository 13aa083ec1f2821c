#pragma once

#include "core/files/FileDescriptor.h"

#include <QAbstractListModel>

#include <vector>

namespace vorn::shell {

/// The rows of a file manager screen for its table. New rows are merged in by identity
/// (the name): vanished rows are removed, new ones inserted, a new order moves the rows
/// that stay, and a row whose size or date changed is redrawn, so selection and the
/// current row survive every listing. Rows drag out as files. GUI thread.
class FileListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { DescriptorRole = Qt::UserRole + 1 };

    explicit FileListModel(QObject* parent = nullptr);

    /// Shows `rows`, in their order.
    void setRows(const std::vector<FileDescriptor>& rows);
    [[nodiscard]] const std::vector<FileDescriptor>& rows() const { return m_rows; }
    /// The row of the item named `name`, or -1.
    [[nodiscard]] int rowOf(const std::string& name) const;
    [[nodiscard]] const FileDescriptor* descriptor(const QModelIndex& index) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData* mimeData(const QModelIndexList& indexes) const override;
    [[nodiscard]] Qt::DropActions supportedDragActions() const override;

private:
    void removeVanished(const std::vector<FileDescriptor>& rows);
    void moveIntoOrder(const std::vector<FileDescriptor>& rows);
    void insertNew(const std::vector<FileDescriptor>& rows);

    std::vector<FileDescriptor> m_rows;
};

} // namespace vorn::shell
