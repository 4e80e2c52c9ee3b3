/*
 * Checks how version numbers and texts are read, first from the running executable and then from
 * blocks built in memory. For the latter, sampleData is turned into bytes by buildVersionBlock and
 * stored in FakeSource under a file name. The reading functions ask the source for the size, pass
 * a buffer of that size to be filled, and look up the fixed numbers or a text in it. Failed copies
 * and damaged blocks take the same route, so their handling is tested through the ordinary calls.
 */
#include "support/core/xversion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/core/executable_path.h"
#include "support/core/xmemory.h"

using namespace support;

namespace {

// Version data per file name, handed out the way the reader asks for it.
class FakeSource : public VersionInfoSource {
public:
    std::map<std::string, std::vector<unsigned char>> blocks;
    bool failCopy = false;
    // Mutable because copyInfo is const but still has to count its calls.
    mutable int copies = 0;

    std::int32_t infoSize(const std::string& fileName) const override {
        auto it = blocks.find(fileName);
        // An unknown name gives size 0, the same answer as for a file with an empty block.
        return it == blocks.end() ? 0 : static_cast<std::int32_t>(it->second.size());
    }
    bool copyInfo(const std::string& fileName, void* buffer, std::int32_t size) const override {
        ++copies;
        auto it = blocks.find(fileName);
        // The reader hands in a block of its memory helper, in the size asked for.
        EXPECT_EQ(xMemSize(buffer), size);
        if (failCopy || it == blocks.end()) return false;
        std::memcpy(buffer, it->second.data(), it->second.size());
        return true;
    }
};

VersionData sampleData() {
    VersionData data;
    // The shift binds tighter than the bitwise or, so 10 lands in the high half and 20 in the low
    // half, read back as 10.20.
    data.fixed.dwFileVersionMS = 10u << 16 | 20u;
    data.fixed.dwFileVersionLS = 30u << 16 | 40u;
    data.fixed.dwProductVersionMS = 0xFFFFu << 16 | 2u;
    data.fixed.dwProductVersionLS = 3u << 16 | 0xFFFFu;
    data.tables.push_back({"040704E4", {{"LegalCopyright", "(C) Muster"}, {"Empty", ""}}});
    // This text must stay the last value of the last table, because the damage test finds its
    // length field by counting back from the end of the block.
    data.tables.push_back({"040904B0", {{"LegalCopyright", "(C) Sample"}}});
    return data;
}

}  // namespace

TEST(XVersion, VersionToStrPrintsEachHalfUnsigned) {
    struct Case {
        std::uint32_t ms, ls;
        const char* text;
    };
    // The halves of 0xFFFF would print as -1 if they were treated as signed 16-bit numbers.
    for (Case c : {Case{0x00010001u, 0x00000001u, "1.1.0.1"},
                   Case{10u << 16 | 20u, 30u << 16 | 40u, "10.20.30.40"},
                   Case{0xFFFFFFFFu, 0xFFFF0000u, "65535.65535.65535.0"}, Case{0, 0, "0.0.0.0"}}) {
        EXPECT_EQ(VersionToStr(c.ms, c.ls), c.text);
    }
}

TEST(XVersion, RunningProgramCarriesTheProjectVersion) {
    EXPECT_EQ(GetProductVersion(), "1.1.0.1");
    EXPECT_EQ(GetAppVersion(kFileVersion), "1.1.0.1");
    EXPECT_EQ(GetAppVersionString("", "ProductName"), "Tessarix");
    EXPECT_EQ(GetAppVersionString("", "FileVersion"), "1.1.0.1");
    // The text of the string table and the numbers may differ: the text names the release.
    EXPECT_EQ(GetAppVersionString("040704E4", "ProductVersion"), "1.1.0.0");
    EXPECT_FALSE(GetAppVersionString("", "LegalCopyright").empty());
}

TEST(XVersion, KindsOtherThanFileAndProductGiveEmptyText) {
    for (std::int32_t kind : {0, 3, -1}) EXPECT_EQ(GetAppVersion(kind), "") << kind;
}

TEST(XVersion, MissingTableOrKeyGivesEmptyText) {
    EXPECT_EQ(GetAppVersionString("", "NoSuchKey"), "");
    // A table asked for by name is not replaced by another one that does have the key.
    EXPECT_EQ(GetAppVersionString("040904B0", "ProductName"), "");
}

TEST(XVersion, OwnExecutableIsFoundUnderAnyPathNamingIt) {
    const std::filesystem::path own = runningExecutablePath();
    ASSERT_FALSE(own.empty());
    const std::filesystem::path link =
        std::filesystem::temp_directory_path() / ("xversion_link." + std::to_string(::getpid()));
    // A link left behind by an aborted run with the same process id would make create_symlink
    // throw.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(own, link);
    EXPECT_EQ(GetFileVersionString(link.string(), "", "ProductName"), "Tessarix");
    std::filesystem::remove(link);
}

TEST(XVersion, FileWithoutVersionDataGivesNothing) {
    TVSFixedFileInfo info;
    // A marker value: the check after the loop shows that failed reads leave the caller's
    // structure untouched.
    info.dwFileVersionMS = 77;
    for (const char* file : {"/bin/sh", "/no/such/file", ""}) {
        EXPECT_FALSE(GetFixedFileInfo(file, info)) << file;
        EXPECT_EQ(GetFileVersionString(file, "", "ProductName"), "") << file;
    }
    EXPECT_EQ(info.dwFileVersionMS, 77u);
}

TEST(XVersion, FedDataIsReadThroughTheSameOperations) {
    FakeSource source;
    // The GetAppVersion calls look up the running program's own path, so the block has to be
    // stored under exactly that name.
    source.blocks[runningExecutablePath()] = buildVersionBlock(sampleData());
    source.blocks["other.exe"] = source.blocks[runningExecutablePath()];

    EXPECT_EQ(GetAppVersion(source, kFileVersion), "10.20.30.40");
    EXPECT_EQ(GetAppVersion(source, kProductVersion), "65535.2.3.65535");
    EXPECT_EQ(GetAppVersion(source, 3), "");
    EXPECT_EQ(GetAppVersionString(source, "", "LegalCopyright"), "(C) Muster");
    // Table name and key are written in lower case here but not in the sample data, so both must
    // match regardless of case.
    EXPECT_EQ(GetAppVersionString(source, "040904b0", "legalcopyright"), "(C) Sample");
    EXPECT_EQ(GetAppVersionString(source, "040704E4", "Empty"), "");
    // This table is not in the sample, and its sharing the ending 04E4 with the first one must not
    // count as a match.
    EXPECT_EQ(GetAppVersionString(source, "041104E4", "LegalCopyright"), "");
    EXPECT_EQ(GetFileVersionString(source, "other.exe", "", "LegalCopyright"), "(C) Muster");

    TVSFixedFileInfo info;
    ASSERT_TRUE(GetFixedFileInfo(source, "other.exe", info));
    EXPECT_EQ(info.dwProductVersionLS, 3u << 16 | 0xFFFFu);
}

TEST(XVersion, FailedCopyGivesNothing) {
    FakeSource source;
    source.blocks["a.exe"] = buildVersionBlock(sampleData());
    source.failCopy = true;
    TVSFixedFileInfo info;
    EXPECT_FALSE(GetFixedFileInfo(source, "a.exe", info));
    EXPECT_EQ(GetFileVersionString(source, "a.exe", "", "LegalCopyright"), "");
    // Two reads, two copies: each call asks the source again, and a failed copy is not retried.
    EXPECT_EQ(source.copies, 2);
}

// Every shortened or altered block is read without going past its end (the sanitizer
// build checks) and yields nothing that is not fully inside it.
TEST(XVersion, DamagedDataGivesNothingAndNeverReadsBeyondIt) {
    const std::vector<unsigned char> whole = buildVersionBlock(sampleData());
    FakeSource source;
    // Runs through each length from 0 to one byte short of the whole block, so a cut falls inside
    // every field at some point.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        source.blocks["cut.exe"].assign(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        TVSFixedFileInfo info;
        const bool fixedRead = GetFixedFileInfo(source, "cut.exe", info);
        const std::string text =
            GetFileVersionString(source, "cut.exe", "040904B0", "LegalCopyright");
        // The block records its own size, so no part of a shortened one is trusted.
        EXPECT_FALSE(fixedRead) << cut;
        EXPECT_EQ(text, "") << cut;
    }
    // The last value's length ("(C) Sample", then its null) made to run far past the end.
    std::vector<unsigned char> huge = whole;
    // Added to a 32-bit offset, this length would wrap round to a position 16 bytes earlier and
    // could look as if it were in range.
    const std::uint32_t tooLong = 0xFFFFFFF0u;
    // Counting back from the end: 1 byte for the null, 10 for the text and 4 for the length
    // itself, so the length starts 15 bytes before the end.
    std::memcpy(huge.data() + whole.size() - 1 - 10 - 4, &tooLong, 4);
    source.blocks["huge.exe"] = huge;
    EXPECT_EQ(GetFileVersionString(source, "huge.exe", "040904B0", "LegalCopyright"), "");
}
