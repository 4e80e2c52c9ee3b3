// tessarix-batch report FILES... --out FOLDER: one page of figures from what the other
// commands wrote. Every file is read and every figure made before anything is written;
// the page and its PNGs are written into a fresh folder beside or inside FOLDER and moved
// into place at the end, so a failure leaves no page half-written and FOLDER's other files
// as they were.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cli/context/command.h"
#include "cli/context/context.h"
#include "cli/context/option_values.h"
#include "cli/context/output_files.h"
#include "cli/context/wording.h"
#include "cli/reports/report_page.h"
#include "storage/atomic_file.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// Turns result files of the other commands into one HTML page of figures and, when PNG output is
// available, an image of each figure. prepare refuses options that belong to playing, checks that
// the target can be written, reads the inputs and leaves the figures in items_ and a line about
// each file in sources_. plan and execute work from those lists, so prepare has to run before
// them. execute writes into a temporary folder and brings the result into place by rename; a
// failure there ends in a warning and exit code 1.
const char* const kExamples =
    R"(The kind of each file is told from its content: the --json file of run (points per
strategy and the differences, the seats of a rotated run, where hits happen when run with
--hit-map), match (the difference as the games accumulate, and the verdict), tune (the
validation), tournament (ratings and likelihoods of superiority) and train (the learning
curve); a game record (run --record-game: the game move by move); a run's --per-game file
(game lengths, one panel per table size); a learning curve (--curve). FOLDER gets
report.html and one PNG per figure; other files in it are left alone.

Examples:
  tessarix-batch report out.json games.csv --out report
  tessarix-batch report t.json m.json models/four-players-curve.csv --out figures)";

struct Written {
    std::string error;  // empty when every file was written
};

class ReportCommand final : public Command {
public:
    std::string name() const override { return "report"; }
    std::string summary() const override {
        return "one self-contained HTML page of figures (SVG, and each\n"
               "as PNG) from what the other commands wrote.";
    }
    SharedDefaults sharedDefaults() const override {
        SharedDefaults d;
        d.scoring = false;
        d.rotation = false;
        d.json = false;
        return d;
    }
    bool sharedAcrossJob() const override { return false; }
    bool drawsCharts() const override { return true; }
    bool playsGames() const override { return false; }

    // Both options are required, but a path given as an empty string still passes the parser,
    // which is why prepare tests out_ again.
    void declare(CLI::App& app) override {
        app.add_option("files", files_,
                       "The files to draw from: JSON of run, match, tune,\n"
                       "tournament, train; game records; per-game files;\n"
                       "learning curves")
            ->type_name("FILE")
            ->required();
        app.add_option("--out", out_,
                       "The folder of the page (report.html) and its PNGs; made\n"
                       "when missing\n  e.g. --out report")
            ->type_name("FOLDER")
            ->required();
        app.footer(kExamples);
    }

    void prepare(Context& context) override;
    std::string plan(const Context&) const override {
        return "a page of " +
               counted(static_cast<std::int64_t>(items_.size()), "figure", "figures") + " from " +
               counted(static_cast<std::int64_t>(files_.size()), "file", "files") + " into " +
               out_ + "/report.html\n";
    }
    int execute(Context& context) override;

private:
    std::vector<std::string> files_;
    std::string out_;
    // Filled by prepare from all files together; its size is the figure count in plan and
    // doneLine, and each figure's id becomes the name of its PNG.
    std::vector<report::PageItem> items_;
    std::vector<report::PageSource> sources_;

    Written writeInto(const fs::path& folder, bool pngs, const std::string& page) const;
    std::string doneLine(bool pngs) const {
        return "report: " + counted(static_cast<std::int64_t>(items_.size()), "figure", "figures") +
               " from " + counted(static_cast<std::int64_t>(files_.size()), "file", "files") +
               ": " + out_ + "/report.html" + (pngs ? " and a PNG of each" : "") + "\n";
    }
};

// Expects the result of reading a single file. With neither per-game data nor a curve present it
// takes json[0] unchecked, so the input must hold one of the three kinds.
std::string kindText(const report::Inputs& in) {
    if (!in.perGame.empty())
        return "a run's per-game file: " + std::to_string(in.perGame[0].players) + " players, " +
               std::to_string(in.perGame[0].games) + " games";
    if (!in.curves.empty())
        return "a learning curve of " + std::to_string(in.curves[0].points.size()) + " points";
    const report::JsonInput& j = in.json[0];
    if (j.command == "game") return "a game record";
    return "the JSON of " + j.command;
}

void ReportCommand::prepare(Context& context) {
    // The options every command shares that only playing uses mean nothing here.
    const Shared& shared = context.shared();
    // Each pair tells whether the option was given and what to call it in the message. For the
    // seed, "given" means it was not drawn; for the threads, that the count is not 0.
    for (const auto& [given, option] : {std::pair{shared.players.has_value(), "--players"},
                                        {!shared.seedDrawn, "--seed"},
                                        {shared.threads != 0, "--threads"},
                                        {shared.maxRounds.has_value(), "--max-rounds"}})
        if (given)
            throw BadInput(std::string(option) + ": the report plays no games; leave it out");
    if (out_.empty()) throw BadInput("--out: an empty path; allowed: a folder name");
    struct stat st {};
    // stat follows symbolic links, so a link to a folder is accepted as a folder. An existing
    // folder is tested through the page inside it, a missing one through its own path.
    if (::stat(out_.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            throw BadInput("--out: " + out_ +
                           " is no folder; allowed: a folder, made when missing");
        if (const std::string reason = unwritableReason(out_ + "/report.html"); !reason.empty())
            throw BadInput("--out: cannot write " + out_ + "/report.html: " + reason);
    } else if (const std::string reason = unwritableReason(out_); !reason.empty()) {
        throw BadInput("--out: cannot make the folder " + out_ + ": " + reason);
    }
    report::Inputs all;
    // Files are read one at a time, so that each gets its own entry in sources_ before its content
    // joins the rest.
    for (const std::string& path : files_) {
        report::Inputs one = report::readInputs({path});
        // This has to come before the moves below, which empty the lists that kindText and the
        // "partial" test look at.
        sources_.push_back(
            {path, kindText(one), !one.json.empty() && one.json[0].doc["partial"] == true});
        for (auto& j : one.json) all.json.push_back(std::move(j));
        for (auto& p : one.perGame) all.perGame.push_back(std::move(p));
        for (auto& c : one.curves) all.curves.push_back(std::move(c));
    }
    items_ = report::buildFigures(all);
}

// Removes a folder of this run's own making and what it holds.
void removeFolder(const fs::path& folder) {
    // The error_code form does not throw on a file system error: a failed clean-up is ignored and
    // the caller's own message stands.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Stops at the first failure and returns its reason; an empty error means success. The PNG names
// must match those execute builds later for the renames.
Written ReportCommand::writeInto(const fs::path& folder, bool pngs, const std::string& page) const {
    if (pngs)
        for (const report::PageItem& item : items_)
            if (const storage::WriteOutcome o = report::writeFigurePng(
                    (folder / (item.figure.id + ".png")).string(), item.figure);
                !o)
                return {"cannot write " + item.figure.id + ".png: " + o.failure};
    if (const storage::WriteOutcome o =
            storage::writeFileAtomically((folder / "report.html").string(), page);
        !o)
        return {"cannot write report.html: " + o.failure};
    return {};
}

int ReportCommand::execute(Context& context) {
    const bool pngs = report::pngAvailable();
    // The program name is fixed and argument 0 skipped, so the page shows "tessarix-batch report
    // out.json --out report" whatever path the program was started by.
    std::string commandLine = "tessarix-batch";
    for (std::size_t i = 1; i < context.arguments().size(); ++i)
        commandLine += " " + context.arguments()[i];
    const std::string page = report::pageHtml(items_, sources_, commandLine, pngs);

    const fs::path out(out_);
    std::error_code ec;
    const bool existed = fs::is_directory(out, ec);
    // The fresh folder lies inside FOLDER when it exists, else beside it, so the last step
    // is a rename within one file system.
    const fs::path parent = existed ? out : (out.has_parent_path() ? out.parent_path() : ".");
    // mkdtemp replaces the six X's in place, hence a string that can be changed, and afterwards it
    // holds the real name. The folder is made for its owner alone, so its mode is widened to 0755
    // before it goes into place.
    std::string pattern = (parent / ".tessarix-report-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        context.warn("cannot write " + out_ + ": " + storage::systemReason(errno));
        return 1;
    }
    const fs::path fresh(pattern);
    if (const Written w = writeInto(fresh, pngs, page); !w.error.empty()) {
        removeFolder(fresh);
        context.warn(out_ + ": " + w.error + "; nothing of the report was written");
        return 1;
    }
    ::chmod(fresh.c_str(), 0755);
    // For a new FOLDER one rename brings everything into view at once. If that fails, for instance
    // because a folder with files has appeared there meanwhile, control goes on to the
    // file-by-file way.
    if (!existed && ::rename(fresh.c_str(), out.c_str()) == 0) {
        std::fputs(doneLine(pngs).c_str(), stdout);
        return 0;
    }
    // Into the existing folder: the images first, the page last, each by a rename, so the
    // page never names an image that is not there yet.
    std::vector<std::string> names;
    if (pngs)
        for (const report::PageItem& item : items_) names.push_back(item.figure.id + ".png");
    names.push_back("report.html");
    // Reached without a folder only when the rename above failed. An error here is not reported by
    // itself, since the renames below then fail and give the reason.
    if (!fs::is_directory(out, ec)) fs::create_directory(out, ec);
    for (const std::string& n : names)
        if (::rename((fresh / n).c_str(), (out / n).c_str()) != 0) {
            // Taken before removeFolder, whose system calls may change errno.
            const std::string reason = storage::systemReason(errno);
            removeFolder(fresh);
            context.warn("cannot write " + (out / n).string() + ": " + reason);
            return 1;
        }
    // By now the files have been moved out, so this clears away the empty temporary folder.
    removeFolder(fresh);
    std::fputs(doneLine(pngs).c_str(), stdout);
    return 0;
}

// The initialiser does the work: it hands the factory to registerCommand during static
// initialisation, before main looks at any command.
const bool registered =
    registerCommand(70, [] { return std::unique_ptr<Command>(new ReportCommand); });

}  // namespace

}  // namespace cli
