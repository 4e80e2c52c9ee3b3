#include "distributed/protocol/order.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "experiment/players/strategy_text.h"

namespace distributed {

namespace {

enum Word : std::size_t {
    kKind,
    kStatus,
    kFirst,
    kLast,
    kThreads,
    kKeepGames,
    kKeepBlocks,
    kPlayers,
    kPlacement,
    kRotate,
    kCommonDice,
    kBlocks,
    kSeed,
    kMaxRounds,
    kText
};
static_assert(kText == kOrderHeadWords, "a new word of the order needs room in the head");

std::runtime_error damaged(const std::string& why) {
    return std::runtime_error("a damaged order from rank 0: " + why);
}

}  // namespace

OrderWords encodeOrder(const Order& o) {
    OrderWords w{};
    const experiment::RunConfig& c = o.config;
    w[kKind] = static_cast<std::int64_t>(o.kind);
    w[kStatus] = o.status;
    w[kFirst] = o.first;
    w[kLast] = o.last;
    w[kThreads] = o.threads;
    w[kKeepGames] = o.keepGames;
    w[kKeepBlocks] = o.keepBlocks;
    w[kPlayers] = c.players;
    w[kPlacement] = c.placement;
    w[kRotate] = c.rotate;
    w[kCommonDice] = c.commonDice;
    w[kBlocks] = c.blocks;
    w[kSeed] = static_cast<std::int64_t>(c.seed);
    w[kMaxRounds] = c.maxRounds;
    // A strategy crosses as the text it was read from, so every process builds the same.
    std::string specs;
    for (const experiment::Strategy& s : c.strategies) specs += experiment::strategyText(s) + "\n";
    if (specs.size() > kOrderTextWords * sizeof(std::int64_t))
        throw std::runtime_error(
            "the strategies' specs are too long to send to the other processes");
    std::memcpy(&w[kText], specs.data(), specs.size());
    return w;
}

Order decodeOrder(const OrderWords& w) {
    Order o;
    if (w[kKind] != static_cast<std::int64_t>(OrderKind::kRelease) &&
        w[kKind] != static_cast<std::int64_t>(OrderKind::kPlay))
        throw damaged("no such kind");
    o.kind = static_cast<OrderKind>(w[kKind]);
    o.status = static_cast<int>(w[kStatus]);
    if (o.kind == OrderKind::kRelease) return o;

    experiment::RunConfig& c = o.config;
    o.first = w[kFirst];
    o.last = w[kLast];
    o.threads = static_cast<std::int32_t>(w[kThreads]);
    o.keepGames = w[kKeepGames] != 0;
    o.keepBlocks = w[kKeepBlocks] != 0;
    c.players = static_cast<std::int32_t>(w[kPlayers]);
    c.placement = w[kPlacement] != 0;
    c.rotate = w[kRotate] != 0;
    c.commonDice = w[kCommonDice] != 0;
    c.blocks = w[kBlocks];
    c.seed = static_cast<std::uint64_t>(w[kSeed]);
    c.maxRounds = w[kMaxRounds];
    if (w[kPlayers] < 2 || w[kPlayers] > engine::kMaxPlayers) throw damaged("no such players");
    const std::string_view specs(reinterpret_cast<const char*>(&w[kText]),
                                 kOrderTextWords * sizeof(std::int64_t));
    std::size_t from = 0;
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
