/*
 * Checks whether a settings file can be updated and stores one player's weights in a slot of it.
 */
#include "cli/settings_slot.h"

#include "cli/batch_options.h"
#include "storage/atomic_file.h"
#include "storage/settings.h"

namespace cli {

std::string settingsFileProblem(const std::string& path) {
    const storage::FileContent file = storage::readWholeFile(path);
    // A missing file passes, since it has no other lines to lose.
    if (file.status != storage::ReadStatus::Read && file.status != storage::ReadStatus::Missing)
        return "it cannot be read, so its other lines could not be kept";
    return unwritableReason(path);
}

void writePlayerWeights(const std::string& path, int slot, engine::TMoveValues values) {
    // Changes the local copy; the caller's flag stays.
    values.Random = false;
    storage::writePlayerMoveValues(path, slot, values);
}

}  // namespace cli
