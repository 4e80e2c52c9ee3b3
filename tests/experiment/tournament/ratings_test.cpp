// The rating list: exact answers where the model has a closed form (ties included), known
// strengths recovered from a synthetic Plackett-Luce source, intervals that cover 95 % when
// the games of a block are correlated, and equal entries that stay equal.

#include "experiment/stats/ratings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "experiment/core/run_config.h"
#include "experiment/tournament/tournament_schedule.h"

namespace {

using experiment::Placements;
using experiment::Standings;

// 2 x the points of the players in order best first, the groups of `tiedWithNext` sharing.
std::vector<std::int8_t> halfPointsOf(const std::vector<bool>& tiedWithNext) {
    const auto n = static_cast<std::int32_t>(tiedWithNext.size());
    std::vector<std::int8_t> half(static_cast<std::size_t>(n));
    for (std::int32_t a = 0; a < n;) {
        std::int32_t b = a + 1;
        while (b < n && tiedWithNext[b - 1]) ++b;
        // Positions a..b-1 share the points of N-1-a .. N-b.
        for (std::int32_t m = a; m < b; ++m) half[m] = static_cast<std::int8_t>(2 * n - 1 - a - b);
        a = b;
    }
    return half;
}

// Adds a block whose game k has the entries in `orders[k]` best first, the points as given.
void addBlock(Placements& p, const std::vector<std::int32_t>& seats,
              const std::vector<std::vector<std::int32_t>>& orders,
              const std::vector<std::vector<std::int8_t>>& points) {
    const auto n = static_cast<std::int32_t>(seats.size());
    std::vector<std::int8_t> half(static_cast<std::size_t>(n * n));
    for (std::int32_t k = 0; k < n; ++k) {
        std::vector<char> used(static_cast<std::size_t>(n), 0);
        for (std::int32_t s = 1; s <= n; ++s) {
            const std::int32_t entry = seats[experiment::strategyAt(s, k, n)];
            // The first unused place of this entry (copies take its places in turn).
            for (std::int32_t m = 0; m < n; ++m)
                if (!used[m] && orders[k][m] == entry) {
                    used[m] = 1;
                    half[k * n + s - 1] = points[k][m];
                    break;
                }
        }
    }
    p.addBlock(seats, half, false);
}

// Plackett-Luce draws with known strengths; within a block a game repeats the one before
// with chance `repeat` (correlation the intervals must see), and neighbouring places tie
// with chance `tie` (order hidden at random, as the model assumes of a tie).
class Source {
public:
    Source(std::vector<double> elo, std::uint64_t seed) : gamma_(elo.size()), seed_(seed) {
        for (std::size_t i = 0; i < elo.size(); ++i) gamma_[i] = std::pow(10.0, elo[i] / 400);
    }

    Placements tournament(std::int32_t players, std::int64_t rounds, double repeat, double tie) {
        const auto k = static_cast<std::int32_t>(gamma_.size());
        Placements p(k, players);
        const experiment::TournamentSchedule schedule({k, players, -1, seed_});
        for (std::int64_t r = 0; r < rounds; ++r)
            for (std::int64_t t = 0; t < schedule.tablesPerRound(); ++t) {
                const std::vector<std::int32_t> seats = schedule.visit(r, t).seats;
                std::vector<std::vector<std::int32_t>> orders;
                std::vector<std::vector<std::int8_t>> points;
                for (std::int32_t g = 0; g < players; ++g) {
                    if (g > 0 && uniform() < repeat) {
                        orders.push_back(orders.back());
                        points.push_back(points.back());
                        continue;
                    }
                    orders.push_back(draw(seats));
                    std::vector<bool> tied(static_cast<std::size_t>(players), false);
                    for (std::int32_t m = 0; m + 1 < players; ++m) tied[m] = uniform() < tie;
                    points.push_back(halfPointsOf(tied));
                }
                addBlock(p, seats, orders, points);
                played_.push_back({seats, orders, points});
            }
        return p;
    }

    // The blocks of the tournaments drawn so far: the table, each game's order best first
    // and its points.
    struct Block {
        std::vector<std::int32_t> seats;
        std::vector<std::vector<std::int32_t>> orders;
        std::vector<std::vector<std::int8_t>> points;
    };
    const std::vector<Block>& played() const { return played_; }

private:
    double uniform() {
        return static_cast<double>(experiment::mixSeed(seed_, draws_++) >> 11) * 0x1p-53;
    }

    std::vector<std::int32_t> draw(std::vector<std::int32_t> left) {
        std::vector<std::int32_t> order;
        while (!left.empty()) {
            double total = 0;
            for (std::int32_t e : left) total += gamma_[e];
            double u = uniform() * total;
            std::size_t i = 0;
            while (i + 1 < left.size() && (u -= gamma_[left[i]]) > 0) ++i;
            order.push_back(left[i]);
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return order;
    }

    std::vector<double> gamma_;
    std::uint64_t seed_;
    std::uint64_t draws_ = 0;
    std::vector<Block> played_;
};

TEST(Ratings, ClosedFormsIncludingTiesThatHideTheOrder) {
    // Two players: Bradley-Terry, 30 wins to 10 is 400 log10(3) points.
    {
        Placements p(2, 2);
        for (int i = 0; i < 20; ++i) {
            const std::vector<std::int32_t> winner = {i % 4 == 0 ? 1 : 0, i % 4 == 0 ? 0 : 1};
            addBlock(p, {0, 1}, {winner, winner}, {{2, 0}, {2, 0}});
        }
        const Standings s = experiment::rate(p, 1);
        EXPECT_NEAR(s.table[0].rating.estimate, 400 * std::log10(3.0), 0.01);
        EXPECT_DOUBLE_EQ(s.placedBefore(0, 1), 0.75);
        EXPECT_TRUE(s.converged);
    }
    // Win-only scoring with three: the losers tie at the end and that says nothing, so the
    // strengths are in proportion to the wins (here 5 : 3 : 2).
    {
        Placements p(3, 3);
        const std::vector<std::int32_t> table = {0, 1, 2};
        const std::vector<std::vector<std::int32_t>> wins = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};
        const int counts[] = {5, 3, 2};
        for (int round = 0; round < 10; ++round)
            for (int w = 0; w < 3; ++w)
                for (int c = 0; c < counts[w]; ++c)
                    addBlock(p, table, {wins[w], wins[w], wins[w]},
                             {{2, 0, 0}, {2, 0, 0}, {2, 0, 0}});
        const Standings s = experiment::rate(p, 0);
        EXPECT_NEAR(s.table[1].rating.estimate, 400 * std::log10(3.0 / 5), 0.01);
        EXPECT_NEAR(s.table[2].rating.estimate, 400 * std::log10(2.0 / 5), 0.01);
        EXPECT_DOUBLE_EQ(s.table[0].winShare.estimate, 0.5);
    }
}

// The log-likelihood of a game's weak order written out: the sum of the chances of every
// strict order that agrees with it.
double bruteForceLogLikelihood(const Placements& p, const std::vector<double>& beta) {
    const std::int32_t n = p.players();
    double total = 0;
    for (std::int64_t c = 0; c < p.cells(); ++c) {
        const auto e = p.cellEntries(c);
        const auto h = p.cellHalf(c);
        std::vector<std::int32_t> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        double chance = 0;
        do {
            bool agrees = true;
            for (std::int32_t m = 0; m + 1 < n; ++m)
                agrees = agrees && h[order[m]] >= h[order[m + 1]];
            if (!agrees) continue;
            double pr = 1;
            for (std::int32_t m = 0; m < n; ++m) {
                double left = 0;
                for (std::int32_t j = m; j < n; ++j) left += std::exp(beta[e[order[j]]]);
                pr *= std::exp(beta[e[order[m]]]) / left;
            }
            chance += pr;
        } while (std::next_permutation(order.begin(), order.end()));
        total += static_cast<double>(p.cellGames(c)) * std::log(chance);
    }
    return total;
}

TEST(Ratings, PointAndWinIntervalsStayWithinWhatAGameGives) {
    // Three blocks of two games; entry 0 wins one game of the six: 1/6 points a game, and
    // +-0.72 by Student's t over three blocks, cut at 0 and at the 1 point a game gives.
    Placements p(2, 2);
    addBlock(p, {0, 1}, {{0, 1}, {1, 0}}, {{2, 0}, {2, 0}});
    for (int b = 0; b < 2; ++b) addBlock(p, {0, 1}, {{1, 0}, {1, 0}}, {{2, 0}, {2, 0}});
    const Standings s = experiment::rate(p, 1);
    EXPECT_NEAR(s.table[0].points.estimate, 1.0 / 6, 1e-12);
    EXPECT_EQ(s.table[0].points.low, 0);
    EXPECT_EQ(s.table[1].points.high, 1);
    EXPECT_EQ(s.table[0].winShare.low, 0);
    EXPECT_EQ(s.table[1].winShare.high, 1);
}

TEST(Ratings, TiesCountAsEveryOrderTheyHide) {
    // Many ties at every place; the fit against a plain search on the written-out
    // likelihood.
    Source source({0, 90, -60}, 31);
    const Placements p = source.tournament(4, 40, 0.0, 0.35);
    const Standings s = experiment::rate(p, 0);
    ASSERT_TRUE(s.converged);
    std::vector<double> beta = {0, 0, 0};
    for (double width = 1; width > 1e-7; width /= 2)
        for (int sweep = 0; sweep < 4; ++sweep)
            for (int i = 1; i < 3; ++i) {
                const double here = beta[i];
                double best = bruteForceLogLikelihood(p, beta), at = here;
                for (const double x : {here - width, here + width}) {
                    beta[i] = x;
                    if (const double l = bruteForceLogLikelihood(p, beta); l > best)
                        best = l, at = x;
                }
                beta[i] = at;
            }
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(s.table[i].rating.estimate, beta[i] * experiment::kEloScale, 0.05) << i;
}

TEST(Ratings, RecoverKnownStrengthsWithinTheirIntervals) {
    const std::vector<double> elo = {0, 120, -80, 250, 40, 40};
    Source source(elo, 2026);
    const Placements p = source.tournament(4, 60, 0.3, 0.1);
    const Standings s = experiment::rate(p, 0);
    ASSERT_TRUE(s.converged);
    for (std::size_t i = 1; i < elo.size(); ++i) {
        const auto& r = s.table[i].rating;
        EXPECT_LE(r.low, elo[i]) << i;
        EXPECT_GE(r.high, elo[i]) << i;
        EXPECT_LT(r.halfWidth(), 40) << i;
    }
    EXPECT_DOUBLE_EQ(s.table[0].rating.halfWidth(), 0) << "the anchor";
    EXPECT_GT(s.los(3, 1), 0.99);
    EXPECT_LT(s.los(2, 0), 0.01);
    EXPECT_NEAR(s.los(3, 1) + s.los(1, 3), 1.0, 1e-12);
}

TEST(Ratings, BlockIntervalsCoverNinetyFivePercentAndEqualEntriesStayEqual) {
    // Entries 1 and 2 equally strong; games within a block correlated.
    const std::vector<double> elo = {0, 60, 60, -100};
    int covered = 0, coveredIndependent = 0, intervals = 0;
    double losEqual = 0;
    const int replicates = 200;
    for (int r = 0; r < replicates; ++r) {
        Source source(elo, 1000 + r);
        const Placements p = source.tournament(3, 20, 0.5, 0.1);
        const Standings s = experiment::rate(p, 0);
        const Standings naive =
            experiment::rate(p, 0, experiment::CovarianceFrom::IndependentGames);
        for (std::size_t i = 1; i < elo.size(); ++i, ++intervals) {
            covered += s.table[i].rating.low <= elo[i] && elo[i] <= s.table[i].rating.high;
            coveredIndependent +=
                naive.table[i].rating.low <= elo[i] && elo[i] <= naive.table[i].rating.high;
        }
        losEqual += s.los(1, 2);
    }
    const double coverage = static_cast<double>(covered) / intervals;
    EXPECT_NEAR(coverage, 0.95, 0.025);
    // Games treated as independent give intervals too narrow for correlated blocks.
    EXPECT_LT(static_cast<double>(coveredIndependent) / intervals, 0.9);
    EXPECT_NEAR(losEqual / replicates, 0.5, 0.06);
}

TEST(Ratings, SeatsPlayNoPart) {
    // The same games of each table seen from other seats: the same cells, the same list.
    Source source({0, 50, 100, -50}, 9);
    const Placements p = source.tournament(4, 30, 0.2, 0.2);
    Placements reseated(4, 4);
    for (const Source::Block& b : source.played()) {
        std::vector<std::int32_t> seats = b.seats;
        std::reverse(seats.begin(), seats.end());
        addBlock(reseated, seats, b.orders, b.points);
    }
    ASSERT_EQ(reseated.games(), p.games());
    const Standings a = experiment::rate(p, 2);
    const Standings b = experiment::rate(reseated, 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(a.table[i].rating.estimate, b.table[i].rating.estimate);
        EXPECT_DOUBLE_EQ(a.table[i].ratingSe, b.table[i].ratingSe);
        EXPECT_DOUBLE_EQ(a.table[i].points.estimate, b.table[i].points.estimate);
    }
}

}  // namespace

namespace {

// Large fields with many games: the fit reaches its maximum within a few steps and says so,
// where steps of 1e-8 that the likelihood cannot tell apart once ran it to its cap (128
// rounds: 253 440 games of 12 close entries, as the default tournament of 12 plays).
TEST(Ratings, FitStopsAtTheMaximumTheLikelihoodResolves) {
    const std::vector<double> elo = {0, 440, 437, 436, 436, 435, 433, 432, 422, 387, 379, 342};
    for (const std::int64_t rounds : {96, 128}) {
        Source source(elo, 7 + rounds);
        const Placements p = source.tournament(4, rounds, 0.3, 0.05);
        const Standings s = experiment::rate(p, 0);
        EXPECT_TRUE(s.converged) << rounds;
        EXPECT_LE(s.iterations, 12) << rounds;
    }
}

}  // namespace
