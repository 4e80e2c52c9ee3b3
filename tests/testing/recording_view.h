#pragma once
// A view that writes down every call the engine makes, in order, as short lines such
// as "dice 6", "track 0 1", "home 2 3 0", "start 1 3", "moveNo 5", so tests can check
// what was painted and in which order. The controls it reports are plain fields.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/game_view.h"

namespace testing_support {

class RecordingView final : public engine::GameView {
public:
    std::vector<std::string> calls;

    std::int64_t games = 1;
    bool placement = true;
    bool display = false;
    // Runs inside seriesEnded (after the call is recorded), e.g. to throw.
    std::function<void()> onSeriesEnded;

    void showDice(std::int32_t number) override { add("dice", {number}); }
    void fillTrackField(std::int32_t index, std::int32_t colourIndex) override {
        add("track", {index, colourIndex});
    }
    void fillHomeField(std::int32_t player, std::int32_t member,
                       std::int32_t colourIndex) override {
        add("home", {player, member, colourIndex});
    }
    void showStartCount(std::int32_t player, std::int32_t count) override {
        add("start", {player, count});
    }
    void showMoveNo(std::int64_t moveNo) override { add("moveNo", {moveNo}); }
    void boardBuilt(std::int32_t players, std::int32_t figures) override {
        add("boardBuilt", {players, figures});
    }
    void layoutBoard() override { add("layout", {}); }
    std::int64_t gamesToPlay() const override { return games; }
    bool placementChecked() const override { return placement; }
    bool displayChecked() const override { return display; }
    void seriesBegun() override { add("seriesBegun", {}); }
    void deleteSavedGame() override { add("deleteSavedGame", {}); }
    void gameFinished() override { add("gameFinished", {}); }
    void gaugeProgress(std::int32_t games) override { add("gauge", {games}); }
    void seriesEnded() override {
        add("seriesEnded", {});
        if (onSeriesEnded) onSeriesEnded();
    }

    // The recorded calls whose line starts with `prefix` (e.g. "gauge").
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0 &&
                (c.size() == prefix.size() || c[prefix.size()] == ' '))
                out.push_back(c);
        return out;
    }

private:
    void add(const char* name, std::initializer_list<std::int64_t> args) {
        std::string line = name;
        for (auto a : args) line += ' ' + std::to_string(a);
        calls.push_back(std::move(line));
    }
};

}  // namespace testing_support
