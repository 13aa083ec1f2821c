#include "shell/files/FileClipboard.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace vorn::shell {

QMimeData* fileMimeData(const std::vector<std::filesystem::path>& items) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QByteArray copied("copy");
    for (const auto& item : items) {
        // From the bytes of the path, so that a name that is not UTF-8 still names its file.
        const auto url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(item.native())));
        urls.push_back(url);
        copied.append('\n').append(url.toEncoded());
    }
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    return data;
}

} // namespace vorn::shell
