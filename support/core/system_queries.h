#pragma once
// What the system-information component asks of the operating system, behind one
// interface so that its answers can be faked, and the pure rules that turn the answers
// into the component's figures and texts.

#include <cstdint>
#include <optional>
#include <string>

namespace support {

// Byte counts and the percentage of memory in use.
struct MemoryStatus {
    std::uint32_t memoryLoad = 0;
    std::uint64_t totalPhys = 0;
    std::uint64_t availPhys = 0;
    std::uint64_t totalPageFile = 0;
    std::uint64_t availPageFile = 0;
    std::uint64_t totalVirtual = 0;
    std::uint64_t availVirtual = 0;
};

struct DiskSpace {
    std::uint64_t total = 0;
    std::uint64_t free = 0;
};

struct OsVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::uint32_t platformId = 0;
};

struct ProcessorInfo {
    std::uint32_t processorType = 0;
    std::uint32_t count = 0;
};

// Resource kinds of freeResources.
inline constexpr int kSystemResources = 0;
inline constexpr int kGdiResources = 1;
inline constexpr int kUserResources = 2;

class PlatformQueries {
public:
    virtual ~PlatformQueries() = default;
    // Nothing when the system gives no memory figures.
    virtual std::optional<MemoryStatus> memoryStatus() const = 0;
    virtual std::string windowsDirectory() const = 0;
    virtual std::string systemDirectory() const = 0;
    // The directory for temporary files, with its closing separator.
    virtual std::string tempDirectory() const = 0;
    // Size and free space of the file system holding directory; nothing on failure.
    virtual std::optional<DiskSpace> diskSpace(const std::string& directory) const = 0;
    virtual std::optional<std::string> userName() const = 0;
    virtual std::optional<std::string> computerName() const = 0;
    virtual std::optional<std::string> registeredOrganization() const = 0;
    virtual OsVersion osVersion() const = 0;
    virtual ProcessorInfo processorInfo() const = 0;
    // Percentage of a resource kind that is free; nothing where the system has no such
    // figure.
    virtual std::optional<std::int32_t> freeResources(int kind) const = 0;
};

// A byte count as the component's 32-bit signed figure: counts beyond its range give
// the largest figure instead of wrapping round to a negative one.
std::int32_t clampToInt32(std::uint64_t value) noexcept;

// A byte count as a whole 64-bit figure, for showing. Capped at half the 64-bit range
// (four exbibytes, beyond any machine's memory), so that two such figures add without
// overflow.
std::int64_t wideByteCount(std::uint64_t value) noexcept;

// The processor's name by its type number, empty for a number the table lacks.
std::string processorTypeText(std::uint32_t processorType);

// The platform's name by its id, empty for an id the table lacks.
std::string winModeText(std::uint32_t platformId);

// major "." minor "." build, the build cut to its low 16 bits.
std::string winVersionText(const OsVersion& version);

// The palette size of a screen of that many bits per pixel: screens beyond 8 bits have
// no palette and give 0.
std::int32_t paletteSize(int depth) noexcept;

}  // namespace support
