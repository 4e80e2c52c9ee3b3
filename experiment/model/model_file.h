#pragma once
// The file of a learned evaluation: a header in text lines (format version, feature set,
// network size, the player counts it was trained for, the training seed and games) and
// the network's parameters as little-endian 32-bit floats with their checksum. Written
// whole or not at all; read back only when every part is what this program writes, so a
// damaged, cut, foreign or other-version file is refused with one line and never half
// used. This unit knows nothing of training: the players and the fuzzer link it alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/model/value_network.h"
#include "storage/atomic_file.h"

namespace experiment {

inline constexpr int kModelFormatVersion = 1;

struct ModelInfo {
    std::vector<std::int32_t> playerCounts;  // ascending, each 2..32
    std::uint64_t seed = 0;                  // of the training run
    std::int64_t games = 0;                  // games trained
};

struct ValueModel {
    ModelInfo info;
    ValueNetwork network;
};

std::string modelBytes(const ValueModel& model);

struct ParsedModel {
    std::optional<ValueModel> model;
    std::string error;  // one line, why the bytes are refused, when model is empty
};

ParsedModel parseModel(std::string_view bytes);

// The model in the file, or why not (the error then begins with the path).
ParsedModel readModelFile(const std::string& path);

// Whole or not at all (see storage::writeFileAtomically); says why not when the write failed.
storage::WriteOutcome writeModelFile(const std::string& path, const ValueModel& model);

// What a model file and a training checkpoint share: the checksum (FNV-1a, 64 bits) and
// floats as little-endian 32-bit words, and back (bytes.size() a multiple of 4).
std::uint64_t contentChecksum(std::string_view bytes) noexcept;
std::string floatBytes(const std::vector<float>& values);
std::vector<float> floatsOf(std::string_view bytes);

}  // namespace experiment
