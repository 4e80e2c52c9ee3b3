// The model file reader: any bytes are refused with one line or give a model whose
// values are finite shares of the points, and a model read is written back to bytes that
// read back to the same model.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "experiment/model/model_file.h"

using namespace experiment;

namespace {

std::vector<float> parametersOf(const ValueNetwork& net) {
    std::vector<float> values(net.parameterCount());
    net.copyParameters(values.data());
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ParsedModel parsed = parseModel(bytes);
    if (!parsed.model) {
        if (parsed.error.empty() || parsed.error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const ValueModel& model = *parsed.model;
    Features features{};
    for (int k = 0; k < kFeatureCount; ++k) features[k] = static_cast<float>(k % 3) / 2.0f;
    const float v = model.network.value(features);
    if (!(v >= 0.0f && v <= 1.0f)) std::abort();

    const ParsedModel again = parseModel(modelBytes(model));
    if (!again.model || again.model->info.playerCounts != model.info.playerCounts ||
        again.model->info.seed != model.info.seed || again.model->info.games != model.info.games ||
        parametersOf(again.model->network) != parametersOf(model.network))
        std::abort();
    return 0;
}
