/*
 * Turns image and movie files into small pictures in background tasks and hands each result back
 * through the event loop. A request first looks in the cache, then among the keys under way, and
 * only then starts a task on a pool of two threads. The task works on copies of the path, box and
 * ratio. Its result comes back as a queued call, so the cache and the pending set are touched on
 * the object's own thread alone and need no lock.
 */
#include "shell/files/FileThumbnails.h"

#include "core/files/FileRow.h"
#include "core/files/MovieThumbnail.h"
#include "core/foundation/UrlHelpers.h"

#include <QFile>
#include <QImageReader>
#include <QMetaObject>

#include <algorithm>

namespace vorn::shell {
namespace {

QImage imageThumbnail(const std::filesystem::path& path, QSize box) {
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(path.native())));
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid()) {
        return {};
    }
    // Decoding at the small size keeps a large photo from being read whole. The size is
    // the stored one: a picture that its orientation turns is fitted turned.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
        // For example, a 4000x3000 picture stored sideways in a 100x60 box is fitted to 60x100,
        // decoded at 60x45 and turned to 45x60.
        box.transpose();
    }
    if (size.width() > box.width() || size.height() > box.height()) {
        // A very long picture can round to nothing: 10000x10 in a 100x100 box gives 100x0, which
        // is raised to 100x1.
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    return reader.read();
}

QImage movieFrame(const std::filesystem::path& path, QSize box) {
    auto made = movieThumbnail(path, box.width(), box.height());
    if (!made) {
        return {};
    }
    // The view only borrows the pixels of `made`, so a deep copy has to leave the function.
    const QImage view(made->rgba.data(), made->width, made->height, made->width * 4, QImage::Format_RGBA8888);
    return view.copy();
}

} // namespace

FileThumbnails::FileThumbnails(QSize pointSize, qreal devicePixelRatio, QObject* parent)
    : QObject(parent), m_pixelSize(pointSize * devicePixelRatio), m_devicePixelRatio(devicePixelRatio) {
    m_pool.setMaxThreadCount(2);
}

FileThumbnails::~FileThumbnails() {
    // Tasks not yet started are dropped, and the running ones are waited for because they still
    // use `this`.
    m_pool.clear();
    m_pool.waitForDone();
}

QString FileThumbnails::keyOf(const FileDescriptor& file) {
    // A file without a date counts as date 0, so only its path and size tell its versions apart.
    const auto date = file.modified ? file.modified->time_since_epoch().count() : 0;
    return QFile::decodeName(QByteArray::fromStdString(file.url.native())) + QLatin1Char('\n') +
           QString::number(file.size) + QLatin1Char('\n') + QString::number(date);
}

QImage FileThumbnails::thumbnail(const FileDescriptor& file) {
    const auto key = keyOf(file);
    if (const auto* found = m_made.object(key)) {
        return *found;
    }
    if (m_pending.contains(key)) {
        return {};
    }
    m_pending.insert(key);
    const bool movie = isMovie(file.url);
    const auto path = file.url;
    const auto box = m_pixelSize;
    const auto ratio = m_devicePixelRatio;
    // The pool is waited for before this object goes, and a queued call to a deleted
    // object is dropped: the result reaches this object or nothing.
    m_pool.start([this, key, movie, path, box, ratio] {
        QImage image = movie ? movieFrame(path, box) : imageThumbnail(path, box);
        if (!image.isNull()) {
            image.setDevicePixelRatio(ratio);
            // The width is checked in points: 96 pixels at a ratio of 2 count as 48.
            if (!FileRow::keepsThumbnail(image.width() / ratio)) {
                image = QImage();
            }
        }
        QMetaObject::invokeMethod(
            this, [this, key, image] { finished(key, image); }, Qt::QueuedConnection);
    });
    return {};
}

void FileThumbnails::finished(const QString& key, const QImage& image) {
    m_pending.remove(key);
    // A null image is stored too, at cost 1, so a failed file is not tried again while its entry
    // stays in the cache. The cache owns the new image.
    m_made.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    emit ready(key);
}

void FileThumbnails::waitForDone() {
    // This waits for the tasks only; their queued results still need the event loop to arrive.
    m_pool.waitForDone();
}

} // namespace vorn::shell
