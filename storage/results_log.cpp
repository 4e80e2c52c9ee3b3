/*
 * Turns a finished series into a block of text, appends such a block to the log, and judges
 * whether an existing file looks like a log. The block is put together as UTF-8 lines and
 * converted only at the end, so the append writes its bytes unchanged. The check looks for the
 * same ">>> N" header and CR LF line ends that the block is built with, so a change to either must
 * be made in both places. Appending does not run the check itself; that is left to the caller.
 */
#include "storage/results_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/date_time.h"
#include "storage/atomic_file.h"
#include "storage/number_forms.h"
#include "storage/posix_file.h"
#include "storage/text_codec.h"
#include "storage/write_error.h"

namespace storage {

namespace {

// Pads to two digits but never cuts: 7 gives "07" and 123 stays "123".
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
    // Both forms come from this one rounded count. 93784005 ms gives "1 2:3:4.5" in the second
    // form: one day, 2 h, 3 min, 4 s and 5 ms, the last unpadded. A difference that rounds to 0 ms
    // gets no sign.
    const auto totalMs =
        static_cast<std::int64_t>(std::llround((endTime - startTime) * engine::kMsPerDay));
    // Negating in unsigned arithmetic is defined even for the lowest 64-bit value, whose magnitude
    // has no signed form.
    const std::uint64_t ms =
        totalMs < 0 ? 0 - static_cast<std::uint64_t>(totalMs) : static_cast<std::uint64_t>(totalMs);
    const std::string sign = totalMs < 0 ? "-" : "";
    const auto days = static_cast<long double>(ms) / engine::kMsPerDay;
    // The division drops the smaller units and the modulus the larger ones: 26 whole hours % 24
    // leaves 2.
    const auto part = [&](std::uint64_t divisor, std::uint64_t modulus) {
        return std::to_string(ms / divisor % modulus);
    };
    return sign + formatFixed(days, 16) + "\t" + sign + std::to_string(ms / engine::kMsPerDay) +
           " " + part(3'600'000, 24) + ":" + part(60'000, 60) + ":" + part(1000, 60) + "." +
           part(1, 1000);
}

// Players count from 1, and i must be a valid index of the state's arrays; the caller bounds it.
std::string playerLine(const engine::GameState& s, int i) {
    std::string line = std::to_string(i) + ". " + s.PlayerNames[i] + ":\tErgebnis:\t" +
                       formatFixed(s.AllResult[i], 12);
    const engine::TMoveValues& v = s.MoveValues[i];
    // A random player's line ends here, without the weights.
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
    // The cast makes this a real division, so 7 moves in 2 games give 3,5 and not 3. It is the one
    // number in the block with a decimal comma.
    const long double average = static_cast<long double>(s.AllMoves) / s.GameNo;
    lines.push_back("Züge pro Spiel: \t" + formatFixed(average, 12, ',') + "\tZüge insgesamt:\t" +
                    std::to_string(s.AllMoves) + "\tSpiele insgesamt:\t" +
                    std::to_string(s.GameNo));
    lines.push_back("Dauer:\t" + duration(s.StartTime, endTime));
    // The bound keeps the index inside the arrays, though the header above prints PlayerCount as
    // it stands.
    for (int i = 1; i <= std::min(s.PlayerCount, engine::kMaxPlayers); ++i)
        lines.push_back(playerLine(s, i));
    lines.emplace_back();

    std::string block;
    // The line end is added to each line here, so the empty last entry becomes a bare CR LF that
    // sets this block off from the next.
    for (const std::string& line : lines) block += utf8ToCp1252(line) + "\r\n";
    return block;
}

void appendResultsLog(const std::string& path, const std::string& block) {
    const auto failed = [&path](std::string cause) {
        return WriteError("Die Ergebnisdatei " + path + " kann nicht geschrieben werden", path,
                          std::move(cause));
    };
    ignoreFileSizeSignal();
    // O_NONBLOCK: a FIFO without a reader is refused at once instead of hanging.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;
    bool created = false;
    // The first try goes without O_CREAT, and the second adds O_EXCL, so that created is true only
    // for a file made by this very call. The clean-up below deletes the file on the strength of
    // that flag and must never hit a log that was there before.
    int raw = ::open(path.c_str(), kFlags);
    if (raw < 0 && errno == ENOENT) {
        raw = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
        created = raw >= 0;
    }
    if (raw < 0) throw failed(systemReason(errno));
    FileDescriptor fd(raw);
    // Taken before the first write, st_size is the length to which a failed append is cut back.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw failed(systemReason(errno));
    if (!S_ISREG(st.st_mode)) throw failed("it is no regular file");
    // A block is appended whole or not at all: a refused write (a full disk, a size
    // limit) leaves the log as it was, so the next block never glues onto half a one,
    // and a log that this append created goes again.
    if (writeAll(fd.get(), block) && ::fsync(fd.get()) == 0 && fd.close()) return;
    // Saved first, because the clean-up calls below may overwrite errno; EIO stands in when no
    // cause was set.
    const int cause = errno != 0 ? errno : EIO;
    // If a log of 5000 bytes took 300 bytes of a block before the failure, it is cut back to 5000.
    // Once the descriptor is closed, the cut has to go by path.
    if (created)
        ::unlink(path.c_str());
    else if (fd.isOpen() ? ::ftruncate(fd.get(), st.st_size) : ::truncate(path.c_str(), st.st_size))
        throw failed(systemReason(cause) + "; the log may end in a cut block");
    throw failed(systemReason(cause));
}

std::string notResultsLogReason(std::string_view head) {
    if (head.empty()) return {};
    if (head.find('\0') != std::string_view::npos) return "it holds binary data";
    std::size_t start = 0;
    while (start < head.size()) {
        const std::size_t end = head.find('\n', start);
        // An unfinished last line is not judged, so a header without its LF does not count as
        // found.
        if (end == std::string_view::npos) break;  // the head may end in mid-line
        // The first test catches a line that is a lone LF; at the very start of head there is no
        // byte before it to look at.
        if (end == start || head[end - 1] != '\r') return "its lines do not end in CR LF";
        const std::string_view line = head.substr(start, end - 1 - start);
        if (line.starts_with(">>> ")) {
            // Counting starts after the four characters of ">>> ". In ">>> 4\t Spieler\t" it stops
            // at 5, and the rest must follow exactly; without a digit it stays at 4 and the line
            // is refused. The first line with this prefix decides, and later ones are not looked
            // at.
            std::size_t digits = 4;
            while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
            if (digits > 4 && line.substr(digits).starts_with("\t Spieler\t")) return {};
            return "its line \">>> ...\" is no series header";
        }
        start = end + 1;
    }
    return "no series header (\">>> N  Spieler\") among its first lines";
}

std::string notResultsLogFileReason(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen()) return errno == ENOENT ? "" : "it cannot be read: " + systemReason(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return "it is no regular file";
    std::string head(64 * 1024, '\0');
    std::size_t got = 0;
    // A read may return less than asked for, so the loop goes on until the buffer is full or the
    // file ends.
    while (got < head.size()) {
        const ssize_t n = ::read(fd.get(), head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return "it cannot be read: " + systemReason(errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Without this cut the unused zero bytes of the buffer would make a shorter file look like
    // binary data.
    head.resize(got);
    return notResultsLogReason(head);
}

}  // namespace storage
