// A whole-file write that fails says why, in English, and leaves the old file and no
// temporary behind.

#include "storage/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "small_disk.h"
#include "temp_folder.h"

namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

// The 20000 bytes exceed the 1000-byte limit used below, so one content serves every cause. The
// entry list must be taken before the call, since a temporary left behind shows only as a
// difference from it. A null folder skips that comparison.
void expectRefused(const std::string& path, const std::string& reason,
                   const std::vector<std::string>& entriesBefore, const TempFolder* folder) {
    const storage::WriteOutcome outcome =
        storage::writeFileAtomically(path, std::string(20000, 'x'));
    EXPECT_FALSE(outcome);
    EXPECT_EQ(outcome.failure, reason) << path;
    if (folder != nullptr) {
        EXPECT_EQ(folder->entries(), entriesBefore) << "a temporary was left";
    }
}

TEST(WriteFileAtomically, ARefusedWriteNamesItsCauseAndKeepsTheOldFile) {
    TempFolder folder;
    const std::string kept = folder.file("kept.json");
    writeBytes(kept, "old\n");
    std::filesystem::create_directory(folder.file("folder"));
    // Taken once the setup is complete, so it holds both "folder" and "kept.json"; no refusal
    // below may change it.
    const std::vector<std::string> before = folder.entries();
    {
        // The inner scope restores the old limit before the later cases, which must fail for their
        // own causes, and before the final write, which must succeed.
        const testing_support::FileSizeLimit limit(1000);
        expectRefused(kept, "File too large", before, &folder);
    }
    expectRefused(folder.file("folder"), "a folder of that name is in the way", before, &folder);
    // Replacing by rename would put a plain file where the device node was, so the target's kind
    // has to be checked first.
    expectRefused("/dev/null", "it is no regular file", before, &folder);
    expectRefused(folder.file("missing/x.json"), "No such file or directory", before, &folder);
    EXPECT_EQ(readBytes(kept), "old\n");
    EXPECT_TRUE(storage::writeFileAtomically(kept, "new\n"));
    EXPECT_EQ(readBytes(kept), "new\n");
}

TEST(WriteFileAtomically, AFullDiskIsNamed) {
    const testing_support::SmallDisk disk(64);
    // GTEST_SKIP returns from the function it stands in, so this must stay in the test body.
    SKIP_UNLESS_MOUNTED(disk);
    // The old file has to be written before fill() takes the remaining space.
    writeBytes(disk.file("kept.json"), "old\n");
    disk.fill();
    const storage::WriteOutcome outcome =
        storage::writeFileAtomically(disk.file("kept.json"), std::string(20000, 'x'));
    EXPECT_EQ(outcome.failure, "No space left on device");
    EXPECT_EQ(readBytes(disk.file("kept.json")), "old\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.file("")),
                            std::filesystem::directory_iterator()),
              2);  // kept.json and the filler, no temporary
}

}  // namespace
