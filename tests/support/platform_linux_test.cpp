/*
 * Checks the Linux answers in two ways. Functions that turn text or numbers into results get fixed
 * input, so their outcome does not depend on the machine. A real LinuxPlatform is then asked for
 * live figures, and there the tests check relations that hold on any running system, such as free
 * space not exceeding the total. A fact that cannot be had comes back as an empty optional, while
 * an unreadable kernel release gives zeros.
 */
#include "support/core/platform_linux.h"

#include <gtest/gtest.h>

using namespace support;

namespace {

constexpr const char* kMemInfo =
    "MemTotal:       16303516 kB\n"
    "MemFree:         1204312 kB\n"
    "MemAvailable:    9876544 kB\n"
    "Buffers:          312444 kB\n"
    "Cached:          7561232 kB\n"
    "SwapCached:         1024 kB\n"
    "SwapTotal:       2097148 kB\n"
    "SwapFree:        2000000 kB\n";

}  // namespace

TEST(PlatformLinux, MemInfoGivesBytesOfMemoryAndSwap) {
    auto info = parseMemInfo(kMemInfo);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->memTotal, 16303516ull * 1024);
    // MemFree, Buffers and Cached add up to 9077988 kB here, so this value shows that MemAvailable
    // is preferred when the kernel reports it.
    EXPECT_EQ(info->memAvailable, 9876544ull * 1024);
    EXPECT_EQ(info->swapTotal, 2097148ull * 1024);  // not taken from "SwapCached"
    EXPECT_EQ(info->swapFree, 2000000ull * 1024);
}

TEST(PlatformLinux, MemInfoOfOldKernelsCountsFreeBuffersAndCache) {
    auto info =
        parseMemInfo("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 300 kB\n");
    ASSERT_TRUE(info);
    // 100 + 20 + 300 kB stand in for the absent MemAvailable. Absent swap lines count as 0 and do
    // not make the parse fail, unlike an absent MemTotal.
    EXPECT_EQ(info->memAvailable, 420u * 1024);
    EXPECT_EQ(info->swapTotal, 0u);
}

TEST(PlatformLinux, MemInfoWithoutTotalOrWithDamagedTotalGivesNothing) {
    EXPECT_FALSE(parseMemInfo(""));
    EXPECT_FALSE(parseMemInfo("MemFree: 100 kB\n"));
    EXPECT_FALSE(parseMemInfo("MemTotal: lots\n"));
}

TEST(PlatformLinux, MemoryLoadIsRoundedPercentInUse) {
    struct Case {
        std::uint64_t total, available;
        std::uint32_t load;
    };
    // With 334 of 1000 available, 66.6 percent is in use and rounds up to 67; with 996 available,
    // 0.4 rounds down to 0. A total of 0 must give 0 without dividing.
    for (Case c : {Case{1000, 1000, 0}, Case{1000, 0, 100}, Case{1000, 500, 50},
                   Case{1000, 334, 67}, Case{1000, 996, 0}, Case{0, 0, 0}}) {
        EXPECT_EQ(memoryStatusFrom({c.total, c.available, 0, 0}).memoryLoad, c.load)
            << c.total << " " << c.available;
    }
    const MemoryStatus status = memoryStatusFrom({4000, 1000, 300, 200});
    // The page file figures are the swap figures alone; physical memory is not added in.
    EXPECT_EQ(status.totalPageFile, 300u);
    EXPECT_EQ(status.availPageFile, 200u);
}

TEST(PlatformLinux, KernelReleaseGivesMajorMinorBuild) {
    struct Case {
        const char* release;
        std::uint32_t major, minor, build;
    };
    // A missing third number counts as 0, as in "4.19". A fourth number and any suffix after the
    // digits are ignored.
    for (Case c : {Case{"6.1.0-18-amd64", 6, 1, 0},
                   Case{"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153}, Case{"4.19", 4, 19, 0},
                   Case{"6.8.12+rpt", 6, 8, 12}, Case{"", 0, 0, 0}, Case{"weird", 0, 0, 0}}) {
        const OsVersion v = parseKernelRelease(c.release);
        EXPECT_EQ(v.major, c.major) << c.release;
        EXPECT_EQ(v.minor, c.minor) << c.release;
        EXPECT_EQ(v.build, c.build) << c.release;
        EXPECT_EQ(v.platformId, kLinuxPlatformId);
    }
}

TEST(PlatformLinux, TempDirectoryAlwaysEndsWithSlash) {
    EXPECT_EQ(tempDirectoryFrom(nullptr), "/tmp/");
    EXPECT_EQ(tempDirectoryFrom(""), "/tmp/");
    EXPECT_EQ(tempDirectoryFrom("/var/tmp"), "/var/tmp/");
    EXPECT_EQ(tempDirectoryFrom("/scratch/"), "/scratch/");
}

TEST(PlatformLinux, ComputerNameIsCutToFifteenCharacters) {
    EXPECT_EQ(cutComputerName("board"), "board");
    // Exactly at the limit, so nothing may be cut.
    EXPECT_EQ(cutComputerName("exactly15chars_"), "exactly15chars_");
    EXPECT_EQ(cutComputerName("a-rather-long-host-name.example.org"), "a-rather-long-h");
}

TEST(PlatformLinux, DiskOfMissingDirectoryGivesNothing) {
    LinuxPlatform platform;
    EXPECT_FALSE(platform.diskSpace("/no/such/directory"));
    // An empty path is refused, not taken as the current directory.
    EXPECT_FALSE(platform.diskSpace(""));
    auto root = platform.diskSpace("/");
    ASSERT_TRUE(root);
    EXPECT_GT(root->total, 0u);
    EXPECT_LE(root->free, root->total);
}

TEST(PlatformLinux, LiveAnswersAreConsistent) {
    LinuxPlatform platform;
    auto memory = platform.memoryStatus();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->totalPhys, 0u);
    EXPECT_LE(memory->availPhys, memory->totalPhys);
    EXPECT_LE(memory->memoryLoad, 100u);
    EXPECT_LE(memory->availVirtual, memory->totalVirtual);
    EXPECT_GE(platform.processorInfo().count, 1u);
    // Linux has no such resource figures and no registered organization, so both stay empty.
    EXPECT_FALSE(platform.freeResources(kSystemResources));
    EXPECT_FALSE(platform.registeredOrganization());
    EXPECT_EQ(platform.tempDirectory().back(), '/');
}
