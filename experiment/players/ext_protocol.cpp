/*
 * Reads and writes the text lines exchanged with an external player, keeping no state between
 * calls. Handshake lines go through readHandshakeLine, which gathers the player's name and options
 * in the caller's PlayerInfo until `ready` comes. A request is built with decideHead followed by
 * one appendDecision per board, and a line that comes back goes through readAnswer, which sorts it
 * into a verdict. The readers share one word splitter and report bad input through their return
 * value.
 */
#include "experiment/players/ext_protocol.h"

#include "experiment/core/number_text.h"

namespace experiment {

namespace {

// The line without a carriage return before its end.
std::string_view trimmed(std::string_view line) {
    // Only one carriage return goes, so a player that ends its lines with CR LF reads like one
    // that uses LF alone.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Splits off the first word (up to a space); `rest` keeps what follows the spaces after it.
std::string_view nextWord(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // Without a space, find gives npos: substr then takes everything and `rest` becomes empty.
    // From 'move 7 2 0' the word is 'move' and `rest` is '7 2 0'. Because the spaces after the
    // word go too, callers can take rest.empty() to mean that no word follows.
    const std::size_t end = rest.find(' ');
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return word;
}

// Leaves `out` untouched when numberOf finds no number, so the caller's initial value stands.
template <class Number>
bool wordNumber(std::string_view word, Number& out) {
    const std::optional<Number> n = numberOf<Number>(word);
    if (n) out = *n;
    return n.has_value();
}

// The line as a failure message shows it: printable, and short.
std::string shown(std::string_view line) {
    constexpr std::size_t kShown = 120;
    std::string out(line.substr(0, kShown));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return "'" + out + (line.size() > kShown ? "...'" : "'");
}

AnswerVerdict failed(FailureKind kind, std::string error) {
    return {AnswerVerdict::Kind::Failed, kind, std::move(error)};
}

}  // namespace

// Compares plain character ranges, so the locale plays no part. Neither ':' nor '=' can pass,
// which keeps a name unambiguous inside 'set.NAME=VALUE:'.
bool isOptionName(std::string_view name) noexcept {
    if (name.empty()) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

std::string_view failureName(FailureKind kind) noexcept {
    switch (kind) {
        case FailureKind::Start:
            return "start";
        case FailureKind::Stall:
            return "stall";
        case FailureKind::Disconnect:
            return "disconnect";
        case FailureKind::Illegal:
            return "illegal";
        case FailureKind::Garbage:
            return "garbage";
    }
    // Reached only by a value outside the enumerators; a new kind needs its own case above.
    return "?";
}

// `info` changes only once a line has passed its checks, so a refused line leaves it as it was.
std::string readHandshakeLine(std::string_view line, PlayerInfo& info) {
    line = trimmed(line);
    std::string_view rest = line;
    const std::string_view word = nextWord(rest);
    if (word == "info") return "";
    if (word == "id") {
        const std::string_view what = nextWord(rest);
        // The name is the whole remainder, spaces included. It may be given once, whereas a second
        // author line replaces the first.
        if (what == "name" && !rest.empty()) {
            if (!info.name.empty()) return "a second 'id name': " + shown(line);
            info.name = std::string(rest);
            return "";
        }
        if (what == "author") {
            info.author = std::string(rest);
            return "";
        }
        return shown(line) + " is not 'id name NAME' or 'id author TEXT'";
    }
    if (word == "option") {
        PlayerOption o;
        o.name = std::string(nextWord(rest));
        const std::string_view type = nextWord(rest);
        if (!isOptionName(o.name))
            return shown(line) + ": an option name is letters, digits, '_' and '-'";
        for (const PlayerOption& known : info.options)
            if (known.name == o.name) return "option '" + o.name + "' is declared twice";
        if (type == "int") {
            o.integer = true;
            const std::string_view fallback = nextWord(rest), low = nextWord(rest),
                                   high = nextWord(rest);
            // For 'option depth int 4 1 10' the default is 4 and the range 1..10, both ends
            // included. A further word after MAX is refused by rest.empty().
            std::int64_t value = 0;
            if (!wordNumber(fallback, value) || !wordNumber(low, o.low) ||
                !wordNumber(high, o.high) || !rest.empty() || o.low > o.high || value < o.low ||
                value > o.high)
                return shown(line) +
                       " is not 'option NAME int DEFAULT MIN MAX' with MIN <= " + "DEFAULT <= MAX";
            o.fallback = std::string(fallback);
        } else if (type == "text") {
            // A text default takes the rest of the line, so it may hold spaces or be empty.
            o.fallback = std::string(rest);
        } else {
            return shown(line) + ": an option's type is int or text";
        }
        info.options.push_back(std::move(o));
        return "";
    }
    if (word == "ready") {
        // Compared as text, so the version must be written exactly: '01' is refused, and so is a
        // word after it.
        if (rest != std::to_string(kProtocolVersion))
            return "the player speaks protocol version " + shown(rest) + "; this program speaks " +
                   std::to_string(kProtocolVersion);
        if (info.name.empty()) return "'ready' before 'id name NAME'";
        info.ready = true;
        return "";
    }
    return shown(line) + " does not belong to the handshake (id, option, ready)";
}

// A text option accepts every value. With an integer range of 1..10, '10' passes and '11' does
// not.
std::string optionValueError(const PlayerOption& option, std::string_view value) {
    if (!option.integer) return "";
    std::int64_t v = 0;
    if (!wordNumber(value, v) || v < option.low || v > option.high)
        return "option '" + option.name + "': " + shown(value) + " is not a whole number " +
               std::to_string(option.low) + ".." + std::to_string(option.high);
    return "";
}

// Fills the digits from the last backwards, four bits at a time. All 16 are written, so small keys
// keep their leading zeros: 42 gives '000000000000002a'.
std::string keyText(std::uint64_t key) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, key >>= 4) out[static_cast<std::size_t>(i)] = kDigits[key & 15];
    return out;
}

std::string decideHead(std::uint64_t id, std::int32_t count) {
    return "decide " + std::to_string(id) + " " + std::to_string(count);
}

// Begins with a space because it continues the line from decideHead: request 7 for two boards
// starts as 'decide 7 2' and then takes two such groups. The caller must append as many groups as
// the count it announced.
void appendDecision(std::string& line, std::int32_t board, std::uint64_t key,
                    const Position& position) {
    line += ' ';
    line += std::to_string(board);
    line += ' ';
    line += keyText(key);
    line += ' ';
    line += positionText(position);
}

AnswerVerdict readAnswer(std::string_view line, std::uint64_t id,
                         std::span<const std::int32_t> moveCounts,
                         std::span<std::int32_t> indexes) {
    line = trimmed(line);
    std::string_view rest = line;
    const std::string_view word = nextWord(rest);
    if (word == "info") return {AnswerVerdict::Kind::Info, {}, {}};
    const bool pong = moveCounts.empty();
    if (word != "move" && word != "pong")
        return failed(FailureKind::Garbage,
                      shown(line) + " is not a line of the protocol (awaiting '" +
                          (pong ? "pong " : "move ") + std::to_string(id) + "')");
    std::uint64_t answered = 0;
    if (!wordNumber(nextWord(rest), answered))
        return failed(FailureKind::Garbage,
                      shown(line) + ": no request number after '" + std::string(word) + "'");
    // An answer to an earlier request came too late: it is dropped, whatever it says.
    if (answered < id) return {AnswerVerdict::Kind::Stale, {}, {}};
    if (answered > id)
        return failed(FailureKind::Garbage,
                      shown(line) + " answers request " + std::to_string(answered) +
                          ", which was never made (awaiting " + std::to_string(id) + ")");
    // Comes after the number checks on purpose: while request 8 awaits a move, a late 'pong 7' has
    // already been dropped as stale, and only 'pong 8' fails here.
    if ((word == "pong") != pong)
        return failed(FailureKind::Garbage, shown(line) + " answers request " + std::to_string(id) +
                                                " with the wrong word (awaiting '" +
                                                (pong ? "pong" : "move") + "')");
    if (pong) {
        if (!rest.empty()) return failed(FailureKind::Garbage, shown(line) + ": words after pong");
        return {AnswerVerdict::Kind::Answer, {}, {}};
    }
    // Counts the accepted indexes and so names the decision the next one belongs to. With
    // moveCounts {3, 5}, 'move 8 2 4' fills in 2 and 4, while 'move 8 2 5' is illegal because the
    // second decision has moves 0..4.
    std::size_t given = 0;
    while (!rest.empty()) {
        const std::string_view index = nextWord(rest);
        std::int64_t value = 0;
        if (!wordNumber(index, value))
            return failed(FailureKind::Garbage,
                          shown(line) + ": " + shown(index.substr(0, 20)) + " is not a move index");
        // Must precede the range check, which reads moveCounts[given]. It also bounds the write to
        // `indexes`, provided that span is at least as long as moveCounts.
        if (given >= moveCounts.size())
            return failed(FailureKind::Illegal, shown(line) + ": more indexes than the " +
                                                    std::to_string(moveCounts.size()) +
                                                    " decisions asked");
        if (value < 0 || value >= moveCounts[given])
            return failed(FailureKind::Illegal, shown(line) + ": index " + std::to_string(value) +
                                                    " for decision " + std::to_string(given + 1) +
                                                    ", which has moves 0.." +
                                                    std::to_string(moveCounts[given] - 1));
        // The cast loses nothing, as the value is below a 32-bit count. Indexes written before a
        // later word fails stay in the caller's span, so they count only with an Answer verdict.
        indexes[given++] = static_cast<std::int32_t>(value);
    }
    // Surplus indexes were refused in the loop, so this catches too few, including none at all.
    if (given != moveCounts.size())
        return failed(FailureKind::Illegal, shown(line) + ": " + std::to_string(given) +
                                                " indexes for " +
                                                std::to_string(moveCounts.size()) + " decisions");
    return {AnswerVerdict::Kind::Answer, {}, {}};
}

}  // namespace experiment
