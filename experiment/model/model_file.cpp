/*
 * Turns a value model into the bytes of its file and back. Writing builds the text header first,
 * then a checksum over that header and the binary parameters, and puts the checksum on the
 * header's last line. Reading takes the header lines in exactly the order they were written,
 * checks each before relying on it, and fills the network only once size, checksum and values have
 * passed. The file functions add just the disk access and the path in error texts.
 */
#include "experiment/model/model_file.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "experiment/core/number_text.h"
#include "storage/atomic_file.h"

namespace experiment {

namespace {

constexpr std::string_view kMagic = "tessarix value model\n";

// Sixteen digits with leading zeros, plus the closing null, make the 17 characters. parseModel
// insists on that fixed width.
std::string hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

std::string payloadOf(const ValueNetwork& net) {
    std::vector<float> values(net.parameterCount());
    net.copyParameters(values.data());
    return floatBytes(values);
}

// Reads the header line by line: each must start with its key and hold whole numbers
// (or one word) separated by single blanks.
class HeaderReader {
public:
    // Keeps only a view, so the bytes must outlive the reader and the words it hands out.
    explicit HeaderReader(std::string_view bytes) : rest_(bytes) {}

    // The words after `key` on the next line; nothing when the line is not there whole
    // (`truncated` then says whether the bytes simply ended) or has another key.
    std::optional<std::vector<std::string_view>> line(std::string_view key) {
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            truncated_ = true;
            return std::nullopt;
        }
        std::string_view text = rest_.substr(0, end);
        // The line is consumed before its key is checked, so a line with the wrong key cannot be
        // tried again under another.
        rest_.remove_prefix(end + 1);
        // The shortest valid line is the key, one blank and one character, hence the size of the
        // key plus 2. Testing the size first also keeps the index after the key within the text.
        if (!text.starts_with(key) || text.size() < key.size() + 2 || text[key.size()] != ' ')
            return std::nullopt;
        text.remove_prefix(key.size() + 1);
        std::vector<std::string_view> words;
        for (;;) {
            const std::size_t blank = text.find(' ');
            words.push_back(text.substr(0, blank));
            // An empty word means two blanks in a row or a blank at the end of the line. With
            // "players 2 4" the loop yields "2" and "4"; with "players 2  4" the second word is
            // empty and the line is refused.
            if (words.back().empty()) return std::nullopt;
            if (blank == std::string_view::npos) return words;
            text.remove_prefix(blank + 1);
        }
    }
    bool truncated() const noexcept { return truncated_; }
    std::string_view rest() const noexcept { return rest_; }

private:
    std::string_view rest_;
    bool truncated_ = false;
};

template <class T>
bool number(std::string_view text, T& value, int base = 10) {
    return readNumber(text, value, base) == NumberRead::Read;
}

ParsedModel refused(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

// The order of the lines is part of the format, since parseModel asks for them in this same
// sequence. A changed line needs the matching change there, and a new kModelFormatVersion if older
// files are to be told apart.
std::string modelBytes(const ValueModel& model) {
    const std::string payload = payloadOf(model.network);
    std::string text(kMagic);
    text += "format " + std::to_string(kModelFormatVersion) + "\n";
    text += "features " + std::string(kFeatureSetName) + " " + std::to_string(kFeatureCount) + "\n";
    text += "hidden " + std::to_string(model.network.hidden()) + "\n";
    text += "players";
    for (const std::int32_t n : model.info.playerCounts) text += " " + std::to_string(n);
    text += "\nseed " + std::to_string(model.info.seed) + "\n";
    text += "games " + std::to_string(model.info.games) + "\n";
    // The checksum covers the header above it too: a changed seed or player count is as
    // much damage as a changed weight.
    text += "parameters " + std::to_string(model.network.parameterCount()) + " " +
            hex(contentChecksum(text + payload)) + "\n";
    return text + payload;
}

ParsedModel parseModel(std::string_view bytes) {
    if (!bytes.starts_with(kMagic)) {
        // Bytes that stop partway through the magic line count as a cut file. An empty input is
        // excluded, because it is a prefix of everything and says nothing about what the file was.
        if (kMagic.starts_with(bytes) && !bytes.empty())
            return refused("it is truncated (it ends within its header)");
        return refused("it is no Tessarix value model");
    }
    HeaderReader header(bytes.substr(kMagic.size()));
    // Truncation takes precedence over the given reason: once a header line had no line end, the
    // bytes ran out. After a complete header the flag is still false, so the later checks report
    // their own reason.
    const auto damaged = [&](std::string_view what) {
        return refused(header.truncated() ? "it is truncated (it ends within its header)"
                                          : "it is damaged (" + std::string(what) + ")");
    };

    const auto format = header.line("format");
    int version = 0;
    if (!format || format->size() != 1 || !number((*format)[0], version))
        return damaged("no format version");
    // Checked before any further line is read, so a file of another version is refused for its
    // version and not for a line that differs.
    if (version != kModelFormatVersion)
        return refused("it has format version " + std::to_string(version) +
                       "; this program reads version " + std::to_string(kModelFormatVersion));

    const auto features = header.line("features");
    int featureCount = 0;
    if (!features || features->size() != 2 || !number((*features)[1], featureCount))
        return damaged("no feature set");
    if ((*features)[0] != kFeatureSetName || featureCount != kFeatureCount)
        return refused("it was trained on feature set " + std::string((*features)[0]) + " (" +
                       std::to_string(featureCount) + "); this program computes " +
                       std::string(kFeatureSetName) + " (" + std::to_string(kFeatureCount) + ")");

    ValueModel model;
    const auto hidden = header.line("hidden");
    int units = 0;
    if (!hidden || hidden->size() != 1 || !number((*hidden)[0], units) || units < 1 ||
        units > kMaxHidden)
        return damaged("no hidden layer size within 1.." + std::to_string(kMaxHidden));

    const auto players = header.line("players");
    if (!players) return damaged("no player counts");
    for (const std::string_view word : *players) {
        std::int32_t n = 0;
        // Each count must exceed the one before, so duplicates are refused as well: "2 4 4" fails
        // at the second 4. The empty test comes first because back() needs an element.
        if (!number(word, n) || n < 2 || n > engine::kMaxPlayers ||
            (!model.info.playerCounts.empty() && n <= model.info.playerCounts.back()))
            return damaged("player counts not ascending within 2..32");
        model.info.playerCounts.push_back(n);
    }

    const auto seed = header.line("seed");
    if (!seed || seed->size() != 1 || !number((*seed)[0], model.info.seed))
        return damaged("no training seed");
    const auto games = header.line("games");
    if (!games || games->size() != 1 || !number((*games)[0], model.info.games) ||
        model.info.games < 0)
        return damaged("no count of games trained");

    // A network of the stated size is made now because its own parameter count is what the file's
    // count is compared with. The bound on units above limits how much this allocates.
    model.network = ValueNetwork::zero(units);
    // Must be taken before the parameters line is read, while the rest still begins with it. The
    // view then holds the magic and all lines up to that one, the same text modelBytes had when it
    // computed the checksum.
    const std::string_view covered = bytes.substr(0, bytes.size() - header.rest().size());
    const auto parameters = header.line("parameters");
    std::size_t count = 0;
    std::uint64_t checksum = 0;
    if (!parameters || parameters->size() != 2 || !number((*parameters)[0], count) ||
        (*parameters)[1].size() != 16 || !number((*parameters)[1], checksum, 16))
        return damaged("no parameter count and checksum");
    // Once the count equals the network's own, it is also bounded, so a huge number in the file
    // cannot overflow the multiplication by 4 below or pass the size checks by wrapping round.
    if (count != model.network.parameterCount())
        return damaged("the parameter count does not fit the network's size");

    const std::string_view payload = header.rest();
    if (payload.size() < count * 4)
        return refused("it is truncated (" + std::to_string(payload.size()) + " of " +
                       std::to_string(count * 4) + " bytes of parameters)");
    if (payload.size() > count * 4) return damaged("bytes after the parameters");
    if (contentChecksum(std::string(covered) + std::string(payload)) != checksum)
        return damaged("the parameters fail their checksum");

    // The checksum only shows that the bytes are those that were written. A model saved with a NaN
    // or an infinity would pass it, so the values are tested too.
    const std::vector<float> values = floatsOf(payload);
    for (const float v : values)
        if (!std::isfinite(v)) return damaged("a parameter is not a finite number");
    // setParameters gets a bare pointer without a length; the checks above ensure that exactly
    // parameterCount() floats stand behind it.
    model.network.setParameters(values.data());
    return {std::move(model), {}};
}

ParsedModel readModelFile(const std::string& path) {
    const storage::FileContent file = storage::readWholeFile(path);
    if (file.status == storage::ReadStatus::Missing) return refused(path + ": no such file");
    if (file.status != storage::ReadStatus::Read)
        return refused(path + ": it cannot be read as a file");
    ParsedModel parsed = parseModel(file.bytes);
    if (!parsed.model) parsed.error = path + ": " + parsed.error;
    return parsed;
}

storage::WriteOutcome writeModelFile(const std::string& path, const ValueModel& model) {
    return storage::writeFileAtomically(path, modelBytes(model));
}

std::uint64_t contentChecksum(std::string_view bytes) noexcept {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // Without the cast, a negative char would be sign-extended and flip the upper 56 bits too,
        // making the checksum depend on whether char is signed.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Shifting the bits out lowest byte first gives the same file on machines of either byte order:
// 1.0f has the bits 0x3F800000 and becomes 00 00 80 3F.
std::string floatBytes(const std::vector<float>& values) {
    std::string bytes;
    bytes.reserve(values.size() * 4);
    for (const float v : values) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
    return bytes;
}

// The size is rounded down to whole floats, so 6 bytes give one float and the last two are
// ignored. Callers must check the length themselves, as parseModel does.
std::vector<float> floatsOf(std::string_view bytes) {
    std::vector<float> values(bytes.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= std::uint32_t{static_cast<unsigned char>(bytes[i * 4 + b])} << (8 * b);
        values[i] = std::bit_cast<float>(bits);
    }
    return values;
}

}  // namespace experiment
