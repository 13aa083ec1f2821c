#pragma once

#include "core/files/FileDescriptor.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

namespace vorn::shell {

/// Thumbnails of images and movies for the file rows, made on a thread pool of their own
/// so that the list never waits: images through QImageReader (scaled while decoding,
/// turned upright), movies one frame through the media layer. Each is made once per
/// version of a file (its path, size and date) and kept while the cache has room (the
/// least recently shown go first); a file that has none (an undecodable image, a movie
/// without picture) keeps its icon. GUI thread.
class FileThumbnails : public QObject {
    Q_OBJECT

public:
    /// Thumbnails fit `pointSize` at `devicePixelRatio` pixels per point.
    explicit FileThumbnails(QSize pointSize, qreal devicePixelRatio, QObject* parent = nullptr);
    ~FileThumbnails() override;

    /// The thumbnail of `file` when it is made (null while it is being made, or when it
    /// has none); the first call starts making it.
    [[nodiscard]] QImage thumbnail(const FileDescriptor& file);
    /// Waits for every thumbnail under way (tests and shutdown).
    void waitForDone();

    /// Which version of a file a thumbnail shows.
    [[nodiscard]] static QString keyOf(const FileDescriptor& file);

signals:
    /// The thumbnail for `key` is made (or failed), on the GUI thread.
    void ready(const QString& key);

private:
    void finished(const QString& key, const QImage& image);

    QSize m_pixelSize;
    qreal m_devicePixelRatio;
    QThreadPool m_pool;
    // Costs are bytes: a few thousand thumbnails, whatever the size of the folder.
    QCache<QString, QImage> m_made{64 * 1024 * 1024};
    QSet<QString> m_pending;
};

} // namespace vorn::shell
