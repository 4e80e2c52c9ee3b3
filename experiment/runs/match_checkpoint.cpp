/*
 * Turns the state of a paired match into checkpoint text and back. Writer and reader build the
 * same key from the configuration, and the reader takes lines and numbers by position, so both
 * sides must change together. What is read is then checked against what playMatch can produce:
 * where steps end, how large sums get, how looks lead up to them. A refusal carries its reason and
 * no state.
 */
#include "experiment/runs/match_checkpoint.h"

#include <cstdio>

#include "experiment/core/checkpoint_format.h"
#include "experiment/players/strategy_text.h"

namespace experiment {

// Products of two 64-bit sums, exactly.
__extension__ typedef __int128 Wide;

namespace {

// Seventeen significant digits bring back a finite double exactly, so parameters that differ only
// in the last bit still give different keys.
std::string number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

CheckpointKey configKey(const MatchConfig& m) {
    const RunConfig& c = m.field;
    std::string field;
    // Starts at 1 because playPaired puts the candidate or the baseline in place of strategies[0];
    // those two have entries of their own.
    for (std::size_t i = 1; i < c.strategies.size(); ++i)
        field += (i > 1 ? ";" : "") + strategyText(c.strategies[i]);
    CheckpointKey key;
    key.addTable(c)
        .add("opponents", field)
        .add("max-rounds", std::to_string(c.maxRounds))
        .add("candidate", strategyText(m.candidate))
        .add("baseline", strategyText(m.baseline))
        .addContentOf(c.strategies)
        .addContentOf(m.candidate)
        .addContentOf(m.baseline)
        .add("blocks", std::to_string(c.blocks))
        .add("seed", std::to_string(c.seed))
        .add("sequential", m.sequential ? "1" : "0");
    // Only a sequential match stops by these parameters, so the key of a fixed-length one leaves
    // them out.
    if (m.sequential)
        key.add("sprt", number(m.sprt.d0) + "," + number(m.sprt.d1) + "," + number(m.sprt.alpha) +
                            "," + number(m.sprt.beta));
    return key;
}

}  // namespace

std::string matchCheckpointText(const MatchConfig& config, const MatchState& s) {
    const PairedBlocks& p = s.total;
    std::string sums;
    // The parser assigns these eight by position. The cancelled flag is not written, as playMatch
    // merges no cancelled step into the state.
    for (std::int64_t n : {p.blocks, p.aHalf, p.aSquares, p.bHalf, p.bSquares, p.diffHalf,
                           p.diffSquares, p.cutBlocks})
        sums += (sums.empty() ? "" : " ") + std::to_string(n);
    std::vector<std::string> state = {"next-block=" + std::to_string(s.nextBlock), "sums=" + sums};
    if (!s.looks.empty()) {
        std::string looks;
        for (const SprtSums& l : s.looks)
            looks += (looks.empty() ? "" : " ") + std::to_string(l.n) + " " +
                     std::to_string(l.sum) + " " + std::to_string(l.sumSquares);
        state.push_back("looks=" + looks);
    }
    return checkpointText(kMatchCheckpoint, configKey(config), state);
}

ParsedMatchCheckpoint parseMatchCheckpoint(std::string_view bytes, const MatchConfig& config) {
    const CheckpointBody body = readCheckpoint(bytes, kMatchCheckpoint, configKey(config));
    if (!body.state) return {std::nullopt, body.error};
    const auto damaged = [](const std::string& what) {
        return ParsedMatchCheckpoint{std::nullopt, "it is damaged (" + what + ")"};
    };
    const std::vector<std::string>& lines = *body.state;
    // The looks came later: a checkpoint without them is read, its course then unknown.
    if (lines.size() != 2 && lines.size() != 3) return damaged("not two or three lines of state");
    const auto next = checkpointValue(lines[0], "next-block");
    const auto sums = checkpointValue(lines[1], "sums");
    const auto nextNumber = next ? checkpointNumbers(*next) : std::nullopt;
    const auto n = sums ? checkpointNumbers(*sums, true) : std::nullopt;
    if (!nextNumber || nextNumber->size() != 1 || !n || n->size() != 8)
        return damaged("no next block or sums");
    MatchState s;
    s.nextBlock = (*nextNumber)[0];
    PairedBlocks& p = s.total;
    p.blocks = (*n)[0], p.aHalf = (*n)[1], p.aSquares = (*n)[2], p.bHalf = (*n)[3];
    p.bSquares = (*n)[4], p.diffHalf = (*n)[5], p.diffSquares = (*n)[6], p.cutBlocks = (*n)[7];
    // Only the difference may be negative; the rest must add up as a match's sums do.
    const std::int64_t most =
        2 * static_cast<std::int64_t>(config.field.blockSize()) * (config.field.players - 1);
    // Steps are counted from block 0 and only the last may be short: with steps of 166 blocks in a
    // match of 400, next-block can be 0, 166, 332 or 400.
    const bool steps =
        s.nextBlock <= config.field.blocks &&
        (s.nextBlock % config.stepBlocks() == 0 || s.nextBlock == config.field.blocks);
    const bool signs = p.blocks >= 0 && p.aHalf >= 0 && p.aSquares >= 0 && p.bHalf >= 0 &&
                       p.bSquares >= 0 && p.diffSquares >= 0 && p.cutBlocks >= 0;
    // Each block adds at most the given power of the chair's highest score: 3 blocks of up to 144
    // half points allow 432 for a sum and 62208 for squares. The product is formed in 128 bits
    // because it can pass 64.
    const auto within = [&](std::int64_t value, int power) {
        Wide bound = p.blocks;
        for (int i = 0; i < power; ++i) bound *= most;
        return value <= bound;
    };
    if (!steps || !signs || p.blocks + p.cutBlocks != s.nextBlock || !within(p.aHalf, 1) ||
        !within(p.bHalf, 1) || !within(p.aSquares, 2) || !within(p.bSquares, 2) ||
        !within(p.diffSquares, 2))
        return damaged("its sums do not add up");
    if (lines.size() == 3) {
        const auto looks = checkpointValue(lines[2], "looks");
        const auto l = looks ? checkpointNumbers(*looks, true) : std::nullopt;
        if (!l || l->size() % 3 != 0) return damaged("no looks");
        for (std::size_t i = 0; i < l->size(); i += 3)
            s.looks.push_back({(*l)[i], (*l)[i + 1], (*l)[i + 2]});
        // Equal counts pass, since a step whose blocks were all cut adds a look but no counted
        // block.
        bool rising = true;
        for (std::size_t i = 1; i < s.looks.size(); ++i)
            rising = rising && s.looks[i - 1].n <= s.looks[i].n;
        const SprtSums& last = s.looks.back();
        // Each look is taken from the totals just merged, so the last must equal the sums. The
        // division rounds up for a short last step: 400 blocks in steps of 166 allow 565 / 166 = 3
        // looks. Fewer pass, because a resume may lack the earlier ones.
        if (!rising || last.n != p.blocks || last.sum != p.diffHalf ||
            last.sumSquares != p.diffSquares ||
            static_cast<std::int64_t>(s.looks.size()) >
                (s.nextBlock + config.stepBlocks() - 1) / config.stepBlocks())
            return damaged("its looks do not add up to its sums");
    }
    return {std::move(s), {}};
}

}  // namespace experiment
