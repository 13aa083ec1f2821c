/*
 * Makes icons from bundled SVG text whose colour is filled in at paint time. The public functions
 * differ just in the colours they hand to make, which fetches the text through a cache and wraps
 * it in an icon engine. The engine picks a colour for the mode and state on each paint, so an icon
 * without a fixed colour follows a change of the application palette.
 */
#include "shell/app/Icons.h"

#include "core/foundation/Resources.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

#include <algorithm>
#include <optional>

namespace vorn::shell::Icons {
namespace {

// Keeps the name a single file name inside the icons folder: "arrow.down" passes, "../x" fails on
// its leading dot and "a/b" on the slash.
bool isPlainName(std::string_view name) {
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    };
    return !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), allowed);
}

// The drawing of `name`, read once; empty when there is no such icon.
QByteArray drawing(std::string_view name) {
    static QHash<QString, QByteArray> cache;
    const QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (const auto found = cache.constFind(key); found != cache.constEnd()) {
        return *found;
    }
    QByteArray svg;
    if (isPlainName(name)) {
        if (const auto file = Resources::path("icons/" + std::string(name) + ".svg")) {
            QFile input(QString::fromStdString(file->string()));
            if (input.open(QIODevice::ReadOnly)) {
                svg = input.readAll();
            }
        }
    }
    // Failures are stored too, as empty text, so an unknown name or an unreadable file is not
    // tried again during the run.
    cache.insert(key, svg);
    return svg;
}

/// Paints the drawing with every "currentColor" replaced by the colour of the mode
/// and state asked for.
class TintedSvgEngine final : public QIconEngine {
public:
    TintedSvgEngine(QByteArray svg, std::optional<QColor> colour, std::optional<QColor> onColour)
        : m_svg(std::move(svg)), m_colour(std::move(colour)), m_onColour(std::move(onColour)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        QColor colour = colourFor(mode, state);
        // The replacement works on a copy, since m_svg must keep its "currentColor" marks for the
        // next paint in another colour.
        QByteArray svg = m_svg;
        svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
        QSvgRenderer renderer(svg);
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        painter->save();
        // HexRgb leaves the alpha out, so it is applied as opacity: a colour with alpha 0.4 on a
        // painter at 0.5 is drawn at 0.2.
        painter->setOpacity(painter->opacity() * colour.alphaF());
        renderer.render(painter, rect);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image(size);
        // A new pixmap has undefined content until it is filled.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }

    [[nodiscard]] QIconEngine* clone() const override { return new TintedSvgEngine(m_svg, m_colour, m_onColour); }
    [[nodiscard]] bool isNull() override { return m_svg.isEmpty(); }

private:
    [[nodiscard]] QColor colourFor(QIcon::Mode mode, QIcon::State state) const {
        const QPalette palette = QGuiApplication::palette();
        // Disabled is tested first, so a disabled icon is dimmed even in its "on" state. After it
        // come the "on" colour, the fixed colour and last the palette.
        if (mode == QIcon::Disabled) {
            if (!m_colour) {
                return palette.color(QPalette::Disabled, QPalette::WindowText);
            }
            QColor dimmed = *m_colour;
            dimmed.setAlphaF(0.4F);
            return dimmed;
        }
        if (state == QIcon::On && m_onColour) {
            return *m_onColour;
        }
        if (m_colour) {
            return *m_colour;
        }
        return palette.color(mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::WindowText);
    }

    QByteArray m_svg;
    std::optional<QColor> m_colour;
    std::optional<QColor> m_onColour;
};

QIcon make(std::string_view name, std::optional<QColor> colour, std::optional<QColor> onColour) {
    QByteArray svg = drawing(name);
    if (svg.isEmpty()) {
        return {};
    }
    // The icon takes ownership of the engine.
    return QIcon(new TintedSvgEngine(std::move(svg), std::move(colour), std::move(onColour)));
}

} // namespace

QIcon named(std::string_view name) {
    return make(name, std::nullopt, std::nullopt);
}

QIcon tinted(std::string_view name, const QColor& colour) {
    return make(name, colour, std::nullopt);
}

QIcon selectable(std::string_view name, const QColor& onColour) {
    return make(name, std::nullopt, onColour);
}

} // namespace vorn::shell::Icons
