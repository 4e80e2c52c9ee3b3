// Reading the settings file: a real one of a few kilobytes, and one grown to about
// a megabyte by unknown keys and comments, which a start-up must still read fast.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/default_random.h"
#include "storage/settings.h"

namespace {

// A saved settings file with `filler` bytes of lines the program does not know,
// spread over its sections, so that every look-up has the whole file to pass.
std::string settingsFile(std::size_t filler) {
    const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessarix-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        return pattern;
    }();
    const std::string path = folder + "/tessarix.ini";
    storage::writeSettings(path, storage::Settings());
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string padding;
    for (int i = 0; padding.size() < filler; ++i)
        padding += "Unknown" + std::to_string(i) + "=a value this program never reads\n; a note\n";
    text.insert(text.find("[Player]") + 9, padding);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void SettingsRead(benchmark::State& state) {
    const std::string path = settingsFile(static_cast<std::size_t>(state.range(0)));
    engine::DefaultRandom rng(1);
    for (auto _ : state) benchmark::DoNotOptimize(storage::readSettings(path, rng));
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(SettingsRead)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
