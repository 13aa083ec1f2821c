#pragma once

#include "core/files/FileOpening.h"

#include <QDialog>

#include <filesystem>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;

namespace vorn::shell {

/// The document preview of one file, as `previewKind` decides: a PDF in pages fitted to
/// the width, an image (turned as its metadata says, within Qt's allocation limit), or
/// text (read-only, its first 4 MiB); otherwise, or when loading fails, "No preview" with
/// the file's name and size. Deletes itself when closed. GUI thread.
class FilePreviewDialog final : public QDialog {
    Q_OBJECT

public:
    FilePreviewDialog(std::filesystem::path file, QWidget* parent);

    /// What is shown (`PreviewKind::none` for "No preview").
    [[nodiscard]] PreviewKind shownKind() const { return m_shown; }
    [[nodiscard]] QPdfDocument* pdfDocument() const { return m_pdf; }
    [[nodiscard]] QPdfView* pdfView() const { return m_pdfView; }
    [[nodiscard]] QLabel* imageLabel() const { return m_image; }
    [[nodiscard]] QPlainTextEdit* textView() const { return m_text; }
    [[nodiscard]] QLabel* noPreviewLabel() const { return m_noPreview; }

private:
    bool showPdf();
    bool showImage();
    bool showText();
    void showNoPreview();

    std::filesystem::path m_file;
    PreviewKind m_shown = PreviewKind::none;
    QPdfDocument* m_pdf = nullptr;
    QPdfView* m_pdfView = nullptr;
    QLabel* m_image = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_noPreview = nullptr;
};

} // namespace vorn::shell
