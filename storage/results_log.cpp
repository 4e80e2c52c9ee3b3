/*
 * Builds the text block for a finished series and appends it to the log. The block is put together
 * as a list of UTF-8 lines from the game state, and only at the end is each line converted and
 * given its line end. Building touches no file, so the caller passes the finished block on to the
 * append, which opens, writes and closes the file in one go.
 */
#include "storage/results_log.h"

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/date_time.h"
#include "storage/number_forms.h"
#include "storage/posix_file.h"
#include "storage/text_codec.h"
#include "storage/write_error.h"

namespace storage {

namespace {

std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// dd.mm.yyyy hh:mm:ss
std::string stamp(double dateTime) {
    const engine::DateTimeParts t = engine::fromDateTime(dateTime);
    char year[16];
    std::snprintf(year, sizeof year, "%04d", t.year);
    return twoDigits(t.day) + "." + twoDigits(t.month) + "." + year + " " + twoDigits(t.hour) +
           ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

// The duration in days with 16 decimals, a tab, and "d h:m:s.ms" without leading
// zeros; a negative duration (the clock was set back) carries one "-" in each form.
std::string duration(double startTime, double endTime) {
    // Rounded to whole milliseconds once, before anything is split off, so 59.9996 s becomes 1:0.0
    // and not 0:60.0.
    const auto totalMs =
        static_cast<std::int64_t>(std::llround((endTime - startTime) * engine::kMsPerDay));
    // Negated in unsigned arithmetic, because the lowest int64 has no positive counterpart.
    const std::uint64_t ms =
        totalMs < 0 ? 0 - static_cast<std::uint64_t>(totalMs) : static_cast<std::uint64_t>(totalMs);
    const std::string sign = totalMs < 0 ? "-" : "";
    const auto days = static_cast<long double>(ms) / engine::kMsPerDay;
    // Cuts one unit out of the total: 90061001 ms gives 25 % 24 = 1 hour, 1501 % 60 = 1 minute,
    // 90061 % 60 = 1 second and 1 ms, written "1 1:1:1.1". The last part is a count, not a decimal
    // fraction: ".5" means 5 ms.
    const auto part = [&](std::uint64_t divisor, std::uint64_t modulus) {
        return std::to_string(ms / divisor % modulus);
    };
    return sign + formatFixed(days, 16) + "\t" + sign + std::to_string(ms / engine::kMsPerDay) +
           " " + part(3'600'000, 24) + ":" + part(60'000, 60) + ":" + part(1000, 60) + "." +
           part(1, 1000);
}

std::string playerLine(const engine::GameState& s, int i) {
    std::string line = std::to_string(i) + ". " + s.PlayerNames[i] + ":\tErgebnis:\t" +
                       formatFixed(s.AllResult[i], 12);
    const engine::TMoveValues& v = s.MoveValues[i];
    // A random player's line ends here, without weights.
    if (v.Random) return line + "\tZufälliges Spiel";
    const std::pair<const char*, std::int32_t> weights[] = {
        {"Position:", v.Position}, {"GetHome:", v.GetHome},     {"FeindPos.:", v.EnemyPos},
        {"Schlagen:", v.Hit},      {"Schlagdist.:", v.HitDist}, {"Feinddist.:", v.EnemyDist}};
    for (const auto& [label, weight] : weights)
        line += std::string("\t") + label + "\t" + std::to_string(weight);
    return line;
}

}  // namespace

std::string resultsLogBlock(const engine::GameState& s, const std::vector<std::string>& titleLines,
                            double endTime) {
    std::vector<std::string> lines = titleLines;
    lines.push_back(">>> " + std::to_string(s.PlayerCount) +
                    "\t Spieler\tBeginn: " + stamp(s.StartTime) + "  Ende: " + stamp(endTime));
    // The cast makes this a floating-point division: 7 moves in 2 games give "3,500000000000".
    const long double average = static_cast<long double>(s.AllMoves) / s.GameNo;
    lines.push_back("Züge pro Spiel: \t" + formatFixed(average, 12, ',') + "\tZüge insgesamt:\t" +
                    std::to_string(s.AllMoves) + "\tSpiele insgesamt:\t" +
                    std::to_string(s.GameNo));
    lines.push_back("Dauer:\t" + duration(s.StartTime, endTime));
    // Players count from 1; the cap keeps the index within kMaxPlayers whatever PlayerCount says.
    for (int i = 1; i <= std::min(s.PlayerCount, engine::kMaxPlayers); ++i)
        lines.push_back(playerLine(s, i));
    lines.emplace_back();

    std::string block;
    for (const std::string& line : lines) block += utf8ToCp1252(line) + "\r\n";
    return block;
}

void appendResultsLog(const std::string& path, const std::string& block) {
    const WriteError failed("Die Ergebnisdatei " + path + " kann nicht geschrieben werden");
    ignoreFileSizeSignal();
    // With O_APPEND each write lands at the current end of the file, so earlier blocks are not
    // overwritten.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    // The close is part of the test because it can still report a failed write. If the write
    // fails, the destructor closes the descriptor as the exception leaves.
    if (!fd.isOpen() || !writeAll(fd.get(), block) || !fd.close()) throw failed;
}

}  // namespace storage
