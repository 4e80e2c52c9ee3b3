// The stop words of the ranks, added up, give the job's cause: a termination request
// anywhere wins over Ctrl-C however many ranks saw Ctrl-C, and a stop of unknown cause
// counts as a termination request.

#include "distributed/protocol/stop_word.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

using distributed::signalOfStops;
using distributed::stopWordOf;

struct RankStop {
    bool stopped;
    int signal;
};

TEST(StopWord, TheSumOverTheRanksTellsTheJobsSignal) {
    struct Case {
        std::vector<RankStop> ranks;
        int signal;  // 0: no stop
    };
    const std::vector<RankStop> manyCtrlC(5000, RankStop{true, SIGINT});
    std::vector<RankStop> manyCtrlCAndOneTerm = manyCtrlC;
    manyCtrlCAndOneTerm.push_back({true, SIGTERM});
    const Case cases[] = {
        {{{false, 0}, {false, SIGINT}}, 0},  // a signal without a stop is no stop
        {{{false, 0}, {true, SIGINT}, {false, 0}}, SIGINT},
        {{{true, SIGTERM}, {false, 0}}, SIGTERM},
        {{{true, SIGINT}, {true, SIGTERM}, {true, SIGINT}}, SIGTERM},
        {{{true, 0}}, SIGTERM},  // noted from elsewhere, cause unknown
        {manyCtrlC, SIGINT},
        {manyCtrlCAndOneTerm, SIGTERM},
    };
    for (const Case& c : cases) {
        std::int64_t sum = 0;
        for (const RankStop& r : c.ranks) sum += stopWordOf(r.stopped, r.signal);
        EXPECT_EQ(sum != 0, c.signal != 0) << c.ranks.size() << " ranks";
        if (sum != 0) {
            EXPECT_EQ(signalOfStops(sum), c.signal) << c.ranks.size() << " ranks";
        }
    }
}

}  // namespace
