#pragma once
// Damaged files for robustness tests, made from a seeded generator so that every
// run feeds the readers the same files.

#include <algorithm>
#include <random>
#include <string>

namespace testing_support {

// Random edits of a good file: bytes changed, lines lost, doubled or swapped,
// noise put in, the end cut off.
inline std::string mutate(std::string text, std::mt19937& gen) {
    auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen);
    };
    const std::size_t edits = 1 + below(4);
    for (std::size_t e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = below(text.size());
        const std::size_t lineStart =
            text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        const std::size_t lineEnd = std::min(text.find('\n', at), text.size() - 1) + 1;
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        switch (below(7)) {
            case 0:
                text[at] = static_cast<char>(below(256));
                break;
            case 1:
                text[at] = static_cast<char>('0' + below(10));
                break;
            case 2:
                text.erase(lineStart, lineEnd - lineStart);
                break;
            case 3:
                text.insert(lineStart, line);
                break;
            case 4:
                text.insert(at, std::string(1 + below(8), static_cast<char>(below(256))));
                break;
            case 5:
                text.resize(at);
                break;
            default:
                text.insert(below(text.size()), line);
                break;
        }
    }
    return text;
}

// Up to 2000 bytes of noise.
inline std::string randomBytes(std::mt19937& gen) {
    std::string bytes(std::uniform_int_distribution<std::size_t>(0, 2000)(gen), '\0');
    for (char& c : bytes) c = static_cast<char>(gen());
    return bytes;
}

}  // namespace testing_support
