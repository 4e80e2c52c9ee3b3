/*
 * Writes and reads checkpoints as lines of text: a head naming the kind and format version, the
 * run's settings as name=value, the state, and a checksum line over everything before it. A
 * growing checkpoint gets a further checksum line with every append, and each one also covers the
 * earlier ones. Reading goes the same way in order: the head, then the checksums, then the
 * settings against those of the present run, and only then is the state handed out. Writer and
 * reader must hash exactly the same bytes, line breaks included.
 */
#include "experiment/core/checkpoint_format.h"

#include <algorithm>
#include <cstdio>

#include "experiment/core/number_text.h"

namespace experiment {

namespace {

constexpr std::string_view kChecksum = "checksum=";
constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ULL;

// FNV-1a, which takes the bytes one after another, so hashing a text in pieces, each starting from
// the hash of the last, gives the same result as hashing it whole. Both append() and checked()
// rely on that.
std::uint64_t fnv(std::uint64_t hash, std::string_view bytes) noexcept {
    for (const char c : bytes) {
        // Without the cast a char above 127 would be sign-extended where char is signed, and the
        // checksum would differ between machines.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string checksumLine(std::uint64_t hash) {
    // The line takes 26 characters (9 for the name, 16 digits, the line break) and the closing
    // zero.
    char line[40];
    std::snprintf(line, sizeof line, "checksum=%016llx\n", static_cast<unsigned long long>(hash));
    return line;
}

std::string headOf(const CheckpointKind& kind) {
    return "tessarix-batch " + std::string(kind.name) + " checkpoint " +
           std::to_string(kind.version);
}

// A line break in a value (a player's name) would end the line early.
std::string oneLine(std::string value) {
    // The backslash is doubled too, so that a real line break and a typed backslash followed by n
    // stay different values.
    std::string out;
    for (const char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

struct Line {
    std::string_view text;
    bool whole = true;  // ended by a line break
};

// The texts are views into `bytes`. A closing line break starts no further line: "a\n" gives one
// whole line, "a\nb" gives a whole one and an unfinished one.
std::vector<Line> linesOf(std::string_view bytes) {
    std::vector<Line> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back({bytes, false});
            break;
        }
        lines.push_back({bytes.substr(0, end), true});
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

// Why the head is not that of `kind`, or empty.
std::string headProblem(std::string_view line, const CheckpointKind& kind) {
    const std::string want = headOf(kind);
    if (line == want) return {};
    constexpr std::string_view program = "tessarix-batch ";
    constexpr std::string_view marker = " checkpoint ";
    const std::size_t at = line.find(marker);
    // The last test also guards the subtraction below: in "tessarix-batch checkpoint 1" the marker
    // starts at 14, before the 15 characters of the program name end, and the length would wrap
    // around.
    if (!line.starts_with(program) || at == std::string_view::npos || at <= program.size())
        return "it is no " + std::string(kind.what);
    const std::string_view name = line.substr(program.size(), at - program.size());
    const std::string_view version = line.substr(at + marker.size());
    if (name != kind.name)
        return "it is no " + std::string(kind.what) + " but a " + std::string(name) + " checkpoint";
    if (version.empty() || version.size() > 9 ||
        !std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "it is no " + std::string(kind.what);
    return "it is a " + std::string(kind.what) + " of format version " + std::string(version) +
           "; this program reads version " + std::to_string(kind.version);
}

struct Checked {
    std::vector<std::string_view> lines;  // after the head, checksum lines left out
    std::string error;
};

// The lines of a checkpoint of `kind` whose checksums hold, or why not.
Checked checked(std::string_view bytes, const CheckpointKind& kind) {
    Checked out;
    const std::vector<Line> lines = linesOf(bytes);
    if (lines.empty()) return {{}, "it is no " + std::string(kind.what) + " (it is empty)"};
    if (std::string problem = headProblem(lines[0].text, kind); !problem.empty())
        return {{}, problem};
    if (!lines[0].whole) return {{}, "it is cut short (it has no checksum line)"};
    std::uint64_t hash = fnv(kFnvStart, lines[0].text);
    hash = fnv(hash, "\n");
    // Lines wait here until a checksum line that covers them has matched; only then do they go to
    // the result.
    std::vector<std::string_view> pending;
    std::size_t sealedLines = 0;  // of the file, up to and with the last checksum line
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // A checksum line without its line break counts as the cut end of a write, not as damage.
        // No setting or state line may begin with "checksum=", since it would be taken for a
        // checksum here.
        if (line.text.starts_with(kChecksum) && line.whole) {
            const std::string want = checksumLine(hash);
            if (std::string(line.text) + "\n" != want)
                return {{},
                        "it is damaged or was edited (its checksum at line " +
                            std::to_string(i + 1) + " does not match what it holds)"};
            out.lines.insert(out.lines.end(), pending.begin(), pending.end());
            pending.clear();
            sealedLines = i + 1;
        } else {
            pending.push_back(line.text);
        }
        // The checksum line itself is hashed as well, but only after it was compared, just as
        // append() does it.
        hash = fnv(hash, line.text);
        if (line.whole) hash = fnv(hash, "\n");
    }
    if (sealedLines == 0) return {{}, "it is cut short or damaged (it has no checksum line)"};
    // What follows the last checksum in a growing one is the cut end of an append: no
    // checksum vouches for it, so it is left out and played again.
    if (sealedLines < lines.size() && !kind.grows)
        return {{}, "it is damaged or was edited (lines after its checksum)"};
    return out;
}

}  // namespace

CheckpointKey& CheckpointKey::add(std::string name, std::string value) {
    return add(std::move(name), std::move(value), {});
}

CheckpointKey& CheckpointKey::add(std::string name, std::string value, std::string changed) {
    // `changed` is not escaped because it appears only in the message of readCheckpoint, never in
    // the file. The order of the calls is the order of the lines, and reading expects the same
    // one.
    settings_.push_back({oneLine(std::move(name)), oneLine(std::move(value)), std::move(changed)});
    return *this;
}

CheckpointKey& CheckpointKey::addTable(const RunConfig& c) {
    return add("players", std::to_string(c.players))
        .add("scoring", c.placement ? "placement" : "win")
        .add("rotate", c.rotate ? "1" : "0")
        .add("common-dice", c.commonDice ? "1" : "0");
}

CheckpointKey& CheckpointKey::addContentOf(const Strategy& s) {
    if (!s.kind) return *this;
    const std::string text = s.kind->text(), identity = s.kind->identity();
    if (identity == text) return *this;
    // Stored names are escaped, so the name is escaped before the search; a strategy that sits at
    // several seats then adds its line once.
    const std::string name = oneLine("content of " + text);
    for (const Setting& setting : settings_)
        if (setting.name == name) return *this;
    return add("content of " + text, identity, "the model of " + text + " changed");
}

CheckpointKey& CheckpointKey::addContentOf(const std::vector<Strategy>& strategies) {
    for (const Strategy& s : strategies) addContentOf(s);
    return *this;
}

std::string CheckpointKey::text() const {
    std::string text;
    for (const Setting& s : settings_) text += s.name + "=" + s.value + "\n";
    return text;
}

// `before` must end with a line break, or the checksum would be glued to its last line and not be
// found when read.
std::string sealed(std::string before) {
    const std::uint64_t hash = fnv(kFnvStart, before);
    return before + checksumLine(hash);
}

std::string checkpointText(const CheckpointKind& kind, const CheckpointKey& key,
                           const std::vector<std::string>& state) {
    std::string text = headOf(kind) + "\n" + key.text();
    // State lines are written as they are, so one holding a line break would be read back as two.
    for (const std::string& line : state) text += line + "\n";
    return sealed(std::move(text));
}

// hash_ is computed from text_, so text_ has to be declared before it in the class. Until the
// first append there is no checksum line, and reading the text would report it as cut short.
GrowingCheckpoint::GrowingCheckpoint(const CheckpointKind& kind, const CheckpointKey& key)
    : text_(headOf(kind) + "\n" + key.text()), hash_(fnv(kFnvStart, text_)) {}

void GrowingCheckpoint::append(const std::vector<std::string>& lines) {
    const std::size_t from = text_.size();
    for (const std::string& line : lines) text_ += line + "\n";
    // Only the new lines are hashed, going on from the hash of all the text before them, so the
    // cost of an append's hashing does not grow with the file.
    hash_ = fnv(hash_, std::string_view(text_).substr(from));
    const std::string seal = checksumLine(hash_);
    text_ += seal;
    hash_ = fnv(hash_, seal);
}

CheckpointBody readCheckpoint(std::string_view bytes, const CheckpointKind& kind,
                              const CheckpointKey& key) {
    const Checked file = checked(bytes, kind);
    if (!file.error.empty()) return {std::nullopt, file.error};
    const std::vector<std::string_view>& lines = file.lines;
    std::size_t at = 0;
    for (const CheckpointKey::Setting& want : key.settings()) {
        const std::string prefix = want.name + "=";
        if (at >= lines.size() || !lines[at].starts_with(prefix))
            return {std::nullopt,
                    "it is damaged (no " + want.name + " at line " + std::to_string(at + 2) + ")"};
        const std::string_view there = lines[at].substr(prefix.size());
        if (there != want.value)
            return {std::nullopt, "it was written for another " + std::string(kind.run) + ": " +
                                      (want.changed.empty() ? want.name + " " + std::string(there) +
                                                                  " there, " + want.value + " here"
                                                            : want.changed)};
        ++at;
    }
    // Copied into strings of their own, so the state outlives `bytes`.
    std::vector<std::string> state(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end());
    return {std::move(state), {}};
}

std::optional<std::string> checkpointSetting(std::string_view bytes, const CheckpointKind& kind,
                                             std::string_view name) {
    const Checked file = checked(bytes, kind);
    if (!file.error.empty()) return std::nullopt;
    // State lines are searched too, but the settings stand before them and the first match wins.
    // The value comes back in its escaped form.
    for (const std::string_view line : file.lines)
        if (const auto value = checkpointValue(line, name)) return std::string(*value);
    return std::nullopt;
}

std::optional<std::vector<std::int64_t>> checkpointNumbers(std::string_view line,
                                                           bool signedValues) {
    std::optional<std::vector<std::int64_t>> numbers = numbersOf<std::int64_t>(line, ' ');
    // One negative number refuses the whole line, not just that number.
    if (numbers && !signedValues)
        for (const std::int64_t n : *numbers)
            if (n < 0) return std::nullopt;
    return numbers;
}

std::optional<std::string_view> checkpointValue(std::string_view line, std::string_view name) {
    // The length test comes first so that the index after the name is within the line. "players=6"
    // does not match the name "play", whose next character is "e"; "players=" gives an empty
    // value, which is not the same as none.
    if (line.size() <= name.size() || !line.starts_with(name) || line[name.size()] != '=')
        return std::nullopt;
    return line.substr(name.size() + 1);
}

}  // namespace experiment
