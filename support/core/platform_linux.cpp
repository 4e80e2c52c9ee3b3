/*
 * Answers questions about memory, disks, user and system from /proc and system calls. The
 * LinuxPlatform methods fetch the raw text or numbers, and free functions turn them into results,
 * so the parsing works without the system. Memory figures go from text through parseMemInfo to
 * memoryStatusFrom, with sysinfo() as the second source. Where a query has no answer here, the
 * method returns nothing or a fixed value.
 */
#include "support/core/platform_linux.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace support {

namespace {

constexpr std::uint64_t kKb = 1024;

// Reads to the end of the stream instead of asking for the size, since files under /proc report a
// size of 0.
std::optional<std::string> readTextFile(const char* path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The leading decimal number of text, skipping blanks in front of it.
std::optional<std::uint64_t> leadingNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    std::uint64_t value = 0;
    // Stops at the first character that is no digit, so "16384 kB" gives 16384; a number too large
    // for 64 bits gives nothing.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// The largest address range a user program can map on this architecture.
constexpr std::uint64_t userAddressSpace() {
    // 3 GiB for 32-bit programs, 256 TiB on 64-bit ARM and 128 TiB on other 64-bit processors.
    if constexpr (sizeof(void*) == 4) {
        return std::uint64_t{3} << 30;
    } else {
#if defined(__aarch64__)
        return std::uint64_t{1} << 48;
#else
        return std::uint64_t{1} << 47;
#endif
    }
}

}  // namespace

std::optional<std::uint64_t> parseKbField(std::string_view text, std::string_view name) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without a line break still counts; pos then lands past the end and the loop
        // stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // The colon must follow the name directly, so a longer field name with the same beginning
        // does not match. The size test keeps the index in range.
        if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == ':') {
            auto kb = leadingNumber(line.substr(name.size() + 1));
            if (!kb) return std::nullopt;
            // "MemFree: 2048 kB" gives 2097152 bytes.
            return *kb * kKb;
        }
    }
    return std::nullopt;
}

std::optional<MemInfo> parseMemInfo(std::string_view text) {
    auto total = parseKbField(text, "MemTotal");
    // The total is the one field that must be there; without it memoryStatus turns to sysinfo().
    if (!total) return std::nullopt;
    MemInfo info;
    info.memTotal = *total;
    if (auto available = parseKbField(text, "MemAvailable")) {
        info.memAvailable = *available;
    } else {
        // Kernels before MemAvailable was introduced get an estimate: free memory plus buffers and
        // page cache, which can largely be reclaimed.
        info.memAvailable = parseKbField(text, "MemFree").value_or(0) +
                            parseKbField(text, "Buffers").value_or(0) +
                            parseKbField(text, "Cached").value_or(0);
    }
    // memoryStatusFrom subtracts the two as unsigned numbers, so a larger available value would
    // wrap round.
    if (info.memAvailable > info.memTotal) info.memAvailable = info.memTotal;
    info.swapTotal = parseKbField(text, "SwapTotal").value_or(0);
    info.swapFree = parseKbField(text, "SwapFree").value_or(0);
    return info;
}

MemoryStatus memoryStatusFrom(const MemInfo& info) {
    MemoryStatus status;
    status.totalPhys = info.memTotal;
    status.availPhys = info.memAvailable;
    status.totalPageFile = info.swapTotal;
    status.availPageFile = info.swapFree;
    if (info.memTotal > 0) {
        const std::uint64_t used = info.memTotal - info.memAvailable;
        // Adding half the total rounds to the nearest percent: 5 used of 8 is (500 + 4) / 8 = 63.
        // A total of 0 skips the division.
        status.memoryLoad =
            static_cast<std::uint32_t>((used * 100 + info.memTotal / 2) / info.memTotal);
    }
    return status;
}

OsVersion parseKernelRelease(std::string_view release) {
    std::uint32_t parts[3] = {0, 0, 0};
    const char* at = release.data();
    const char* end = release.data() + release.size();
    // Parts that are missing or unreadable stay 0: "6.1.0-13-amd64" gives 6, 1, 0 and "5.15-rc1"
    // gives 5, 15, 0.
    for (std::uint32_t& part : parts) {
        auto [next, error] = std::from_chars(at, end, part);
        if (error != std::errc()) break;
        at = next;
        if (at == end || *at != '.') break;
        ++at;
    }
    return OsVersion{parts[0], parts[1], parts[2], kLinuxPlatformId};
}

std::string tempDirectoryFrom(const char* tmpdir) {
    // An empty TMPDIR counts as unset, so dir has a last character to look at below.
    std::string dir = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string cutComputerName(std::string_view hostName) {
    return std::string(hostName.substr(0, 15));
}

std::optional<MemoryStatus> LinuxPlatform::memoryStatus() const {
    std::optional<MemoryStatus> status;
    if (auto text = readTextFile("/proc/meminfo")) {
        if (auto info = parseMemInfo(*text)) status = memoryStatusFrom(*info);
    }
    if (!status) {
        struct sysinfo si {};
        if (::sysinfo(&si) != 0) return std::nullopt;
        // sysinfo() counts in units of mem_unit bytes; the 64-bit factor keeps the products from
        // overflowing where its counts are 32 bits wide.
        const std::uint64_t unit = si.mem_unit;
        status = memoryStatusFrom(MemInfo{si.totalram * unit, (si.freeram + si.bufferram) * unit,
                                          si.totalswap * unit, si.freeswap * unit});
    }
    struct rlimit limit {};
    // A soft limit on the address space takes the place of the architecture's range.
    status->totalVirtual = ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                               ? limit.rlim_cur
                               : userAddressSpace();
    std::uint64_t mapped = 0;
    if (auto text = readTextFile("/proc/self/status"))
        mapped = parseKbField(*text, "VmSize").value_or(0);
    // If the mapped size cannot be read, it counts as 0. The comparison keeps the unsigned
    // difference from wrapping when more is mapped than the limit allows.
    status->availVirtual = mapped < status->totalVirtual ? status->totalVirtual - mapped : 0;
    return status;
}

std::string LinuxPlatform::windowsDirectory() const { return "/"; }

std::string LinuxPlatform::systemDirectory() const { return "/usr/lib"; }

std::string LinuxPlatform::tempDirectory() const {
    return tempDirectoryFrom(std::getenv("TMPDIR"));
}

std::optional<DiskSpace> LinuxPlatform::diskSpace(const std::string& directory) const {
    struct statvfs fs {};
    if (directory.empty() || ::statvfs(directory.c_str(), &fs) != 0) return std::nullopt;
    // Block counts are in units of f_frsize; f_bsize stands in where that is 0. f_bavail leaves
    // out the blocks reserved for privileged users.
    const std::uint64_t unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    return DiskSpace{std::uint64_t{fs.f_blocks} * unit, std::uint64_t{fs.f_bavail} * unit};
}

std::optional<std::string> LinuxPlatform::userName() const {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no size, hence the fixed fallback.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A user without an entry is no error to getpwuid_r: it returns 0 and leaves found null.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_name == nullptr) {
        return std::nullopt;
    }
    // pw_name points into buffer, so the name has to be copied before the method returns.
    return std::string(found->pw_name);
}

std::optional<std::string> LinuxPlatform::computerName() const {
    // gethostname need not terminate a name it cuts; the zeroed last byte, left out of the size
    // passed, does.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return std::nullopt;
    return cutComputerName(name);
}

std::optional<std::string> LinuxPlatform::registeredOrganization() const { return std::nullopt; }

OsVersion LinuxPlatform::osVersion() const {
    struct utsname names {};
    if (::uname(&names) != 0) return OsVersion{0, 0, 0, kLinuxPlatformId};
    return parseKernelRelease(names.release);
}

ProcessorInfo LinuxPlatform::processorInfo() const {
    ProcessorInfo info;
#if defined(__i386__) || defined(__x86_64__)
    info.processorType = 586;
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    info.count = online > 0 ? static_cast<std::uint32_t>(online) : 1;
    return info;
}

std::optional<std::int32_t> LinuxPlatform::freeResources(int) const { return std::nullopt; }

const PlatformQueries& systemPlatform() {
    // Built on the first call, which C++ makes thread-safe for local statics, and kept until the
    // program ends, so callers may hold on to the reference.
    static const LinuxPlatform platform;
    return platform;
}

}  // namespace support
