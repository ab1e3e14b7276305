/*
 * Builds a light or a dark QPalette on each call and returns it by value; neither function applies
 * it, which is left to the caller. The light one is whatever the application's current style calls
 * standard, so it needs a QApplication and follows the style in use. The dark one is made from
 * constants and asks nothing of the style.
 */
#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>

// The light and dark palettes that tests and the gallery draw in: Fusion's own light palette and
// a fixed dark one, so pictures come out the same on every machine.
namespace orrindel::testing {

inline QPalette lightPalette() {
    return QApplication::style()->standardPalette();
}

inline QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2B, 0x2B, 0x2B);
    const QColor base(0x1E, 0x1E, 0x1E);
    const QColor text(0xEC, 0xEC, 0xEC);
    const QColor disabledText(0x80, 0x80, 0x80);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    p.setColor(QPalette::ToolTipBase, QColor(0x3A, 0x3A, 0x3A));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8C, 0x8C, 0x8C));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x4A, 0x4A, 0x4A));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6E, 0xA0, 0xFF));
    p.setColor(QPalette::LinkVisited, QColor(0xA0, 0x8C, 0xFF));
    // setColor without a group writes the active, inactive and disabled groups alike, so the
    // disabled colors must come after the plain calls above. Set earlier they would be
    // overwritten, and disabled text would be 0xEC grey like the rest instead of 0x80.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
    return p;
}

} // namespace orrindel::testing
