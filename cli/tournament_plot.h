#pragma once
// The picture of a rating list: one row per entry, best at the top, its rating with the
// 95 % interval as a bar, the anchor's zero marked. Drawn with Qt's painter onto an image
// without a display, numbers in the C locale; this header shows none of Qt.

#include <string>
#include <vector>

#include "experiment/statistics.h"

namespace cli {

struct RatingRow {
    std::string name;
    experiment::Interval rating;  // an anchor has no interval: low and high at its estimate
};

// Writes the PNG whole or not at all; false when it cannot be written.
bool writeRatingPlot(const std::string& path, const std::vector<RatingRow>& rows,
                     const std::string& title);

}  // namespace cli
