/*
 * Shows one file in a dialog whose content is settled entirely in the constructor. previewKind
 * chooses a loader, and a loader that succeeds adds its widget to the layout, records its kind in
 * m_shown and returns true. One that fails returns false before it has added anything, so
 * showNoPreview can fill the same empty layout.
 */
#include "shell/files/FilePreviewDialog.h"

#include "core/foundation/ByteCountFormatter.h"
#include "core/foundation/FileHelpers.h"
#include "core/foundation/Localized.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorn::shell {
namespace {

// The most text the preview reads of one file: a huge log still opens at once.
constexpr qint64 MAX_TEXT_BYTES = qint64{4} << 20;

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

FilePreviewDialog::FilePreviewDialog(std::filesystem::path file, QWidget* parent)
    : QDialog(parent), m_file(std::move(file)) {
    // The dialog deletes itself on closing, so it must be created with new, and a caller must not
    // use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("filePreview"));
    setWindowTitle(qtPath(m_file.filename()));
    resize(760, 640);
    // Must exist before the switch, since the show methods add their widgets through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bool shown = false;
    switch (previewKind(m_file)) {
    case PreviewKind::pdf:
        shown = showPdf();
        break;
    case PreviewKind::image:
        shown = showImage();
        break;
    case PreviewKind::text:
        shown = showText();
        break;
    case PreviewKind::none:
        break;
    }
    // Covers both a kind without a preview and a file that failed to load.
    if (!shown) {
        showNoPreview();
    }
}

bool FilePreviewDialog::showPdf() {
    auto* document = new QPdfDocument(this);
    // A document that loads but has no pages counts as a failure too. It is deleted right here, as
    // it would otherwise stay with the dialog until closing.
    if (document->load(qtPath(m_file)) != QPdfDocument::Error::None || document->pageCount() == 0) {
        delete document;
        return false;
    }
    m_pdf = document;
    m_pdfView = new QPdfView(this);
    m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_pdfView->setDocument(m_pdf);
    layout()->addWidget(m_pdfView);
    m_shown = PreviewKind::pdf;
    return true;
}

bool FilePreviewDialog::showImage() {
    // The reader's allocation limit stays Qt's own: an image that would need more memory
    // fails to load and shows "No preview".
    QImageReader reader(qtPath(m_file));
    // Applies the orientation stored in the file, as camera photos often have one; it must be set
    // before read().
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        return false;
    }
    m_image = new QLabel(this);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setPixmap(QPixmap::fromImage(image));
    auto* scroll = new QScrollArea(this);
    scroll->setAlignment(Qt::AlignCenter);
    // The label must have its pixmap by now: setWidget sizes it from its size hint, and the scroll
    // area does not resize it later.
    scroll->setWidget(m_image);
    layout()->addWidget(scroll);
    m_shown = PreviewKind::image;
    return true;
}

bool FilePreviewDialog::showText() {
    QFile input(qtPath(m_file));
    if (!input.open(QIODevice::ReadOnly)) {
        return false;
    }
    // At most 4 << 20 = 4,194,304 bytes; a longer file shows only its beginning. If the cut falls
    // inside a multi-byte character, its leftover bytes show as a replacement character.
    const QByteArray bytes = input.read(MAX_TEXT_BYTES);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlainText(QString::fromUtf8(bytes));
    layout()->addWidget(m_text);
    m_shown = PreviewKind::text;
    return true;
}

void FilePreviewDialog::showNoPreview() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    // This stretch and the one after the labels share the free space, which centres the text
    // vertically.
    column->addStretch();
    m_noPreview = new QLabel(QString::fromStdString(Localized::noPreview()), box);
    auto* name = new QLabel(qtPath(m_file.filename()), box);
    auto* size = new QLabel(QString::fromStdString(ByteCountFormatter::fileString(fileSizeInBytes(m_file))), box);
    QFont heading = m_noPreview->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.4);
    heading.setBold(true);
    m_noPreview->setFont(heading);
    for (auto* label : {m_noPreview, name, size}) {
        label->setAlignment(Qt::AlignCenter);
        // Without this a file name that looks like HTML would be rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    column->addStretch();
    layout()->addWidget(box);
    m_shown = PreviewKind::none;
}

} // namespace vorn::shell
