/*
 * Turns the text of command-line options into typed values, or throws BadInput with a message that
 * opens with the option. The whole-number readers go through readNumber, the real ones through one
 * template for both precisions, and weights take the strategy parser's route before narrower
 * checks. No state is kept between calls, so options can be read in any order.
 */
#include "cli/context/option_values.h"

#include <cstdio>
#include <random>
#include <thread>

#include "experiment/core/number_text.h"
#include "experiment/players/strategy_text.h"
#include "experiment/runs/block_runner.h"

namespace cli {

std::int64_t integerOption(const std::string& option, const std::string& text, std::int64_t low,
                           std::int64_t high) {
    // Both limits are inclusive. They also appear in the message, so the range a user is told is
    // the one tested here.
    std::int64_t value = 0;
    const experiment::NumberRead read = experiment::readNumber(text, value);
    const std::string allowed =
        "allowed: a whole number " + std::to_string(low) + ".." + std::to_string(high);
    if (read == experiment::NumberRead::NotANumber)
        throw BadInput(option + ": '" + text + "' is not a whole number; " + allowed);
    // A number too big for 64 bits and one merely outside low..high get the same answer; value is
    // compared only after a successful read.
    if (read == experiment::NumberRead::OutOfRange || value < low || value > high)
        throw BadInput(option + ": " + text + " is out of range; " + allowed);
    return value;
}

std::uint64_t seedOption(const std::string& text) {
    std::uint64_t value = 0;
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    // The prefix is cut off before the digits are read in base 16, so 0x1F gives 31. Every result
    // but Read ends in the one message, a number above 64 bits included.
    if (experiment::readNumber(std::string_view(text).substr(hex ? 2 : 0), value, hex ? 16 : 10) !=
        experiment::NumberRead::Read)
        throw BadInput("--seed: '" + text +
                       "' is not a seed; allowed: a whole number 0..18446744073709551615 "
                       "(decimal, or hexadecimal after 0x)");
    return value;
}

experiment::Strategy strategyOption(const std::string& option, const std::string& text) {
    experiment::ParsedStrategy parsed = experiment::parseStrategy(text);
    if (!parsed.strategy) throw BadInput(option + ": " + parsed.error);
    return std::move(*parsed.strategy);
}

engine::TMoveValues weightsOption(const std::string& option, const std::string& text) {
    const experiment::Strategy strategy = strategyOption(option, text);
    // A strategy with a kind is no plain set of weights and is refused first; random play has no
    // kind but a flag among the values, hence the second test.
    const engine::TMoveValues values = strategy.values;
    if (strategy.kind)
        throw BadInput(option + ": '" + text +
                       "' is not six weights; allowed: six weights "
                       "Position,GetHome,EnemyPos,Hit,HitDist,EnemyDist, each 0..1000");
    if (values.Random)
        throw BadInput(option +
                       ": 'random' has no weights; allowed: six weights "
                       "Position,GetHome,EnemyPos,Hit,HitDist,EnemyDist, each 0..1000");
    return values;
}

namespace {

template <class T>
T realIn(const std::string& option, const std::string& text, T low, T high) {
    const std::optional<T> v = experiment::numberOf<T>(text);
    // Written as a negated "inside" test so that NaN, for which every comparison is false, is
    // refused too.
    if (!v || !(*v >= low && *v <= high)) {
        char allowed[96];
        std::snprintf(allowed, sizeof allowed, "; allowed: a number %g..%g",
                      static_cast<double>(low), static_cast<double>(high));
        throw BadInput(option + ": '" + text + "' is not a number within range" + allowed);
    }
    return *v;
}

}  // namespace

double realOption(const std::string& option, const std::string& text, double low, double high) {
    return realIn(option, text, low, high);
}

float realOption(const std::string& option, const std::string& text, float low, float high) {
    return realIn(option, text, low, high);
}

bool scoringOption(const std::string& text) {
    if (text != "placement" && text != "win")
        throw BadInput("--scoring: '" + text + "' is not a scoring; allowed: placement, win");
    return text == "placement";
}

std::uint64_t drawnSeed() {
    std::random_device device;
    // The first draw is widened before the shift, since shifting a 32-bit value by 32 is
    // undefined; it fills the high half, the second the low half.
    return std::uint64_t{device()} << 32 | device();
}

std::int32_t allCores() { return experiment::availableCores(); }

std::int32_t threadsOption(const std::string& text) {
    constexpr std::int64_t kMaxThreads = 1024;
    // Empty text stands for an option that was not given.
    if (text.empty()) return allCores();
    return static_cast<std::int32_t>(integerOption("--threads", text, 1, kMaxThreads));
}

}  // namespace cli
