#pragma once
// One style for every CSV file the program writes (summaries, rating lists, per-game
// lines, traces, learning curves): a head row naming the columns; fields separated by a
// comma, no spaces; a text field in double quotes only when it holds a comma, a quote or a
// line end (the quote doubled); whole numbers as they are; measured values with six
// decimals; points, which are exact halves, as 2 or 1.5; an empty field for a value that
// cannot be given; true/false for yes and no. An estimate with its interval is three
// columns, NAME, NAME_low, NAME_high.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace cli::csv {

std::string text(std::string_view value);
// Six decimals; empty for NaN and the infinities.
std::string measured(double value);
// Points given in half points, exactly: 4 -> 2, 3 -> 1.5, -1 -> -0.5.
std::string halves(std::int64_t halfPoints);
std::string whole(std::int64_t value);
std::string yesNo(bool value);
// The fields joined by commas, ending the line.
std::string row(std::initializer_list<std::string_view> fields);

}  // namespace cli::csv
