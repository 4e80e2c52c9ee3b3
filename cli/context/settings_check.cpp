/*
 * Examines the bytes of a settings file in two steps: whether they look like one at all, and which
 * values in it are read differently from how they are written. Both only report, as a reason or as
 * lines of text, and change nothing. An empty result means there is nothing to say.
 */
#include "cli/context/settings_check.h"

#include <algorithm>
#include <cctype>

#include "experiment/core/number_text.h"
#include "storage/ini_file.h"

namespace cli {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Whether the text is a whole number in the window's form (an optional sign, digits).
bool wholeNumber(const std::string& text, long long& value) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t end = text.size();
    while (end > at && text[end - 1] == ' ') --end;
    const std::string core = text.substr(at, end - at);
    // At most 18 characters, sign included, always fit in 64 bits. Longer text counts as no whole
    // number, so it is reported with the default and not with a clamped limit.
    if (core.empty() || core.size() > 18) return false;
    std::size_t digits = core[0] == '-' || core[0] == '+' ? 1 : 0;
    // A sign alone has no digits after it.
    if (digits == core.size()) return false;
    for (std::size_t i = digits; i < core.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(core[i]))) return false;
    const std::optional<std::int64_t> n =
        experiment::numberOf<std::int64_t>(core[0] == '+' ? core.substr(1) : core);
    value = n.value_or(0);
    return n.has_value();
}

}  // namespace

std::string notSettingsReason(std::string_view bytes) {
    if (bytes.empty()) return "it is empty; no settings file";
    if (bytes.find('\0') != std::string_view::npos) return "it holds binary data; no settings file";
    const std::string text = lower(bytes);
    // Either section is enough, in any mix of upper and lower case. This is a plain text search,
    // not a parse.
    if (text.find("[games]") == std::string::npos && text.find("[player]") == std::string::npos)
        return "it has no [Games] or [Player] section; no settings file";
    return {};
}

std::vector<std::string> settingsCorrections(std::string_view bytes, std::int32_t players) {
    const storage::IniReader ini(bytes);
    std::vector<std::string> lines;
    const auto check = [&](const char* section, const std::string& key, long long low,
                           long long high, long long def) {
        // Serves as the reader's default: getting it back means the key is absent, which calls for
        // no correction.
        const std::string missing = "\x01";
        const std::string value = ini.readString(section, key, missing);
        if (value == missing) return;
        long long number = 0;
        const std::string where = std::string("[") + section + "] " + key + "=" + value;
        // Text that is no number falls back to def, while a number out of range moves to the
        // nearer limit: Hit2=1500 is reported as read as 1000, Hit2=abc as 0.
        if (!wholeNumber(value, number))
            lines.push_back(where + " is no whole number; the window reads " + std::to_string(def) +
                            ", and so does this run");
        else if (number < low || number > high)
            lines.push_back(where + " lies outside " + std::to_string(low) + ".." +
                            std::to_string(high) + "; the window reads " +
                            std::to_string(std::clamp(number, low, high)) +
                            ", and so does this run");
    };
    check("Games", "No", INT32_MIN, INT32_MAX, 1);  // a count below 1 is refused elsewhere
    // Keys carry the player's number from 1, as in Position1; those of players beyond the count
    // are not looked at.
    for (std::int32_t p = 1; p <= players; ++p)
        for (const char* weight :
             {"Position", "GetHome", "EnemyPos", "Hit", "HitDist", "EnemyDist"})
            check("Player", weight + std::to_string(p), 0, 1000, 0);
    return lines;
}

}  // namespace cli
