// Boards in the Python module: many games stepped at once, the arrays as numpy arrays,
// the GIL released while C++ plays.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>

#include "bindings.h"
#include "boards_core.h"
#include "experiment/players/strategy_text.h"

namespace py = pybind11;

namespace tessarix_python {

namespace {

// Pairs the core with two settings it knows nothing of: the shape rewards are returned in, and the
// observation kind that reset() and step() hand back. makeBoards() fills core last, so a PyBoards
// that reaches Python has one.
struct PyBoards {
    std::unique_ptr<BoardsCore> core;
    bool oneLearner = true;  // rewards [count] rather than [count, learners]
    std::string observation;
};

// makeBoards() calls this before any board is built, and observationsOf() calls it again because
// observations(kind) passes on whatever string the Python caller gave.
void checkKind(const std::string& kind) {
    if (kind != "features" && kind != "board" && kind != "afterstates" && kind != "none")
        throw Refusal("observation must be 'features', 'board', 'afterstates' or 'none', not '" +
                      kind + "'");
}

// Allocates a fresh array of the shape the kind calls for and lets the core fill it through a raw
// pointer, so each shape here has to match the extents given beside the core's method in
// boards_core.h. It creates Python objects and therefore must run with the GIL held.
py::object observationsOf(const BoardsCore& b, const std::string& kind) {
    checkKind(kind);
    const auto n = static_cast<py::ssize_t>(b.count());
    if (kind == "features") {
        py::array_t<float> out({n, static_cast<py::ssize_t>(experiment::kFeatureCount)});
        b.features(out.mutable_data());
        return out;
    }
    if (kind == "board") {
        py::array_t<float> out({n, static_cast<py::ssize_t>(b.boardSize())});
        b.boards(out.mutable_data());
        return out;
    }
    if (kind == "afterstates") {
        py::array_t<float> out({n, static_cast<py::ssize_t>(kActions),
                                static_cast<py::ssize_t>(experiment::kFeatureCount)});
        b.afterstates(out.mutable_data());
        return out;
    }
    // Only 'none' arrives here, as checkKind() has thrown for unknown kinds; Python sees None in
    // place of the array.
    return py::none();
}

py::array_t<bool> masksOf(const BoardsCore& b) {
    py::array_t<bool> out(
        {static_cast<py::ssize_t>(b.count()), static_cast<py::ssize_t>(kActions)});
    b.masks(out.mutable_data());
    return out;
}

std::unique_ptr<PyBoards> makeBoards(int count, int players, const py::object& learnerSeat,
                                     const py::object& seats,
                                     const std::vector<std::string>& opponents,
                                     const py::handle& seed, const std::string& scoring,
                                     std::int64_t maxRounds, const std::string& observation) {
    BoardsOptions o;
    o.count = count;
    o.players = players;
    o.seed = seedOf(seed);
    o.placement = placementOf(scoring);
    o.maxRounds = maxRounds;
    auto boards = std::make_unique<PyBoards>();
    // Giving seats, even a single one, switches rewards to two dimensions [count, learners];
    // learner_seat or neither keeps them flat.
    if (!seats.is_none()) {
        if (!learnerSeat.is_none()) throw Refusal("give learner_seat or seats, not both");
        // Python numbers seats from 0, the core from 1 and in rising order: seats [2, 0] become 3
        // and 1, then 1 and 3 after the sort. The columns of rewards therefore follow the sorted
        // seats, not the order the caller listed them in.
        for (const py::handle s : seats) o.learners.push_back(s.cast<int>() + 1);
        std::sort(o.learners.begin(), o.learners.end());
        boards->oneLearner = false;
    } else {
        o.learners.push_back((learnerSeat.is_none() ? 0 : learnerSeat.cast<int>()) + 1);
    }
    for (const std::string& spec : opponents) {
        experiment::ParsedStrategy parsed = experiment::parseStrategy(spec);
        if (!parsed.strategy) throw Refusal("opponent '" + spec + "': " + parsed.error);
        o.opponents.push_back(*std::move(parsed.strategy));
    }
    checkKind(observation);
    boards->observation = observation;
    {
        // No Python object may be touched until this scope ends; the arguments are plain C++
        // values in o by now. If the constructor throws, unwinding takes the GIL back before
        // pybind11 turns the exception into a Python one.
        py::gil_scoped_release free;
        boards->core = std::make_unique<BoardsCore>(std::move(o));
    }
    return boards;
}

}  // namespace

void bindBoards(py::module_& m) {
    py::class_<PyBoards>(m, "Boards", R"(Many games at once for a learner.

Every board is played inside C++ to the learner's next real choice (the throws, forced
moves and the opponents' moves on the way); step(actions) takes one action (figure index
0..3) per board and returns (observations, masks, rewards, terminated, truncated). A board
whose game ends gives the learner's points in rewards, terminated (or truncated, cut at
max_rounds) True, and already stands at the first choice of its next game: game g of the
run has the dice of tessarix-batch's game g of the same seed. The GIL is released while
C++ plays.)")
        .def(py::init(&makeBoards), py::arg("count"), py::arg("players") = 4,
             py::arg("learner_seat") = py::none(), py::arg("seats") = py::none(),
             py::arg("opponents") = std::vector<std::string>{"248,681,553,546,418,571"},
             py::arg("seed") = 0, py::arg("scoring") = "placement",
             py::arg("max_rounds") = experiment::kDefaultMaxRounds,
             py::arg("observation") = "features")
        .def_property_readonly("count", [](const PyBoards& b) { return b.core->count(); })
        .def("num_players", [](const PyBoards& b) { return b.core->players(); })
        .def(
            "reset",
            [](PyBoards& b) {
                {
                    // The inner block ends before the arrays are made, because creating them needs
                    // the GIL back.
                    py::gil_scoped_release free;
                    b.core->reset();
                }
                return py::make_tuple(observationsOf(*b.core, b.observation), masksOf(*b.core));
            },
            "Every board starts afresh (board i game i); returns (observations, masks).")
        .def(
            "step",
            [](PyBoards& b, const py::array& given) {
                BoardsCore& core = *b.core;
                // Floats and bools are refused here by their dtype kind, since the forced cast
                // below would turn 1.7 into 1 without a word.
                if (given.ndim() != 1 || given.shape(0) != core.count() ||
                    (given.dtype().kind() != 'i' && given.dtype().kind() != 'u'))
                    throw Refusal("actions must be whole numbers, one per board: shape (" +
                                  std::to_string(core.count()) + ",)");
                // The core reads actions[i] from contiguous 64-bit integers, so a strided slice or
                // an int32 array is copied into that form first.
                const auto actions =
                    py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>(given);
                // A refusal at this point leaves every board where it stood, so the caller can
                // correct the actions and step again.
                core.checkActions(actions.data());
                const auto n = static_cast<py::ssize_t>(core.count());
                // The core writes learner k of board i at i * learners + k. With two learners,
                // board 2's second one lands at 2 * 2 + 1 = 5, which is [2, 1] in the row-major
                // array; with one learner the index is just i, so a flat array fits.
                py::array_t<float> rewards =
                    b.oneLearner
                        ? py::array_t<float>(n)
                        : py::array_t<float>({n, static_cast<py::ssize_t>(core.learners())});
                py::array_t<std::uint8_t> ended(n);
                {
                    py::gil_scoped_release free;
                    core.step(actions.data(), rewards.mutable_data(), ended.mutable_data());
                }
                const py::array_t<std::uint8_t>& e = ended;
                py::array_t<bool> terminated(n), truncated(n);
                // One code per board is split into two flags: 1 gives terminated, 2 gives
                // truncated, 0 neither, so the two are never both True.
                for (py::ssize_t i = 0; i < n; ++i) {
                    terminated.mutable_data()[i] = e.data()[i] == 1;
                    truncated.mutable_data()[i] = e.data()[i] == 2;
                }
                return py::make_tuple(observationsOf(core, b.observation), masksOf(core), rewards,
                                      terminated, truncated);
            },
            py::arg("actions"))
        .def(
            "observations",
            [](const PyBoards& b, const std::string& kind) {
                // The kind asked for here leaves the stored one alone, so step() goes on returning
                // what the constructor was told.
                return observationsOf(*b.core, kind);
            },
            py::arg("kind") = "features",
            "Of the learner at every board's choice: 'features' [count, FEATURES], 'board' "
            "[count, board_size], 'afterstates' [count, 4, FEATURES].")
        .def("masks", [](const PyBoards& b) { return masksOf(*b.core); })
        .def(
            "players",
            [](const PyBoards& b) {
                py::array_t<std::int32_t> out(b.core->count());
                b.core->movers(out.mutable_data());
                return out;
            },
            "The learner seat (0..N-1) to choose at each board.")
        .def("throws",
             [](const PyBoards& b) {
                 py::array_t<std::int32_t> out(b.core->count());
                 b.core->throws(out.mutable_data());
                 return out;
             })
        .def(
            "games",
            [](const PyBoards& b) {
                py::array_t<std::int64_t> out(b.core->count());
                b.core->games(out.mutable_data());
                return out;
            },
            "The game of the run (0, 1, ...) each board plays: its dice are those of "
            "game_seed(seed, game).")
        .def("board_size", [](const PyBoards& b) { return b.core->boardSize(); })
        .def(
            "text", [](const PyBoards& b, int i) { return b.core->text(i); }, py::arg("board"))
        .def_property_readonly("games_started",
                               [](const PyBoards& b) { return b.core->gamesStarted(); })
        .def_property_readonly("decisions", [](const PyBoards& b) { return b.core->decisions(); });
}

}  // namespace tessarix_python
