// The real main window playing fast (interval -1000: a pass of the event loop every
// 1000 turn steps) on the offscreen platform, with the display off and on. Reports
// turn steps per second and the longest gap between two passes of the event loop,
// next to the same engine playing without any window.
//
//   QT_QPA_PLATFORM=offscreen build/bench/window_bench
//
// Aims: with the display off the window keeps at least 80 % of the headless steps
// per second; with it on, at least 300,000 steps per second for 4 players; the
// event loop never waits more than 50 ms for its next pass.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <string>
#include <utility>

#include "testing/seeded_series.h"
#include "tests/ui/find_child.h"
#include "tests/ui/replayable_seams.h"
#include "ui/main_form.h"
#include "ui/spin_edit.h"

namespace {

constexpr int kMillisecondsPerRun = 2000;

// Seconds of processor time this process has used: other programs on a busy machine
// do not count against the window.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using testing_support::child;
using testing_support::kWindowSeed;
using testing_support::ReplayableSeams;
using testing_support::SeededSeries;

// The engine alone: the same turn steps with a view that shows nothing.
void BM_Headless(benchmark::State& state) {
    SeededSeries<> series(
        {.players = static_cast<int>(state.range(0)), .seed = kWindowSeed, .games = 1'000'000'000});
    std::int64_t steps = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) series.game.TurnStep();
        steps += 1000;
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

// The window: plays for a fixed time per iteration, measuring every gap between
// two ticks of a 1 ms timer, which fires on every pass of the event loop that
// comes at least 1 ms after the one before.
void BM_Window(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const bool display = state.range(1) != 0;

    // The dice from a fixed seed: every run plays the same games, headless or not.
    ReplayableSeams replay(kWindowSeed);
    ui::TMainForm::Seams seams;
    ui::TMainForm form(std::move(replay.into(seams)));
    form.show();
    child<ui::SpinEdit>(form, "PlayerNoEdit")->setValue(players);
    child<QPushButton>(form, "NewBtn")->click();
    child<ui::SpinEdit>(form, "GameCounterEdit")->setValue(1'000'000'000);
    child<ui::SpinEdit>(form, "IntervallEdit")->setValue(-1000);
    child<QCheckBox>(form, "ShowBox")->setChecked(display);
    QCoreApplication::processEvents();

    std::int64_t steps = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 longestGapNs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer sincePass;
        QTimer pass;
        pass.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pass, &QTimer::timeout, [&] {
            longestGapNs = std::max(longestGapNs, sincePass.nsecsElapsed());
            sincePass.restart();
        });
        QTimer::singleShot(kMillisecondsPerRun, Qt::PreciseTimer, [&] {
            child<QPushButton>(form, "StopBtn")->click();
            loop.quit();
        });
        const std::int64_t before = form.turnSteps();
        QElapsedTimer run;
        run.start();
        const double cpuBefore = processSeconds();
        sincePass.start();
        pass.start(1);
        child<QPushButton>(form, "StartBtn")->click();
        loop.exec();
        pass.stop();
        seconds += static_cast<double>(run.nsecsElapsed()) * 1e-9;
        cpuSeconds += processSeconds() - cpuBefore;
        steps += form.turnSteps() - before;
        state.SetIterationTime(static_cast<double>(run.nsecsElapsed()) * 1e-9);
    }
    // Steps per second of processor time, comparable with the headless figure
    // (a rate over CPU time as well), and per second of wall-clock time.
    state.counters["steps/s"] = static_cast<double>(steps) / cpuSeconds;
    state.counters["steps/wall_s"] = static_cast<double>(steps) / seconds;
    state.counters["longest_gap_ms"] = static_cast<double>(longestGapNs) * 1e-6;
}

}  // namespace

BENCHMARK(BM_Headless)->Arg(4)->Arg(32)->MinTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Window)
    ->ArgNames({"players", "display"})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({32, 0})
    ->Args({32, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("seed", std::to_string(kWindowSeed));
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
