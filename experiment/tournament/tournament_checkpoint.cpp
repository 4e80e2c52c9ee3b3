/*
 * Writes a tournament's state as lines of text and reads it back, refusing what does not fit the
 * tournament at hand. Writing puts the counts first, then cells, pairs of cells and each entry's
 * sums, and hands the lines with the key of the settings to the shared checkpoint format. Reading
 * goes by the first line: the heads of three earlier forms lead to a settings check done here,
 * other input to the shared reader, and both paths end in one record parser. That parser fills an
 * empty state in line order, because pairs name cells by number, and returns it only once the
 * totals agree.
 */
#include "experiment/tournament/tournament_checkpoint.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "experiment/core/checkpoint_format.h"
#include "experiment/core/number_text.h"
#include "experiment/players/strategy_text.h"

namespace experiment {

namespace {

// Earlier forms, without a checksum and ended by "end": version 1 listed every block's
// cells, version 2 gave a pair of cells a line, version 3 wrote the record as now.
constexpr std::string_view kHeadV1 = "tessarix-batch tournament checkpoint 1";
constexpr std::string_view kHeadV2 = "tessarix-batch tournament checkpoint 2";
constexpr std::string_view kHeadV3 = "tessarix-batch tournament checkpoint 3";

// Settles three points of the record: whether the block count stands before the cells or after
// them, whether a cell line ends in its games, and whether a pair gives its second cell as a
// number or as a step.
enum class Form { ListsBlocks, PairALine, Record };

// What fixes the games: every setting but the number of rounds, and what the entries'
// kinds hold beyond their specs (a model's checksum).
CheckpointKey keyOf(const TournamentConfig& c) {
    CheckpointKey key;
    // The blocks per visit go in as worked out, not as configured, so a config that leaves them at
    // 0 matches one that spells out the same number.
    key.add("players", std::to_string(c.players))
        .add("placement", std::to_string(c.placement))
        .add("max-rounds", std::to_string(c.maxRounds))
        .add("seed", std::to_string(c.seed))
        .add("candidate", std::to_string(c.candidate))
        .add("table-blocks", std::to_string(c.blocksPerVisit()))
        .add("entries", std::to_string(c.entries.size()));
    // One setting per entry, in order: the cells name entries by index, so the same entries in
    // another order must count as another tournament.
    for (const Strategy& s : c.entries) key.add("entry", strategyText(s) + " " + s.name);
    return key.addContentOf(c.entries);
}

// Whole numbers separated by single spaces, nothing else.
bool readNumbers(std::string_view text, std::vector<std::int64_t>& out, std::size_t count) {
    // `out` changes only on success; a refused line leaves the numbers of the line before in it.
    std::optional<std::vector<std::int64_t>> numbers = numbersOf<std::int64_t>(text, ' ');
    if (!numbers || numbers->size() != count) return false;
    out = std::move(*numbers);
    return true;
}

// The name must be followed at once by '=' and a single number: for the name cells, "cells=12"
// gives 12, while "cells 12", "cells=-1" and "cells=1 2" are refused and leave `value` alone.
bool readCount(std::string_view line, std::string_view name, std::int64_t& value) {
    if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != '=')
        return false;
    line.remove_prefix(name.size() + 1);
    std::vector<std::int64_t> v;
    if (!readNumbers(line, v, 1) || v[0] < 0) return false;
    value = v[0];
    return true;
}

// A sum over blocks, exactly: its 64-bit mantissa and binary exponent ("13p-2" is 3.25).
// Every sum kept is at least 0.
std::string exactText(long double v) {
    // Zero has no set bit, so the loop below that strips trailing zero bits would never end on it.
    if (v == 0) return "0p0";
    int exponent = 0;
    // For 3.25 the fraction is 0.8125 and the exponent 2. Times 2^64 the fraction is 13 * 2^60,
    // the exponent becomes -62, and 60 shifts leave "13p-2".
    const long double fraction = std::frexp(v, &exponent);
    // The fraction is at least 0.5 and below 1, so the scaled value fills 64 bits without
    // overflowing them.
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    exponent -= 64;
    while ((mantissa & 1) == 0) mantissa >>= 1, ++exponent;
    return std::to_string(mantissa) + "p" + std::to_string(exponent);
}

bool readExact(std::string_view text, long double& v) {
    const std::size_t p = text.find('p');
    if (p == std::string_view::npos) return false;
    const auto mantissa = numberOf<std::uint64_t>(text.substr(0, p));
    const auto exponent = numberOf<std::int32_t>(text.substr(p + 1));
    // The range test alone does not rule out infinity: where long double is no wider than double,
    // an exponent of 2000 passes it and the isfinite below refuses the result.
    if (!mantissa || !exponent || *exponent < -16000 || *exponent > 16000) return false;
    v = std::ldexp(static_cast<long double>(*mantissa), *exponent);
    return std::isfinite(v);
}

// blocks x xx xg g gg
std::string sumsText(const BlockRatioSums& r) {
    return std::to_string(r.blocks) + " " + exactText(r.x) + " " + exactText(r.xx) + " " +
           exactText(r.xg) + " " + exactText(r.g) + " " + exactText(r.gg);
}

// Those of the points, then those of the wins.
bool readSums(std::string_view line, BlockRatioSums& points, BlockRatioSums& wins) {
    std::vector<std::string_view> parts;
    // A space at the end or two in a row yields an empty part instead of being skipped, so the
    // spacing has to be as written.
    for (std::size_t at = 0;;) {
        const std::size_t space = line.find(' ', at);
        parts.push_back(line.substr(at, space == std::string_view::npos ? space : space - at));
        if (space == std::string_view::npos) break;
        at = space + 1;
    }
    // Two halves of six: a block count and five sums for the points at 0..5, the same for the wins
    // at 6..11.
    if (parts.size() != 12) return false;
    for (int half = 0; half < 2; ++half) {
        BlockRatioSums& r = half == 0 ? points : wins;
        const auto blocks = numberOf<std::int64_t>(parts[half * 6]);
        if (!blocks || *blocks < 0) return false;
        r.blocks = *blocks;
        // The order in which sumsText writes them; the two must change together, as the text
        // carries no names to tell a swap.
        long double* sums[] = {&r.x, &r.xx, &r.xg, &r.g, &r.gg};
        for (int i = 0; i < 5; ++i)
            if (!readExact(parts[half * 6 + 1 + i], *sums[i])) return false;
    }
    return true;
}

}  // namespace

// The order of the lines is a contract with readRecord, which reads them strictly in turn. The
// visit and block totals are checked there against the rest once everything is in.
std::string checkpointText(const TournamentConfig& config, const TournamentState& state) {
    const Placements& p = state.placements;
    std::string text = "visits=" + std::to_string(state.visitsDone) + "\n";
    text += "blocks=" + std::to_string(p.blocks()) + "\n";
    text += "cut-blocks=" + std::to_string(p.cutBlocks()) + "\n";
    text += "cells=" + std::to_string(p.cells()) + "\n";
    // Cells go out in index order because the pairs below refer to them by that index. With 4
    // players a line has 9 numbers: four entries, four halves and the games.
    for (std::int64_t c = 0; c < p.cells(); ++c) {
        for (std::uint8_t e : p.cellEntries(c)) text += std::to_string(e) + " ";
        for (std::int8_t h : p.cellHalf(c)) text += std::to_string(h) + " ";
        text += std::to_string(p.cellGames(c)) + "\n";
    }
    // The pairs of a cell on one line, as the step to each next partner and the count:
    // "7 0 12 3 2" is (7, 7) 12 times and (7, 10) twice. Half the bytes of a pair a line,
    // which the largest fields need to stay within what a checkpoint may be.
    const std::vector<CellPair> pairs = p.cellPairs();
    // Counts the pairs, not the lines they are packed into.
    text += "pairs=" + std::to_string(pairs.size()) + "\n";
    for (std::size_t i = 0; i < pairs.size();) {
        const std::uint32_t first = pairs[i].first;
        text += std::to_string(first);
        // Relies on pairs with the same first cell standing together and their second cells rising
        // from the first: the steps are unsigned differences, so a falling one would wrap to a
        // huge number. Only the opening step can be 0, for a cell paired with itself.
        for (std::uint32_t last = first; i < pairs.size() && pairs[i].first == first; ++i) {
            text +=
                " " + std::to_string(pairs[i].second - last) + " " + std::to_string(pairs[i].count);
            last = pairs[i].second;
        }
        text += "\n";
    }
    text += "sums=" + std::to_string(p.entries()) + "\n";
    for (std::int32_t i = 0; i < p.entries(); ++i)
        text += sumsText(p.pointSums(i)) + " " + sumsText(p.winSums(i)) + "\n";
    // Without its last newline the text splits into exactly the lines written; with it the loop
    // below would add an empty one.
    text.pop_back();
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.emplace_back(text, at, end - at);
        at = end + 1;
    }
    return checkpointText(kTournamentCheckpoint, keyOf(config), lines);
}

namespace {

// The record in `lines` from `at` on (the state lines of the checkpoint), then "end" when
// `ended`; a refusal names the line of the file, `first` being that of lines[0].
ParsedTournament readRecord(const std::vector<std::string_view>& lines, std::size_t at,
                            std::size_t first, Form form, bool ended,
                            const TournamentConfig& config) {
    const bool listsBlocks = form == Form::ListsBlocks, pairALine = form == Form::PairALine;
    const auto damaged = [&](std::size_t line, const std::string& what) {
        return ParsedTournament{std::nullopt, "it is damaged (" + what + " at line " +
                                                  std::to_string(first + line + 1) + ")"};
    };
    const std::int32_t n = config.players;
    const auto k = static_cast<std::int32_t>(config.entries.size());
    const std::int64_t perVisit = config.blocksPerVisit();
    TournamentState state = startTournament(config);
    Placements& p = state.placements;
    std::int64_t visits = 0, cut = 0, cells = 0, blocks = 0;
    // Steps forward before reading, so `at` rests on the line last tried and an error can name it.
    const auto count = [&](std::string_view name, std::int64_t& value) {
        return ++at < lines.size() && readCount(lines[at], name, value);
    };
    // Makes up for the first step of `count`. From 0 this wraps to the largest value, which is
    // well defined for an unsigned type, and the next increment brings it back to 0.
    --at;
    if (!count("visits", visits)) return damaged(at, "no visit count");
    if (!listsBlocks && !count("blocks", blocks)) return damaged(at, "no block count");
    if (!count("cut-blocks", cut)) return damaged(at, "no count of cut blocks");
    if (!count("cells", cells)) return damaged(at, "no cell count");
    // For 4 players 9 numbers, or 8 in the form that lists blocks, whose cells are added with 0
    // games.
    const std::size_t cellNumbers = static_cast<std::size_t>(2 * n + (listsBlocks ? 0 : 1));
    std::vector<std::int64_t> v;
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(n));
    std::vector<std::int8_t> half(static_cast<std::size_t>(n));
    for (std::int64_t c = 0; c < cells; ++c) {
        if (++at >= lines.size() || !readNumbers(lines[at], v, cellNumbers))
            return damaged(at, "a bad cell");
        for (std::int32_t m = 0; m < n; ++m) {
            // Checked before narrowing: 256 would turn into entry 0, and 128 into a negative half.
            if (v[m] < 0 || v[m] > 255 || v[n + m] < 0 || v[n + m] > 127)
                return damaged(at, "a bad cell");
            entries[m] = static_cast<std::uint8_t>(v[m]);
            half[m] = static_cast<std::int8_t>(v[n + m]);
        }
        if (!p.addCell(entries, half, listsBlocks ? 0 : v[2 * n])) return damaged(at, "a bad cell");
    }
    if (listsBlocks) {
        if (!count("blocks", blocks)) return damaged(at, "no block count");
        std::vector<std::uint32_t> block(static_cast<std::size_t>(n));
        for (std::int64_t b = 0; b < blocks; ++b) {
            if (++at >= lines.size() || !readNumbers(lines[at], v, static_cast<std::size_t>(n)))
                return damaged(at, "a bad block");
            for (std::int32_t m = 0; m < n; ++m) {
                // A block may name only cells already added above, so the index is checked before
                // the cast.
                if (v[m] < 0 || v[m] >= cells) return damaged(at, "a bad block");
                block[m] = static_cast<std::uint32_t>(v[m]);
            }
            p.addBlockOfCells(block);
        }
    } else {
        std::int64_t pairs = 0, sums = 0;
        if (!count("pairs", pairs)) return damaged(at, "no count of pairs");
        // `read` advances by pair in the inner loop, while each turn here takes one line.
        for (std::int64_t read = 0; read < pairs;) {
            const auto numbers =
                ++at < lines.size() ? numbersOf<std::int64_t>(lines[at], ' ') : std::nullopt;
            // A line is a first cell and then twos, so its length is odd: 5 numbers hold 5 / 2 = 2
            // pairs. The last test stops a line from bringing more pairs than were announced.
            if (!numbers || numbers->size() < 3 || numbers->size() % 2 == 0 ||
                (pairALine && numbers->size() != 3) ||
                static_cast<std::int64_t>(numbers->size() / 2) > pairs - read)
                return damaged(at, "a bad pair of cells");
            const std::vector<std::int64_t>& w = *numbers;
            std::int64_t second = w[0];
            for (std::size_t j = 1; j < w.size(); j += 2, ++read) {
                // Bounding each step by the number of cells keeps the addition below far from
                // overflow. A step of 0 after the opening one would name the same pair twice.
                if (w[0] < 0 || w[0] >= cells || w[j] < 0 || w[j] >= cells ||
                    (!pairALine && j > 1 && w[j] == 0))
                    return damaged(at, "a bad pair of cells");
                // In "7 0 12 3 2" `second` starts at 7, stays 7 with the step 0, then becomes 10
                // with the step 3. The form with a pair a line gives the second cell outright.
                second = pairALine ? w[j] : second + w[j];
                if (second >= cells ||
                    !p.addCellPair({static_cast<std::uint32_t>(w[0]),
                                    static_cast<std::uint32_t>(second), w[j + 1]}))
                    return damaged(at, "a bad pair of cells");
            }
        }
        if (!count("sums", sums) || sums != k) return damaged(at, "no sums of its entries");
        for (std::int32_t i = 0; i < k; ++i) {
            BlockRatioSums points, wins;
            if (++at >= lines.size() || !readSums(lines[at], points, wins))
                return damaged(at, "bad sums");
            p.setSums(i, points, wins);
        }
    }
    // `at` must be on the very last line, so appended text is refused in both cases.
    if (ended ? ++at >= lines.size() || lines[at] != "end" || at + 1 != lines.size()
              : at + 1 != lines.size())
        return damaged(at, ended ? "no end after its record" : "more after its record");
    // Has to come after all cells, pairs and sums are in, as it judges the record as a whole; an
    // empty answer means it is consistent.
    if (const std::string wrong = p.complete(blocks, cut); !wrong.empty())
        return damaged(at, wrong);
    // The counts come straight from the file and may be near 2^63, where the sum or the product
    // would overflow 64 bits.
    __extension__ using Wide = __int128;
    // Completed and cut blocks together must fill whole visits: with 32 blocks a visit, 10 visits
    // need exactly 320.
    if (Wide{blocks} + cut != Wide{visits} * perVisit)
        return damaged(at, "blocks that are not those of its visits");
    state.visitsDone = visits;
    return {std::move(state), {}};
}

// A newline at the end adds no empty line, but a blank line inside is kept, so line numbers stay
// those of the file. The views point into `bytes`, which must outlive them.
std::vector<std::string_view> linesOf(std::string_view bytes) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\n', start);
        lines.push_back(bytes.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? bytes.size() : end + 1;
    }
    return lines;
}

// A checkpoint of an earlier form: its head, the key's settings as lines, the record and
// "end". What the entries' kinds hold could not be told then and is not asked.
ParsedTournament readEarlier(std::string_view bytes, Form form, const TournamentConfig& config) {
    const std::vector<std::string_view> lines = linesOf(bytes);
    std::size_t at = 1;
    const CheckpointKey key = keyOf(config);
    for (const CheckpointKey::Setting& want : key.settings()) {
        if (!want.changed.empty()) continue;
        // A missing name means damage; a right name with another value means another tournament.
        if (at >= lines.size() || !lines[at].starts_with(want.name + "="))
            return {std::nullopt,
                    "it is damaged (no " + want.name + " at line " + std::to_string(at + 1) + ")"};
        if (lines[at].substr(want.name.size() + 1) != want.value)
            return {std::nullopt, "it was written for another tournament: " + want.name + " " +
                                      std::string(lines[at].substr(want.name.size() + 1)) +
                                      " there, " + want.value + " here"};
        ++at;
    }
    // `lines` holds the whole file including the head, so its index is already the file's and
    // `first` is 0.
    return readRecord(lines, at, 0, form, true, config);
}

}  // namespace

ParsedTournament parseTournamentCheckpoint(std::string_view bytes, const TournamentConfig& config) {
    const std::string_view head = bytes.substr(0, bytes.find('\n'));
    // A zero byte rules out the earlier text forms, which have no checksum to notice it; such
    // input goes to the shared reader.
    if (std::memchr(bytes.data(), '\0', bytes.size()) == nullptr) {
        if (head == kHeadV1) return readEarlier(bytes, Form::ListsBlocks, config);
        if (head == kHeadV2) return readEarlier(bytes, Form::PairALine, config);
        if (head == kHeadV3) return readEarlier(bytes, Form::Record, config);
        // The head up to and including its last space. What follows is read as a version, so a
        // head ending in 9 gets the message below, while the current version falls through to the
        // shared reader.
        const std::string_view family = kHeadV1.substr(0, kHeadV1.rfind(' ') + 1);
        if (const auto version = numberOf<std::int64_t>(
                head.starts_with(family) ? head.substr(family.size()) : std::string_view{});
            version && *version != kTournamentCheckpoint.version)
            return {std::nullopt, "it is a tournament checkpoint of format version " +
                                      std::to_string(*version) +
                                      "; this program reads versions 1 to " +
                                      std::to_string(kTournamentCheckpoint.version)};
    }
    const CheckpointKey key = keyOf(config);
    const CheckpointBody body = readCheckpoint(bytes, kTournamentCheckpoint, key);
    if (!body.state) return {std::nullopt, body.error};
    // Views into the strings of `body`, which stays alive until readRecord has returned.
    const std::vector<std::string_view> lines(body.state->begin(), body.state->end());
    return readRecord(lines, 0, 1 + key.settings().size(), Form::Record, false, config);
}

}  // namespace experiment
