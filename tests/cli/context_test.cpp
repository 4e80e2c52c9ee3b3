// The exit status a command ends with: it says stopped only where the result is partial.

#include "cli/context/context.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "experiment/core/stop_signals.h"

namespace {

struct Ending {
    bool stopBefore;  // a stop came while the command ran
    bool partial;     // what the result says of itself
    bool written;     // every output written
    int status;
};

// Each case ends in a child process of its own: the stop flag is the process's for good.
TEST(ContextFinish, SaysStoppedOnlyWhereTheResultIsPartial) {
    const Ending endings[] = {
        {false, false, true, 0},  {false, false, false, 1}, {true, true, true, 143},
        {true, true, false, 143}, {true, false, true, 0},   {true, false, false, 1},
    };
    for (const Ending& e : endings) {
        EXPECT_EXIT(
            {
                cli::Context context(cli::Shared{}, {"tessarix-batch"});
                if (e.stopBefore) experiment::noteStop(SIGTERM);
                std::exit(context.finish(e.written, e.partial));
            },
            testing::ExitedWithCode(e.status), "")
            << "stopped " << e.stopBefore << ", partial " << e.partial << ", written " << e.written;
    }
}

}  // namespace
