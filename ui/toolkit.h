#pragma once
// Small translations between the game's terms and the toolkit's, shared by the windows.

#include <QColor>
#include <QSize>

#include "engine/types.h"

namespace ui {

// The engine's colour words (red + 256 green + 65536 blue) as the toolkit's colours.
inline QColor toQColor(engine::Colour c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The windows were designed by their outer size, on a sizeable frame of 4-pixel
// borders and a 19-pixel caption; the toolkit sizes a window by its client area.
inline QSize clientSizeOf(int outerWidth, int outerHeight) {
    return QSize(outerWidth - 8, outerHeight - 27);
}

}  // namespace ui
