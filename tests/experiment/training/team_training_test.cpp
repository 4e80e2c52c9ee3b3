// Training by a team of processes, here threads of the test standing in for the
// processes of a job: the network of one process, bit for bit, whatever the processes
// and their threads (a process with no game of a batch too); a stop on one process ends
// every one after the same batch; a process that fails ends them all; and the order the
// first process gives the others reads back exactly, or is refused with its reason.

#include "experiment/training/team_training.h"

#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <stdexcept>
#include <thread>

#include "experiment/players/strategy_text.h"
#include "testing/checkpoint_edits.h"
#include "tiny_training.h"

namespace {

using experiment::ProcessTeam;
using experiment::TrainConfig;
using experiment::TrainResult;
using experiment::TrainState;

// What the members of a team of threads exchange through: each puts its part in its
// place, and after the barrier every member combines all parts alike.
struct Exchange {
    explicit Exchange(int size) : barrier(size), counts(size), words(size), stops(size) {}
    std::barrier<> barrier;
    std::vector<std::vector<std::int64_t>> counts;
    std::vector<std::vector<std::uint32_t>> words;
    std::vector<bool> stops;
    std::atomic<std::int64_t> next{0};
    bool fixedShares = false;
};

class ThreadTeam final : public ProcessTeam {
public:
    ThreadTeam(Exchange& exchange, int rank, std::atomic<bool>& stop)
        : exchange_(exchange), rank_(rank), stop_(stop) {}
    std::int32_t rank() const noexcept override { return rank_; }
    std::int32_t size() const noexcept override {
        return static_cast<std::int32_t>(exchange_.counts.size());
    }
    bool sum(std::span<std::int64_t> counts) override {
        exchange_.counts[rank_].assign(counts.begin(), counts.end());
        return combine([&](int r) {
            for (std::size_t k = 0; k < counts.size(); ++k)
                counts[k] = (r == 0 ? 0 : counts[k]) + exchange_.counts[r][k];
        });
    }
    // One counter for all, each member's threads taking from it as a process's would;
    // or fixed shares, so that a test knows who plays which item.
    std::exception_ptr shareOut(
        std::int64_t count, std::int32_t threads, const std::atomic<bool>* stop,
        const std::function<bool(std::int64_t, std::int32_t)>& play) override {
        std::atomic<std::int64_t> mine = count * rank_ / size();
        std::atomic<std::int64_t>& next = exchange_.fixedShares ? mine : exchange_.next;
        if (rank_ == 0) exchange_.next = 0;
        exchange_.barrier.arrive_and_wait();
        const std::int64_t last = exchange_.fixedShares ? count * (rank_ + 1) / size() : count;
        std::exception_ptr failure = experiment::playItems(next, last, threads, stop, play);
        exchange_.barrier.arrive_and_wait();
        return failure;
    }
    bool merge(std::span<std::uint32_t> words) override {
        exchange_.words[rank_].assign(words.begin(), words.end());
        return combine([&](int r) {
            for (std::size_t k = 0; k < words.size(); ++k)
                words[k] = (r == 0 ? 0 : words[k]) | exchange_.words[r][k];
        });
    }

private:
    template <class Add>
    bool combine(Add add) {
        exchange_.stops[rank_] = stop_.load();
        exchange_.barrier.arrive_and_wait();
        bool seen = false;
        for (int r = 0; r < size(); ++r) {
            add(r);
            seen = seen || exchange_.stops[r];
        }
        exchange_.barrier.arrive_and_wait();  // nobody writes the next part before all read
        if (seen) stop_ = true;
        return seen;
    }

    Exchange& exchange_;
    int rank_;
    std::atomic<bool>& stop_;
};

using testing_support::parameters;
using testing_support::tinyTraining;

struct Member {
    std::int32_t threads = 1;
    std::function<void()> before;  // on the member's thread
    std::function<void(const TrainState&, std::atomic<bool>& stop)> onBatch;
    TrainResult result;
    std::exception_ptr failure;
};

// Every member trains from the start as one process of a team.
void trainAsTeam(const TrainConfig& c, std::vector<Member>& members, bool fixedShares = false) {
    Exchange exchange(static_cast<int>(members.size()));
    exchange.fixedShares = fixedShares;
    std::vector<std::atomic<bool>> stops(members.size());
    std::vector<std::thread> threads;
    for (std::size_t r = 0; r < members.size(); ++r)
        threads.emplace_back([&, r] {
            Member& m = members[r];
            ThreadTeam team(exchange, static_cast<int>(r), stops[r]);
            experiment::TrainHooks hooks;
            hooks.threads = m.threads;
            hooks.cancel = &stops[r];
            hooks.team = &team;
            if (m.onBatch) hooks.onBatch = [&](const TrainState& s) { m.onBatch(s, stops[r]); };
            if (m.before) m.before();
            try {
                m.result = experiment::train(c, experiment::initialTrainState(c), hooks);
            } catch (...) {
                m.failure = std::current_exception();
            }
        });
    for (std::thread& t : threads) t.join();
}

TrainResult alone(const TrainConfig& c) {
    experiment::TrainHooks hooks;
    return experiment::train(c, experiment::initialTrainState(c), hooks);
}

TEST(TeamTraining, TrainsTheNetworkOfOneProcessWhateverTheProcessesAndThreads) {
    const TrainConfig c = tinyTraining();
    const TrainResult one = alone(c);
    // Shares in proportion to the threads: of a batch of 4 games, the first process
    // plays none, and of a curve point's 2 blocks also none.
    for (const std::vector<std::int32_t>& threads :
         {std::vector<std::int32_t>{1, 4, 1}, {2, 1}, {1, 1, 1, 1}}) {
        std::vector<Member> members(threads.size());
        for (std::size_t r = 0; r < threads.size(); ++r) members[r].threads = threads[r];
        trainAsTeam(c, members);
        for (const Member& m : members) {
            ASSERT_FALSE(m.failure);
            EXPECT_FALSE(m.result.cancelled);
            EXPECT_EQ(m.result.state.gamesDone, c.games);
            EXPECT_EQ(parameters(m.result.state), parameters(one.state));
            EXPECT_EQ(m.result.state.fitter.state(), one.state.fitter.state());
            ASSERT_EQ(m.result.state.curve.size(), one.state.curve.size());
            for (std::size_t i = 0; i < one.state.curve.size(); ++i)
                EXPECT_EQ(m.result.state.curve[i].points.estimate,
                          one.state.curve[i].points.estimate);
        }
    }
}

TEST(TeamTraining, AStopOnOneProcessEndsEveryOneAfterTheSameBatch) {
    const TrainConfig c = tinyTraining();
    std::vector<Member> members(3);
    // The last process alone is asked to stop, after the first batch: it takes no more
    // games, the others play the second batch, and all stop after it, before the curve
    // point due there.
    members[2].onBatch = [](const TrainState& s, std::atomic<bool>& stop) {
        if (s.gamesDone == 4) stop = true;
    };
    trainAsTeam(c, members);
    for (const Member& m : members) {
        ASSERT_FALSE(m.failure);
        EXPECT_TRUE(m.result.cancelled);
        EXPECT_EQ(m.result.state.gamesDone, 8);
        EXPECT_EQ(m.result.state.curve.size(), 1u);
        EXPECT_EQ(parameters(m.result.state), parameters(members[0].result.state));
    }
    // What the first process keeps goes on as the uninterrupted run.
    experiment::TrainHooks hooks;
    const auto resumed = experiment::train(c, members[0].result.state, hooks);
    const TrainResult whole = alone(c);
    EXPECT_EQ(parameters(resumed.state), parameters(whole.state));
    EXPECT_EQ(resumed.state.curve.size(), whole.state.curve.size());
}

// An opponent whose chooser fails on the threads that are told to.
thread_local bool failHere = false;
class FailingChooser final : public experiment::MoveChooser {
public:
    std::int32_t choose(const engine::GameState&, const engine::Game::Choice&, std::uint64_t,
                        const std::atomic<bool>*) override {
        if (failHere) throw std::runtime_error("the opponent broke");
        return 0;
    }
};
class FailingKind final : public experiment::StrategyKind {
public:
    std::string text() const override { return "failing:"; }
    std::unique_ptr<experiment::MoveChooser> makeChooser() const override {
        return std::make_unique<FailingChooser>();
    }
};

TEST(TeamTraining, AProcessThatFailsEndsEveryOne) {
    TrainConfig c = tinyTraining();
    c.opponents = {{"failing", {}, std::make_shared<FailingKind>()}};
    c.curveBlocks = 0;
    std::vector<Member> members(3);
    // On one thread each, the process's own thread plays its games. The last process
    // takes the last two of each batch of four, where the games against a field go (one
    // in every third game), so it meets the failing opponent in the first batch.
    std::vector<std::string> reasons(members.size());
    members[2].before = [] { failHere = true; };
    trainAsTeam(c, members, true);
    for (std::size_t r = 0; r < members.size(); ++r) {
        ASSERT_TRUE(members[r].failure) << r;
        try {
            std::rethrow_exception(members[r].failure);
        } catch (const experiment::TeamFailure& f) {
            reasons[r] = f.reason();
        }
    }
    EXPECT_EQ(reasons, (std::vector<std::string>{"", "", "the opponent broke"}));

    // Alone, the failure itself.
    failHere = true;
    EXPECT_THROW(alone(c), std::runtime_error);
    try {
        alone(c);
    } catch (const experiment::TeamFailure&) {
        ADD_FAILURE() << "a team's failure from a process alone";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the opponent broke");
    }
    failHere = false;
}

TEST(TeamTraining, TheOrderReadsBackExactlyOrIsRefusedWithItsReason) {
    TrainConfig c = tinyTraining();
    c.learningRate = 0.0031f;
    c.lambda = 0.61f;
    c.opponents.push_back(*experiment::parseStrategy("search:playouts=2:rounds=2:random").strategy);
    c.opponents.push_back(*experiment::parseStrategy("random").strategy);
    const TrainState after = alone(tinyTraining()).state;
    TrainState state = experiment::initialTrainState(c);
    state.network = after.network;
    const std::string order = experiment::trainOrder(c, state, 3);
    const experiment::TrainOrder read = experiment::parseTrainOrder(order);
    EXPECT_EQ(read.threads, 3);
    EXPECT_EQ(experiment::trainCheckpointKey(read.config).text(),
              experiment::trainCheckpointKey(c).text());
    EXPECT_EQ(read.config.learningRate, c.learningRate);
    EXPECT_EQ(read.config.lambda, c.lambda);
    EXPECT_EQ(experiment::trainCheckpointText(read.config, read.state),
              experiment::trainCheckpointText(c, state));

    const auto edited = [&](const std::string& from, const std::string& to) {
        return testing_support::edited(order, from, to);
    };
    const std::pair<std::string, const char*> cases[] = {
        {"", "no training order"},
        {edited("train order 1", "train order 2"), "no training order"},
        {edited("\nstate:\n", "\n"), "no training order"},
        {edited("hidden=4\n", ""), "settings are missing"},
        {edited("hidden=4", "hidden=three"), "'three' is no number"},
        {edited("hidden=4\n", "hidden=4\nhidden=4\n"), "hidden twice"},
        {edited("hidden=4", "hidden=0"), "hidden units outside"},
        {edited("hidden=4", "hidden=5"), "another run"},
        {edited("threads=3", "threads=-1"), "threads below 0"},
        {edited("hidden=4", "depth=4"), "no such setting: depth"},
        {edited("opponent=random", "opponent=nosuchkind:1"), "'nosuchkind:1'"},
        {edited("opponent=random", "opponent=100,0,0,0,0,0"), "another run"},
        {order.substr(0, order.size() - 5), "its state: "},
    };
    for (const auto& [bytes, why] : cases) {
        try {
            experiment::parseTrainOrder(bytes);
            ADD_FAILURE() << "read: " << why;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("the training order from rank 0 cannot be read: "),
                      std::string::npos);
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
}

}  // namespace
