#include "experiment/optimise/optimiser.h"

// pagmo's CMA-ES keeps Eigen vectors that libpagmo allocates and our inlined code frees.
// Under AddressSanitizer Eigen would switch to its own aligned allocation (it cannot tell
// that malloc aligns), and free what the library made with plain malloc the wrong way.
// glibc's malloc aligns to 16 bytes on x86-64, which is all Eigen asks for here, so both
// sides agree on plain malloc in every build.
#define EIGEN_MALLOC_ALREADY_ALIGNED 1

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <limits>
#include <nlopt.hpp>
#include <pagmo/algorithm.hpp>
#include <pagmo/algorithms/cmaes.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>

#include "experiment/core/run_config.h"

namespace experiment {

namespace {

Point clamped(Point x, const Box& box) {
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::clamp(x[i], box.lower[i], box.upper[i]);
    return x;
}

// Simultaneous perturbation stochastic approximation: per iteration two evaluations, at
// theta + c_k * delta and theta - c_k * delta with a random sign vector delta, on the same
// seeds, give a gradient estimate along every coordinate at once. The gains follow the
// usual decay (a_k ~ (k + 1 + A)^-0.602, c_k ~ (k + 1)^-0.101). The step is divided by the
// running root mean square of the gradient estimates, so `a` is a step in units of the
// box's width whatever the scale of the objective, and one noisy difference cannot throw
// theta across the box.
class Spsa final : public Optimiser {
public:
    std::int64_t minimumEvaluations(std::size_t) const override { return 2; }

    Point run(NoisyObjective& objective, const Box& box, const Point& start,
              std::int64_t maxEvaluations, std::uint64_t seed) const override {
        const std::size_t d = box.dimension();
        const std::int64_t iterations = maxEvaluations / 2;
        const double stability = 0.1 * static_cast<double>(iterations);
        Point theta = clamped(start, box);
        double squares = 0;  // sum over iterations of the mean squared gradient estimate
        for (std::int64_t k = 0; k < iterations; ++k) {
            const double kk = static_cast<double>(k);
            const double ak = kStep * std::pow((stability + 1) / (kk + 1 + stability), 0.602);
            const double ck = kPerturbation / std::pow(kk + 1, 0.101);
            Point plus = theta, minus = theta;
            for (std::size_t i = 0; i < d; ++i) {
                // Signs from the seed and the place alone, so no library's generator
                // decides the path.
                const double sign =
                    (mixSeed(seed, static_cast<std::uint64_t>(k) * d + i) & 1) != 0 ? 1 : -1;
                const double width = box.upper[i] - box.lower[i];
                plus[i] += sign * ck * width;
                minus[i] -= sign * ck * width;
            }
            plus = clamped(plus, box);
            minus = clamped(minus, box);
            objective.newSeeds();
            const double yPlus = objective.evaluate(plus);
            const double yMinus = objective.evaluate(minus);
            Point gradient(d, 0.0);
            double meanSquare = 0;
            for (std::size_t i = 0; i < d; ++i) {
                const double width = box.upper[i] - box.lower[i];
                const double spread = (plus[i] - minus[i]) / (width > 0 ? width : 1);
                if (spread != 0) gradient[i] = (yPlus - yMinus) / spread;
                meanSquare += gradient[i] * gradient[i] / static_cast<double>(d);
            }
            squares += meanSquare;
            const double scale = std::sqrt(squares / (kk + 1));
            if (scale > 0)
                for (std::size_t i = 0; i < d; ++i)
                    theta[i] += ak * gradient[i] / scale * (box.upper[i] - box.lower[i]);
            theta = clamped(theta, box);
            objective.iterationDone(theta, (yPlus + yMinus) / 2);
        }
        return theta;
    }

private:
    static constexpr double kStep = 0.1;          // first step, of the box's width
    static constexpr double kPerturbation = 0.2;  // first perturbation, of the box's width
};

// pagmo's CMA-ES, which minimises: the problem hands every fitness request to the
// objective and marks the generations, which pagmo evaluates one after the other.
class CounterProblem {
public:
    struct Shared {
        NoisyObjective* objective = nullptr;
        Box box;
        std::int64_t generationSize = 0;
        std::int64_t inGeneration = 0;
        Point bestX;
        double bestValue = -std::numeric_limits<double>::infinity();
    };

    CounterProblem() = default;
    explicit CounterProblem(Shared* shared) : shared_(shared) {}

    // pagmo works in the unit box, so that its step size means the same in every
    // coordinate; the objective sees the caller's box.
    Point toBox(const pagmo::vector_double& unit) const {
        const Box& b = shared_->box;
        Point x(unit.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = b.lower[i] + std::clamp(unit[i], 0.0, 1.0) * (b.upper[i] - b.lower[i]);
        return x;
    }

    pagmo::vector_double fitness(const pagmo::vector_double& x) const {
        Shared& s = *shared_;
        if (s.inGeneration == 0) s.objective->newSeeds();
        const double value = s.objective->evaluate(toBox(x));
        if (value > s.bestValue || s.inGeneration == 0) {
            s.bestValue = value;
            s.bestX = x;
        }
        if (++s.inGeneration == s.generationSize) {
            // The best of a generation on its common seeds: the one the selection favours.
            s.objective->iterationDone(toBox(s.bestX), s.bestValue);
            s.inGeneration = 0;
        }
        return {-value};
    }
    std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
        const std::size_t d = shared_->box.dimension();
        return {pagmo::vector_double(d, 0.0), pagmo::vector_double(d, 1.0)};
    }

private:
    Shared* shared_ = nullptr;
};

class CmaEs final : public Optimiser {
public:
    std::int64_t minimumEvaluations(std::size_t d) const override { return 2 * populationSize(d); }

    Point run(NoisyObjective& objective, const Box& box, const Point& start,
              std::int64_t maxEvaluations, std::uint64_t seed) const override {
        const std::size_t d = box.dimension();
        const std::int64_t lambda = populationSize(d);
        CounterProblem::Shared shared;
        shared.objective = &objective;
        shared.box = box;
        shared.generationSize = lambda;
        pagmo::problem problem{CounterProblem(&shared)};
        // pagmo starts the mean at the best individual: a population of the start point
        // alone (repeats are answered from the first evaluation by the caller's cache).
        pagmo::population population{problem, 0u, static_cast<unsigned>(seed)};
        const CounterProblem& unit = *problem.extract<CounterProblem>();
        Point unitStart(d);
        for (std::size_t i = 0; i < d; ++i) {
            const double width = box.upper[i] - box.lower[i];
            unitStart[i] = width > 0 ? std::clamp((start[i] - box.lower[i]) / width, 0.0, 1.0) : 0;
        }
        for (std::int64_t i = 0; i < lambda; ++i) population.push_back(unitStart);
        // The starting population repeats one point, which the caller answers once; every
        // generation after it costs at most lambda evaluations (fewer when rounding makes
        // two members alike), so this many fit into the budget.
        const auto generations =
            static_cast<unsigned>(std::max<std::int64_t>(0, (maxEvaluations - 1) / lambda));
        // No tolerance stop: on a noisy objective a flat generation says nothing.
        pagmo::algorithm cmaes{pagmo::cmaes(generations, -1, -1, -1, -1, kSigma, 0, 0, false, true,
                                            static_cast<unsigned>(seed))};
        population = cmaes.evolve(population);

        // The weighted mean of the better half of the last generation: where the
        // selection moves the search's mean, less noisy than its single best member.
        std::vector<std::size_t> order(population.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        const auto& f = population.get_f();
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return f[a][0] < f[b][0]; });
        const std::size_t mu = std::max<std::size_t>(1, order.size() / 2);
        Point mean(d, 0.0);
        double total = 0;
        for (std::size_t r = 0; r < mu; ++r) {
            const double w = std::log(static_cast<double>(mu) + 0.5) - std::log(r + 1.0);
            total += w;
            for (std::size_t i = 0; i < d; ++i) mean[i] += w * population.get_x()[order[r]][i];
        }
        for (double& m : mean) m /= total;
        return unit.toBox(mean);
    }

private:
    static constexpr double kSigma = 0.2;  // first step, of the box's width
    static std::int64_t populationSize(std::size_t d) {
        // Twice the textbook 4 + 3 ln d: a larger population averages out more noise.
        return 2 * (4 + static_cast<std::int64_t>(3 * std::log(static_cast<double>(d))));
    }
};

// A deterministic NLopt method on a sample average: all evaluations of one run share
// their seeds, which turns the noisy objective into a fixed function that the method can
// model. When the run converges (steps below half a weight) the method starts again from
// its result on fresh seeds with a smaller first step, until the budget is spent.
class NloptSearch final : public Optimiser {
public:
    explicit NloptSearch(nlopt::algorithm algorithm) : algorithm_(algorithm) {}

    std::int64_t minimumEvaluations(std::size_t d) const override {
        return 2 * static_cast<std::int64_t>(d) + 2;
    }

    Point run(NoisyObjective& objective, const Box& box, const Point& start,
              std::int64_t maxEvaluations, std::uint64_t) const override {
        const std::size_t d = box.dimension();
        struct Call {
            NoisyObjective* objective = nullptr;
            std::int64_t used = 0;
            bool stopped = false;
            // What the objective threw besides a stop: NLopt would turn it into its own
            // "nlopt failure", so it is carried past the library and thrown again.
            std::exception_ptr error;
            Point best;
            double bestValue = -std::numeric_limits<double>::infinity();
        } call;
        call.objective = &objective;
        const auto function = [](unsigned n, const double* x, double*, void* data) -> double {
            auto& c = *static_cast<Call*>(data);
            try {
                const Point p(x, x + n);
                const double value = c.objective->evaluate(p);
                ++c.used;
                if (value > c.bestValue) {
                    c.bestValue = value;
                    c.best = p;
                }
                c.objective->iterationDone(c.best, c.bestValue);
                return value;
            } catch (const OptimiserStopped&) {
                c.stopped = true;
                throw nlopt::forced_stop();
            } catch (...) {
                c.error = std::current_exception();
                throw nlopt::forced_stop();
            }
        };

        Point x = clamped(start, box);
        double step = 0.2;
        while (maxEvaluations - call.used >= minimumEvaluations(d)) {
            nlopt::opt opt(algorithm_, static_cast<unsigned>(d));
            opt.set_lower_bounds(box.lower);
            opt.set_upper_bounds(box.upper);
            opt.set_max_objective(+function, &call);
            opt.set_maxeval(static_cast<int>(maxEvaluations - call.used));
            Point steps(d), tolerance(d);
            for (std::size_t i = 0; i < d; ++i) {
                const double width = box.upper[i] - box.lower[i];
                steps[i] = std::max(step * width, box.resolution);
                tolerance[i] = box.resolution / 2;
            }
            opt.set_initial_step(steps);
            opt.set_xtol_abs(tolerance);
            objective.newSeeds();
            call.best = x;
            call.bestValue = -std::numeric_limits<double>::infinity();
            const std::int64_t before = call.used;
            double value = 0;
            try {
                opt.optimize(x, value);
            } catch (const nlopt::forced_stop&) {
            } catch (const nlopt::roundoff_limited&) {
            }
            if (call.error) std::rethrow_exception(call.error);
            if (call.stopped) throw OptimiserStopped();
            if (!call.best.empty()) x = call.best;
            if (call.used == before) break;  // nothing left to try
            step = std::max(step / 2, 0.02);
        }
        return x;
    }

private:
    nlopt::algorithm algorithm_;
};

}  // namespace

std::unique_ptr<Optimiser> makeOptimiser(std::string_view method) {
    if (method == "spsa") return std::make_unique<Spsa>();
    if (method == "cmaes") return std::make_unique<CmaEs>();
    if (method == "bobyqa") return std::make_unique<NloptSearch>(nlopt::LN_BOBYQA);
    return nullptr;
}

}  // namespace experiment
