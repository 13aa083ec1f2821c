/*
 * Defines the colours in one place: the accent functions return fixed values, darkPalette builds
 * on them, and apply installs the result application-wide. The greys get lighter from window to
 * surface to raised, which is what sets fields, buttons and tooltips off from the background.
 */
#include "shell/app/Theme.h"

#include <QApplication>
#include <QStyle>

namespace vorn::shell::Theme {

// The palette is set explicitly because Fusion would otherwise bring colours of its own.
void apply(QApplication& application) {
    QApplication::setStyle(QStringLiteral("Fusion"));
    application.setPalette(darkPalette());
}

QPalette darkPalette() {
    const QColor window(0x1c, 0x1c, 0x1e);
    const QColor surface(0x2c, 0x2c, 0x2e);
    const QColor raised(0x3a, 0x3a, 0x3c);
    const QColor text(0xf2, 0xf2, 0xf7);
    const QColor secondary(0x8e, 0x8e, 0x93);
    const QColor disabled(0x63, 0x63, 0x66);

    QPalette palette;
    // setColor without a group sets the active, inactive and disabled groups at once. The disabled
    // overrides therefore have to come after these lines, or they would be overwritten.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, QColor(0x24, 0x24, 0x26));
    palette.setColor(QPalette::ToolTipBase, raised);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, destructiveRed());
    palette.setColor(QPalette::Light, QColor(0x48, 0x48, 0x4a));
    palette.setColor(QPalette::Midlight, raised);
    palette.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2c));
    palette.setColor(QPalette::Dark, QColor(0x12, 0x12, 0x14));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, systemOrange());
    // Black, not the usual light text, because the highlight behind it is bright orange.
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Link, systemOrange());
    // A factor of 125 divides the brightness by 1.25: orange at 255, 159, 10 becomes about 204,
    // 127, 8.
    palette.setColor(QPalette::LinkVisited, systemOrange().darker(125));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    // A disabled selection turns grey, so the accent marks only what can be used.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, raised);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, disabled);
    return palette;
}

QPalette systemPalette() {
    // Asks the style and not the application, whose palette is the dark one once apply has run.
    return QApplication::style()->standardPalette();
}

QColor systemOrange() {
    return {0xff, 0x9f, 0x0a};
}

QColor systemYellow() {
    return {0xff, 0xd6, 0x0a};
}

QColor systemBlue() {
    return {0x0a, 0x84, 0xff};
}

QColor badgeRed() {
    return {0xff, 0x00, 0x00};
}

QColor destructiveRed() {
    return {0xff, 0x45, 0x3a};
}

} // namespace vorn::shell::Theme
