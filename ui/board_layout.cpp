#include "ui/board_layout.h"

#include <cmath>
#include <numbers>

#include "engine/types.h"

namespace ui {

namespace {

// A pixel coordinate: the nearest whole number, halves to the even neighbour.
int roundEven(long double v) { return static_cast<int>(engine::roundHalfEven(v)); }

using engine::kSectionLength;

}  // namespace

BoardLayout computeBoardLayout(int H, int N, int F, int labelHeight) {
    BoardLayout b;
    constexpr long double kEleventh = 1.0L / 11.0L;
    b.R = roundEven(4.0L * H * kEleventh);
    b.C = H / 2;
    const long double a = 2.0L * std::numbers::pi_v<long double> / (kSectionLength * N);
    const long double R = b.R;

    const int fields = kSectionLength * N;
    std::vector<QPoint> centres;
    centres.reserve(static_cast<std::size_t>(fields));
    for (int i = 0; i < fields; ++i) {
        const long double theta = (i + 1) * a;
        centres.emplace_back(roundEven(std::sin(theta) * R) + b.C,
                             roundEven(std::cos(theta) * R) + b.C);
    }
    // The distance between the rounded centres of the first two fields.
    const long double dx = centres[1].x() - centres[0].x();
    const long double dy = centres[1].y() - centres[0].y();
    b.D = roundEven(std::sqrt(dx * dx + dy * dy));

    const auto square = [&b](int x, int y) { return QRect(x - b.D / 2, y - b.D / 2, b.D, b.D); };
    b.track.reserve(centres.size());
    for (const QPoint& c : centres) b.track.push_back(square(c.x(), c.y()));

    const int h = labelHeight;
    const long double rho = (R + h) + b.D * 0.5L;
    b.labels.reserve(static_cast<std::size_t>(N));
    b.homes.reserve(static_cast<std::size_t>(N));
    for (int p = 1; p <= N; ++p) {
        // Half the label's height, not its width, comes off both coordinates.
        const long double entry = a * (kSectionLength * (p - 1) + 1);
        b.labels.emplace_back(roundEven(std::sin(entry) * rho) + b.C - h / 2,
                              roundEven(std::cos(entry) * rho) + b.C - h / 2);

        // The home row points from the last field of the previous section inwards.
        const long double theta = a * kSectionLength * (p - 1);
        std::vector<QRect> row;
        row.reserve(static_cast<std::size_t>(F));
        for (int k = 1; k <= F; ++k) {
            const long double rhoK = b.R - k * b.D;
            row.push_back(square(roundEven(std::sin(theta) * rhoK) + b.C,
                                 roundEven(std::cos(theta) * rhoK) + b.C));
        }
        b.homes.push_back(std::move(row));
    }
    return b;
}

}  // namespace ui
