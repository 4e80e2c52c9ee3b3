// The INI editor: any bytes parse; a valid UTF-8 file serialises to itself; the
// fast look-up agrees with the document's own; a set value reads back and leaves
// every other key's value as it was.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "storage/ini_document.h"
#include "storage/text_codec.h"

using namespace storage;

namespace {

// Names the harness asks for: a few fixed ones in varying case, and ones cut from
// the input itself so that names the file holds are found.
std::vector<std::string> namesFrom(std::string_view bytes) {
    std::vector<std::string> names = {"A", "a", "Games", "PLAYER", "k", "Name1", " x "};
    std::string current;
    for (const char c : bytes.substr(0, 256)) {
        if (c == '\n' || c == '\r' || c == '=' || c == '[' || c == ']') {
            if (!current.empty() && names.size() < 12) names.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return names;
}

// What the reader makes of a name the writer is given: names hold no blanks at
// their ends and nothing that ends a line, a head or a key.
bool usableName(const std::string& n) {
    if (n.empty() || n.front() == ' ' || n.front() == '\t' || n.back() == ' ' || n.back() == '\t')
        return false;
    if (n.find_first_of("=[]\r\n;") != std::string::npos) return false;
    return isValidUtf8(n);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniDocument doc = IniDocument::parse(bytes);
    const std::string serialized = doc.serialize();
    const IniText decoded = decodeIniText(bytes);
    if (!isValidUtf8(decoded.text)) std::abort();
    if (isValidUtf8(bytes.substr(decoded.byteOrderMark ? 3 : 0)) && serialized != bytes)
        std::abort();

    const IniValues values = IniValues::parse(bytes);
    const std::vector<std::string> names = namesFrom(bytes);
    for (const std::string& section : names)
        for (const std::string& key : names) {
            const auto fast = values.find(section, key);
            const auto slow = doc.value(section, key);
            if (fast.has_value() != slow.has_value() || (fast && *fast != *slow)) std::abort();
        }

    // One set: its value reads back (without surrounding blanks), every other key
    // keeps its value, and the file stays what the reader parsed.
    if (names.size() < 9) return 0;
    const std::string& section = names[7];
    const std::string& key = names[8];
    if (!usableName(section) || !usableName(key)) return 0;
    const std::string value = "v " + key + "\t";
    doc.set(section, key, value);
    const std::string after = doc.serialize();
    const IniValues reread = IniValues::parse(after);
    const auto got = reread.find(section, key);
    const std::string expected = toValidUtf8("v " + key);
    if (!got || *got != expected) std::abort();
    for (const std::string& s : names)
        for (const std::string& k : names) {
            if (sameName(s, section) && sameName(k, key)) continue;
            if (values.find(s, k) != reread.find(s, k)) std::abort();
        }
    return 0;
}
