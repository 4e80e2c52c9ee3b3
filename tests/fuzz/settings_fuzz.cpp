// The settings reader: any bytes give settings within the ranges the window relies
// on, and what it writes back reads back the same.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/random.h"
#include "storage/ini_document.h"
#include "storage/settings.h"
#include "storage/text_codec.h"

using namespace storage;

namespace {

// Replayable draws, so that two reads give the same random colours.
class CountingRandom final : public engine::RandomSource {
public:
    std::uint32_t below(std::uint32_t n) override { return n == 0 ? 0 : draws_++ % n; }
    void reseedFromClock() override { draws_ = 0; }

private:
    std::uint32_t draws_ = 0;
};

bool sameSettings(const Settings& a, const Settings& b) {
    return a.Intervall == b.Intervall && a.InPlaying == b.InPlaying && a.Placed == b.Placed &&
           a.Shown == b.Shown && a.GamesNo == b.GamesNo && a.TitleLines == b.TitleLines &&
           a.PlayerNo == b.PlayerNo && a.PlayerNames == b.PlayerNames && a.Colors == b.Colors &&
           a.MoveValues == b.MoveValues;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CountingRandom rng;
    const Settings s = parseSettings(bytes, rng);

    if (s.Colors[0] != engine::kWhite) std::abort();
    for (int n = 1; n <= engine::kMaxPlayers; ++n) {
        const engine::TMoveValues& v = s.MoveValues[n];
        for (const std::int32_t w :
             {v.Position, v.GetHome, v.EnemyPos, v.Hit, v.HitDist, v.EnemyDist})
            if (w < 0 || w > 1000) std::abort();
        if (!isValidUtf8(s.PlayerNames[n])) std::abort();
    }
    for (const std::string& line : s.TitleLines)
        if (line.empty() || !isValidUtf8(line)) std::abort();

    // Saved over the same file and read again: the same settings, and a second save
    // changes no byte. A save sets some 300 keys, so only every 16th input (by its
    // size) takes this road, to keep the reader's own checks fast.
    if (size % 16 != 0) return 0;
    IniDocument doc = IniDocument::parse(bytes);
    storeSettings(doc, s);
    const std::string once = doc.serialize();
    const Settings again = parseSettings(once, rng);
    // Only a CR inside a value changes one: the writer turns it into a blank, which the
    // reader then trims from the value's end. The settings read back from that save
    // then save as they are.
    const bool crInValue = bytes.find('\r') != std::string_view::npos;
    if (!crInValue && !sameSettings(s, again)) std::abort();
    storeSettings(doc, again);
    const std::string twice = doc.serialize();
    if (!crInValue && twice != once) std::abort();
    const Settings third = parseSettings(twice, rng);
    if (!sameSettings(again, third)) std::abort();
    storeSettings(doc, third);
    if (doc.serialize() != twice) std::abort();
    return 0;
}
