// The file of a learned evaluation: read back as written, or refused with one line.

#include "experiment/model/model_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

using experiment::ValueModel;

// A small model that is the same on each call. Its player counts, seed, games and hidden size
// appear in the header text that the damage cases search for, so changing one here means changing
// those cases too.
ValueModel someModel() {
    ValueModel model;
    model.info = {{2, 4}, 12345, 678};
    model.network = experiment::ValueNetwork::zero(8);
    // setParameters is given a bare pointer, so the buffer must be sized by parameterCount
    // beforehand.
    std::vector<float> values(model.network.parameterCount());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin(static_cast<float>(i) * 0.7f) * 0.5f;
    model.network.setParameters(values.data());
    return model;
}

// Gives fractions from 0 to 1 that vary with k: for i = 2 and k = 1, 17 % 11 is 6, so 0.6.
experiment::Features someFeatures(int k) {
    experiment::Features x;
    for (int i = 0; i < experiment::kFeatureCount; ++i)
        x[i] = static_cast<float>((i * 7 + k * 3) % 11) / 10.0f;
    return x;
}

TEST(ModelFile, WrittenAndReadBackGivesTheSameValues) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("model_file_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "m.net").string();
    const ValueModel model = someModel();
    ASSERT_TRUE(experiment::writeModelFile(path, model));
    const experiment::ParsedModel read = experiment::readModelFile(path);
    ASSERT_TRUE(read.model) << read.error;
    EXPECT_EQ(read.model->info.playerCounts, model.info.playerCounts);
    EXPECT_EQ(read.model->info.seed, 12345u);
    EXPECT_EQ(read.model->info.games, 678);
    // Compared exactly, without a tolerance: the file has to keep the parameters to the last bit.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(read.model->network.value(someFeatures(k)), model.network.value(someFeatures(k)));
    // A write into a missing folder fails and leaves nothing.
    EXPECT_EQ(experiment::writeModelFile((dir / "none" / "m.net").string(), model).failure,
              "No such file or directory");
    std::filesystem::remove_all(dir);
}

TEST(ModelFile, RefusesDamagedForeignTruncatedAndOtherVersionFiles) {
    const std::string good = experiment::modelBytes(someModel());
    // Works on a copy of the good bytes. The text looked for must occur in them, since replace
    // throws on the npos of a failed find.
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string bytes = good;
        bytes.replace(bytes.find(from), from.size(), to);
        return bytes;
    };
    std::string flipped = good;
    // One bit changes and the length does not, so the checks for truncation and extra bytes cannot
    // notice it; the checksum has to.
    flipped[flipped.size() - 9] ^= 0x10;
    // modelBytes writes this model itself, so its checksum fits and the refusal has to come from
    // looking at the values.
    ValueModel nan = someModel();
    nan.network.outputBias = std::numeric_limits<float>::quiet_NaN();

    // The changed seed shows that the checksum covers the header too. Changing the version,
    // feature set or hidden size also breaks the checksum, yet these are to be refused with their
    // own reasons, so those checks must come before it.
    const std::pair<std::string, const char*> cases[] = {
        {"", "no Tessarix value model"},
        {"[Settings]\nNo=4\n", "no Tessarix value model"},
        {"\x89PNG\r\n\x1a\n", "no Tessarix value model"},
        {good.substr(0, 10), "truncated (it ends within its header)"},
        {good.substr(0, good.find("seed") + 3), "truncated (it ends within its header)"},
        {good.substr(0, good.size() - 5), "truncated ("},
        {good + "x", "damaged (bytes after the parameters)"},
        {flipped, "damaged (the parameters fail their checksum)"},
        {replaced("seed 12345", "seed 12346"), "damaged (the parameters fail their checksum)"},
        {replaced("format 1", "format 2"), "format version 2; this program reads version 1"},
        {replaced("format 1", "format x"), "damaged (no format version)"},
        {replaced("race-hit-1 30", "race-hit-0 30"), "trained on feature set race-hit-0"},
        {replaced("hidden 8", "hidden 9"), "parameter count does not fit"},
        {replaced("hidden 8", "hidden 1000"), "damaged (no hidden layer size"},
        {replaced("players 2 4", "players 4 2"), "player counts not ascending"},
        {replaced("players 2 4", "players 1"), "player counts not ascending"},
        {replaced("games 678", "games -1"), "damaged (no count of games trained)"},
        {experiment::modelBytes(nan), "not a finite number"},
    };
    for (const auto& [bytes, why] : cases) {
        const experiment::ParsedModel parsed = experiment::parseModel(bytes);
        EXPECT_FALSE(parsed.model) << why;
        EXPECT_NE(parsed.error.find(why), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
    // The undamaged bytes are accepted, so the refusals above come from the damage and not from
    // the model they share.
    EXPECT_TRUE(experiment::parseModel(good).model);
}

}  // namespace
