/*
 * Checks that a settings file can take a player's weights, then hands them to the storage code to
 * write. The check goes from writable to readable to recognisable as settings, and the first
 * reason found is returned.
 */
#include "cli/context/settings_slot.h"

#include "cli/context/output_files.h"
#include "cli/context/settings_check.h"
#include "storage/atomic_file.h"
#include "storage/settings.h"

namespace cli {

std::string settingsFileProblem(const std::string& path) {
    if (const std::string reason = unwritableReason(path); !reason.empty()) return reason;
    const storage::FileContent file = storage::readWholeFile(path);
    if (file.status != storage::ReadStatus::Read && file.status != storage::ReadStatus::Missing)
        return "it cannot be read, so its other lines could not be kept";
    // An empty file becomes a settings file; anything else must be one already.
    if (file.status == storage::ReadStatus::Read && !file.bytes.empty())
        if (const std::string reason = notSettingsReason(file.bytes); !reason.empty())
            return reason;
    return {};
}

void writePlayerWeights(const std::string& path, int slot, engine::TMoveValues values) {
    // `values` is a copy, so the caller's flag stays as it was.
    values.Random = false;
    storage::writePlayerMoveValues(path, slot, values);
}

}  // namespace cli
