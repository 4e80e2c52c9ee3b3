// The per-game file's writer: whole lines or nothing, and a stopped run's file continued
// from its checkpoint with the games up to it kept.

#include <gtest/gtest.h>

#include "../storage/small_disk.h"
#include "cli/context/output_files.h"
#include "program_run.h"

namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

const std::string kHead = "game,seed\n";

std::string lines(int from, int to) {
    std::string out;
    for (int g = from; g <= to; ++g) out += std::to_string(g) + "," + std::to_string(g * 7) + "\n";
    return out;
}

TEST(StreamFile, AContinuedFileKeepsTheLinesUpToTheCheckpointAndDropsACutLine) {
    TempFolder folder;
    const std::string path = folder.file("g.csv");
    struct Case {
        std::string file;
        std::int64_t lastKept;
        std::string kept;
    };
    const std::string many = lines(1, 60000);  // over a megabyte: read back in chunks
    const Case cases[] = {
        {kHead + lines(1, 5), 5, kHead + lines(1, 5)},
        {kHead + lines(1, 5) + "6,4", 5, kHead + lines(1, 5)},        // cut last line
        {kHead + lines(1, 9) + "10,7", 5, kHead + lines(1, 5)},       // played after it
        {kHead + lines(1, 3) + lines(7, 8), 5, kHead + lines(1, 3)},  // stopped segment
        {kHead + lines(1, 3) + "4,2", 5, kHead + lines(1, 3)},        // fewer than kept
        {kHead, 5, kHead},
        {kHead + "9,1", 5, kHead},
        {kHead + many + "60001,1", 2, kHead + lines(1, 2)},
        {kHead + many, 59990, kHead + lines(1, 59990)},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.file);
        const cli::ContinuePoint point = cli::continuePoint(path, kHead, c.lastKept, nullptr);
        ASSERT_EQ(point.error, "") << c.file.substr(0, 40);
        ASSERT_EQ(point.keep, static_cast<std::int64_t>(c.kept.size())) << c.file.substr(0, 40);
        cli::StreamFile file;
        ASSERT_TRUE(file.reopen(path, kHead, point.keep));
        ASSERT_TRUE(file.write("100,1\n"));
        ASSERT_TRUE(file.close());
        EXPECT_EQ(readBytes(path), c.kept + "100,1\n") << c.file.substr(0, 40);
    }
    // Another file, or another run's, is not continued; a missing one starts afresh.
    writeBytes(path, "kind,index\n1,2\n");
    EXPECT_NE(cli::continuePoint(path, kHead, 5, nullptr).error.find("first line differs"),
              std::string::npos);
    writeBytes(path, kHead + lines(1, 5));
    EXPECT_EQ(cli::continuePoint(path, kHead, 5, [](std::string_view) { return false; }).error,
              "it holds the games of another run");
    const cli::ContinuePoint missing =
        cli::continuePoint(folder.file("none.csv"), kHead, 5, nullptr);
    EXPECT_EQ(missing.keep, -1);
    EXPECT_EQ(missing.error, "");
}

TEST(StreamFile, ARefusedWriteLeavesTheFileEndingWithAWholeLine) {
    TempFolder folder;
    const std::string path = folder.file("g.csv");
    cli::StreamFile file;
    ASSERT_TRUE(file.open(path, kHead));
    ASSERT_TRUE(file.write(lines(1, 10)));
    {
        const testing_support::FileSizeLimit limit(4096);
        EXPECT_FALSE(file.write(lines(11, 2000)));
    }
    EXPECT_EQ(file.failure(), "File too large");
    EXPECT_FALSE(file.write(lines(2001, 2002)));  // nothing more after a failure
    file.close();
    EXPECT_EQ(readBytes(path), kHead + lines(1, 10));
}

}  // namespace
