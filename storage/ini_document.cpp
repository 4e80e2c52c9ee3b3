/*
 * Parses INI bytes into two forms: IniDocument keeps every line so that a file can be edited and
 * written back, IniValues keeps only a hash map of values for look-ups. Both decode with
 * decodeIniText, split with forEachIniLine and classify lines with sectionName and entryOf, which
 * is what keeps their answers alike. IniDocument holds no index: it finds sections and keys afresh
 * from its lines at every call, so an insertion leaves nothing else to update.
 */
#include "storage/ini_document.h"

#include <cassert>
#include <unordered_set>

#include "storage/text_codec.h"

namespace storage {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text and must not outlive it; an all-blank line gives an
// empty view.
std::string_view trim(std::string_view s) noexcept {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds A to Z only, whatever the locale, so the bytes of a UTF-8 umlaut pass unchanged and "Ä"
// and "ä" stay different names.
char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The section name of a head line, or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line) noexcept {
    line = trim(line);
    if (!line.starts_with('[')) return std::nullopt;
    line.remove_prefix(1);
    // Without a "]" find gives npos and substr takes the rest, so "[ Main ] x" and "[Main" both
    // name "Main". "[]" gives an empty name, which is still a head and ends the section before it.
    return trim(line.substr(0, line.find(']')));
}

struct Entry {
    std::string_view key;
    // Counted in the untrimmed line, since callers cut the value out of that same line: 4 in "  a
    // = 1", where the trimmed text would give 2.
    std::size_t equals;  // position of the "=" in the line
};

std::optional<Entry> entryOf(std::string_view line) noexcept {
    const std::string_view content = trim(line);
    if (content.starts_with('[') || content.starts_with(';')) return std::nullopt;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return Entry{trim(line.substr(0, equals)), equals};
}

}  // namespace

IniText decodeIniText(std::string_view bytes) {
    IniText decoded;
    // The mark has to go before the lines are split: blanks are all that trim removes, so a head
    // behind the mark would not begin with "[" and its section would be lost.
    decoded.byteOrderMark = bytes.starts_with(kByteOrderMark);
    if (decoded.byteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    decoded.text = isValidUtf8(bytes) ? std::string(bytes) : cp1252ToUtf8(bytes);
    return decoded;
}

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    const IniText decoded = decodeIniText(bytes);
    doc.byteOrderMark_ = decoded.byteOrderMark;
    // The views point into the local decoded text, so each line is stored as its own copy.
    forEachIniLine(decoded.text, [&](std::string_view text, std::string_view end) {
        doc.lines_.push_back({std::string(text), std::string(end)});
    });
    return doc;
}

// Writes the decoded text, so a file read as Windows-1252 becomes UTF-8 at its first save.
std::string IniDocument::serialize() const {
    std::string out;
    if (byteOrderMark_) out += kByteOrderMark;
    for (const Line& line : lines_) {
        out += line.text;
        out += line.end;
    }
    return out;
}

std::optional<IniDocument::Range> IniDocument::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i].text);
        if (!name || !sameName(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && !sectionName(lines_[end].text)) ++end;
        // The head is at begin - 1, which set relies on. For the lines "[a]", "x=1", "[b]",
        // section a gives {1, 2} and b the empty range {3, 3}.
        return Range{i + 1, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(const Range& range, std::string_view key) const {
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const auto entry = entryOf(lines_[i].text);
        // The index counts from the start of lines_, not of the range, and holds until a line is
        // inserted.
        if (entry && sameName(entry->key, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    const auto range = findSection(section);
    if (!range) return std::nullopt;
    const auto line = findKey(*range, key);
    if (!line) return std::nullopt;
    const std::string& text = lines_[*line].text;
    // findKey returns only lines that have a "=", so find cannot fail here. The first one splits
    // the line: "a=b=c" gives "b=c".
    return std::string(trim(std::string_view(text).substr(text.find('=') + 1)));
}

// A lone CR ends only the last line; a file whose one line ends so is taken as a
// cut-off CR LF file.
std::string IniDocument::newLineEnd() const {
    for (const Line& line : lines_)
        if (!line.end.empty()) return line.end == "\r" ? "\r\n" : line.end;
    return "\n";
}

// A line is about to follow the last one: a lone CR would no longer end it.
void IniDocument::endLastLine() {
    if (lines_.empty()) return;
    std::string& end = lines_.back().end;
    if (end.empty()) end = newLineEnd();
    if (end == "\r") end = "\r\n";
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    // A "]" would cut the name short when read back, so findSection would miss it and every set
    // would append another section; a "=" in the key would do the same to the entry.
    assert(!section.empty() && section.find_first_of("]\r\n") == std::string_view::npos);
    assert(!key.empty() && key.find_first_of("=\r\n") == std::string_view::npos);
    std::string clean = toValidUtf8(value);
    for (char& c : clean)
        if (c == '\r' || c == '\n') c = ' ';

    const std::string end = newLineEnd();
    const auto range = findSection(section);
    if (!range) {
        // This must come before the new lines are added, while the old last line is still
        // lines_.back(). "[a]\nx=1" with y=2 set in b becomes "[a]\nx=1\n\n[b]\ny=2\n".
        endLastLine();
        if (!lines_.empty() && !trim(lines_.back().text).empty()) lines_.push_back({"", end});
        lines_.push_back({"[" + std::string(section) + "]", end});
        lines_.push_back({std::string(key) + "=" + clean, end});
        return;
    }
    if (const auto existing = findKey(*range, key)) {
        // The old value goes with every blank around it: a value that brings its own
        // leading blank (the scientific form of a date-time) must not gain one more
        // at every save.
        std::string& text = lines_[*existing].text;
        text.replace(text.find('=') + 1, std::string::npos, clean);
        return;
    }
    // A head precedes every range, so begin is at least 1. Taking the last entry leaves trailing
    // blank lines and comments below the new key: in "[a]", "x=1", "", "[b]" it goes in at index
    // 2.
    std::size_t after = range->begin - 1;  // the head
    for (std::size_t i = range->begin; i < range->end; ++i)
        if (entryOf(lines_[i].text)) after = i;
    // An empty end or a lone CR occurs only on the file's last line, and the new entry would
    // otherwise run on behind it. The reference is used up before insert, which may move the
    // lines.
    std::string& afterEnd = lines_[after].end;
    if (afterEnd.empty()) afterEnd = end;
    if (afterEnd == "\r") afterEnd = "\r\n";
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after) + 1,
                  Line{std::string(key) + "=" + clean, end});
}

namespace {

// The separator keeps pairs apart that would join to the same text, such as "ab" + "c" and "a" +
// "bc". Folding must match sameName, or find and IniDocument::value would disagree.
std::string lookUpName(std::string_view section, std::string_view key) {
    std::string name;
    name.reserve(section.size() + 1 + key.size());
    for (const char c : section) name += lower(c);
    name += '\n';
    for (const char c : key) name += lower(c);
    return name;
}

}  // namespace

IniValues IniValues::parse(std::string_view bytes) {
    IniValues values;
    const IniText decoded = decodeIniText(bytes);
    std::unordered_set<std::string> sectionsSeen;
    std::string_view section;
    // Starts false, so entries before the first head are dropped.
    bool counts = false;  // in the first occurrence of its section
    forEachIniLine(decoded.text, [&](std::string_view line, std::string_view) {
        if (const auto name = sectionName(line)) {
            section = *name;
            // insert reports false for a section seen before, which switches its entries off:
            // "[a]", "x=1", "[A]", "y=2" holds x but no y.
            counts = sectionsSeen.insert(lookUpName(section, "")).second;
        } else if (counts) {
            // try_emplace leaves an existing value alone, so the first of two equal keys wins.
            if (const auto entry = entryOf(line))
                values.values_.try_emplace(lookUpName(section, entry->key),
                                           trim(line.substr(entry->equals + 1)));
        }
    });
    return values;
}

std::optional<std::string_view> IniValues::find(std::string_view section,
                                                std::string_view key) const {
    const auto found = values_.find(lookUpName(section, key));
    if (found == values_.end()) return std::nullopt;
    // The view points into the map and is valid only while this IniValues lives unchanged.
    return std::string_view(found->second);
}

}  // namespace storage
