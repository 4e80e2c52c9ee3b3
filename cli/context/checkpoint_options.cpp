#include "cli/context/checkpoint_options.h"

#include "cli/context/context.h"
#include "cli/context/option_values.h"
#include "storage/atomic_file.h"

namespace cli {

void declareCheckpointOptions(CLI::App& app, CheckpointOptions& o, const std::string& what) {
    app.add_option("--checkpoint", o.checkpoint,
                   "Keep " + what +
                       " in FILE as it goes; a checkpoint\n"
                       "of this same run found there is continued\n"
                       "  e.g. --checkpoint state.ckpt")
        ->type_name("FILE");
    app.add_option("--resume", o.resume,
                   "Continue from this checkpoint (the same options as the\n"
                   "run that wrote it); ends exactly as the uninterrupted\n"
                   "run would\n  e.g. --resume state.ckpt")
        ->type_name("FILE");
}

CheckpointPlan planCheckpoint(Context& context, const CheckpointOptions& o,
                              const std::function<std::string(std::string_view, bool)>& read) {
    CheckpointPlan plan;
    // Whether a checkpoint was found and taken.
    const auto take = [&](const std::string& option, const std::string& path, bool mustExist,
                          bool keep) {
        const std::string refused = option + ": " + path + " is not used and left as it is: ";
        const std::string unreadable = unreadableReason(path);
        if (unreadable == "no such file" && !mustExist) return false;
        if (!unreadable.empty()) throw BadInput(refused + unreadable);
        const storage::FileContent file = storage::readWholeFile(path);
        if (file.status != storage::ReadStatus::Read)
            throw BadInput(refused + "it cannot be read as a file");
        if (const std::string error = read(file.bytes, keep); !error.empty())
            throw BadInput(refused + error);
        return true;
    };
    if (!o.resume.empty()) {
        take("--resume", o.resume, true, true);
        plan.resumedFrom = o.resume;
        plan.path = o.checkpoint.empty() ? o.resume : o.checkpoint;
        if (!o.checkpoint.empty() && o.checkpoint != o.resume)
            take("--checkpoint", o.checkpoint, false, false);
    } else if (!o.checkpoint.empty()) {
        if (take("--checkpoint", o.checkpoint, false, true)) plan.resumedFrom = o.checkpoint;
        plan.path = o.checkpoint;
    }
    if (!plan.path.empty())
        context.outputs().addOutput(o.resume.empty() ? "--checkpoint" : "--resume", plan.path,
                                    OutputKind::Whole);
    return plan;
}

}  // namespace cli
