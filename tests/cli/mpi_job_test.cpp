// tessarix-batch started by mpirun as a job of several processes: the same numbers and
// per-game lines as one process, whatever the processes and threads and whoever played
// which chunk (also with more processes than blocks; tune and match too), bad output
// paths refused before any process plays, a job stopped from outside still writing the
// games it completed, and a tuning job that lost a process resumed by a job of another
// size with the answer of one process; training as a job: the model of one process,
// resumed after a stop or a lost process as the uninterrupted run, and a process that
// cannot read the training order ending the job with one line.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "program_run.h"

namespace {

using nlohmann::json;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::tuneEnding;
using testing_support::with;

#ifdef TESSARIX_MPIEXEC

// What every job here needs from its environment. Open MPI refuses to start as root
// (as the tests run in CI) unless both variables say so. Under the sanitizer build the
// program is instrumented, and Open MPI itself (libmpi and its plugins) leaves about
// 120 kB in some 3 000 allocations unfreed at every exit, which the leak checker would
// report as a failure; leaks of our own code are checked by the runs without mpirun.
std::vector<std::string> jobEnvironment() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1",
            std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0"};
}

testing_support::Program startJob(const TempFolder& io, int processes,
                                  const std::vector<std::string>& args,
                                  const std::vector<std::string>& launcherOptions = {}) {
    std::vector<std::string> command = {TESSARIX_MPIEXEC, "--oversubscribe", "-np",
                                        std::to_string(processes)};
    command.insert(command.end(), launcherOptions.begin(), launcherOptions.end());
    command.push_back(TESSARIX_BATCH_PROGRAM);
    return testing_support::Program(io, command, args, jobEnvironment());
}

// Ends a job that a failed assertion left running, which would otherwise play on for
// hours after the test: the launcher passes the termination request on to every process.
class EndsWithTheTest {
public:
    explicit EndsWithTheTest(pid_t launcher) : launcher_(launcher) {}
    EndsWithTheTest(const EndsWithTheTest&) = delete;
    EndsWithTheTest& operator=(const EndsWithTheTest&) = delete;
    ~EndsWithTheTest() {
        if (::waitpid(launcher_, nullptr, WNOHANG) != 0) return;  // waited for, or now
        ::kill(launcher_, SIGTERM);
        for (int i = 0; i < 1000; ++i) {
            if (::waitpid(launcher_, nullptr, WNOHANG) != 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(launcher_, SIGKILL);
        ::waitpid(launcher_, nullptr, 0);
    }

private:
    pid_t launcher_;
};

const std::vector<std::string> kComparison = {"--players",  "4",
                                              "--strategy", "500,1000,200,800,60,600",
                                              "--strategy", "100,50,0,300,0,200",
                                              "--rotate",   "--seed",
                                              "91",         "-q"};

json withoutTiming(const std::string& path) {
    json j = json::parse(readBytes(path));
    j.erase("timing");
    j.erase("command_line");
    return j;
}

struct JobCase {
    int processes;
    const char* threads;
    int run;  // in kRuns
};

// 8 games are 2 blocks of 4: a third process gets none. The last run cuts many games
// (they take about 180 rounds), so blocks are left out on every process.
const std::vector<std::string> kRuns[] = {
    {"--games", "120"},
    {"--games", "8"},
    {"--games", "120", "--scoring", "win", "--independent-dice", "--max-rounds", "150"},
    // A strategy of another kind crosses to the other processes as its spec.
    {"--games", "24", "--seat", "3=search:playouts=8:rounds=2:100,0,0,300,0,0"},
    // Segments of many chunks each, handed out as the processes ask.
    {"--games", "12000"}};

TEST(MpiJob, GivesTheResultsAndGamesOfOneProcessWhateverTheProcessesAndThreads) {
    TempFolder io, out;
    const JobCase cases[] = {{1, "1", 0}, {2, "1", 0}, {3, "1", 0}, {2, "2", 0},
                             {3, "1", 1}, {3, "2", 1}, {2, "1", 2}, {2, "1", 3},
                             {3, "2", 3}, {4, "1", 4}, {3, "2", 4}};
    for (const JobCase& c : cases) {
        std::vector<std::string> args = kComparison;
        args.insert(args.end(), kRuns[c.run].begin(), kRuns[c.run].end());
        const std::string name =
            std::to_string(c.processes) + "x" + c.threads + "-run" + std::to_string(c.run);
        const std::string single = out.file("single-run" + std::to_string(c.run));
        if (!std::filesystem::exists(single + ".json")) {
            const auto r = testing_support::run(
                io,
                with(args, {"-j", "3", "--json", single + ".json", "--per-game", single + ".csv"}));
            ASSERT_EQ(r.status, 0) << r.err;
        }
        const auto r = startJob(io, c.processes,
                                with(args, {"-j", c.threads, "--json", out.file(name + ".json"),
                                            "--per-game", out.file(name + ".csv")}))
                           .wait();
        ASSERT_EQ(r.status, 0) << name << "\n" << r.err;
        EXPECT_EQ(withoutTiming(out.file(name + ".json")), withoutTiming(single + ".json")) << name;
        EXPECT_EQ(readBytes(out.file(name + ".csv")), readBytes(single + ".csv")) << name;
        const json timing = json::parse(readBytes(out.file(name + ".json")))["timing"];
        EXPECT_EQ(timing["processes"], c.processes) << name;
        EXPECT_EQ(timing["threads"], std::stoi(c.threads)) << name;
    }
}

TEST(MpiJob, KeepsTheHitMapAndRecordsTheGameOfOneProcess) {
    TempFolder io, out;
    // 2 blocks: the third process plays none and still sums as many counts.
    const std::vector<std::string> args =
        with(kComparison, {"--games", "8", "--hit-map", "--recorded-game", "6"});
    const auto one = testing_support::run(
        io, with(args, {"--json", out.file("one.json"), "--record-game", out.file("one-g.json")}));
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_TRUE(json::parse(readBytes(out.file("one.json"))).contains("hit_map"));
    for (const int processes : {2, 3}) {
        const std::string name = "job" + std::to_string(processes);
        const auto r = startJob(io, processes,
                                with(args, {"--json", out.file(name + ".json"), "--record-game",
                                            out.file(name + "-g.json")}))
                           .wait();
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(withoutTiming(out.file(name + ".json")), withoutTiming(out.file("one.json")));
        EXPECT_EQ(json::parse(readBytes(out.file(name + "-g.json")))["game"],
                  json::parse(readBytes(out.file("one-g.json")))["game"]);
    }
}

TEST(MpiJob, RefusesAnUnwritableOutputBeforeAnyProcessPlays) {
    TempFolder io, out;
    const std::string path = out.file("missing/r.json");
    const auto r = startJob(io, 2, with(kComparison, {"--games", "40", "--json", path})).wait();
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    // One line from the program (rank 0); what mpirun adds about the status is its own.
    EXPECT_NE(r.err.find("tessarix-batch: --json: cannot write " + path), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("playing"), std::string::npos) << r.err;
    std::size_t lines = 0;
    for (std::size_t at = r.err.find("tessarix-batch:"); at != std::string::npos;
         at = r.err.find("tessarix-batch:", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << r.err;
    EXPECT_TRUE(out.entries().empty());
}

TEST(MpiJob, StoppedJobWritesTheGamesCompletedByEveryProcess) {
    TempFolder io, out;
    const std::string path = out.file("partial.json"), games = out.file("games.csv");
    // 100 000 blocks: three shares of about 33 333 blocks, far more than are played.
    // mpirun passes Ctrl-C on to every process as SIGTERM and kills them a second later;
    // a slow sanitizer build on a busy machine may need longer for the writing.
    testing_support::Program job =
        startJob(io, 3,
                 with(testing_support::without(kComparison, "-q"),
                      {"--games", "400000", "-j", "1", "--json", path, "--per-game", games}),
                 {"--mca", "odls_base_sigkill_timeout", "3"});
    const EndsWithTheTest guard(job.pid());
    ASSERT_TRUE(job.waitForError("playing"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    job.signal(SIGINT);
    const auto r = job.wait();
    EXPECT_NE(r.out.find("PARTIAL: stopped after"), std::string::npos) << r.out << r.err;
    const json j = json::parse(readBytes(path));
    EXPECT_EQ(j["partial"], true);
    const std::int64_t played = j["games_played"];
    EXPECT_GT(played, 0);
    EXPECT_EQ(j["games_counted"], played);
    double total = 0;
    for (const auto& s : j["strategies"]) {
        EXPECT_EQ(s["games"], played);
        total += s["points"].get<double>();
    }
    EXPECT_EQ(total, played * 6.0);

    // Every game completed, by whichever process, reached the per-game file, in order.
    std::istringstream lines(readBytes(games));
    std::string line;
    std::int64_t listed = 0, last = 0;
    for (std::getline(lines, line); std::getline(lines, line); ++listed) {
        EXPECT_GT(std::stoll(line), last) << line;
        last = std::stoll(line);
    }
    EXPECT_GE(listed, played);
}

TEST(MpiJob, RefusesToPlayWhenMpiJoinsFewerProcessesThanTheLauncherStarted) {
    // What a launcher that the MPI library cannot talk to gives: each process alone in
    // a job of one, though the launcher started two; each would play the whole run.
    TempFolder io, out;
    std::vector<std::string> environment = jobEnvironment();
    environment.insert(environment.end(), {"PMI_RANK=0", "PMI_SIZE=2"});
    const auto r =
        testing_support::Program(io, {TESSARIX_BATCH_PROGRAM},
                                 with(kComparison, {"--games", "8", "--json", out.file("r.json")}),
                                 environment)
            .wait();
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("started as one of 2 processes, but MPI joins only 1"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(out.entries().empty());
}

TEST(MpiJob, TuneMatchAndTournamentJobsPrintWhatOneProcessPrints) {
    TempFolder io;
    const std::vector<std::string> commands[] = {
        {"tune", "--players", "2", "--budget", "2000", "--eval-games", "100", "--validate", "400",
         "--seed", "3", "-q"},
        {"match", "--candidate", "340,316,557,132,474,860", "--baseline", "100,0,0,0,0,0",
         "--games", "400", "--seed", "1", "-q"},
        {"tournament", "--entry", "random=random", "--entry", "hand=500,1000,200,800,60,600",
         "--entry", "pos=100,0,0,0,0,0", "--players", "3", "--games", "3000", "--seed", "2"}};
    for (const auto& command : commands) {
        const auto single = testing_support::run(io, with(command, {"-j", "2"}));
        ASSERT_EQ(single.status, 0) << command[0] << "\n" << single.err;
        const auto job = startJob(io, 3, with(command, {"-j", "1"})).wait();
        ASSERT_EQ(job.status, 0) << command[0] << "\n" << job.err;
        EXPECT_EQ(job.out, single.out) << command[0];
    }
}

// The process of rank `rank` among the children of the launcher `launcher`.
pid_t rankProcess(pid_t launcher, int rank) {
    const std::string wanted = "OMPI_COMM_WORLD_RANK=" + std::to_string(rank);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // Processes of other tests come and go while /proc is walked: one that ended
        // between the listing and the read is simply not the one sought.
        std::string stat, environment;
        try {
            stat = readBytes((entry.path() / "stat").string());
            environment = readBytes((entry.path() / "environ").string());
        } catch (const std::exception&) {
            continue;
        }
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent != launcher) continue;
        for (char& c : environment)
            if (c == '\0') c = '\n';
        if (("\n" + environment).find("\n" + wanted + "\n") != std::string::npos)
            return std::stoi(name);
    }
    return -1;
}

TEST(MpiJob, TuningJobThatLostAProcessResumesUnderAnotherSizeWithTheAnswerOfOneProcess) {
    TempFolder io, out;
    const std::vector<std::string> tune = {"tune",  "--players",    "2",   "--budget",
                                           "12000", "--eval-games", "200", "--validate",
                                           "400",   "--seed",       "8",   "-q"};
    const auto whole = testing_support::run(io, with(tune, {"-j", "2"}));
    ASSERT_EQ(whole.status, 0) << whole.err;

    const std::string checkpoint = out.file("tune.ckpt");
    testing_support::Program job =
        startJob(io, 2, with(tune, {"-j", "1", "--checkpoint", checkpoint}));
    const EndsWithTheTest guard(job.pid());
    const bool partway = testing_support::waitForCheckpoint(checkpoint, 6);
    ASSERT_TRUE(partway);
    const pid_t second = rankProcess(job.pid(), 1);
    ASSERT_GT(second, 0);
    ::kill(second, SIGKILL);
    const auto killed = job.wait();
    EXPECT_NE(killed.status, 0) << "the job ended before the kill";
    EXPECT_EQ(killed.out.find("Validation"), std::string::npos) << killed.out;

    const auto resumed =
        startJob(io, 3,
                 with(testing_support::without(tune, "-q"), {"-j", "1", "--resume", checkpoint}))
            .wait();
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("continuing from"), std::string::npos) << resumed.err;
    EXPECT_EQ(tuneEnding(resumed.out), tuneEnding(whole.out));
}

// A stop reaching only one process (SIGTERM to rank 1, as a scheduler may send it to one
// node) or coming through mpirun (Ctrl-C) stops the whole job; rank 0 reports and writes
// what every process completed, marked partial, and the job's status is 143.
TEST(MpiJob, StopOnAnyProcessEndsEveryCommandPartialWithStatus143) {
    const std::string tuned = "248,681,553,546,418,571", handSet = "500,1000,200,800,60,600";
    const std::vector<std::string> commands[] = {
        {"-n", "4", "--rotate", "--games", "100000000", "--seed", "1"},
        {"tune", "--budget", "2000000", "--seed", "1"},
        {"match", "--candidate", tuned, "--baseline", handSet, "--games", "4000000", "--seed", "11",
         "--sprt", "0,0.001,0.05,0.05"}};
    for (const auto& command : commands) {
        TempFolder io, out;
        const std::string path = out.file("r.json");
        testing_support::Program job =
            startJob(io, 2, with(command, {"-j", "1", "--json", path, "--progress"}));
        const EndsWithTheTest guard(job.pid());
        ASSERT_TRUE(job.waitForError("games/s")) << command[0];
        const pid_t second = rankProcess(job.pid(), 1);
        ASSERT_GT(second, 0);
        ::kill(second, SIGTERM);
        const auto r = job.wait();
        EXPECT_EQ(r.status, 143) << command[0] << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find("PARTIAL"), std::string::npos) << r.out;
        EXPECT_EQ(json::parse(readBytes(path))["partial"], true) << command[0];
    }
}

TEST(MpiJob, CtrlCToMpirunKeepsEveryFileOfARun) {
    TempFolder io, out;
    const std::string games = out.file("games.csv"), log = out.file("run.log");
    testing_support::Program job =
        startJob(io, 2,
                 with(kComparison, {"--games", "100000000", "-j", "1", "--csv", out.file("s.csv"),
                                    "--per-game", games, "--log", log}));
    const EndsWithTheTest guard(job.pid());
    for (int i = 0; i < 3000 && readBytes(games).size() < 1000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    job.signal(SIGINT);
    const auto r = job.wait();
    EXPECT_NE(r.out.find("PARTIAL: stopped after"), std::string::npos) << r.out << r.err;
    EXPECT_NE(readBytes(out.file("s.csv")).find(",true\n"), std::string::npos);
    EXPECT_NE(readBytes(log).find(", partial\r\n"), std::string::npos);
    const std::string lines = readBytes(games);
    EXPECT_EQ(lines.back(), '\n');  // every line whole
}

// Every process would do the same work and write the same files.
TEST(MpiJob, ACommandOfOneProcessIsRefused) {
    TempFolder io;
    const auto r = startJob(io, 2,
                            {"check-player",
                             "ext:python3 " TESSARIX_SOURCE_DIR "/examples/furthest_behind.py"})
                       .wait();
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("check-player runs in one process"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

const std::vector<std::string> kTrain = {
    "train", "--players",     "3",  "--games",       "80", "--batch", "16", "--hidden",
    "3",     "--curve-every", "32", "--curve-games", "30", "--seed",  "4",  "-q"};

TEST(MpiJob, TrainingJobWritesTheModelOfOneProcessWhateverTheProcessesAndThreads) {
    TempFolder io, out;
    const auto outputs = [&](const std::string& name) {
        return std::vector<std::string>{"--model", out.file(name + ".net"),
                                        "--curve", out.file(name + ".csv"),
                                        "--json",  out.file(name + ".json")};
    };
    // Opponents of other kinds cross to the other processes as their specs: the model
    // trained first, and a search.
    const std::string net = "net:" + out.file("single.net");
    const std::vector<std::string> kinds = {"--train-against", net,
                                            "--train-against", "search:playouts=2:rounds=2:random",
                                            "--curve-field",   net};
    struct Case {
        int processes;  // 0: one process without mpirun
        const char* threads;
        bool kinds;
    };
    const Case cases[] = {{0, "1", false}, {0, "3", false}, {2, "1", false},
                          {3, "2", false}, {0, "1", true},  {2, "1", true}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.processes) + "x" + c.threads +
                                 (c.kinds ? "-kinds" : ""),
                          single = c.kinds ? "single-kinds" : "single";
        std::vector<std::string> args = with(kTrain, {"-j", c.threads});
        if (c.kinds) args = with(args, kinds);
        if (c.processes == 0 && std::string(c.threads) == "1") {
            const auto r = testing_support::run(io, with(args, outputs(single)));
            ASSERT_EQ(r.status, 0) << r.err;
            continue;
        }
        const auto r = c.processes == 0
                           ? testing_support::run(io, with(args, outputs(name)))
                           : startJob(io, c.processes, with(args, outputs(name))).wait();
        ASSERT_EQ(r.status, 0) << name << "\n" << r.err;
        EXPECT_EQ(readBytes(out.file(name + ".net")), readBytes(out.file(single + ".net"))) << name;
        EXPECT_EQ(readBytes(out.file(name + ".csv")), readBytes(out.file(single + ".csv"))) << name;
        json j = withoutTiming(out.file(name + ".json")),
             one = withoutTiming(out.file(single + ".json"));
        j.erase("model");
        one.erase("model");
        EXPECT_EQ(j, one) << name;
    }
    EXPECT_NE(readBytes(out.file("single.net")), readBytes(out.file("single-kinds.net")));
}

// A stop that reaches one process, or a process lost, leaves the checkpoint of rank 0,
// from which a job of another size ends as the uninterrupted training; a model is
// written only where it can be said to be one (partial after the stop).
TEST(MpiJob, TrainingJobStoppedOrLosingAProcessResumesAsTheUninterruptedRun) {
    const std::vector<std::string> train = {
        "train", "--players",     "2",   "--games",       "3000", "--batch", "16", "--hidden",
        "2",     "--curve-every", "160", "--curve-games", "20",   "--seed",  "6",  "-q"};
    TempFolder io, out;
    const std::string whole = out.file("whole.net");
    ASSERT_EQ(testing_support::run(io, with(train, {"-j", "2", "--model", whole})).status, 0);
    for (const int signal : {SIGTERM, SIGKILL}) {
        const std::string name = signal == SIGTERM ? "stopped" : "killed",
                          model = out.file(name + ".net"), checkpoint = out.file(name + ".ckpt");
        testing_support::Program job =
            startJob(io, 2, with(train, {"-j", "1", "--model", model, "--checkpoint", checkpoint}));
        const EndsWithTheTest guard(job.pid());
        for (int i = 0; i < 6000 && readBytes(checkpoint).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const pid_t second = rankProcess(job.pid(), 1);
        ASSERT_GT(second, 0) << name;
        ::kill(second, signal);
        const auto r = job.wait();
        if (signal == SIGTERM) {
            EXPECT_EQ(r.status, 143) << r.out << r.err;
            EXPECT_NE(r.out.find("PARTIAL: training was stopped"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("To continue"), std::string::npos) << r.out;
        } else {
            EXPECT_NE(r.status, 0) << "the job ended before the kill";
            EXPECT_FALSE(std::filesystem::exists(model)) << name;
        }
        const auto resumed = startJob(io, 3,
                                      with(testing_support::without(train, "-q"),
                                           {"-j", "1", "--model", model, "--resume", checkpoint}))
                                 .wait();
        ASSERT_EQ(resumed.status, 0) << name << "\n" << resumed.err;
        EXPECT_NE(resumed.err.find("continuing from"), std::string::npos) << resumed.err;
        EXPECT_EQ(readBytes(model), readBytes(whole)) << name;
    }
}

// Each process reads the models the training order names: one whose file differs from
// rank 0's (another node's copy) cannot take part, and the job ends with its reason.
TEST(MpiJob, TrainingOrderThatAProcessCannotReadEndsTheJobWithOneLine) {
    TempFolder io, out, first, second;
    for (const auto* folder : {&first, &second}) {
        const std::string seed = folder == &first ? "1" : "2";
        ASSERT_EQ(testing_support::run(
                      io, {"train", "--games", "16", "--hidden", "2", "--curve-games", "0",
                           "--seed", seed, "-q", "--model", folder->file("opponent.net")})
                      .status,
                  0);
    }
    const std::string model = out.file("m.net");
    std::vector<std::string> command = {TESSARIX_MPIEXEC, "--oversubscribe"};
    for (const auto* folder : {&first, &second}) {
        if (folder == &second) command.push_back(":");
        command.insert(command.end(),
                       {"-np", "1", "-wdir", folder->file(""), TESSARIX_BATCH_PROGRAM});
        command = with(command, with(kTrain, {"-j", "1", "--train-against", "net:opponent.net",
                                              "--model", model}));
    }
    const auto r = testing_support::Program(io, command, {}, jobEnvironment()).wait();
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("tessarix-batch: process 1 of the job: the training order from rank 0 "
                         "cannot be read: its state: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("the model of net:opponent.net changed"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(model));
}

#else

TEST(MpiJob, NeedsAnMpiBuild) {
    GTEST_SKIP() << "tessarix-batch built without MPI (TESSARIX_MPI=OFF)";
}

#endif

}  // namespace
