#include "experiment/players/race_value.h"

#include <cmath>

namespace experiment {

namespace {

// A figure at the start still needs a six: about six throws of its player's, some
// seventeen fields of play the others make meanwhile.
constexpr int kWaitForSix = 17;
// Variance of a race per field still to go, in fields squared: a die's own (35/12 per
// throw of 3.5 fields) several times over for the hits that send figures back.
constexpr double kSpreadPerField = 2.5;

}  // namespace

int RaceValue::distance(const engine::GameState& s, int p) noexcept {
    const int n = s.PlayerCount;
    const int homeEnd = s.TrackLength + engine::kHomeLength;
    int total = 0;
    for (int f = 1; f <= s.FigureCount; ++f) {
        const engine::TFigureRec r = s.Figures[p][f];
        if (r.FldNo == engine::kFinishedFldNo) continue;
        if (r.FldNo == 0) {
            total += homeEnd + kWaitForSix;
        } else if (r.FldNo > engine::kSectionLength) {
            total += engine::kHomeLength - (r.FldNo - engine::kSectionLength);
        } else {
            total += homeEnd - engine::trackProgress(r.FldArea, p, r.FldNo, n);
        }
    }
    return total;
}

void RaceValue::values(const engine::GameState& s, engine::PerPlayer<double>& v) const {
    const int n = s.PlayerCount;
    engine::PerPlayer<int> dist{};
    for (int p = 1; p <= n; ++p) dist[p] = s.Result[p] > 0 ? -1 : distance(s, p);
    double winShares = 0;
    for (int p = 1; p <= n; ++p) {
        if (dist[p] < 0) {
            v[p] = s.Result[p];
            continue;
        }
        double sum = 0, product = 1;
        for (int q = 1; q <= n; ++q) {
            if (q == p || dist[q] < 0) continue;
            const double spread = std::sqrt(kSpreadPerField * (dist[p] + dist[q]) + 1.0);
            // The chance that p finishes before q.
            const double ahead = 0.5 * std::erfc((dist[p] - dist[q]) / (spread * M_SQRT2));
            sum += ahead;
            product *= ahead;
        }
        v[p] = s.Placed ? sum : product;
        winShares += product;
    }
    if (!s.Placed && winShares > 0)
        for (int p = 1; p <= n; ++p) v[p] /= winShares;
}

}  // namespace experiment
