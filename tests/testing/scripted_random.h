#pragma once
// Dice and random scores played from a script. Every entry names the range the
// engine is expected to draw from, so a throw where a random score was expected (or
// the other way round) fails at once; so does a draw past the end of the script.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "engine/random.h"

namespace testing_support {

class ScriptedRandom final : public engine::RandomSource {
public:
    // Throws of the die, 1..6 each.
    ScriptedRandom& dice(std::initializer_list<int> faces) {
        for (int d : faces) script_.push_back({6, static_cast<std::uint32_t>(d - 1)});
        return *this;
    }
    // Scores of random-mode moves, 1..10000 each.
    ScriptedRandom& scores(std::initializer_list<int> values) {
        for (int v : values) script_.push_back({10000, static_cast<std::uint32_t>(v - 1)});
        return *this;
    }
    ScriptedRandom& draw(std::uint32_t range, std::uint32_t value) {
        script_.push_back({range, value});
        return *this;
    }

    std::uint32_t below(std::uint32_t n) override {
        if (script_.empty())
            fail("a draw from 0.." + std::to_string(n - 1) + " after the script ended");
        const Entry e = script_.front();
        script_.pop_front();
        if (e.range != n)
            fail("a draw from 0.." + std::to_string(n - 1) + " where the script expected 0.." +
                 std::to_string(e.range - 1));
        return e.value;
    }
    void reseedFromClock() override { ++reseeds; }

    std::size_t remaining() const { return script_.size(); }
    int reseeds = 0;

private:
    struct Entry {
        std::uint32_t range;
        std::uint32_t value;
    };
    [[noreturn]] static void fail(const std::string& what) {
        ADD_FAILURE() << "ScriptedRandom: " << what;
        throw std::logic_error("ScriptedRandom: " + what);
    }
    std::deque<Entry> script_;
};

}  // namespace testing_support
