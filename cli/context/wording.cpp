/*
 * Turns numbers and user-given words into text for messages, and lays out longer text for a
 * terminal. The functions keep no state and return new strings. withLongWordsShortened applies
 * shortened to one word at a time, while filled works on whole paragraphs and never cuts a word.
 */
#include "cli/context/wording.h"

#include <cmath>
#include <cstdio>

namespace cli {

std::string counted(std::int64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 || n == -1 ? one : many);
}

std::string grouped(std::int64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A blank goes in where a multiple of three digits is left: "506880" gets one at i = 3.
        // The test for '-' keeps "-506880" from becoming "- 506 880".
        if (i > 0 && digits[i - 1] != '-' && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

std::string fixedText(double value, int decimals, bool sign) {
    if (std::isnan(value)) return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, sign ? "%+.*f" : "%.*f", decimals, value);
    return text;
}

std::string rateText(double perSecond) {
    char text[48];
    std::snprintf(text, sizeof text,
                  perSecond < 10    ? "%.2f"
                  : perSecond < 100 ? "%.1f"
                                    : "%.0f",
                  perSecond);
    return text;
}

std::string shortened(std::string_view text, std::size_t most) {
    if (text.size() <= most) return std::string(text);
    // The 24 pays for the note that follows: with `most` 64, 40 characters stay, and the note
    // takes 23 for a length of 100000. A limit of 24 or less leaves no room for it, so the result
    // is then longer than `most`.
    const std::size_t keep = most > 24 ? most - 24 : most;
    return std::string(text.substr(0, keep)) + "... (" + std::to_string(text.size()) +
           " characters)";
}

std::string withLongWordsShortened(std::string_view line, std::size_t most) {
    std::string out;
    while (!line.empty()) {
        const std::size_t blank = line.find_first_of(" \n\t");
        const std::string_view word = line.substr(0, blank);
        out += shortened(word, most);
        if (blank == std::string_view::npos) break;
        out += line[blank];
        line.remove_prefix(blank + 1);
    }
    return out;
}

std::string filled(std::string_view text, std::size_t width) {
    std::string out, paragraph;
    const auto flush = [&] {
        std::string line;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            const std::size_t blank = paragraph.find(' ', at);
            const std::string word =
                paragraph.substr(at, blank == std::string::npos ? blank : blank - at);
            at = blank == std::string::npos ? paragraph.size() : blank + 1;
            if (word.empty()) continue;
            // A word wider than `width` gets a line to itself; the test for an empty line avoids a
            // blank line before it.
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                out += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        if (!line.empty()) out += line + "\n";
        paragraph.clear();
    };
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The paragraph gathered so far must go out first, or the kept line would overtake it.
        if (line.empty() || line.front() == ' ') {
            flush();
            out += std::string(line) + "\n";
        } else {
            paragraph += (paragraph.empty() ? "" : " ") + std::string(line);
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    flush();
    if (!out.empty() && (text.empty() || text.back() != '\n')) out.pop_back();
    return out;
}

}  // namespace cli
