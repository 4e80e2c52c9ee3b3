/*
 * Lets an external program play as the strategy kind `ext`. The text after 'ext:' is parsed into
 * settings held by an ExtKind, whose makeChooser gives choosers that share the kind but each own a
 * player. Decisions pass through chooseAll, which starts the process if needed, announces games it
 * has not heard of, and sends the pending decisions together. A player's failure reaches the
 * caller as a PlayerFailure that carries the strategy's text.
 */
#include "experiment/players/ext_strategy.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "experiment/core/number_text.h"
#include "experiment/core/position.h"
#include "experiment/core/strategy_registry.h"

namespace experiment {

namespace {

// Ten minutes; the upper bound for both `time` and `start`.
constexpr std::int32_t kMaxLimitMs = 600'000;
constexpr std::int32_t kMaxBoards = 1024;

// Chooses by asking the program: one process per thread, started at its first decision
// and afresh after a failure, asked for the pending choices of all its boards at once.
class ExtChooser final : public MoveChooser {
public:
    explicit ExtChooser(std::shared_ptr<const ExtKind> kind)
        : kind_(std::move(kind)), player_(kind_->settings()) {}

    std::int32_t boards() const override { return kind_->settings().boards; }

    // Only marks the board. The announcement waits for the board's next decision in chooseAll,
    // where the process has been started.
    void newGame(std::int32_t board, const engine::GameState&) override { told(board) = false; }

    std::int32_t choose(const engine::GameState& state, const engine::Game::Choice& choice,
                        std::uint64_t key, const std::atomic<bool>* stop) override {
        // A caller that does not announce new games: a game's rounds only grow, so a lower
        // one is the next game's.
        if (state.MoveNo < lastRound_) told(0) = false;
        lastRound_ = state.MoveNo;
        // A single decision goes out as a batch of one on board 0, so it shares the start-up,
        // announcement and failure handling of chooseAll.
        const BoardChoice one{0, &state, &choice, key};
        std::int32_t index = 0;
        chooseAll({&one, 1}, {&index, 1}, stop);
        return index;
    }

    void chooseAll(std::span<const BoardChoice> choices, std::span<std::int32_t> indexes,
                   const std::atomic<bool>* stop) override {
        // Legal whatever happens: a stopped request leaves them, and its game is not counted.
        std::fill(indexes.begin(), indexes.end(), 0);
        try {
            if (!player_.started()) {
                // When this returns false nothing is sent, and the zeros filled in above stand as
                // the result.
                if (!player_.start(stop)) return;
                std::fill(told_.begin(), told_.end(), false);  // a fresh process knows no game
            }
            // A member, so its storage is reused from request to request. Entry i describes
            // choices[i], and its answer belongs in indexes[i].
            decisions_.resize(choices.size());
            for (std::size_t i = 0; i < choices.size(); ++i) {
                const BoardChoice& c = choices[i];
                if (!told(c.board)) {
                    // Sent before decide, so that the program hears of a game before it is asked
                    // about it. The flag keeps later decisions of the same game from announcing it
                    // again.
                    player_.newGame(c.board, c.state->Placed);
                    told(c.board) = true;
                }
                decisions_[i].board = c.board;
                decisions_[i].key = c.key;
                decisions_[i].position = positionOf(*c.state, *c.choice);
            }
            player_.decide(decisions_, indexes, stop);
        } catch (const PlayerFailure& f) {
            // The process has ended; the next decision starts a fresh one.
            throw PlayerFailure(f.kind(), failureLine(kind_->text(), player_.info(), f),
                                f.lastOutput());
        }
    }

private:
    // Whether the process has been told of the game on `board`.
    std::vector<bool>::reference told(std::int32_t board) {
        // Grows on demand, new boards starting as untold. The result is a vector<bool> proxy that
        // later growth invalidates, so use it at once and do not keep it.
        if (static_cast<std::size_t>(board) >= told_.size()) told_.resize(board + 1, false);
        return told_[static_cast<std::size_t>(board)];
    }

    // Must stay declared before player_: members are initialised in declaration order, and player_
    // is built from this kind's settings.
    std::shared_ptr<const ExtKind> kind_;
    ExtPlayer player_;
    std::vector<Decision> decisions_;
    std::vector<bool> told_;
    // The maximum makes the first call to choose count as a new game. After rounds 1, 2, 3 a round
    // 1 is lower and resets board 0; a repeated round does not.
    std::int64_t lastRound_ = std::numeric_limits<std::int64_t>::max();
};

ParsedStrategy parseExtStrategy(std::string_view rest) {
    ParsedExtSettings parsed = parseExtSettings(rest);
    if (!parsed.settings) return {std::nullopt, parsed.error};
    // The kind has to be owned by a shared_ptr, because makeChooser calls shared_from_this on it.
    return {Strategy{{}, engine::TMoveValues{}, std::make_shared<ExtKind>(*parsed.settings)}, {}};
}

// The batch default is read from ExtSettings, but the 1000 and 5000 are plain text and must be
// edited here if those limits change.
std::string extStrategyForm() {
    return "  ext:[SETTING=VALUE:]...COMMAND\n"
           "                       a program of its own, in any language, over the line\n"
           "                       protocol of docs/protocol.md; COMMAND is split at spaces\n"
           "                       and started without a shell, once per thread (and per\n"
           "                       MPI rank: it must exist on every node). Settings:\n"
           "                       time=MS    limit per decision (1000)\n"
           "                       start=MS   limit to the end of the handshake (5000)\n"
           "                       batch=B    boards a thread plays at once, their\n"
           "                                  choices asked in one request (" +
           std::to_string(ExtSettings{}.boards) +
           ";\n"
           "                                  1: one request a decision)\n"
           "                       log=FILE   its standard error to FILE.K, K counting\n"
           "                                  the processes (discarded otherwise)\n"
           "                       set.NAME=VALUE  an option the program declares\n"
           "                       e.g. ext:python3 examples/furthest_behind.py\n"
           "                            ext:time=200:set.depth=2:./my_player\n";
}

// Its initialiser runs during static initialisation and enters the kind under 'ext'; the variable
// exists for that effect.
const bool registered = registerStrategyKind({"ext", parseExtStrategy, extStrategyForm});

}  // namespace

// Writes settings in a fixed order and leaves out those at their default, so
// 'set.depth=2:time=200:' comes out as 'time=200:set.depth=2:'. The `set.` options keep the order
// given, and the command's words are joined by single spaces.
std::string ExtKind::text() const {
    const ExtSettings d;
    std::string t = "ext:";
    if (settings_.decisionMs != d.decisionMs)
        t += "time=" + std::to_string(settings_.decisionMs) + ":";
    if (settings_.startMs != d.startMs) t += "start=" + std::to_string(settings_.startMs) + ":";
    if (settings_.boards != d.boards) t += "batch=" + std::to_string(settings_.boards) + ":";
    if (!settings_.log.empty()) t += "log=" + settings_.log + ":";
    for (const auto& [name, value] : settings_.options) t += "set." + name + "=" + value + ":";
    for (std::size_t i = 0; i < settings_.command.size(); ++i)
        t += (i > 0 ? " " : "") + settings_.command[i];
    return t;
}

// Runs the program once just for its handshake and keeps the result; threads that call meanwhile
// wait for it. An option 'depth' with default 4 in 1..10 adds ' depth:int:1..10:4', so a changed
// declaration changes the identity.
std::string ExtKind::identity() const {
    std::call_once(identified_, [this] {
        ExtPlayer player(settings_);
        try {
            player.start();
        } catch (const PlayerFailure& f) {
            // Catching the failure lets call_once finish normally, so this text is kept and the
            // start is not tried again. An exception that escaped would leave the next call to
            // retry.
            identity_ = text() + " (does not start: " + f.what() + ")";
            return;
        }
        const PlayerInfo& info = player.info();
        identity_ = text() + " player " + info.name + " options";
        for (const PlayerOption& o : info.options)
            identity_ +=
                " " + o.name +
                (o.integer ? ":int:" + std::to_string(o.low) + ".." + std::to_string(o.high) + ":"
                           : ":text:") +
                o.fallback;
        player.stop();
    });
    return identity_;
}

// Each chooser holds a reference to the kind, which therefore outlives its other owners while a
// chooser remains.
std::unique_ptr<MoveChooser> ExtKind::makeChooser() const {
    return std::make_unique<ExtChooser>(shared_from_this());
}

ParsedExtSettings parseExtSettings(std::string_view rest) {
    // Taken before the loop shortens `rest`, so that every refusal quotes the whole specification.
    const std::string spec = "ext:" + std::string(rest);
    const auto refuse = [&](const std::string& why) {
        return ParsedExtSettings{std::nullopt, "'" + spec + "': " + why};
    };
    ExtSettings s;
    // Each accepted setting moves `rest` past itself. From 'time=200:set.depth=2:./my_player' the
    // loop takes 200 ms and depth 2, leaving './my_player' as the command. A part with an unknown
    // name ends the loop without moving `rest`, so it stays whole.
    while (const std::optional<SpecSetting> setting = specSetting(rest)) {
        const std::string_view part = setting->part, name = setting->name, value = setting->value;
        // Both limits share one check, and the conditional below picks the field to assign. When a
        // limit is repeated, the last one wins.
        if (name == "time" || name == "start") {
            const std::optional<std::int32_t> ms = numberOf<std::int32_t>(value);
            if (!ms || *ms < 1 || *ms > kMaxLimitMs)
                return refuse("'" + std::string(part) + "' is not a limit of 1.." +
                              std::to_string(kMaxLimitMs) + " ms");
            (name == "time" ? s.decisionMs : s.startMs) = *ms;
        } else if (name == "batch") {
            const std::optional<std::int32_t> boards = numberOf<std::int32_t>(value);
            if (!boards || *boards < 1 || *boards > kMaxBoards)
                return refuse("'" + std::string(part) + "' is not 1.." +
                              std::to_string(kMaxBoards) + " boards");
            s.boards = *boards;
        } else if (name == "log") {
            if (value.empty()) return refuse("'log=' names no file");
            s.log = std::string(value);
        } else if (name.starts_with("set.")) {
            const std::string_view option = name.substr(4);
            if (!isOptionName(option))
                return refuse("'" + std::string(part) +
                              "': an option name is letters, digits, '_' and '-'");
            // Repeated names are all kept, in order. Whether the program declares the option
            // cannot be known here, before its handshake.
            s.options.emplace_back(std::string(option), std::string(value));
        } else {
            break;  // the command itself, which may hold '=' and ':'
        }
        rest = setting->rest;
    }
    // Runs of spaces yield empty words, which are skipped. There is no quoting, so an argument
    // cannot contain a space.
    std::string_view words = rest;
    while (!words.empty()) {
        const std::size_t space = words.find(' ');
        const std::string_view word = words.substr(0, space);
        if (!word.empty()) s.command.emplace_back(word);
        if (space == std::string_view::npos) break;
        words.remove_prefix(space + 1);
    }
    if (s.command.empty())
        return refuse("names no command; e.g. ext:python3 examples/furthest_behind.py");
    return {s, {}};
}

}  // namespace experiment
