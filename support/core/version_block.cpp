/*
 * Writes version data into one block of bytes and finds single values in such a block.
 * buildVersionBlock appends the parts in layout order and patches the total size last;
 * queryVersionValue walks the same order through a Reader whose position only moves forward, so a
 * change to one must be mirrored in the other. Results point into the caller's block, not to a
 * copy, and last only as long as it does.
 */
#include "support/core/version_block.h"

#include <cstring>
#include <optional>

namespace support {

namespace {

constexpr char kMagic[4] = {'T', 'X', 'V', 'I'};
constexpr std::size_t kKeyLength = 8;
constexpr std::string_view kRootPath = "\\";
constexpr std::string_view kStringPrefix = "\\StringFileInfo\\";

void putWord(std::vector<unsigned char>& out, std::uint32_t value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

void putText(std::vector<unsigned char>& out, std::string_view text) {
    putWord(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Only A to Z are folded, whatever the locale; other bytes must match exactly. "040904b0" equals
// "040904B0".
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Reads a block front to back; every read checks the bytes that are left.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    std::optional<std::uint32_t> word() {
        if (left() < sizeof(std::uint32_t)) return std::nullopt;
        std::uint32_t value = 0;
        // Copied bytewise because texts of odd length leave later numbers at unaligned addresses.
        std::memcpy(&value, data_ + pos_, sizeof value);
        pos_ += sizeof value;
        return value;
    }
    // The next n bytes, or nothing when fewer are left.
    const unsigned char* bytes(std::size_t n) {
        // Comparing n with what is left, instead of adding it to the position, cannot overflow for
        // a huge length. Zero bytes succeed even at the end, so an empty text is not a failure.
        if (left() < n) return nullptr;
        const unsigned char* at = data_ + pos_;
        pos_ += n;
        return at;
    }
    std::optional<std::string_view> text() {
        auto length = word();
        if (!length) return std::nullopt;
        const unsigned char* at = bytes(*length);
        if (at == nullptr) return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(at), *length);
    }

private:
    // Cannot wrap below zero, as pos_ advances only after a check that the bytes are there.
    std::size_t left() const { return size_ - pos_; }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

std::vector<unsigned char> buildVersionBlock(const VersionData& data) {
    std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
    putWord(out, 0);  // total size, filled in at the end
    const auto* fixed = reinterpret_cast<const unsigned char*>(&data.fixed);
    out.insert(out.end(), fixed, fixed + sizeof data.fixed);
    putWord(out, static_cast<std::uint32_t>(data.tables.size()));
    for (const VersionStringTable& table : data.tables) {
        // The reader expects exactly eight characters per key, so longer ones are cut and "0409"
        // gets four spaces.
        std::string key = table.key.substr(0, kKeyLength);
        key.resize(kKeyLength, ' ');
        out.insert(out.end(), key.begin(), key.end());
        putWord(out, static_cast<std::uint32_t>(table.entries.size()));
        for (const auto& [name, value] : table.entries) {
            putText(out, name);
            putText(out, value);
            out.push_back('\0');
        }
    }
    const auto total = static_cast<std::uint32_t>(out.size());
    // The size is known only now. An empty VersionData gives 4 + 4 + 52 + 4 = 64 bytes; one table
    // with the single entry "A" = "1.0" adds 12 + 13, giving 89.
    std::memcpy(out.data() + sizeof kMagic, &total, sizeof total);
    return out;
}

bool queryVersionValue(const void* block, std::int32_t blockSize, std::string_view path,
                       const void*& value, std::int32_t& length) {
    if (block == nullptr || blockSize <= 0) return false;
    Reader in(static_cast<const unsigned char*>(block), static_cast<std::size_t>(blockSize));
    const unsigned char* magic = in.bytes(sizeof kMagic);
    auto total = in.word();
    if (magic == nullptr || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !total ||
        *total > static_cast<std::uint32_t>(blockSize)) {
        return false;
    }
    const unsigned char* fixed = in.bytes(sizeof(TVSFixedFileInfo));
    if (fixed == nullptr) return false;
    if (path == kRootPath) {
        value = fixed;
        length = sizeof(TVSFixedFileInfo);
        return true;
    }
    if (!path.starts_with(kStringPrefix)) return false;
    path.remove_prefix(kStringPrefix.size());
    // For "\StringFileInfo\040904B0\FileVersion" the key is "040904B0" and the name "FileVersion".
    // Only the first backslash splits, so a name may hold more of them.
    const std::size_t slash = path.find('\\');
    if (slash == std::string_view::npos) return false;
    const std::string_view wantedKey = path.substr(0, slash);
    const std::string_view wantedName = path.substr(slash + 1);

    auto tableCount = in.word();
    if (!tableCount) return false;
    for (std::uint32_t t = 0; t < *tableCount; ++t) {
        const unsigned char* key = in.bytes(kKeyLength);
        auto entryCount = in.word();
        if (key == nullptr || !entryCount) return false;
        const bool keyMatches = sameIgnoringCase(
            std::string_view(reinterpret_cast<const char*>(key), kKeyLength), wantedKey);
        // Entries of tables with another key are read too: their lengths vary, so the next table
        // can only be reached by passing them.
        for (std::uint32_t e = 0; e < *entryCount; ++e) {
            auto name = in.text();
            auto text = in.text();
            const unsigned char* terminator = in.bytes(1);
            if (!name || !text || terminator == nullptr || *terminator != '\0') return false;
            if (keyMatches && sameIgnoringCase(*name, wantedName)) {
                value = text->data();
                // Counts the null checked above: "1.0" gives 4, an empty text 1.
                length = static_cast<std::int32_t>(text->size() + 1);
                return true;
            }
        }
    }
    return false;
}

}  // namespace support
