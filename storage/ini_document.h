#pragma once
// An INI file held in memory as its lines, so that a change touches one line and
// every other byte stays as it was.
//
// What the lines mean:
// - A line whose first non-blank character is "[" opens a section; its name is
//   the text up to the next "]" (or the line's end), without surrounding blanks.
// - A line whose first non-blank character is ";" is a comment.
// - Any other line with "=" is an entry: the key is the text before the first
//   "=", the value the text after it, both without surrounding blanks and tabs
//   (so a value cannot begin or end with a blank). The value is taken whole:
//   quotes and ";" in it are part of it.
// - Every other line (blank, no "=", before the first section) is kept and
//   otherwise ignored.
// Section and key names match without regard to ASCII letter case. Where a
// section stands twice only its first occurrence counts, and within it the
// first entry of a key.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace storage {

// The text of an INI file's bytes: a leading UTF-8 byte-order mark set aside (it
// is no part of the first line, whatever the rest holds), then the rest as UTF-8
// when it is valid UTF-8 and as Windows-1252 otherwise, converted to UTF-8.
struct IniText {
    bool byteOrderMark = false;
    std::string text;
};
IniText decodeIniText(std::string_view bytes);

// Calls line(text, end) for every line of decoded INI text, in order: `end` is
// "\r\n" or "\n", or "" for a last line without an end, or "\r" for a last line
// that ends in a lone CR. A CR elsewhere is part of its line.
template <class LineFn>
void forEachIniLine(std::string_view text, LineFn&& line) {
    while (!text.empty()) {
        const auto newline = text.find('\n');
        if (newline == std::string_view::npos) {
            if (text.ends_with('\r'))
                line(text.substr(0, text.size() - 1), std::string_view("\r"));
            else
                line(text, std::string_view());
            return;
        }
        const bool crlf = newline > 0 && text[newline - 1] == '\r';
        line(text.substr(0, crlf ? newline - 1 : newline),
             crlf ? std::string_view("\r\n") : std::string_view("\n"));
        text.remove_prefix(newline + 1);
    }
}

class IniDocument {
public:
    IniDocument() = default;
    // The file's bytes, decoded as decodeIniText does. Lines may end in CR LF or LF;
    // the last one may have no end, or a lone CR.
    static IniDocument parse(std::string_view bytes);
    // The file's bytes: UTF-8 behind the byte-order mark if the file had one, every
    // line with the end it had.
    std::string serialize() const;

    // The key's value, or nothing when the section or the key is missing. A linear
    // scan; IniValues answers many look-ups faster.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Sets the key's value: in place when the key exists (the line keeps what stands
    // up to and including the "=", and the value replaces all that followed), else as a new line
    // after the last entry of the section (right after its head when it has none), else in a new
    // section at the end of the file, after a blank line. New lines end as the
    // file's first line does (LF in a file without line ends). A line break in the
    // value becomes a blank, and a value that is not valid UTF-8 is read as
    // Windows-1252, so no value can break the file's layout or encoding.
    void set(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Line {
        std::string text;  // without its end
        std::string end;   // "", "\n" or "\r\n"
    };

    // [first line of the section's body, one past its last line), or nothing.
    struct Range {
        std::size_t begin, end;
    };
    std::optional<Range> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const Range& range, std::string_view key) const;
    std::string newLineEnd() const;
    void endLastLine();

    bool byteOrderMark_ = false;
    std::vector<Line> lines_;
};

// The values of an INI file, read once for many look-ups: the lines mean what they
// mean to IniDocument, and find gives what IniDocument::value would.
class IniValues {
public:
    IniValues() = default;
    static IniValues parse(std::string_view bytes);
    // The key's value, or nothing when the section or the key is missing.
    std::optional<std::string_view> find(std::string_view section, std::string_view key) const;

private:
    // Section and key names in lower case, joined by a line feed (which neither holds).
    std::unordered_map<std::string, std::string> values_;
};

}  // namespace storage
