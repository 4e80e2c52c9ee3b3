/*
 * Serves version numbers and named texts out of a version block that the program builds in memory
 * from build-time macros. A lookup asks a VersionInfoSource for the size, has the block copied
 * into a temporary buffer, finds a value by its path there and copies that value out before the
 * buffer goes. The overloads without a source use the built-in one, which answers only for the
 * running executable. Failure at any step ends as false or an empty string.
 */
#include "support/core/xversion.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "support/core/executable_path.h"
#include "support/core/version_data.h"
#include "support/core/xmemory.h"

namespace support {

namespace {

// Packs two 16-bit halves into one word, so words(1, 2) gives 0x00010002. The masks drop higher
// bits: a low part of 0x10000 becomes 0 instead of spilling into the high half.
constexpr std::uint32_t words(std::uint32_t high, std::uint32_t low) {
    return (high & 0xFFFFu) << 16 | (low & 0xFFFFu);
}

// Builds its block once, at construction, and afterwards only reads it. Both overrides check the
// file name for themselves, so copyInfo also refuses a foreign file when infoSize was not called
// first.
class BuiltInSource final : public VersionInfoSource {
public:
    BuiltInSource() : block_(buildVersionBlock(builtInVersionData())) {}

    std::int32_t infoSize(const std::string& fileName) const override {
        return isOwnExecutable(fileName) ? static_cast<std::int32_t>(block_.size()) : 0;
    }

    bool copyInfo(const std::string& fileName, void* buffer, std::int32_t size) const override {
        // A larger buffer is accepted, but only the block's own bytes are written; the rest of it
        // stays as it was.
        if (buffer == nullptr || !isOwnExecutable(fileName) ||
            size < static_cast<std::int32_t>(block_.size())) {
            return false;
        }
        std::memcpy(buffer, block_.data(), block_.size());
        return true;
    }

private:
    static bool isOwnExecutable(const std::string& fileName) {
        const std::string own = runningExecutablePath();
        if (own.empty() || fileName.empty()) return false;
        std::error_code error;
        // Compares the files themselves rather than the spelling of their paths, so a relative
        // path or a symbolic link to the executable matches too. The error_code overload makes a
        // file that does not exist count as "not ours" instead of throwing.
        return std::filesystem::equivalent(fileName, own, error) && !error;
    }

    std::vector<unsigned char> block_;
};

// Holds the version data of one file in an XGetMem block for the length of one call.
class VersionBuffer {
public:
    VersionBuffer(const VersionInfoSource& source, const std::string& fileName) {
        size_ = source.infoSize(fileName);
        if (size_ <= 0) return;
        XGetMem(data_, size_);
        loaded_ = source.copyInfo(fileName, data_, size_);
    }
    ~VersionBuffer() { XFreeMem(data_); }
    // The destructor frees data_, so a copy would release the same block twice.
    VersionBuffer(const VersionBuffer&) = delete;
    VersionBuffer& operator=(const VersionBuffer&) = delete;

    // The value at path, or nothing (length 0) when the data or the path is missing.
    const void* query(std::string_view path, std::int32_t& length) const {
        const void* value = nullptr;
        length = 0;
        // loaded_ is tested first so that a buffer that was never filled is not parsed. The
        // pointer returned below leads into data_ and is valid only while this object lives, which
        // is why callers copy the value out before they return.
        if (!loaded_ || !queryVersionValue(data_, size_, path, value, length) || length <= 0) {
            length = 0;
            return nullptr;
        }
        return value;
    }

private:
    void* data_ = nullptr;
    std::int32_t size_ = 0;
    bool loaded_ = false;
};

}  // namespace

VersionData builtInVersionData() {
    VersionData data;
    const std::uint32_t ms = words(TESSARIX_VERSION_MAJOR, TESSARIX_VERSION_MINOR);
    const std::uint32_t ls = words(TESSARIX_VERSION_PATCH, TESSARIX_VERSION_TWEAK);
    data.fixed.dwFileVersionMS = ms;
    data.fixed.dwFileVersionLS = ls;
    data.fixed.dwProductVersionMS = ms;
    data.fixed.dwProductVersionLS = ls;
    // The table name must stay kDefaultLangCP, because GetFileVersionString looks there when it is
    // given an empty langCP. These texts come from macros of their own, not from the numbers
    // above.
    data.tables.push_back({kDefaultLangCP,
                           {{"LegalCopyright", TESSARIX_LEGAL_COPYRIGHT},
                            {"ProductName", TESSARIX_PRODUCT_NAME},
                            {"ProductVersion", TESSARIX_PRODUCT_VERSION_TEXT},
                            {"FileVersion", TESSARIX_FILE_VERSION_TEXT}}});
    return data;
}

const VersionInfoSource& builtInVersionInfo() {
    // Built on the first call and kept until the program ends, so the reference may be stored and
    // the block is not rebuilt for each lookup.
    static const BuiltInSource source;
    return source;
}

std::string VersionToStr(std::uint32_t ms, std::uint32_t ls) {
    return std::to_string(ms >> 16) + '.' + std::to_string(ms & 0xFFFFu) + '.' +
           std::to_string(ls >> 16) + '.' + std::to_string(ls & 0xFFFFu);
}

bool GetFixedFileInfo(const VersionInfoSource& source, const std::string& fileName,
                      TVSFixedFileInfo& info) {
    const VersionBuffer buffer(source, fileName);
    std::int32_t length = 0;
    const void* fixed = buffer.query("\\", length);
    // A value shorter than the structure is refused before the copy, which would otherwise read
    // past its end; a longer one is cut to the structure's size.
    if (fixed == nullptr || length < static_cast<std::int32_t>(sizeof info)) return false;
    std::memcpy(&info, fixed, sizeof info);
    return true;
}

bool GetFixedFileInfo(const std::string& fileName, TVSFixedFileInfo& info) {
    return GetFixedFileInfo(builtInVersionInfo(), fileName, info);
}

std::string GetAppVersion(const VersionInfoSource& source, std::int32_t kind) {
    TVSFixedFileInfo info;
    if (!GetFixedFileInfo(source, runningExecutablePath(), info)) return {};
    switch (kind) {
        case kFileVersion:
            return VersionToStr(info.dwFileVersionMS, info.dwFileVersionLS);
        case kProductVersion:
            return VersionToStr(info.dwProductVersionMS, info.dwProductVersionLS);
        default:
            return {};
    }
}

std::string GetAppVersion(std::int32_t kind) { return GetAppVersion(builtInVersionInfo(), kind); }

// Gives the four-part number from the fixed data, not the "ProductVersion" text of the string
// table.
std::string GetProductVersion() { return GetAppVersion(kProductVersion); }

std::string GetFileVersionString(const VersionInfoSource& source, const std::string& fileName,
                                 const std::string& langCP, const std::string& key) {
    const VersionBuffer buffer(source, fileName);
    const std::string table = langCP.empty() ? std::string(kDefaultLangCP) : langCP;
    std::int32_t length = 0;
    const void* text = buffer.query("\\StringFileInfo\\" + table + "\\" + key, length);
    if (text == nullptr) return {};
    const auto* chars = static_cast<const char*>(text);
    // length limits the search for the null character, so a text without one is not read past its
    // end. With length 4 and the bytes "1.0" plus a null, the result has 3 characters.
    return std::string(chars, ::strnlen(chars, static_cast<std::size_t>(length)));
}

std::string GetFileVersionString(const std::string& fileName, const std::string& langCP,
                                 const std::string& key) {
    return GetFileVersionString(builtInVersionInfo(), fileName, langCP, key);
}

std::string GetAppVersionString(const VersionInfoSource& source, const std::string& langCP,
                                const std::string& key) {
    return GetFileVersionString(source, runningExecutablePath(), langCP, key);
}

std::string GetAppVersionString(const std::string& langCP, const std::string& key) {
    return GetAppVersionString(builtInVersionInfo(), langCP, key);
}

}  // namespace support
