// The one writer of every command's checkpoints: a failed write is told once, undone and
// followed by the next; a growing checkpoint is appended to; the file is locked against
// a second run; a drawn seed gives way to the checkpoint's; and the advice after a stop
// names only a checkpoint that is there.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "../storage/temp_folder.h"
#include "cli/context/checkpoint_options.h"
#include "cli/context/context.h"
#include "cli/context/option_values.h"

namespace {

using cli::CheckpointFile;
using cli::CheckpointOptions;
using testing_support::readBytes;
using testing_support::TempFolder;

// Plans CheckpointFile objects on files in a temporary folder, then compares the bytes on disk,
// failed() and the text on standard error after write or grow. Planning comes before any writing:
// it refuses a bad or busy file by throwing BadInput, and it takes a lock that lasts until the
// object is destroyed. The reader callback accepts every text, so the refusals seen here come from
// the checks around it and not from the state inside a checkpoint.
constexpr experiment::CheckpointKind kKind{"run", 2, "run checkpoint", "run"};

// The run's own seed is 5, unlike the 123 that a checkpoint holds further down, so a seed taken
// over can be told from one that was kept. seedDrawn tells whether the program picked that 5 or
// the user gave it.
cli::Shared shared(bool seedDrawn) {
    cli::Shared s;
    s.seed = 5;
    s.seedDrawn = seedDrawn;
    s.quiet = true;
    return s;
}

// Plans `file` for --checkpoint `path` (or --resume); the reader takes anything.
void plan(CheckpointFile& file, cli::Context& context, const std::string& path, bool resume = false,
          std::uint64_t* seed = nullptr) {
    // The conditional yields one of the two members itself, not a copy, so the assignment fills
    // that one and leaves the other empty.
    CheckpointOptions o;
    (resume ? o.resume : o.checkpoint) = path;
    // The first callback receives the checkpoint's seed and passes it on through the pointer, if
    // there is one. The second is the reader; its empty string means that it has no objection.
    file.plan(
        context, o, kKind,
        [seed](std::uint64_t s) {
            if (seed) *seed = s;
        },
        [](std::string_view, bool) { return std::string(); });
}

// Goes through the real formatter, so the text passes as a checkpoint of kKind; its key holds the
// seed and nothing else.
std::string checkpointWithSeed(const std::string& seed) {
    return experiment::checkpointText(kKind, experiment::CheckpointKey().add("seed", seed), {});
}

TEST(CheckpointFile, AFailedWriteIsToldOnceAndTheNextIsTriedAllTheSame) {
    TempFolder folder;
    const std::string path = folder.file("c.ckpt");
    cli::Context context(shared(false), {"test"});
    CheckpointFile file;
    plan(file, context, path);
    file.write("one\n");
    EXPECT_FALSE(file.failed());
    // A folder where the file should be: every write fails until it is gone.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    testing::internal::CaptureStderr();
    file.write("two\n");
    // Two failures in a row, yet the text expected below holds one complaint: it is told when
    // writing starts to fail, and once more when it works again.
    file.write("three\n");
    EXPECT_TRUE(file.failed());
    // This remove throws on a folder that is not empty, so the failed writes must have left
    // nothing inside it.
    std::filesystem::remove(path);
    file.write("four\n");
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(file.failed());
    EXPECT_EQ(readBytes(path), "four\n");
    EXPECT_EQ(told,
              "tessarix-batch: cannot write the checkpoint " + path +
                  ": a folder of that name is in the way; the one before is kept, and the next "
                  "is tried all the same\n"
                  "tessarix-batch: the checkpoint " +
                  path + " is written again\n");
}

TEST(CheckpointFile, AGrowingOneIsAppendedToAndAFailedAppendUndone) {
    TempFolder folder;
    const std::string path = folder.file("c.ckpt");
    cli::Context context(shared(false), {"test"});
    CheckpointFile file;
    plan(file, context, path);
    // The texts are 300, 700 and 2700 bytes long, and each begins with the one before, so that
    // growing needs no more than the new tail.
    const std::string first(300, 'a'), second = first + std::string(400, 'b');
    const std::string third = second + std::string(2000, 'c');
    file.grow(first);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    file.grow(second);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // A file replaced by a new one would normally have another inode; the same number shows that
    // the bytes went into the old file.
    EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten, not appended";
    EXPECT_EQ(readBytes(path), second);

    // A file size limit below the third: the append fails and the file is as it was.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with the
    // error 'File too large', which is what the test wants to see.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. A process without privileges could not raise the hard one
    // again, and the tests after this one would keep the small limit.
    const rlimit small{1024, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    file.grow(third);
    ::setrlimit(RLIMIT_FSIZE, &old);
    const std::string told = testing::internal::GetCapturedStderr();
    std::signal(SIGXFSZ, handler);
    EXPECT_TRUE(file.failed());
    EXPECT_NE(told.find("cannot write the checkpoint " + path + ": File too large"),
              std::string::npos)
        << told;
    // With 700 bytes in the file, 324 of the 2000 new ones would still fit under the limit of
    // 1024. None may stay behind, or the next append would start from a broken tail.
    EXPECT_EQ(readBytes(path), second);
    testing::internal::CaptureStderr();
    file.grow(third);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(file.failed());
    EXPECT_EQ(readBytes(path), third);
}

TEST(CheckpointFile, ASecondRunOnTheSameFileIsRefusedUnderAnyOfItsNames) {
    TempFolder folder;
    const std::string path = folder.file("c.ckpt");
    const std::string link = folder.file("link.ckpt");
    // The link is made before its target exists, so the two names can be matched only by following
    // the link's text, not by comparing existing files.
    std::filesystem::create_symlink(path, link);  // dangling until the first write
    cli::Context one(shared(false), {"test"}), three(shared(false), {"test"});
    // Held by pointer so that the lock can be given up in the middle of the test by destroying the
    // object.
    auto first = std::make_unique<CheckpointFile>();
    plan(*first, one, path);
    for (const std::string& name : {path, link}) {
        cli::Context two(shared(false), {"test"});
        CheckpointFile second;
        try {
            plan(second, two, name);
            ADD_FAILURE() << name << " taken twice";
        } catch (const cli::BadInput& e) {
            // The process named is this one, as both objects live in it. A lock that keeps out
            // other processes only, as fcntl record locks do, would let the second object through.
            EXPECT_EQ(std::string(e.what()),
                      "--checkpoint: " + name + " is not used: another run uses it (process " +
                          std::to_string(::getpid()) +
                          "); wait for that run to end, or give another file");
        }
    }
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(path + ".lock")) << "the lock is left behind";
    CheckpointFile again;
    EXPECT_NO_THROW(plan(again, three, link));
}

TEST(CheckpointFile, WithoutASeedGivenTheCheckpointsSeedIsTaken) {
    TempFolder folder;
    const std::string path = folder.file("c.ckpt");
    std::ofstream(path) << checkpointWithSeed("123");
    for (const bool drawn : {true, false}) {
        cli::Context context(shared(drawn), {"test"});
        CheckpointFile file;
        // Starts as the run's own seed. With a drawn seed the callback must overwrite it with 123;
        // with a given one it has to be 5 still at the end.
        std::uint64_t seed = 5;
        plan(file, context, path, true, &seed);
        EXPECT_EQ(seed, drawn ? 123u : 5u);
        EXPECT_EQ(file.seedTaken(), drawn);
    }
}

TEST(CheckpointFile, AFileTooLargeForACheckpointIsRefusedSayingSo) {
    TempFolder folder;
    const std::string path = folder.file("c.ckpt");
    std::ofstream(path) << "x";
    // One byte more than 16 MiB, 16777217 in all, so the smallest size that is refused.
    std::filesystem::resize_file(path, std::uintmax_t{16} * 1024 * 1024 + 1);
    cli::Context context(shared(false), {"test"});
    CheckpointFile file;
    try {
        plan(file, context, path);
        ADD_FAILURE() << "taken";
    } catch (const cli::BadInput& e) {
        EXPECT_NE(std::string(e.what()).find("it is larger than 16 MiB"), std::string::npos)
            << e.what();
    }
}

TEST(CheckpointFile, TheAdviceNamesOnlyACheckpointThatIsThere) {
    TempFolder folder;
    const std::string path = folder.file("c.ckpt"), old = folder.file("old.ckpt");
    std::ofstream(old) << checkpointWithSeed("7");
    struct Case {
        bool seedDrawn, resume, write;
        std::string advice;
    };
    const Case cases[] = {
        {false, false, false,
         "Stopped before the first checkpoint was written: nothing to "
         "continue from; the same options start afresh.\n"},
        {false, false, true, "To continue: the same options with --resume " + path + "\n"},
        {true, false, true,
         "To continue: the same options with --resume " + path + " (it holds the seed, 9)\n"},
        // Resumed from another file and stopped before writing its own: the old one.
        {false, true, false, "To continue: the same options with --resume " + old + "\n"},
    };
    for (const Case& k : cases) {
        // The third case writes this file. Left there, it would be found by the fourth, which must
        // fall back on the old checkpoint.
        std::filesystem::remove(path);
        cli::Context context(shared(k.seedDrawn), {"test"});
        CheckpointFile file;
        CheckpointOptions o;
        o.checkpoint = path;
        if (k.resume) o.resume = old;
        file.plan(
            context, o, kKind, [](std::uint64_t) {},
            [](std::string_view, bool) { return std::string(); });
        if (k.write) file.write("state\n");
        // The 9 is the seed handed to advice, and it is shown only where the seed was drawn: a
        // user who gave the seed has it among the options already.
        EXPECT_EQ(file.advice("A run", 9), k.advice);
    }
    CheckpointFile none;
    EXPECT_EQ(none.advice("A run", 9),
              "A run with --checkpoint FILE can be continued after a stop.\n");
}

}  // namespace
