#pragma once
// The Linux answers to the system-information queries, and the pure rules that read
// them from the kernel's text files.
//
// Choices where Linux has no like figure:
// - The page file is the swap space.
// - The virtual memory is the process's address space: its limit (RLIMIT_AS) when one
//   is set, otherwise the user half of the architecture's address range (128 TiB on
//   x86-64); the available part is that minus the process's mapped size (VmSize).
// - The Windows directory is the root "/", the system directory "/usr/lib" (the
//   system's shared libraries), the temporary directory $TMPDIR or "/tmp", with a
//   closing "/".
// - Disk figures are those of the file system holding the directory (statvfs); the
//   free space is what an unprivileged user may still fill.
// - The version is the kernel release's first three numbers; the platform id is
//   kLinuxPlatformId, which names no platform of the component's table.
// - The processor type is 586 ("Intel Pentium") on the x86 family, which is what a
//   32-bit program is told on an x86-64 system, and 0 (no text) elsewhere.
// - There are no free system, GDI and USER resources, and no registered organisation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/core/system_queries.h"

namespace support {

inline constexpr std::uint32_t kLinuxPlatformId = 0x100;

// Figures of /proc/meminfo, in bytes.
struct MemInfo {
    std::uint64_t memTotal = 0;
    std::uint64_t memAvailable = 0;
    std::uint64_t swapTotal = 0;
    std::uint64_t swapFree = 0;
};

// Reads the text of /proc/meminfo; nothing without "MemTotal". Kernels before 3.14 lack
// "MemAvailable": free, buffers and page cache count instead.
std::optional<MemInfo> parseMemInfo(std::string_view text);

// The value of a "Name: number kB" line of a /proc status text, in bytes.
std::optional<std::uint64_t> parseKbField(std::string_view text, std::string_view name);

// Memory load in percent (rounded) and the physical and swap figures; the virtual
// figures stay 0.
MemoryStatus memoryStatusFrom(const MemInfo& info);

// The first three numbers of a kernel release text ("6.1.0-18-amd64" gives 6, 1, 0);
// missing numbers are 0.
OsVersion parseKernelRelease(std::string_view release);

// $TMPDIR when set and not empty, otherwise "/tmp"; always with a closing "/".
std::string tempDirectoryFrom(const char* tmpdir);

// A host name as a 16-character buffer holds it: at most 15 characters.
std::string cutComputerName(std::string_view hostName);

class LinuxPlatform final : public PlatformQueries {
public:
    std::optional<MemoryStatus> memoryStatus() const override;
    std::string windowsDirectory() const override;
    std::string systemDirectory() const override;
    std::string tempDirectory() const override;
    std::optional<DiskSpace> diskSpace(const std::string& directory) const override;
    std::optional<std::string> userName() const override;
    std::optional<std::string> computerName() const override;
    std::optional<std::string> registeredOrganization() const override;
    OsVersion osVersion() const override;
    ProcessorInfo processorInfo() const override;
    std::optional<std::int32_t> freeResources(int kind) const override;
};

// The one instance the component uses unless it is given another.
const PlatformQueries& systemPlatform();

}  // namespace support
