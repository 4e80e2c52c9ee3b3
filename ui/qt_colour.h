#pragma once
// The engine's colour words (red + 256 green + 65536 blue) as the toolkit's colours.

#include <QColor>

#include "engine/types.h"

inline QColor toQColor(engine::Colour c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}
