#pragma once
// The one text form of every checkpoint tessarix-batch writes:
//
//   tessarix-batch run checkpoint 2     the kind and the version of its contents
//   players=4                           the key: every setting that decides the course
//   ...                                 of the run, one "name=value" a line
//   next-block=30                       the state, in lines of the kind's own
//   sums=...
//   checksum=0123456789abcdef           FNV-1a (64 bits) of every byte before this line
//
// A checkpoint that grows (the tuner's answers) is appended to instead of rewritten: each
// append adds lines of state and a checksum line over the whole file up to it, so a write
// costs what it adds. Its reader takes the state up to the last checksum line and drops
// a cut line after it (what a crash in the middle of an append leaves); every other
// checkpoint ends with its one checksum line. A file that is edited, cut or damaged is
// refused with the reason; one of another version says its version and the one read
// here; and a checkpoint is only used for the very configuration that wrote it: the
// first setting that differs is named, with both values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/core/run_config.h"

namespace experiment {

struct CheckpointKind {
    std::string_view name;  // the head is "tessarix-batch <name> checkpoint <version>"
    int version = 1;        // of the contents; a file of another one is refused
    std::string_view what;  // as refusals name it: "run checkpoint"
    std::string_view run;   // what wrote it: "run", "match", "tournament"
    bool grows = false;     // appended to; its reader drops a cut end
};

// Every setting that decides the course of a run, in order.
class CheckpointKey {
public:
    CheckpointKey& add(std::string name, std::string value);
    // A setting whose change is refused in words of its own rather than with both values.
    CheckpointKey& add(std::string name, std::string value, std::string changed);
    // The table's settings: players, scoring, rotation, common dice.
    CheckpointKey& addTable(const RunConfig& config);
    // The identities of the strategies whose kind holds more than its spec text says (a
    // model file's checksum): a resume after that content changed is refused, naming it.
    CheckpointKey& addContentOf(const std::vector<Strategy>& strategies);
    CheckpointKey& addContentOf(const Strategy& strategy);

    // The key's lines, "name=value\n" each.
    std::string text() const;

    struct Setting {
        std::string name, value, changed;
    };
    const std::vector<Setting>& settings() const noexcept { return settings_; }

private:
    std::vector<Setting> settings_;
};

// A whole checkpoint: the head, the key, the state lines, the checksum line.
std::string checkpointText(const CheckpointKind& kind, const CheckpointKey& key,
                           const std::vector<std::string>& state);

// The checksum line that closes `before` (every byte of the file up to it), appended.
std::string sealed(std::string before);

// A checkpoint that grows: the head and key, then the lines of each append with a checksum
// line after them. text() is the whole file so far; an append only adds to its end.
class GrowingCheckpoint {
public:
    GrowingCheckpoint(const CheckpointKind& kind, const CheckpointKey& key);
    void append(const std::vector<std::string>& lines);
    const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
    std::uint64_t hash_ = 0;  // of text_
};

struct CheckpointBody {
    std::optional<std::vector<std::string>> state;  // the lines after the key
    std::string error;                              // why not, when state is empty
};

// The state lines of a checkpoint of `kind` written for `key`, or why the bytes are
// refused: no checkpoint of this kind, another version, a checksum that does not match,
// a key that is damaged or differs.
CheckpointBody readCheckpoint(std::string_view bytes, const CheckpointKind& kind,
                              const CheckpointKey& key);

// The value of one setting in a whole checkpoint of `kind` (e.g. the seed that a run
// drew, for a resume that gives none); nothing when the bytes are no such checkpoint.
std::optional<std::string> checkpointSetting(std::string_view bytes, const CheckpointKind& kind,
                                             std::string_view name);

// Whole numbers (0.., or with a sign when `signedValues`) separated by single spaces, the
// whole line; nothing when it is not.
std::optional<std::vector<std::int64_t>> checkpointNumbers(std::string_view line,
                                                           bool signedValues = false);

// The value of "name=value" when the line is one; nothing else.
std::optional<std::string_view> checkpointValue(std::string_view line, std::string_view name);

}  // namespace experiment
