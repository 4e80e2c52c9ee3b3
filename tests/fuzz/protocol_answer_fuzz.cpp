// The readers of a player's lines: the first byte says how many decisions (0: a pong)
// with how many moves the referee awaits, the rest is the line. Any line is an answer
// with every index within its decision's moves, a stale answer, an info line or a
// failure with a one-line reason; the handshake reader never fails without a reason.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "experiment/players/ext_protocol.h"

using namespace experiment;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::int32_t decisions = data[0] % 5;
    std::array<std::int32_t, 4> counts{};
    for (std::int32_t i = 0; i < decisions; ++i) counts[i] = 2 + (data[0] >> 3) % 3 + i % 2;
    const std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::array<std::int32_t, 4> indexes{};
    indexes.fill(-1);
    const AnswerVerdict v = readAnswer(line, 42, std::span(counts.data(), decisions), indexes);
    if (v.kind == AnswerVerdict::Kind::Answer) {
        for (std::int32_t i = 0; i < decisions; ++i)
            if (indexes[i] < 0 || indexes[i] >= counts[i]) std::abort();
    } else if (v.kind == AnswerVerdict::Kind::Failed) {
        if (v.error.empty() || v.error.find('\n') != std::string::npos) std::abort();
    }
    PlayerInfo info;
    const std::string why = readHandshakeLine(line, info);
    if (why.find('\n') != std::string::npos) std::abort();
    for (const PlayerOption& o : info.options)
        if (o.integer && !optionValueError(o, o.fallback).empty()) std::abort();
    return 0;
}
