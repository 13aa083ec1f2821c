/*
 * Answers the desktop's questions about the application itself: its name, its desktop entry and
 * the audio types it opens. The names come from the Qt application object, so they must be set
 * there, and a request to raise the window goes to the service.
 */
#include "shell/player/MprisRootAdaptor.h"

#include "core/foundation/TypeDatabase.h"
#include "shell/player/MprisService.h"

#include <QGuiApplication>

namespace vorn::shell {

MprisRootAdaptor::MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisRootAdaptor::identity() const {
    return QGuiApplication::applicationDisplayName();
}

QString MprisRootAdaptor::desktopEntry() const {
    return QGuiApplication::desktopFileName();
}

QStringList MprisRootAdaptor::supportedMimeTypes() const {
    QStringList types;
    for (const auto& type : TypeDatabase::allTypes()) {
        if (type.conformsTo(UniformType::audio)) {
            for (const auto mime : type.mimeTypes()) {
                // The length is passed along because a string view need not end in a null
                // character.
                types.append(QString::fromUtf8(mime.data(), static_cast<qsizetype>(mime.size())));
            }
        }
    }
    // Several audio types may share a MIME type, which should be listed once.
    types.removeDuplicates();
    return types;
}

void MprisRootAdaptor::Raise() {
    m_service->raise();
}

} // namespace vorn::shell
