#pragma once
// Optimisers of a noisy objective over the box [lower, upper]^d, to be maximised: SPSA of
// our own, CMA-ES from pagmo2 and BOBYQA from NLopt. They see the
// objective only through NoisyObjective, which also hears when an iteration begins on new
// seeds and when one is done, so a caller can evaluate the candidates of one iteration on
// the same dice (common random numbers) and keep a trace.
//
// Every optimiser is a deterministic function of its seed and of the values it is given:
// run it again, answer with the same values, and it asks for the same points. That is what
// lets a checkpoint hold no more than the values answered so far.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace experiment {

using Point = std::vector<double>;

class NoisyObjective {
public:
    virtual ~NoisyObjective() = default;
    // Evaluations from here on are made on a fresh set of seeds.
    virtual void newSeeds() = 0;
    // The value at x (every coordinate within the box); may throw OptimiserStopped.
    virtual double evaluate(const Point& x) = 0;
    // An iteration ended: the point the optimiser stands at now and its estimate of it.
    virtual void iterationDone(const Point& current, double estimate) = 0;
};

// Thrown by an objective to end a search at once (the caller's budget or a stop request).
class OptimiserStopped : public std::runtime_error {
public:
    OptimiserStopped() : std::runtime_error("search stopped") {}
};

struct Box {
    Point lower, upper;
    // The smallest step that changes the objective (1 for whole-number weights): a
    // deterministic method that converges below it has nothing left to find there.
    double resolution = 0;
    std::size_t dimension() const noexcept { return lower.size(); }
};

class Optimiser {
public:
    virtual ~Optimiser() = default;
    // Evaluations the smallest useful search needs.
    virtual std::int64_t minimumEvaluations(std::size_t dimension) const = 0;
    // Searches from `start` with at most maxEvaluations evaluations; returns the point it
    // recommends. A point asked for again on the same seeds counts once: the objective
    // answers it from its first answer, as the tuner does.
    virtual Point run(NoisyObjective& objective, const Box& box, const Point& start,
                      std::int64_t maxEvaluations, std::uint64_t seed) const = 0;
};

// The methods by name: "bobyqa", "cmaes", "spsa"; nullptr for any other. (NLopt's Subplex
// was measured too, in the same way as BOBYQA, and left out: on one of three seeds its
// result played clearly worse than its start.)
std::unique_ptr<Optimiser> makeOptimiser(std::string_view method);
inline constexpr const char* kMethodNames = "bobyqa, cmaes, spsa";

}  // namespace experiment
