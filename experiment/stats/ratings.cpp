#include "experiment/stats/ratings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace experiment {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Enough to keep an entry that never won (or never lost) finite, too little to move a
// rating measurably once it has played a few hundred games.
constexpr double kRidge = 1e-4;
constexpr double kStepTolerance = 1e-10;
// Relative to the log-likelihood: a promised rise smaller than this is rounding.
constexpr double kGainResolution = 1e-14;

// The log-likelihood of one game with its gradient and Hessian over the game's players
// (members 0..n-1, best first), their strengths relative to the best of them.
struct Terms {
    std::int32_t n = 0;
    double logLik = 0;
    std::vector<double> grad, hess;  // n and n x n

    explicit Terms(std::int32_t players)
        : n(players), grad(static_cast<std::size_t>(n)), hess(static_cast<std::size_t>(n * n)) {}
    void clear() {
        logLik = 0;
        std::fill(grad.begin(), grad.end(), 0.0);
        std::fill(hess.begin(), hess.end(), 0.0);
    }
};

// What evaluating a game needs besides its result, made once per fit so that a game costs
// no allocation.
struct Scratch {
    Terms one, terms;
    std::vector<double> gamma, g, h;
    std::vector<char> left, rest;
    std::vector<std::int32_t> group;

    explicit Scratch(std::int32_t n)
        : one(n),
          terms(n),
          gamma(static_cast<std::size_t>(n)),
          g(static_cast<std::size_t>(n)),
          h(static_cast<std::size_t>(n * n)),
          left(static_cast<std::size_t>(n)),
          rest(static_cast<std::size_t>(n)) {
        group.reserve(static_cast<std::size_t>(n));
    }
};

// Member t drawn from the members still `left`.
void draw(const std::vector<double>& gamma, const std::vector<char>& left, std::int32_t t,
          Terms& out) {
    const std::int32_t n = out.n;
    double s = 0;
    for (std::int32_t m = 0; m < n; ++m)
        if (left[m]) s += gamma[m];
    out.logLik += std::log(gamma[t] / s);
    out.grad[t] += 1;
    for (std::int32_t m = 0; m < n; ++m) {
        if (!left[m]) continue;
        const double p = gamma[m] / s;
        out.grad[m] -= p;
        out.hess[m * n + m] -= p;
        for (std::int32_t k = 0; k < n; ++k)
            if (left[k]) out.hess[m * n + k] += p * gamma[k] / s;
    }
}

// The tied members `x.group` leave the field `x.left` first, in an order the tie hides: the
// log of the sum over their orders, with its derivatives (those of a log-sum-exp). Two
// passes over the orders, the first for the largest term, so none has to be kept.
void drawTied(Scratch& x, Terms& out) {
    const std::int32_t n = out.n;
    std::vector<std::int32_t>& group = x.group;
    if (static_cast<std::int32_t>(group.size()) > kExactTie) {
        for (std::int32_t t : group) draw(x.gamma, x.left, t, out);
        return;
    }
    std::sort(group.begin(), group.end());
    const auto order = [&] {
        x.one.clear();
        x.rest = x.left;
        for (std::int32_t t : group) {
            draw(x.gamma, x.rest, t, x.one);
            x.rest[t] = 0;
        }
    };
    double top = -std::numeric_limits<double>::infinity();
    do {
        order();
        top = std::max(top, x.one.logLik);
    } while (std::next_permutation(group.begin(), group.end()));

    double total = 0;
    std::vector<double>& g = x.g;
    std::vector<double>& h = x.h;
    std::fill(g.begin(), g.end(), 0.0);
    std::fill(h.begin(), h.end(), 0.0);
    do {
        order();
        const Terms& o = x.one;
        const double w = std::exp(o.logLik - top);
        total += w;
        for (std::int32_t m = 0; m < n; ++m) {
            g[m] += w * o.grad[m];
            for (std::int32_t k = 0; k < n; ++k)
                h[m * n + k] += w * (o.hess[m * n + k] + o.grad[m] * o.grad[k]);
        }
    } while (std::next_permutation(group.begin(), group.end()));
    out.logLik += top + std::log(total);
    for (std::int32_t m = 0; m < n; ++m) g[m] /= total;
    for (std::int32_t m = 0; m < n; ++m) {
        out.grad[m] += g[m];
        for (std::int32_t k = 0; k < n; ++k)
            out.hess[m * n + k] += h[m * n + k] / total - g[m] * g[k];
    }
}

// One cell's game under the strengths beta (by entry), into x.terms.
void evaluate(const Placements& p, std::int64_t cell, const std::vector<double>& beta, Scratch& x) {
    const std::int32_t n = p.players();
    const auto entries = p.cellEntries(cell);
    const auto half = p.cellHalf(cell);
    Terms& out = x.terms;
    out.clear();
    double top = -std::numeric_limits<double>::infinity();
    for (std::int32_t m = 0; m < n; ++m) top = std::max(top, beta[entries[m]]);
    for (std::int32_t m = 0; m < n; ++m) x.gamma[m] = std::exp(beta[entries[m]] - top);
    std::fill(x.left.begin(), x.left.end(), 1);
    for (std::int32_t m = 0; m < n;) {
        std::int32_t end = m + 1;
        while (end < n && half[end] == half[m]) ++end;
        if (end == n) break;  // those left last: every order of them is the same outcome
        if (end == m + 1) {
            draw(x.gamma, x.left, m, out);
        } else {
            x.group.resize(static_cast<std::size_t>(end - m));
            std::iota(x.group.begin(), x.group.end(), m);
            drawTied(x, out);
        }
        for (std::int32_t k = m; k < end; ++k) x.left[k] = 0;
        m = end;
    }
}

// The inverse of a symmetric positive definite matrix (n x n, row-major) by Cholesky;
// false when it is not positive definite.
bool invert(std::vector<double>& a, std::int32_t n) {
    std::vector<double> l(static_cast<std::size_t>(n * n), 0.0);
    for (std::int32_t j = 0; j < n; ++j) {
        double d = a[j * n + j];
        for (std::int32_t k = 0; k < j; ++k) d -= l[j * n + k] * l[j * n + k];
        if (!(d > 0)) return false;
        l[j * n + j] = std::sqrt(d);
        for (std::int32_t i = j + 1; i < n; ++i) {
            double s = a[i * n + j];
            for (std::int32_t k = 0; k < j; ++k) s -= l[i * n + k] * l[j * n + k];
            l[i * n + j] = s / l[j * n + j];
        }
    }
    // inverse of L, then L^-T L^-1
    std::vector<double> li(static_cast<std::size_t>(n * n), 0.0);
    for (std::int32_t j = 0; j < n; ++j) {
        li[j * n + j] = 1 / l[j * n + j];
        for (std::int32_t i = j + 1; i < n; ++i) {
            double s = 0;
            for (std::int32_t k = j; k < i; ++k) s -= l[i * n + k] * li[k * n + j];
            li[i * n + j] = s / l[i * n + i];
        }
    }
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j <= i; ++j) {
            double s = 0;
            for (std::int32_t k = i; k < n; ++k) s += li[k * n + i] * li[k * n + j];
            a[i * n + j] = a[j * n + i] = s;
        }
    return true;
}

// The penalised log-likelihood of all games with gradient and Hessian by entry.
struct Total {
    double logLik = 0;
    std::vector<double> grad, hess;
};

void total(const Placements& p, const std::vector<double>& beta, Scratch& x, Total& t) {
    const std::int32_t k = p.entries(), n = p.players();
    t.logLik = 0;
    t.grad.assign(static_cast<std::size_t>(k), 0.0);
    t.hess.assign(static_cast<std::size_t>(k * k), 0.0);
    const Terms& terms = x.terms;
    for (std::int64_t c = 0; c < p.cells(); ++c) {
        const auto games = static_cast<double>(p.cellGames(c));
        if (games == 0) continue;
        evaluate(p, c, beta, x);
        const auto entries = p.cellEntries(c);
        t.logLik += games * terms.logLik;
        for (std::int32_t m = 0; m < n; ++m) {
            t.grad[entries[m]] += games * terms.grad[m];
            for (std::int32_t j = 0; j < n; ++j)
                t.hess[entries[m] * k + entries[j]] += games * terms.hess[m * n + j];
        }
    }
    for (std::int32_t i = 0; i < k; ++i) {
        t.logLik -= kRidge / 2 * beta[i] * beta[i];
        t.grad[i] -= kRidge * beta[i];
        t.hess[i * k + i] -= kRidge;
    }
}

// Mean of x per unit g over blocks (a ratio), with its 95 % interval.
Interval ratioInterval(const BlockRatioSums& r, double scale) {
    Interval out;
    if (r.blocks < 1 || r.g <= 0) return out;
    const long double mean = r.x / r.g;
    out.estimate = static_cast<double>(mean) * scale;
    if (r.blocks < 2) return out;
    const long double n = static_cast<long double>(r.blocks);
    const long double spread =
        std::max<long double>(0, r.xx - 2 * mean * r.xg + mean * mean * r.gg) * n / (n - 1);
    const double half =
        studentT95(r.blocks - 1) * static_cast<double>(std::sqrt(spread) / r.g) * scale;
    out.low = out.estimate - half;
    out.high = out.estimate + half;
    return out;
}

}  // namespace

double Standings::placedBefore(std::int32_t i, std::int32_t j) const {
    const std::size_t ij = static_cast<std::size_t>(i * entries + j);
    const std::size_t ji = static_cast<std::size_t>(j * entries + i);
    const auto met = static_cast<double>(before[ij] + before[ji] + tied[ij]);
    if (met == 0) return kNaN;
    return (static_cast<double>(before[ij]) + static_cast<double>(tied[ij]) / 2) / met;
}

Standings rate(const Placements& p, std::int32_t anchor, CovarianceFrom from) {
    const std::int32_t k = p.entries(), n = p.players();
    const auto kk = static_cast<std::size_t>(k * k);
    Standings s;
    s.entries = k;
    s.anchor = anchor;
    s.games = p.games();
    s.blocks = p.blocks();
    s.cutBlocks = p.cutBlocks();
    s.table.resize(static_cast<std::size_t>(k));
    s.superiority.assign(kk, kNaN);
    s.before.assign(kk, 0);
    s.tied.assign(kk, 0);
    s.covariance.assign(kk, kNaN);

    // The crosstable and the games of each entry, from the cells.
    for (std::int64_t c = 0; c < p.cells(); ++c) {
        const auto e = p.cellEntries(c);
        const auto h = p.cellHalf(c);
        const std::int64_t games = p.cellGames(c);
        for (std::int32_t a = 0; a < n; ++a) {
            s.table[e[a]].games += games;
            for (std::int32_t b = a + 1; b < n; ++b) {
                if (e[a] == e[b]) continue;
                if (h[a] > h[b]) {
                    s.before[e[a] * k + e[b]] += games;
                } else {
                    s.tied[e[a] * k + e[b]] += games;
                    s.tied[e[b] * k + e[a]] += games;
                }
            }
        }
    }

    // The free strengths: all but the anchor's, which stays 0.
    std::vector<std::int32_t> free;
    for (std::int32_t i = 0; i < k; ++i)
        if (i != anchor) free.push_back(i);
    const auto f = static_cast<std::int32_t>(free.size());
    std::vector<double> beta(static_cast<std::size_t>(k), 0.0);
    std::vector<double> info(static_cast<std::size_t>(f * f));
    std::vector<double> step(static_cast<std::size_t>(k)), tried(beta.size());
    Scratch scratch(n);
    Total t, next;
    total(p, beta, scratch, t);
    for (s.iterations = 0; s.iterations < kMaxFitIterations; ++s.iterations) {
        // A tie's log-likelihood is not concave everywhere: where the information is not
        // positive definite, damp it towards a gradient step.
        double damping = 0;
        for (;;) {
            for (std::int32_t a = 0; a < f; ++a)
                for (std::int32_t b = 0; b < f; ++b)
                    info[a * f + b] = -t.hess[free[a] * k + free[b]] + (a == b ? damping : 0);
            if (invert(info, f)) break;
            damping = damping == 0 ? 1e-3 : damping * 10;
        }
        std::fill(step.begin(), step.end(), 0.0);
        double largest = 0, gain = 0;
        for (std::int32_t a = 0; a < f; ++a) {
            for (std::int32_t b = 0; b < f; ++b) step[free[a]] += info[a * f + b] * t.grad[free[b]];
            largest = std::max(largest, std::abs(step[free[a]]));
            gain += step[free[a]] * t.grad[free[a]];
        }
        if (largest < kStepTolerance) {
            s.converged = true;
            break;
        }
        // Backtrack until the likelihood does not fall.
        double length = 1;
        bool rose = false;
        for (int halvings = 0; halvings < 50 && !rose; ++halvings, length /= 2) {
            for (std::size_t i = 0; i < beta.size(); ++i) tried[i] = beta[i] + length * step[i];
            total(p, tried, scratch, next);
            rose = next.logLik >= t.logLik;
        }
        if (!rose) {
            // No step along the direction helps: at the maximum to the last bit.
            s.converged = true;
            break;
        }
        beta.swap(tried);
        std::swap(t, next);
        // The rise this step promised (twice the quadratic model's) is below what a sum of
        // this many terms resolves: further steps would only follow its rounding.
        if (gain <= kGainResolution * std::max(1.0, std::abs(t.logLik))) {
            ++s.iterations;
            s.converged = true;
            break;
        }
    }

    // Bread: the inverse information at the fit.
    for (std::int32_t a = 0; a < f; ++a)
        for (std::int32_t b = 0; b < f; ++b) info[a * f + b] = -t.hess[free[a] * k + free[b]];
    const bool invertible = invert(info, f);
    std::vector<double> cov(static_cast<std::size_t>(f * f), kNaN);
    if (invertible && from == CovarianceFrom::IndependentGames) cov = info;
    if (invertible && from == CovarianceFrom::Blocks && p.blocks() > 1) {
        // Meat: the spread of the blocks' scores. A block's score is the sum of its games'
        // gradients, so the sum of its outer products is one over the pairs of cells that
        // met in a block, each by how often.
        std::vector<double> cellGrad(static_cast<std::size_t>(p.cells() * n));
        for (std::int64_t c = 0; c < p.cells(); ++c) {
            evaluate(p, c, beta, scratch);
            std::copy(scratch.terms.grad.begin(), scratch.terms.grad.end(),
                      cellGrad.begin() + c * n);
        }
        std::vector<std::int32_t> position(static_cast<std::size_t>(k), -1);
        for (std::int32_t a = 0; a < f; ++a) position[free[a]] = a;
        std::vector<double> meat(static_cast<std::size_t>(f * f), 0.0);
        for (const CellPair& pair : p.cellPairs()) {
            const auto ea = p.cellEntries(pair.first);
            const auto eb = p.cellEntries(pair.second);
            const double* ga = cellGrad.data() + std::int64_t{pair.first} * n;
            const double* gb = cellGrad.data() + std::int64_t{pair.second} * n;
            const auto count = static_cast<double>(pair.count);
            for (std::int32_t m = 0; m < n; ++m) {
                const std::int32_t a = position[ea[m]];
                if (a < 0) continue;
                for (std::int32_t l = 0; l < n; ++l) {
                    const std::int32_t b = position[eb[l]];
                    if (b < 0) continue;
                    const double v = count * ga[m] * gb[l];
                    meat[a * f + b] += v;
                    if (pair.first != pair.second) meat[b * f + a] += v;
                }
            }
        }
        const double blocks = static_cast<double>(p.blocks());
        const double small = blocks / (blocks - 1);
        std::vector<double> half(static_cast<std::size_t>(f * f), 0.0);
        for (std::int32_t a = 0; a < f; ++a)
            for (std::int32_t c = 0; c < f; ++c)
                for (std::int32_t d = 0; d < f; ++d)
                    half[a * f + c] += info[a * f + d] * meat[d * f + c] * small;
        for (std::int32_t a = 0; a < f; ++a)
            for (std::int32_t c = 0; c < f; ++c) {
                double v = 0;
                for (std::int32_t d = 0; d < f; ++d) v += half[a * f + d] * info[d * f + c];
                cov[a * f + c] = v;
            }
    }

    // On the Elo scale, the anchor without spread.
    const double scale2 = kEloScale * kEloScale;
    for (std::int32_t i = 0; i < k; ++i)
        for (std::int32_t j = 0; j < k; ++j) s.covariance[i * k + j] = 0;
    for (std::int32_t a = 0; a < f; ++a)
        for (std::int32_t b = 0; b < f; ++b)
            s.covariance[free[a] * k + free[b]] = cov[a * f + b] * scale2;
    for (std::int32_t i = 0; i < k; ++i) {
        EntryStanding& e = s.table[i];
        if (e.games == 0) continue;
        e.rating.estimate = beta[i] * kEloScale;
        e.ratingSe = std::sqrt(s.covariance[i * k + i]);
        e.rating.low = e.rating.estimate - kZ95 * e.ratingSe;
        e.rating.high = e.rating.estimate + kZ95 * e.ratingSe;
    }
    for (std::int32_t i = 0; i < k; ++i)
        for (std::int32_t j = 0; j < k; ++j) {
            if (i == j || s.table[i].games == 0 || s.table[j].games == 0) continue;
            const double var =
                s.covariance[i * k + i] + s.covariance[j * k + j] - 2 * s.covariance[i * k + j];
            const double diff = s.table[i].rating.estimate - s.table[j].rating.estimate;
            s.superiority[i * k + j] = var > 0    ? 0.5 * std::erfc(-diff / std::sqrt(2 * var))
                                       : diff > 0 ? 1.0
                                                  : 0.5;
        }

    // Points and wins per game, each block one sample; the intervals within what a game
    // can give (see within()).
    for (std::int32_t i = 0; i < k; ++i) {
        s.table[i].points = within(ratioInterval(p.pointSums(i), 0.5), 0, p.players() - 1);
        s.table[i].winShare = within(ratioInterval(p.winSums(i), 1.0), 0, 1);
    }
    return s;
}

}  // namespace experiment
