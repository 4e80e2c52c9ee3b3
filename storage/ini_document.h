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
#include <vector>

namespace storage {

class IniDocument {
public:
    IniDocument() = default;
    // The file's bytes: UTF-8 when they are valid UTF-8 (a leading byte-order mark
    // is kept aside), Windows-1252 otherwise (converted to UTF-8). Lines may end
    // in CR LF or LF; the last one may have no end.
    static IniDocument parse(std::string_view bytes);
    // The file's bytes: UTF-8, every line with the end it had.
    std::string serialize() const;

    // The value of the key in the section of the file's bytes (read as parse reads
    // them), or nothing when either is missing. Scans the bytes without building a
    // document: the settings read looks up some 300 keys one file read each.
    static std::optional<std::string> find(std::string_view bytes, std::string_view section,
                                           std::string_view key);

    // Sets the key's value: in place when the key exists (the line keeps what stands
    // up to the "=" and the blanks after it), else as a new line after the last
    // entry of the section (right after its head when it has none), else in a new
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

}  // namespace storage
