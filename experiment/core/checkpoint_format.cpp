#include "experiment/core/checkpoint_format.h"

#include "experiment/core/number_text.h"

namespace experiment {

namespace {

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

std::string checkpointFile(std::string_view head, const std::string& configKey,
                           const std::vector<std::string>& state) {
    std::string text = std::string(head) + "\n" + configKey;
    for (const std::string& line : state) text += line + "\n";
    return text + "end\n";
}

CheckpointBody parseCheckpointFile(std::string_view bytes, std::string_view head,
                                   const std::string& configKey, std::string_view what) {
    const std::vector<std::string_view> lines = linesOf(bytes);
    if (lines.empty() || lines[0] != head) return {std::nullopt, "it is no " + std::string(what)};
    const std::vector<std::string_view> expected = linesOf(configKey);
    std::size_t at = 1;
    for (const std::string_view want : expected) {
        const std::string_view name = want.substr(0, want.find('='));
        const std::string prefix = std::string(name) + "=";
        if (at >= lines.size() || !lines[at].starts_with(prefix))
            return {std::nullopt, "it is damaged (no " + std::string(name) + " at line " +
                                      std::to_string(at + 1) + ")"};
        if (lines[at] != want)
            return {std::nullopt, "it was written for another run: " + std::string(name) + " " +
                                      std::string(lines[at].substr(prefix.size())) + " there, " +
                                      std::string(want.substr(prefix.size())) + " here"};
        ++at;
    }
    std::vector<std::string> state;
    for (; at < lines.size() && lines[at] != "end"; ++at) state.emplace_back(lines[at]);
    if (at + 1 != lines.size())
        return {std::nullopt, "it is damaged (it does not end with its last line)"};
    return {std::move(state), {}};
}

std::optional<std::vector<std::int64_t>> checkpointNumbers(std::string_view line,
                                                           bool signedValues) {
    std::optional<std::vector<std::int64_t>> numbers = numbersOf<std::int64_t>(line, ' ');
    if (numbers && !signedValues)
        for (const std::int64_t n : *numbers)
            if (n < 0) return std::nullopt;
    return numbers;
}

std::optional<std::string_view> checkpointValue(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || !line.starts_with(name) || line[name.size()] != '=')
        return std::nullopt;
    return line.substr(name.size() + 1);
}

}  // namespace experiment
