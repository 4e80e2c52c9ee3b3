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
constexpr std::int32_t kMaxIterations = 100;
constexpr double kStepTolerance = 1e-10;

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

// The tied members `group` leave the field `left` first, in an order the tie hides: the
// log of the sum over their orders, with its derivatives (those of a log-sum-exp).
void drawTied(const std::vector<double>& gamma, const std::vector<char>& left,
              std::vector<std::int32_t> group, Terms& out) {
    const std::int32_t n = out.n;
    if (static_cast<std::int32_t>(group.size()) > kExactTie) {
        for (std::int32_t t : group) draw(gamma, left, t, out);
        return;
    }
    std::vector<Terms> orders;
    std::sort(group.begin(), group.end());
    do {
        Terms one(n);
        std::vector<char> rest = left;
        for (std::int32_t t : group) {
            draw(gamma, rest, t, one);
            rest[t] = 0;
        }
        orders.push_back(std::move(one));
    } while (std::next_permutation(group.begin(), group.end()));

    double top = -std::numeric_limits<double>::infinity();
    for (const Terms& o : orders) top = std::max(top, o.logLik);
    double total = 0;
    std::vector<double> g(static_cast<std::size_t>(n), 0.0),
        h(static_cast<std::size_t>(n * n), 0.0);
    for (const Terms& o : orders) {
        const double w = std::exp(o.logLik - top);
        total += w;
        for (std::int32_t m = 0; m < n; ++m) {
            g[m] += w * o.grad[m];
            for (std::int32_t k = 0; k < n; ++k)
                h[m * n + k] += w * (o.hess[m * n + k] + o.grad[m] * o.grad[k]);
        }
    }
    out.logLik += top + std::log(total);
    for (std::int32_t m = 0; m < n; ++m) g[m] /= total;
    for (std::int32_t m = 0; m < n; ++m) {
        out.grad[m] += g[m];
        for (std::int32_t k = 0; k < n; ++k)
            out.hess[m * n + k] += h[m * n + k] / total - g[m] * g[k];
    }
}

// One cell's game under the strengths beta (by entry).
void evaluate(const Placements& p, std::int64_t cell, const std::vector<double>& beta, Terms& out) {
    const std::int32_t n = p.players();
    const auto entries = p.cellEntries(cell);
    const auto half = p.cellHalf(cell);
    out.clear();
    double top = -std::numeric_limits<double>::infinity();
    for (std::int32_t m = 0; m < n; ++m) top = std::max(top, beta[entries[m]]);
    std::vector<double> gamma(static_cast<std::size_t>(n));
    for (std::int32_t m = 0; m < n; ++m) gamma[m] = std::exp(beta[entries[m]] - top);
    std::vector<char> left(static_cast<std::size_t>(n), 1);
    for (std::int32_t m = 0; m < n;) {
        std::int32_t end = m + 1;
        while (end < n && half[end] == half[m]) ++end;
        if (end == n) break;  // those left last: every order of them is the same outcome
        if (end == m + 1) {
            draw(gamma, left, m, out);
        } else {
            std::vector<std::int32_t> group(static_cast<std::size_t>(end - m));
            std::iota(group.begin(), group.end(), m);
            drawTied(gamma, left, group, out);
        }
        for (std::int32_t k = m; k < end; ++k) left[k] = 0;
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

Total total(const Placements& p, const std::vector<double>& beta) {
    const std::int32_t k = p.entries(), n = p.players();
    Total t;
    t.grad.assign(static_cast<std::size_t>(k), 0.0);
    t.hess.assign(static_cast<std::size_t>(k * k), 0.0);
    Terms terms(n);
    for (std::int64_t c = 0; c < p.cells(); ++c) {
        evaluate(p, c, beta, terms);
        const auto games = static_cast<double>(p.cellGames(c));
        if (games == 0) continue;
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
    return t;
}

// Mean of x per unit g over blocks (a ratio), with its 95 % interval.
struct RatioSums {
    long double x = 0, xx = 0, xg = 0, g = 0, gg = 0;
    std::int64_t blocks = 0;
    void add(double xb, double gb) {
        x += xb, xx += xb * xb, xg += xb * gb, g += gb, gg += gb * gb;
        ++blocks;
    }
    Interval interval(double scale) const {
        Interval r;
        if (blocks < 1 || g <= 0) return r;
        const long double mean = x / g;
        r.estimate = static_cast<double>(mean) * scale;
        if (blocks < 2) return r;
        const long double n = static_cast<long double>(blocks);
        const long double spread =
            std::max<long double>(0, xx - 2 * mean * xg + mean * mean * gg) * n / (n - 1);
        const double half =
            studentT95(blocks - 1) * static_cast<double>(std::sqrt(spread) / g) * scale;
        r.low = r.estimate - half;
        r.high = r.estimate + half;
        return r;
    }
};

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
    Total t = total(p, beta);
    for (s.iterations = 0; s.iterations < kMaxIterations; ++s.iterations) {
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
        std::vector<double> step(static_cast<std::size_t>(k), 0.0);
        double largest = 0;
        for (std::int32_t a = 0; a < f; ++a) {
            for (std::int32_t b = 0; b < f; ++b) step[free[a]] += info[a * f + b] * t.grad[free[b]];
            largest = std::max(largest, std::abs(step[free[a]]));
        }
        if (largest < kStepTolerance) {
            s.converged = true;
            break;
        }
        // Backtrack until the likelihood does not fall.
        double length = 1;
        Total next;
        std::vector<double> tried(beta.size());
        bool rose = false;
        for (int halvings = 0; halvings < 50 && !rose; ++halvings, length /= 2) {
            for (std::size_t i = 0; i < beta.size(); ++i) tried[i] = beta[i] + length * step[i];
            next = total(p, tried);
            rose = next.logLik >= t.logLik;
        }
        if (!rose) {
            // No step along the direction helps: at the maximum to the last bit.
            s.converged = true;
            break;
        }
        beta = tried;
        t = std::move(next);
    }

    // Bread: the inverse information at the fit.
    for (std::int32_t a = 0; a < f; ++a)
        for (std::int32_t b = 0; b < f; ++b) info[a * f + b] = -t.hess[free[a] * k + free[b]];
    const bool invertible = invert(info, f);
    std::vector<double> cov(static_cast<std::size_t>(f * f), kNaN);
    if (invertible && from == CovarianceFrom::IndependentGames) cov = info;
    if (invertible && from == CovarianceFrom::Blocks && p.blocks() > 1) {
        // Meat: the spread of the blocks' scores.
        std::vector<std::vector<double>> cellGrad(static_cast<std::size_t>(p.cells()));
        Terms terms(n);
        for (std::int64_t c = 0; c < p.cells(); ++c) {
            evaluate(p, c, beta, terms);
            cellGrad[c] = terms.grad;
        }
        std::vector<double> position(static_cast<std::size_t>(k), -1);
        for (std::int32_t a = 0; a < f; ++a) position[free[a]] = a;
        std::vector<double> meat(static_cast<std::size_t>(f * f), 0.0);
        std::vector<double> score(static_cast<std::size_t>(f), 0.0);
        std::vector<std::int32_t> touched;
        for (std::int64_t b = 0; b < p.blocks(); ++b) {
            touched.clear();
            for (std::uint32_t c : p.blockCells(b)) {
                const auto e = p.cellEntries(c);
                for (std::int32_t m = 0; m < n; ++m) {
                    const auto a = static_cast<std::int32_t>(position[e[m]]);
                    if (a < 0) continue;
                    if (score[a] == 0) touched.push_back(a);
                    score[a] += cellGrad[c][m];
                }
            }
            std::sort(touched.begin(), touched.end());
            touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
            for (std::int32_t a : touched)
                for (std::int32_t c : touched) meat[a * f + c] += score[a] * score[c];
            for (std::int32_t a : touched) score[a] = 0;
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

    // Points and wins per game, each block one sample.
    std::vector<RatioSums> points(static_cast<std::size_t>(k)), wins(static_cast<std::size_t>(k));
    std::vector<double> x(static_cast<std::size_t>(k)), w(static_cast<std::size_t>(k)),
        g(static_cast<std::size_t>(k));
    for (std::int64_t b = 0; b < p.blocks(); ++b) {
        std::fill(x.begin(), x.end(), 0.0);
        std::fill(w.begin(), w.end(), 0.0);
        std::fill(g.begin(), g.end(), 0.0);
        for (std::uint32_t c : p.blockCells(b)) {
            const auto e = p.cellEntries(c);
            const auto h = p.cellHalf(c);
            std::int32_t onTop = 1;
            while (onTop < n && h[onTop] == h[0]) ++onTop;
            for (std::int32_t m = 0; m < n; ++m) {
                x[e[m]] += h[m];
                g[e[m]] += 1;
                if (m < onTop) w[e[m]] += 1.0 / onTop;
            }
        }
        for (std::int32_t i = 0; i < k; ++i) {
            if (g[i] == 0) continue;
            points[i].add(x[i], g[i]);
            wins[i].add(w[i], g[i]);
        }
    }
    for (std::int32_t i = 0; i < k; ++i) {
        s.table[i].points = points[i].interval(0.5);
        s.table[i].winShare = wins[i].interval(1.0);
    }
    return s;
}

}  // namespace experiment
