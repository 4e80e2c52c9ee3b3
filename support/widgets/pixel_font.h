#pragma once
// Fonts given by their character height in pixels, the unit the windows are laid out in.

#include <QFont>
#include <QString>

namespace support {

// family at a character height of pixels. A family this system lacks falls back to
// Arial's metric twin rather than to the toolkit's default face, which may be wider and
// push a text out of its fixed place. Bold and italic are set only when asked for, so
// that a plain font leaves them to the widget's parent.
inline QFont pixelFont(const QString& family, int pixels, bool bold = false, bool italic = false) {
    QFont font;
    font.setFamilies({family, QStringLiteral("Arial")});
    font.setPixelSize(pixels);
    if (bold) font.setBold(true);
    if (italic) font.setItalic(true);
    return font;
}

}  // namespace support
