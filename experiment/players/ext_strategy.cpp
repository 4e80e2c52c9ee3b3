#include "experiment/players/ext_strategy.h"

#include <limits>

#include "experiment/core/number_text.h"
#include "experiment/core/position.h"
#include "experiment/core/strategy_registry.h"

namespace experiment {

namespace {

constexpr std::int32_t kMaxLimitMs = 600'000;

// Chooses by asking the program; one process per board, started at its first decision
// and afresh after a failure.
class ExtChooser final : public MoveChooser {
public:
    explicit ExtChooser(std::shared_ptr<const ExtKind> kind)
        : kind_(std::move(kind)), player_(kind_->settings()) {}

    std::int32_t choose(const engine::GameState& state, const engine::Game::Choice& choice,
                        std::uint64_t key, const std::atomic<bool>* stop) override {
        try {
            bool fresh = false;
            if (!player_.started()) {
                // Stopped meanwhile: the game is not counted, so any move will do.
                if (!player_.start(stop)) return 0;
                fresh = true;
            }
            // A game's rounds only grow: a lower one is the next game's.
            if (fresh || state.MoveNo < lastRound_) player_.newGame(0, state.Placed);
            lastRound_ = state.MoveNo;
            decision_.key = key;
            decision_.position = positionOf(state, choice);
            std::int32_t index = 0;
            player_.decide({&decision_, 1}, {&index, 1}, stop);
            return index;
        } catch (const PlayerFailure& f) {
            // The process has ended; the next decision starts a fresh one.
            throw PlayerFailure(f.kind(), failureLine(kind_->text(), player_.info(), f),
                                f.lastOutput());
        }
    }

private:
    std::shared_ptr<const ExtKind> kind_;
    ExtPlayer player_;
    Decision decision_;
    std::int64_t lastRound_ = std::numeric_limits<std::int64_t>::max();
};

ParsedStrategy parseExtStrategy(std::string_view rest) {
    ParsedExtSettings parsed = parseExtSettings(rest);
    if (!parsed.settings) return {std::nullopt, parsed.error};
    return {Strategy{{}, engine::TMoveValues{}, std::make_shared<ExtKind>(*parsed.settings)}, {}};
}

std::string extStrategyForm() {
    return "  ext:[SETTING=VALUE:]...COMMAND\n"
           "                       a program of its own, in any language, over the line\n"
           "                       protocol of docs/protocol.md; COMMAND is split at spaces\n"
           "                       and started without a shell, once per thread (and per\n"
           "                       MPI rank: it must exist on every node). Settings:\n"
           "                       time=MS    limit per decision (1000)\n"
           "                       start=MS   limit to the end of the handshake (5000)\n"
           "                       log=FILE   its standard error to FILE.K, K counting\n"
           "                                  the processes (discarded otherwise)\n"
           "                       set.NAME=VALUE  an option the program declares\n"
           "                       e.g. ext:python3 examples/furthest_behind.py\n"
           "                            ext:time=200:set.depth=2:./my_player\n";
}

const bool registered = registerStrategyKind({"ext", parseExtStrategy, extStrategyForm});

}  // namespace

std::string ExtKind::text() const {
    const ExtSettings d;
    std::string t = "ext:";
    if (settings_.decisionMs != d.decisionMs)
        t += "time=" + std::to_string(settings_.decisionMs) + ":";
    if (settings_.startMs != d.startMs) t += "start=" + std::to_string(settings_.startMs) + ":";
    if (!settings_.log.empty()) t += "log=" + settings_.log + ":";
    for (const auto& [name, value] : settings_.options) t += "set." + name + "=" + value + ":";
    for (std::size_t i = 0; i < settings_.command.size(); ++i)
        t += (i > 0 ? " " : "") + settings_.command[i];
    return t;
}

std::unique_ptr<MoveChooser> ExtKind::makeChooser() const {
    return std::make_unique<ExtChooser>(shared_from_this());
}

ParsedExtSettings parseExtSettings(std::string_view rest) {
    const std::string spec = "ext:" + std::string(rest);
    const auto refuse = [&](const std::string& why) {
        return ParsedExtSettings{std::nullopt, "'" + spec + "': " + why};
    };
    ExtSettings s;
    for (;;) {
        const std::size_t colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        const std::size_t eq = part.find('=');
        if (colon == std::string_view::npos || eq == std::string_view::npos) break;
        const std::string_view name = part.substr(0, eq), value = part.substr(eq + 1);
        if (name == "time" || name == "start") {
            const std::optional<std::int32_t> ms = numberOf<std::int32_t>(value);
            if (!ms || *ms < 1 || *ms > kMaxLimitMs)
                return refuse("'" + std::string(part) + "' is not a limit of 1.." +
                              std::to_string(kMaxLimitMs) + " ms");
            (name == "time" ? s.decisionMs : s.startMs) = *ms;
        } else if (name == "log") {
            if (value.empty()) return refuse("'log=' names no file");
            s.log = std::string(value);
        } else if (name.starts_with("set.")) {
            const std::string_view option = name.substr(4);
            if (!isOptionName(option))
                return refuse("'" + std::string(part) +
                              "': an option name is letters, digits, '_' and '-'");
            s.options.emplace_back(std::string(option), std::string(value));
        } else {
            break;  // the command itself, which may hold '=' and ':'
        }
        rest = rest.substr(colon + 1);
    }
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
