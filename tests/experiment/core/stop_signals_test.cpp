// Ctrl-C: the first asks for a stop, the second ends the program at once, as the signal
// ends it, and leaves no temporary of a write under way behind.

#include "experiment/core/stop_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "../../storage/temp_folder.h"
#include "storage/atomic_file.h"

namespace {

using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

// Two Ctrl-C while the temporary of a write is on disk, before its rename.
void twoStopsBeforeTheRename(const std::string&) {
    std::raise(SIGINT);
    if (!experiment::stopRequested()->load()) _exit(3);  // the first only asks
    std::raise(SIGINT);
    _exit(4);  // not reached: the second ends the process
}

TEST(StopSignals, TheSecondCtrlCEndsAtOnceAndTakesTheTemporariesWithIt) {
    TempFolder folder;
    const std::string path = folder.file("t.csv");
    writeBytes(path, "old\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        experiment::catchStopSignals();
        storage::setBeforeRenameHookForTesting(twoStopsBeforeTheRename);
        storage::writeFileAtomically(path, "new\n");
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"t.csv"});
    EXPECT_EQ(readBytes(path), "old\n");
}

}  // namespace
