#include "storage/ini_document.h"

#include <cassert>

#include "storage/text_codec.h"

namespace storage {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) noexcept {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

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
    return trim(line.substr(0, line.find(']')));
}

struct Entry {
    std::string_view key;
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

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    std::string text;
    if (isValidUtf8(bytes)) {
        doc.byteOrderMark_ = bytes.starts_with(kByteOrderMark);
        if (doc.byteOrderMark_) bytes.remove_prefix(kByteOrderMark.size());
        text = bytes;
    } else {
        text = cp1252ToUtf8(bytes);
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const auto newline = text.find('\n', start);
        if (newline == std::string::npos) {
            doc.lines_.push_back({text.substr(start), ""});
            break;
        }
        const bool crlf = newline > start && text[newline - 1] == '\r';
        const std::size_t textEnd = crlf ? newline - 1 : newline;
        doc.lines_.push_back({text.substr(start, textEnd - start), crlf ? "\r\n" : "\n"});
        start = newline + 1;
    }
    return doc;
}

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
        return Range{i + 1, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(const Range& range, std::string_view key) const {
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const auto entry = entryOf(lines_[i].text);
        if (entry && sameName(entry->key, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::find(std::string_view bytes, std::string_view section,
                                             std::string_view key) {
    std::string converted;
    if (isValidUtf8(bytes)) {
        if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    } else {
        converted = cp1252ToUtf8(bytes);
        bytes = converted;
    }
    bool inSection = false;
    while (!bytes.empty()) {
        const auto newline = bytes.find('\n');
        std::string_view line = bytes.substr(0, newline);
        bytes.remove_prefix(newline == std::string_view::npos ? bytes.size() : newline + 1);
        if (newline != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (const auto name = sectionName(line)) {
            if (inSection) return std::nullopt;  // only the first occurrence counts
            inSection = sameName(*name, section);
        } else if (inSection) {
            const auto entry = entryOf(line);
            if (entry && sameName(entry->key, key))
                return std::string(trim(line.substr(entry->equals + 1)));
        }
    }
    return std::nullopt;
}

std::string IniDocument::newLineEnd() const {
    for (const Line& line : lines_)
        if (!line.end.empty()) return line.end;
    return "\n";
}

void IniDocument::endLastLine() {
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = newLineEnd();
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    assert(!section.empty() && section.find_first_of("]\r\n") == std::string_view::npos);
    assert(!key.empty() && key.find_first_of("=\r\n") == std::string_view::npos);
    std::string clean = toValidUtf8(value);
    for (char& c : clean)
        if (c == '\r' || c == '\n') c = ' ';

    const std::string end = newLineEnd();
    const auto range = findSection(section);
    if (!range) {
        endLastLine();
        if (!lines_.empty() && !trim(lines_.back().text).empty()) lines_.push_back({"", end});
        lines_.push_back({"[" + std::string(section) + "]", end});
        lines_.push_back({std::string(key) + "=" + clean, end});
        return;
    }
    if (const auto existing = findKey(*range, key)) {
        std::string& text = lines_[*existing].text;
        std::size_t valueStart = text.find('=') + 1;
        while (valueStart < text.size() && isBlank(text[valueStart])) ++valueStart;
        text.replace(valueStart, std::string::npos, clean);
        return;
    }
    std::size_t after = range->begin - 1;  // the head
    for (std::size_t i = range->begin; i < range->end; ++i)
        if (entryOf(lines_[i].text)) after = i;
    if (lines_[after].end.empty()) lines_[after].end = end;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after) + 1,
                  Line{std::string(key) + "=" + clean, end});
}

}  // namespace storage
