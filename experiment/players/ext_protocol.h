#pragma once
// The line protocol with an external player (docs/protocol.md), as pure functions: the
// lines the referee writes and what each line a player writes means. Nothing here
// touches a process, so the readers can be fuzzed and tested line by line.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/core/position.h"
#include "experiment/stats/run_sums.h"

namespace experiment {

inline constexpr std::int32_t kProtocolVersion = 1;
// A longer player line is a protocol error, and the referee reads no further into it.
inline constexpr std::size_t kMaxPlayerLine = 65536;

// What went wrong with a player, as the reports name it.
enum class FailureKind : std::uint8_t { Start, Stall, Disconnect, Illegal, Garbage };
inline constexpr std::int32_t kFailureKinds = kPlayerFailureKinds;
std::string_view failureName(FailureKind kind) noexcept;

// Whether `name` can name an option: letters, digits, '_' and '-'.
bool isOptionName(std::string_view name) noexcept;

struct PlayerOption {
    std::string name;
    bool integer = false;  // else text
    std::int64_t low = 0, high = 0;
    std::string fallback;  // the declared default
    friend bool operator==(const PlayerOption&, const PlayerOption&) = default;
};

// What a player says of itself in the handshake.
struct PlayerInfo {
    std::string name;
    std::string author;
    std::vector<PlayerOption> options;
    bool ready = false;  // `ready 1` came
};

// Takes one line of the handshake into `info`; returns why it is not one ("" when it
// is). `info` lines are taken without a word.
std::string readHandshakeLine(std::string_view line, PlayerInfo& info);

// Why `value` is not a value for `option` ("" when it is one).
std::string optionValueError(const PlayerOption& option, std::string_view value);

// The decision key as the protocol writes it: 16 lowercase hexadecimal digits.
std::string keyText(std::uint64_t key);

// `decide ID COUNT` begins a request; appendDecision adds one board's group to it.
std::string decideHead(std::uint64_t id, std::int32_t count);
void appendDecision(std::string& line, std::int32_t board, std::uint64_t key,
                    const Position& position);

struct AnswerVerdict {
    enum class Kind : std::uint8_t {
        Answer,  // the answer awaited; the indexes are filled
        Stale,   // an answer to an earlier request, to be dropped
        Info,    // an `info` line, to be passed over
        Failed,  // the player failed: `failure` says how, `error` what it wrote
    };
    Kind kind = Kind::Failed;
    FailureKind failure = FailureKind::Garbage;
    std::string error;
};

// What a player line means while the referee waits for the answer to request `id`: a
// `pong ID` when moveCounts is empty, else `move ID` with one index per entry of
// moveCounts, each within 0 .. moveCounts[i] - 1, written to indexes[i].
AnswerVerdict readAnswer(std::string_view line, std::uint64_t id,
                         std::span<const std::int32_t> moveCounts, std::span<std::int32_t> indexes);

}  // namespace experiment
