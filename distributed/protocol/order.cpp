/*
 * Packs an order into a fixed array of 64-bit words and unpacks it again: numbers and flags take a
 * word each, and the strategies follow as text in the bytes behind them. Encoding fills in the run
 * whatever the kind, while decoding takes it from a play order only. Both directions must agree on
 * each word's meaning, so a field added to one needs its counterpart in the other.
 */
#include "distributed/protocol/order.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "experiment/players/strategy_text.h"

namespace distributed {

namespace {

std::runtime_error damaged(const std::string& why) {
    return std::runtime_error("a damaged order from rank 0: " + why);
}

}  // namespace

OrderWords encodeOrder(const Order& o) {
    // Zeroed, so the bytes behind the last text hold no newline and the decoder notices when a
    // strategy is missing.
    OrderWords w{};
    const experiment::RunConfig& c = o.config;
    w[kKindWord] = static_cast<std::int64_t>(o.kind);
    w[kStatusWord] = o.status;
    w[kFirstWord] = o.first;
    w[kLastWord] = o.last;
    w[kThreadsWord] = o.threads;
    w[kKeepGamesWord] = o.keepGames;
    w[kKeepBlocksWord] = o.keepBlocks;
    w[kLeastBlocksWord] = o.leastBlocksPerThread;
    w[kPlayersWord] = c.players;
    w[kPlacementWord] = c.placement;
    w[kRotateWord] = c.rotate;
    w[kCommonDiceWord] = c.commonDice;
    w[kBlocksWord] = c.blocks;
    // A seed of 2^63 or more crosses as a negative word; the cast back to unsigned restores it.
    w[kSeedWord] = static_cast<std::int64_t>(c.seed);
    w[kMaxRoundsWord] = c.maxRounds;
    w[kHitMapWord] = c.hitMap;
    // A strategy crosses as the text it was read from, so every process builds the same.
    std::string specs;
    for (const experiment::Strategy& s : c.strategies) specs += experiment::strategyText(s) + "\n";
    // Must precede the memcpy, which would otherwise write past the array. Texts of exactly 16384
    // bytes still fit.
    if (specs.size() > kOrderTextWords * sizeof(std::int64_t))
        throw std::runtime_error(
            "the strategies' specs are too long to send to the other processes");
    std::memcpy(&w[kOrderHeadWords], specs.data(), specs.size());
    return w;
}

Order decodeOrder(const OrderWords& w) {
    Order o;
    // Checked before the cast; the range test relies on the kinds having consecutive values.
    if (w[kKindWord] < static_cast<std::int64_t>(OrderKind::kRelease) ||
        w[kKindWord] > static_cast<std::int64_t>(OrderKind::kTask))
        throw damaged("no such kind");
    o.kind = static_cast<OrderKind>(w[kKindWord]);
    o.status = static_cast<int>(w[kStatusWord]);
    if (o.kind != OrderKind::kPlay) return o;

    experiment::RunConfig& c = o.config;
    o.first = w[kFirstWord];
    o.last = w[kLastWord];
    o.threads = static_cast<std::int32_t>(w[kThreadsWord]);
    o.keepGames = w[kKeepGamesWord] != 0;
    o.keepBlocks = w[kKeepBlocksWord] != 0;
    o.leastBlocksPerThread = w[kLeastBlocksWord];
    c.players = static_cast<std::int32_t>(w[kPlayersWord]);
    c.placement = w[kPlacementWord] != 0;
    c.rotate = w[kRotateWord] != 0;
    c.commonDice = w[kCommonDiceWord] != 0;
    c.blocks = w[kBlocksWord];
    c.seed = static_cast<std::uint64_t>(w[kSeedWord]);
    c.maxRounds = w[kMaxRoundsWord];
    c.hitMap = w[kHitMapWord] != 0;
    // Tests the full word, because the narrowed count would lose its upper half: 2^32 + 2 would
    // pass as 2 players.
    if (w[kPlayersWord] < 2 || w[kPlayersWord] > engine::kMaxPlayers)
        throw damaged("no such players");
    if (o.leastBlocksPerThread < 1) throw damaged("chunks of no blocks");
    // A view of the words' own bytes, not a copy; its fixed length keeps the search for a newline
    // inside the array.
    const std::string_view specs(reinterpret_cast<const char*>(&w[kOrderHeadWords]),
                                 kOrderTextWords * sizeof(std::int64_t));
    std::size_t from = 0;
    // The player count decides how many texts are read, and bytes after the last are ignored. For
    // texts of 5 and 3 characters, the first ends at 5, and the second starts at 6 and ends at 9.
    for (std::int32_t i = 0; i < c.players; ++i) {
        const std::size_t end = specs.find('\n', from);
        if (end == std::string_view::npos) throw damaged("a strategy is missing");
        experiment::ParsedStrategy parsed =
            experiment::parseStrategy(specs.substr(from, end - from));
        if (!parsed.strategy)
            throw std::runtime_error("a strategy from rank 0 cannot be read: " + parsed.error);
        c.strategies.push_back(std::move(*parsed.strategy));
        from = end + 1;
    }
    return o;
}

}  // namespace distributed
