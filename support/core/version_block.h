#pragma once
// The version data a file carries, as one block of bytes: a fixed part with the numeric
// file and product versions and string tables of named texts, one table per language
// and code page key. The block is read in place, through a path, the way the version
// reader asks for it; a damaged block gives nothing rather than reading beyond its end.
//
// Layout, all numbers 32-bit unsigned in native (little-endian) order:
//   "TXVI"  total size  fixed part (52 bytes)  table count
//   per table: key (8 characters)  entry count
//     per entry: name length, name, value length, value, one null character

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace support {

// The fixed part (52 bytes). Each version is four 16-bit numbers: the high and low
// halves of the MS word, then those of the LS word.
struct TVSFixedFileInfo {
    std::uint32_t dwSignature = 0;
    std::uint32_t dwStrucVersion = 0;
    std::uint32_t dwFileVersionMS = 0;
    std::uint32_t dwFileVersionLS = 0;
    std::uint32_t dwProductVersionMS = 0;
    std::uint32_t dwProductVersionLS = 0;
    std::uint32_t dwFileFlagsMask = 0;
    std::uint32_t dwFileFlags = 0;
    std::uint32_t dwFileOS = 0;
    std::uint32_t dwFileType = 0;
    std::uint32_t dwFileSubtype = 0;
    std::uint32_t dwFileDateMS = 0;
    std::uint32_t dwFileDateLS = 0;
};
static_assert(sizeof(TVSFixedFileInfo) == 52);

struct VersionStringTable {
    std::string key;  // eight hexadecimal digits: language, then code page
    std::vector<std::pair<std::string, std::string>> entries;  // name, value
};

struct VersionData {
    TVSFixedFileInfo fixed;
    std::vector<VersionStringTable> tables;
};

// The block of bytes that carries data.
std::vector<unsigned char> buildVersionBlock(const VersionData& data);

// Looks up path in a block: "\" gives the fixed part (length 52), and
// "\StringFileInfo\" + key + "\" + name a null-terminated text (length in characters,
// the null included). Key and name are matched without regard to ASCII case.
// False when the block is damaged or the path names nothing in it.
bool queryVersionValue(const void* block, std::int32_t blockSize, std::string_view path,
                       const void*& value, std::int32_t& length);

}  // namespace support
