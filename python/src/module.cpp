// The tessarix Python module: the engine's game as the state game-learning libraries
// share, the batch tool's strategies as bots, and the learned player's model file.
// Refusals (std::invalid_argument) reach Python as ValueError with their one line.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <optional>

#include "bindings.h"
#include "experiment/model/model_file.h"
#include "experiment/players/strategy_text.h"
#include "game_core.h"

namespace py = pybind11;
using tessarix_python::GameCore;
using tessarix_python::GameOptions;
using tessarix_python::Refusal;

namespace tessarix_python {

// bool is a subclass of int in Python, so True would pass the first test and become seed 1; the
// second test keeps it out. Game, Boards, write_model and game_seed all read their seeds through
// here, so they accept the same range.
std::uint64_t seedOf(const py::handle& seed) {
    const auto bad = [] { return Refusal("seed must be a whole number 0..2**64-1"); };
    if (!py::isinstance<py::int_>(seed) || py::isinstance<py::bool_>(seed)) throw bad();
    const py::int_ value = py::reinterpret_borrow<py::int_>(seed);
    // Compared as Python integers, which do not overflow: 2**64 and -1 are refused here with this
    // function's own message before the cast narrows the value.
    if (value < py::int_(0) || value > py::int_(std::numeric_limits<std::uint64_t>::max()))
        throw bad();
    return value.cast<std::uint64_t>();
}

// The match is exact, so 'Win' or an empty string is refused rather than taken as a default.
bool placementOf(const std::string& scoring) {
    if (scoring == "placement") return true;
    if (scoring == "win") return false;
    throw Refusal("scoring must be 'placement' or 'win', not '" + scoring + "'");
}

}  // namespace tessarix_python

namespace {

using tessarix_python::placementOf;
using tessarix_python::seedOf;

// Gathers what Game's constructor and from_text share. The player count is not tested here:
// GameCore's constructor does that before it builds the board.
GameOptions optionsOf(int players, const py::handle& seed, const std::string& scoring,
                      bool autoChance, const std::optional<std::int64_t>& maxRounds) {
    GameOptions o;
    o.players = players;
    o.seed = seedOf(seed);
    o.placement = placementOf(scoring);
    o.autoChance = autoChance;
    // None leaves maxRounds at its default 0, which the core takes as never cut. An explicit 0 is
    // therefore refused, or it would silently lift the limit the caller meant to set.
    if (maxRounds) {
        if (*maxRounds < 1)
            throw Refusal("max_rounds must be 1 or more (or None), not " +
                          std::to_string(*maxRounds));
        o.maxRounds = *maxRounds;
    }
    return o;
}

py::array_t<float> floats(std::size_t n) { return py::array_t<float>(static_cast<py::ssize_t>(n)); }

// A strategy of the batch tool, with the chooser of its kind when it has one.
struct Bot {
    experiment::Strategy strategy;
    // Null when the strategy has no kind; strategyAction() then scores the moves with
    // strategy.values instead.
    std::unique_ptr<experiment::MoveChooser> chooser;
    std::string spec;
};

std::unique_ptr<Bot> makeBot(const std::string& spec) {
    experiment::ParsedStrategy parsed = experiment::parseStrategy(spec);
    if (!parsed.strategy) throw Refusal("strategy '" + spec + "': " + parsed.error);
    auto bot = std::make_unique<Bot>();
    bot->strategy = *std::move(parsed.strategy);
    // The chooser lives as long as the Bot, so one chooser serves every game this bot is asked
    // about.
    if (bot->strategy.kind) bot->chooser = bot->strategy.kind->makeChooser();
    // Written back from the parsed strategy, so the text Python reads in spec and repr can differ
    // from the one it gave.
    bot->spec = experiment::strategyText(bot->strategy);
    return bot;
}

using Matrix = py::array_t<float, py::array::c_style | py::array::forcecast>;

// Checks everything first and touches the file only in the last step, so an argument that is
// refused writes nothing. Matrix forces each array into contiguous row-major float32, which the
// pointer arithmetic below depends on.
void writeModel(const std::string& path, const Matrix& inputWeights, const Matrix& hiddenBias,
                const Matrix& outputWeights, float outputBias,
                const std::vector<std::int32_t>& playerCounts, const py::handle& seed,
                std::int64_t games) {
    using experiment::kFeatureCount;
    // ndim is tested first because a one-dimensional array has no second extent to ask for.
    if (inputWeights.ndim() != 2 || inputWeights.shape(1) != kFeatureCount)
        throw Refusal("input_weights must have the shape (hidden, " +
                      std::to_string(kFeatureCount) + ")");
    const py::ssize_t hidden = inputWeights.shape(0);
    if (hidden < 1 || hidden > experiment::kMaxHidden)
        throw Refusal("the hidden layer must have 1.." + std::to_string(experiment::kMaxHidden) +
                      " units, not " + std::to_string(hidden));
    // Both arrays are read below by pointer for exactly hidden values, so their lengths have to be
    // settled here.
    if (hiddenBias.ndim() != 1 || hiddenBias.shape(0) != hidden || outputWeights.ndim() != 1 ||
        outputWeights.shape(0) != hidden)
        throw Refusal("hidden_bias and output_weights must each hold one value per hidden unit (" +
                      std::to_string(hidden) + ")");
    if (playerCounts.empty()) throw Refusal("player_counts names no player count");
    // Sorting a copy puts equal counts side by side, so one look at the neighbour finds a
    // duplicate: [4, 2, 4] becomes 2, 4, 4 and is refused at the third. The model stores the
    // sorted list.
    std::vector<std::int32_t> counts = playerCounts;
    std::sort(counts.begin(), counts.end());
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] < 2 || counts[i] > engine::kMaxPlayers ||
            (i > 0 && counts[i] == counts[i - 1]))
            throw Refusal("player_counts must be distinct player counts 2..32");
    if (games < 0) throw Refusal("games must be 0 or more");
    experiment::ValueModel model;
    model.info.playerCounts = counts;
    model.info.seed = seedOf(seed);
    model.info.games = games;
    // The network gets its size from hidden here; setParameters() is given only a pointer and so
    // relies on that size.
    model.network = experiment::ValueNetwork::zero(static_cast<int>(hidden));
    // The flat order is: input weights one hidden unit after another, hidden biases, output
    // weights, output bias. For 8 hidden units that is 8 * kFeatureCount + 8 + 8 + 1 values.
    // readModel() takes the parts out in the same order, so the two have to change together.
    std::vector<float> parameters(inputWeights.data(),
                                  inputWeights.data() + hidden * kFeatureCount);
    parameters.insert(parameters.end(), hiddenBias.data(), hiddenBias.data() + hidden);
    parameters.insert(parameters.end(), outputWeights.data(), outputWeights.data() + hidden);
    parameters.push_back(outputBias);
    // One pass over the joined list covers all four inputs. It comes after the conversion to
    // float32, so a float64 weight of 1e300, which turns into infinity there, is caught too.
    for (const float v : parameters)
        if (!std::isfinite(v)) throw Refusal("the network holds a value that is not finite");
    model.network.setParameters(parameters.data());
    if (!experiment::writeModelFile(path, model))
        throw Refusal("cannot write the model file " + path);
}

py::dict readModel(const std::string& path) {
    const experiment::ParsedModel parsed = experiment::readModelFile(path);
    if (!parsed.model) throw Refusal(parsed.error);
    const experiment::ValueNetwork& net = parsed.model->network;
    const auto hidden = static_cast<py::ssize_t>(net.hidden());
    // The buffer must have its full size before the copy, since copyParameters() gets only a
    // pointer.
    std::vector<float> parameters(net.parameterCount());
    net.copyParameters(parameters.data());
    const float* at = parameters.data();
    py::array_t<float> w({hidden, static_cast<py::ssize_t>(experiment::kFeatureCount)});
    std::copy_n(at, w.size(), w.mutable_data());
    // From here on at points past the input weights. With 8 hidden units the hidden biases are
    // at[0] to at[7], the output weights at[8] to at[15] and the output bias at[16], which is at[2
    // * hidden].
    at += w.size();
    py::array_t<float> b(hidden), v(hidden);
    std::copy_n(at, hidden, b.mutable_data());
    std::copy_n(at + hidden, hidden, v.mutable_data());
    // The keys are the argument names of write_model, so write_model(path, **read_model(other))
    // copies a model; a key renamed or added on one side alone breaks that.
    py::dict model;
    model["input_weights"] = w;
    model["hidden_bias"] = b;
    model["output_weights"] = v;
    model["output_bias"] = at[2 * hidden];
    model["player_counts"] = parsed.model->info.playerCounts;
    model["seed"] = parsed.model->info.seed;
    model["games"] = parsed.model->info.games;
    return model;
}

}  // namespace

// Runs when Python imports _core. Game is registered before Bot because pybind11 writes the
// signature of Bot.action at its definition and can name only the Python types it already knows.
PYBIND11_MODULE(_core, m) {
    m.doc() = "The Tessarix engine: games, bots and the learned player's model file.";
    m.attr("CHANCE") = tessarix_python::kChancePlayer;
    m.attr("TERMINAL") = tessarix_python::kTerminalPlayer;
    // Python code can size its arrays from ACTIONS and FEATURES: masks have ACTIONS columns, and
    // write_model refuses input weights whose second extent is not FEATURES.
    m.attr("ACTIONS") = tessarix_python::kActions;
    m.attr("FEATURES") = experiment::kFeatureCount;
    m.attr("FEATURE_SET") = std::string(experiment::kFeatureSetName);

    py::class_<GameCore>(m, "Game", R"(One game of 2..32 players with four figures each.

Players are numbered 0..N-1 (seat p + 1 of the position text). An action at a decision
is a figure index 0..3 (move figure a + 1); at a chance node (current_player() == CHANCE)
it is the face 1..6 the die shows. With auto_chance=True the game throws the dice itself,
keyed by seed exactly as tessarix-batch does, and never stops at a chance node. A choice
of one move only is carried out by itself.)")
        .def(py::init([](int players, const py::handle& seed, const std::string& scoring,
                         bool autoChance, std::optional<std::int64_t> maxRounds) {
                 return std::make_unique<GameCore>(
                     optionsOf(players, seed, scoring, autoChance, maxRounds));
             }),
             py::arg("players") = 4, py::arg("seed") = 0, py::arg("scoring") = "placement",
             py::arg("auto_chance") = false, py::arg("max_rounds") = py::none())
        .def_static(
            "from_text",
            [](const std::string& text, const py::handle& seed, const std::string& scoring,
               bool autoChance, std::optional<std::int64_t> maxRounds) {
                // The 2 only fills the slot: fromText() overwrites players with the count in the
                // text.
                return GameCore::fromText(text, optionsOf(2, seed, scoring, autoChance, maxRounds));
            },
            py::arg("text"), py::arg("seed") = 0, py::arg("scoring") = "placement",
            py::arg("auto_chance") = false, py::arg("max_rounds") = py::none(),
            "The game from a position text (text()) on. The text does not say in which order "
            "finished seats came home: they are taken as having come home together, sharing "
            "the first places.")
        .def("num_players", &GameCore::players)
        .def("current_player", &GameCore::currentPlayer,
             "0..N-1 at a decision, CHANCE while a throw is due, TERMINAL at the end.")
        .def("mover", &GameCore::mover,
             "The player whose turn it is, also while it throws; -1 at the end.")
        .def("is_chance_node",
             [](const GameCore& g) { return g.currentPlayer() == tessarix_python::kChancePlayer; })
        .def("is_terminal", &GameCore::terminal)
        .def("is_truncated", &GameCore::truncated, "The game passed max_rounds and was cut.")
        .def(
            "chance_outcomes",
            [](const GameCore& g) {
                std::vector<std::pair<int, double>> outcomes;
                if (g.currentPlayer() == tessarix_python::kChancePlayer)
                    for (int face = 1; face <= tessarix_python::kFaces; ++face)
                        outcomes.emplace_back(face, 1.0 / tessarix_python::kFaces);
                return outcomes;
            },
            "[(face, 1/6) for the six faces] at a chance node, [] elsewhere.")
        .def("legal_actions", &GameCore::legalActions)
        .def(
            "legal_actions_mask",
            [](const GameCore& g) {
                const auto mask = g.mask();
                py::array_t<bool> out(tessarix_python::kActions);
                std::copy(mask.begin(), mask.end(), out.mutable_data());
                return out;
            },
            "bool[4]: the legal figure actions at a decision (all False elsewhere).")
        .def("apply_action", &GameCore::apply, py::arg("action"))
        .def(
            "returns",
            [](const GameCore& g) {
                const std::vector<double> r = g.returns();
                py::array_t<double> out(static_cast<py::ssize_t>(r.size()));
                std::copy(r.begin(), r.end(), out.mutable_data());
                return out;
            },
            "float64[N]: each player's points at the end (placement N-1..0, or the win), "
            "0 before it and in a cut game.")
        .def("throw", &GameCore::thrown, "The throw the pending decision is for; 0 when none.")
        .def("throws_so_far", &GameCore::throwsSoFar,
             "The faces named in the turn under way (tries for a six).")
        .def("round", &GameCore::round)
        .def(
            "observation",
            [](const GameCore& g, int player, const std::string& kind) {
                // There are fewer kinds here than in Boards: afterstates belong to the mover, so
                // they have a method of their own that takes no player.
                if (kind == "features") {
                    py::array_t<float> out = floats(experiment::kFeatureCount);
                    g.features(player, out.mutable_data());
                    return out;
                }
                if (kind == "board") {
                    py::array_t<float> out = floats(static_cast<std::size_t>(g.boardSize()));
                    g.board(player, out.mutable_data());
                    return out;
                }
                throw Refusal("kind must be 'features' or 'board', not '" + kind + "'");
            },
            py::arg("player"), py::arg("kind") = "features",
            "float32 array seen from `player`: 'features' (FEATURES values, the learned "
            "player's) or 'board' (board_size() values).")
        .def("board_size", &GameCore::boardSize)
        .def(
            "afterstate_features",
            [](const GameCore& g) {
                py::array_t<float> out({static_cast<py::ssize_t>(tessarix_python::kActions),
                                        static_cast<py::ssize_t>(experiment::kFeatureCount)});
                g.afterstates(out.mutable_data());
                return out;
            },
            "float32[4, FEATURES]: for the mover, the features after each legal action "
            "(row a for action a, zeros for the others): what a net: model values.")
        .def("clone", [](const GameCore& g) { return std::make_unique<GameCore>(g); })
        .def("__copy__", [](const GameCore& g) { return std::make_unique<GameCore>(g); })
        .def("__deepcopy__",
             [](const GameCore& g, const py::dict&) { return std::make_unique<GameCore>(g); })
        .def("text", &GameCore::text, "The position text of the protocol.")
        .def("__str__", &GameCore::text)
        .def("__repr__", [](const GameCore& g) { return "<tessarix.Game " + g.text() + ">"; });

    py::class_<Bot>(m, "Bot", R"(A strategy of tessarix-batch: "random", six weights
"P,G,E,H,D,S", "net:FILE", "search:...". action(game) is the action it plays at the game's
pending decision; its chance comes from the game's seed and decision number.)")
        .def(py::init(&makeBot), py::arg("spec"))
        .def_readonly("spec", &Bot::spec)
        .def(
            "action",
            [](Bot& bot, GameCore& game) {
                // Only names the action; the caller still has to pass it to apply_action. The game
                // is taken by non-const reference because strategyAction() swaps the mover's
                // weights while it scores.
                return game.strategyAction(bot.strategy, bot.chooser.get());
            },
            py::arg("game"))
        .def("__repr__", [](const Bot& b) { return "<tessarix.Bot " + b.spec + ">"; });

    tessarix_python::bindBoards(m);
    m.def(
        "game_seed",
        [](const py::handle& seed, std::int64_t game) {
            // game is signed so that a negative number can be refused; cast to unsigned straight
            // away, -1 would name game 2**64 - 1.
            if (game < 0) throw Refusal("game must be 0 or more");
            // Game(seed=game_seed(S, g), auto_chance=True) throws the dice of game g in Boards
            // with seed S, which lets a single game of a run be played again on its own.
            return engine::mixSeed(seedOf(seed), static_cast<std::uint64_t>(game));
        },
        py::arg("seed"), py::arg("game"),
        "The seed of game `game` (0, 1, ...) of a run of seed `seed`, as tessarix-batch and Boards "
        "give it (the batch tool's without rotation).");

    // seed and games are stored in the model's info beside the player counts and have no effect on
    // the network's values.
    m.def("write_model", &writeModel, py::arg("path"), py::arg("input_weights"),
          py::arg("hidden_bias"), py::arg("output_weights"), py::arg("output_bias"),
          py::arg("player_counts"), py::arg("seed") = 0, py::arg("games") = 0,
          "Writes a value network as a net: model file (the format and checksum train writes): "
          "value = sigmoid(output_weights . relu(input_weights @ x + hidden_bias) + output_bias).");
    m.def("read_model", &readModel, py::arg("path"),
          "The network of a net: model file as numpy arrays, with its player counts, seed and "
          "games.");
}
