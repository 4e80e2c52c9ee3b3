// A Tessarix player over the line protocol (docs/protocol.md) that plays the six weights
// exactly as the engine's own turn step does: it places the position it is sent on a
// board of the engine, scores every legal move with the engine's move evaluation and
// plays the first of the highest scores. Seated by `ext:`, it gives the very games the
// in-process weights give on the same seeds.
//
//   tessarix-batch -n 4 --strategy 248,681,553,546,418,571 --games 400 --rotate --seed 1
//       --strategy "ext:set.weights=248,681,553,546,418,571:build/examples/weights_player"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/default_random.h"
#include "engine/game.h"
#include "experiment/core/number_text.h"
#include "experiment/core/position.h"

namespace {

constexpr const char* kDefaultWeights = "500,500,500,500,500,500";

class StillClock final : public engine::Clock {
public:
    double now() const override { return 0.0; }
};

// The six weights of "P,G,E,H,D,S", each 0..1000; nothing when the text is not that.
std::optional<engine::TMoveValues> weightsOf(const std::string& text) {
    const auto w = experiment::numbersOf<std::int32_t>(text, ',');
    if (!w || w->size() != 6) return std::nullopt;
    for (const std::int32_t v : *w)
        if (v < 0 || v > 1000) return std::nullopt;
    return engine::TMoveValues{false, (*w)[0], (*w)[1], (*w)[2], (*w)[3], (*w)[4], (*w)[5]};
}

class WeightsPlayer {
public:
    WeightsPlayer() : weights_(*weightsOf(kDefaultWeights)) {}

    bool setWeights(const std::string& text) {
        const auto w = weightsOf(text);
        if (w) weights_ = *w;
        return w.has_value();
    }

    // The move index the weights play in `p`, as the turn step chooses: the first of the
    // highest scores.
    std::int32_t choose(const experiment::Position& p) {
        experiment::placePosition(p, state_);
        state_.MoveValues[p.mover] = weights_;
        std::int32_t best = 0, bestScore = -1;
        for (std::int32_t m = 0; m < p.moveCount; ++m) {
            const experiment::FigurePlace t = p.moves[m].target;
            const bool home = t.area == experiment::FigurePlace::Area::Home;
            const std::int32_t index = home ? t.field - 1 : t.field;
            const std::uint32_t tag =
                home ? state_.HomeTags[p.mover][index] : state_.TrackTags[index];
            const std::int32_t score = game_.EvaluateMove(p.moves[m].figure, tag, index);
            if (score > bestScore) bestScore = score, best = m;
        }
        return best;
    }

private:
    engine::TMoveValues weights_;
    engine::GameState state_;
    engine::NullView view_;
    engine::DefaultRandom random_{1};
    StillClock clock_;
    engine::Game game_{state_, view_, random_, clock_};
};

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    WeightsPlayer player;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "tessarix") {
            std::cout << "id name weights\n"
                      << "option weights text " << kDefaultWeights << "\n"
                      << "ready 1" << std::endl;
        } else if (word == "set") {
            std::string name, value;
            in >> name >> value;
            if (name == "weights" && !player.setWeights(value))
                std::cerr << "weights_player: '" << value << "' is not six weights 0..1000\n";
        } else if (word == "ping") {
            std::string id;
            in >> id;
            std::cout << "pong " << id << std::endl;
        } else if (word == "decide") {
            std::string id, board, key, text;
            int count = 0;
            in >> id >> count;
            std::string answer = "move " + id;
            for (int i = 0; i < count; ++i) {
                in >> board >> key >> text;
                const experiment::ParsedPosition p = experiment::parsePosition(text);
                if (!p.position) {
                    std::cerr << "weights_player: " << p.error << "\n";
                    return 1;
                }
                answer += " " + std::to_string(player.choose(*p.position));
            }
            std::cout << answer << std::endl;
        } else if (word == "quit") {
            break;
        }
    }
    return 0;
}
