#include "cli/settings_slot.h"

#include "cli/batch_options.h"
#include "storage/atomic_file.h"
#include "storage/ini_file.h"

namespace cli {

std::string settingsFileProblem(const std::string& path) {
    const storage::FileContent file = storage::readWholeFile(path);
    if (file.status != storage::ReadStatus::Read && file.status != storage::ReadStatus::Missing)
        return "it cannot be read, so its other lines could not be kept";
    return unwritableReason(path);
}

void writePlayerWeights(const std::string& path, int slot, const engine::TMoveValues& v) {
    // The keys as the settings table names them: section "Player", the name and the slot.
    const auto key = [slot](const char* name) { return name + std::to_string(slot); };
    storage::IniFile::Editor editor(path);
    editor.setBool("Player", key("Random"), false)
        .setInteger("Player", key("Position"), v.Position)
        .setInteger("Player", key("GetHome"), v.GetHome)
        .setInteger("Player", key("EnemyPos"), v.EnemyPos)
        .setInteger("Player", key("Hit"), v.Hit)
        .setInteger("Player", key("HitDist"), v.HitDist)
        .setInteger("Player", key("EnemyDist"), v.EnemyDist);
    editor.commit();
}

}  // namespace cli
