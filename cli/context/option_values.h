#pragma once
// The values of command-line options as every subcommand of tessarix-batch reads them:
// bad input becomes one BadInput naming the option and what it allows.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/types.h"
#include "experiment/core/run_config.h"

namespace cli {

class BadInput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::int64_t integerOption(const std::string& option, const std::string& text, std::int64_t low,
                           std::int64_t high);
// A real number in [low, high], decimal or with an exponent.
double realOption(const std::string& option, const std::string& text, double low, double high);
// The same in single precision, read as such (not rounded twice).
float realOption(const std::string& option, const std::string& text, float low, float high);
// A seed: decimal, or hexadecimal after 0x.
std::uint64_t seedOption(const std::string& text);
// A strategy of any kind (see experiment/strategy_text.h), unnamed.
experiment::Strategy strategyOption(const std::string& option, const std::string& text);
// Six weights; "random" is refused.
engine::TMoveValues weightsOption(const std::string& option, const std::string& text);
// "placement" or "win": whether placement scoring.
bool scoringOption(const std::string& text);
// A seed from the system's entropy, for runs without --seed.
std::uint64_t drawnSeed();
// Every core this process may use.
std::int32_t allCores();
// --threads: 1..1024, or every core this process may use when not given.
std::int32_t threadsOption(const std::string& text);

}  // namespace cli
