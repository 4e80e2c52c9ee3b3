#include "experiment/tournament/tournament_checkpoint.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "experiment/core/number_text.h"
#include "experiment/players/strategy_text.h"

namespace experiment {

namespace {

constexpr std::string_view kHead = "tessarix-batch tournament checkpoint 1";

// What fixes the games: every setting but the number of rounds, one per line.
std::string definition(const TournamentConfig& c) {
    std::string text =
        "players=" + std::to_string(c.players) + "\nplacement=" + std::to_string(c.placement) +
        "\nmax-rounds=" + std::to_string(c.maxRounds) + "\nseed=" + std::to_string(c.seed) +
        "\ncandidate=" + std::to_string(c.candidate) +
        "\ntable-blocks=" + std::to_string(c.blocksPerVisit()) +
        "\nentries=" + std::to_string(c.entries.size()) + "\n";
    for (const Strategy& s : c.entries) text += "entry=" + strategyText(s) + " " + s.name + "\n";
    return text;
}

// Whole numbers separated by single spaces, nothing else.
bool readNumbers(std::string_view text, std::vector<std::int64_t>& out, std::size_t count) {
    std::optional<std::vector<std::int64_t>> numbers = numbersOf<std::int64_t>(text, ' ');
    if (!numbers || numbers->size() != count) return false;
    out = std::move(*numbers);
    return true;
}

bool readCount(std::string_view line, std::string_view name, std::int64_t& value) {
    if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != '=')
        return false;
    line.remove_prefix(name.size() + 1);
    std::vector<std::int64_t> v;
    if (!readNumbers(line, v, 1) || v[0] < 0) return false;
    value = v[0];
    return true;
}

}  // namespace

std::string checkpointText(const TournamentConfig& config, const TournamentState& state) {
    const Placements& p = state.placements;
    const std::int32_t n = p.players();
    std::string text = std::string(kHead) + "\n" + definition(config);
    text += "visits=" + std::to_string(state.visitsDone) + "\n";
    text += "cut-blocks=" + std::to_string(p.cutBlocks()) + "\n";
    text += "cells=" + std::to_string(p.cells()) + "\n";
    for (std::int64_t c = 0; c < p.cells(); ++c) {
        std::string line;
        for (std::uint8_t e : p.cellEntries(c)) line += std::to_string(e) + " ";
        for (std::int32_t m = 0; m < n; ++m)
            line += std::to_string(p.cellHalf(c)[m]) + (m + 1 < n ? " " : "\n");
        text += line;
    }
    text += "blocks=" + std::to_string(p.blocks()) + "\n";
    for (std::int64_t b = 0; b < p.blocks(); ++b) {
        std::string line;
        for (std::int32_t m = 0; m < n; ++m)
            line += std::to_string(p.blockCells(b)[m]) + (m + 1 < n ? " " : "\n");
        text += line;
    }
    return text + "end\n";
}

ParsedTournament parseTournamentCheckpoint(std::string_view bytes, const TournamentConfig& config) {
    if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr)
        return {std::nullopt, "it is no tournament checkpoint"};
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\n', start);
        lines.push_back(bytes.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? bytes.size() : end + 1;
    }
    if (lines.empty() || lines[0] != kHead) return {std::nullopt, "it is no tournament checkpoint"};
    const auto damaged = [](std::size_t line, const std::string& what) {
        return ParsedTournament{
            std::nullopt, "it is damaged (" + what + " at line " + std::to_string(line + 1) + ")"};
    };

    std::size_t at = 1;
    std::istringstream expected(definition(config));
    for (std::string want; std::getline(expected, want); ++at) {
        const std::string name = want.substr(0, want.find('='));
        if (at >= lines.size() || !lines[at].starts_with(name + "="))
            return damaged(at, "no " + name);
        if (lines[at] != want)
            return {std::nullopt, "it was written for another tournament: " + name + " " +
                                      std::string(lines[at].substr(name.size() + 1)) + " there, " +
                                      want.substr(name.size() + 1) + " here"};
    }

    const std::int32_t n = config.players;
    const std::int64_t perVisit = config.blocksPerVisit();
    TournamentState state = startTournament(config);
    Placements& p = state.placements;
    std::int64_t visits = 0, cut = 0, cells = 0, blocks = 0;
    if (at >= lines.size() || !readCount(lines[at], "visits", visits))
        return damaged(at, "no visit count");
    if (++at >= lines.size() || !readCount(lines[at], "cut-blocks", cut))
        return damaged(at, "no count of cut blocks");
    if (++at >= lines.size() || !readCount(lines[at], "cells", cells))
        return damaged(at, "no cell count");
    std::vector<std::int64_t> v;
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(n));
    std::vector<std::int8_t> half(static_cast<std::size_t>(n));
    for (std::int64_t c = 0; c < cells; ++c) {
        if (++at >= lines.size() || !readNumbers(lines[at], v, static_cast<std::size_t>(2 * n)))
            return damaged(at, "a bad cell");
        for (std::int32_t m = 0; m < n; ++m) {
            if (v[m] < 0 || v[m] > 255 || v[n + m] < 0 || v[n + m] > 127)
                return damaged(at, "a bad cell");
            entries[m] = static_cast<std::uint8_t>(v[m]);
            half[m] = static_cast<std::int8_t>(v[n + m]);
        }
        if (!p.addCell(entries, half)) return damaged(at, "a bad cell");
    }
    if (++at >= lines.size() || !readCount(lines[at], "blocks", blocks))
        return damaged(at, "no block count");
    std::vector<std::uint32_t> block(static_cast<std::size_t>(n));
    for (std::int64_t b = 0; b < blocks; ++b) {
        if (++at >= lines.size() || !readNumbers(lines[at], v, static_cast<std::size_t>(n)))
            return damaged(at, "a bad block");
        for (std::int32_t m = 0; m < n; ++m) {
            if (v[m] < 0 || v[m] >= cells) return damaged(at, "a bad block");
            block[m] = static_cast<std::uint32_t>(v[m]);
        }
        p.addBlockOfCells(block);
    }
    p.addCutBlocks(cut);
    __extension__ using Wide = __int128;
    if (Wide{blocks} + cut != Wide{visits} * perVisit)
        return damaged(at, "blocks that are not those of its visits");
    if (++at >= lines.size() || lines[at] != "end" || at + 1 != lines.size())
        return damaged(at, "no end after its blocks");
    state.visitsDone = visits;
    return {std::move(state), {}};
}

}  // namespace experiment
