#pragma once
// How numbers and words given by the user appear in what the program says: a count with
// its noun in the singular or the plural, a rate that a slow run does not round to 0, and
// a word the user gave shortened when it is too long to read in one line.

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// "1 game", "2 games": `many` is the plural (nouns such as "entry" do not just add "s").
std::string counted(std::int64_t n, std::string_view one, std::string_view many);

// A whole number with its thousands set apart by spaces: "506 880".
std::string grouped(std::int64_t n);

// `value` with `decimals` decimals, a sign always when `sign`; "n/a" for no number.
std::string fixedText(double value, int decimals, bool sign = false);

// A rate per second with the digits that matter: "0.20", "7.5", "4000".
std::string rateText(double perSecond);

// `text` whole when it is at most `most` characters, else its beginning and how long it
// is: "aaaaaaaa... (100000 characters)".
std::string shortened(std::string_view text, std::size_t most = 64);

// `line` with every word (a run without blanks) longer than `most` shortened.
std::string withLongWordsShortened(std::string_view line, std::size_t most = 96);

// Text laid out for a terminal of `width` columns: a line break before a word is soft
// (the paragraph is filled again), a blank line ends a paragraph, and a line that begins
// with a blank (an example, a list, a table) is kept as it stands.
std::string filled(std::string_view text, std::size_t width);

}  // namespace cli
