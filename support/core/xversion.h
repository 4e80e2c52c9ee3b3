#pragma once
// Reads version data: the numeric file and product versions and the named texts of a
// string table ("LegalCopyright", "ProductName", ...).
//
// Linux keeps no version data in executables, so the program carries its own, made by
// the build from the project's version (see builtInVersionInfo). Where the data comes
// from is a seam: every operation can be given another VersionInfoSource. Nothing is
// reported on failure: a file without version data, a missing string table or key give
// an empty text (or false). The data is copied into an XGetMem block that is released
// with XFreeMem on every path.

#include <cstdint>
#include <string>

#include "support/core/version_block.h"

namespace support {

// Where version data comes from: a block in the format of version_block.h per file.
class VersionInfoSource {
public:
    virtual ~VersionInfoSource() = default;
    // Bytes of version data the file carries; 0 when it has none.
    virtual std::int32_t infoSize(const std::string& fileName) const = 0;
    // Copies the file's version data into buffer of size bytes; false on failure.
    virtual bool copyInfo(const std::string& fileName, void* buffer, std::int32_t size) const = 0;
};

// The program's own version data: the running executable (under any path naming that
// file) carries the block built from the project's version; every other file has none.
const VersionInfoSource& builtInVersionInfo();

// The data of the built-in block: file and product version from the project version,
// string table "040704E4" with "ProductName", "ProductVersion", "FileVersion" and
// "LegalCopyright".
VersionData builtInVersionData();

inline constexpr std::int32_t kFileVersion = 1;
inline constexpr std::int32_t kProductVersion = 2;
inline constexpr const char* kDefaultLangCP = "040704E4";

// Four unsigned decimal numbers joined by dots: the halves of ms, then those of ls.
std::string VersionToStr(std::uint32_t ms, std::uint32_t ls);

// Whether info was filled with the fixed part of the file's version data (info is left
// untouched otherwise).
bool GetFixedFileInfo(const VersionInfoSource& source, const std::string& fileName,
                      TVSFixedFileInfo& info);
bool GetFixedFileInfo(const std::string& fileName, TVSFixedFileInfo& info);

// The file version (kind 1) or product version (kind 2) of the running executable;
// empty for any other kind or without version data.
std::string GetAppVersion(const VersionInfoSource& source, std::int32_t kind);
std::string GetAppVersion(std::int32_t kind);

// GetAppVersion(2).
std::string GetProductVersion();

// The text named key of string table langCP ("040704E4" when empty) of the file, up to
// its first null character; empty when any of it is missing.
std::string GetFileVersionString(const VersionInfoSource& source, const std::string& fileName,
                                 const std::string& langCP, const std::string& key);
std::string GetFileVersionString(const std::string& fileName, const std::string& langCP,
                                 const std::string& key);

// GetFileVersionString on the running executable.
std::string GetAppVersionString(const VersionInfoSource& source, const std::string& langCP,
                                const std::string& key);
std::string GetAppVersionString(const std::string& langCP, const std::string& key);

}  // namespace support
