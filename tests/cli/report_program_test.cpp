// tessarix-batch report as a user meets it: a page with every figure from what the other
// commands wrote, its SVG well-formed and each figure also a PNG; a file it cannot read
// refused in one line naming it, with no page written and the folder's files kept.

#include <gtest/gtest.h>

#include <QImage>
#include <QXmlStreamReader>
#include <fstream>
#include <nlohmann/json.hpp>

#include "program_run.h"

namespace {

using testing_support::readBytes;
using testing_support::run;
using testing_support::TempFolder;

const std::string kFixtures = std::string(TESSARIX_SOURCE_DIR) + "/tests/cli/report_fixtures/";

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Writes `doc` as the file `name` in `io` and makes its report in `folder`.
testing_support::Finished reportOn(const TempFolder& io, const std::string& name,
                                   const nlohmann::ordered_json& doc, const std::string& folder) {
    writeText(io.file(name), doc.dump());
    return run(io, {"report", io.file(name), "--out", folder});
}

// Plays the commands the report reads, small, into `io`.
void playEveryCommand(const TempFolder& io) {
    const std::vector<std::vector<std::string>> commands = {
        {"--players", "3", "--strategy", "500,1000,200,800,60,600", "--games", "300", "--rotate",
         "--seed", "1", "-q", "--hit-map", "--json", io.file("run.json"), "--per-game",
         io.file("pg3.csv")},
        {"--players", "2", "--games", "200", "--seed", "2", "-q", "--per-game", io.file("pg2.csv")},
        {"--players", "4", "--strategy", "248,681,553,546,418,571", "--games", "4", "--seed", "8",
         "-q", "--luck-skill",
         "net:" + std::string(TESSARIX_SOURCE_DIR) + "/models/four-players.net", "--record-game",
         io.file("record.json")},
        {"--players", "4", "--games", "8", "--seed", "5", "-q", "--luck-skill",
         "net:" + std::string(TESSARIX_SOURCE_DIR) + "/models/four-players.net", "--json",
         io.file("luck.json")},
        {"tournament", "--players", "3", "--games", "600", "--seed", "3", "-q", "--entry",
         "a=random", "--entry", "b=100,0,0,0,0,0", "--entry", "c=500,500,500,500,500,500", "--json",
         io.file("t.json")},
        {"match", "--players", "3", "--candidate", "500,500,500,500,500,500", "--baseline",
         "100,0,0,0,0,0", "--sprt", "0,0.05,0.05,0.05", "--seed", "4", "-q", "--json",
         io.file("m.json")},
        {"train", "--players", "2", "--games", "300", "--seed", "1", "--model", io.file("s.net"),
         "--curve-every", "100", "--curve-games", "40", "--curve", io.file("curve.csv"), "-q",
         "--json", io.file("train.json")}};
    for (const auto& args : commands) {
        const auto r = run(io, args);
        ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
    }
}

std::vector<std::string> svgParts(const std::string& page) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; (at = page.find("<svg", at)) != std::string::npos;) {
        const std::size_t end = page.find("</svg>", at);
        if (end == std::string::npos) break;
        parts.push_back(page.substr(at, end + 6 - at));
        at = end;
    }
    return parts;
}

TEST(ReportProgram, DrawsEveryFigureAsWellFormedSvgAndPng) {
    TempFolder io, out;
    playEveryCommand(io);
    // An existing folder keeps its other files.
    writeText(out.file("notes.txt"), "mine\n");
    const auto r =
        run(io, {"report", io.file("run.json"), io.file("pg3.csv"), io.file("pg2.csv"),
                 io.file("t.json"), io.file("m.json"), io.file("train.json"), io.file("curve.csv"),
                 io.file("luck.json"), io.file("record.json"), "--out", out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(out.file("notes.txt")), "mine\n");
    const std::string page = readBytes(out.file("report.html"));
    // Every figure asked for, by its kind.
    for (const char* kind : {"-points", "-seats", "-game-length", "-ratings", "-superiority",
                             "-match", "-learning", "-curves", "-luck-skill", "-hits", "-game"}) {
        EXPECT_NE(page.find(std::string(kind) + "\""), std::string::npos) << kind;
    }
    // The game lengths per table size, the match's course and verdict, the game's steps.
    EXPECT_NE(page.find("2 players, pg2.csv"), std::string::npos);
    EXPECT_NE(page.find("3 players, pg3.csv"), std::string::npos);
    EXPECT_NE(page.find("H1 accepted after"), std::string::npos);
    // The recorded game with the luck and skill of its steps.
    EXPECT_NE(page.find("One game, move by move: record.json"), std::string::npos);
    EXPECT_NE(page.find("the luck and skill of the step"), std::string::npos);
    EXPECT_NE(page.find(", skill "), std::string::npos);
    // Nothing is fetched from anywhere.
    for (const char* outside : {"http://", "https://", "src=", "@import", "url("})
        if (std::string(outside) == "http://")
            EXPECT_EQ(page.find("http://", page.find("</head>")), page.find("http://www.w3.org"))
                << "only the SVG namespace names a web address";
        else
            EXPECT_EQ(page.find(outside), std::string::npos) << outside;

    const std::vector<std::string> svgs = svgParts(page);
    ASSERT_GE(svgs.size(), 12u);
    for (const std::string& svg : svgs) {
        QXmlStreamReader xml(QByteArray::fromStdString(svg));
        while (!xml.atEnd()) xml.readNext();
        EXPECT_FALSE(xml.hasError())
            << xml.errorString().toStdString() << " in " << svg.substr(0, 200);
    }
    // Each figure as a PNG of its SVG's size.
    int pngs = 0;
    for (const std::string& name : out.entries()) {
        if (!name.ends_with(".png")) continue;
        const QImage image(QString::fromStdString(out.file(name)));
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_GE(image.width(), 700) << name;
        ++pngs;
    }
    EXPECT_EQ(static_cast<std::size_t>(pngs), svgs.size());
    // No temporary folder is left behind.
    for (const std::string& name : out.entries()) EXPECT_FALSE(name.starts_with(".")) << name;
}

TEST(ReportProgram, TellsEveryKindOfStepOfARecordedGame) {
    TempFolder io, out;
    auto record = nlohmann::ordered_json::parse(readBytes(kFixtures + "game_record.json"));
    auto& steps = record["game"]["steps"];
    // Three throws for a six with nothing in play; a step that threw nothing; a cut game.
    steps[0]["throws"] = {6, 6, 3};
    steps[1]["throw"] = nullptr;
    steps[1]["moves"] = nlohmann::ordered_json::array();
    steps[1]["chosen"] = nullptr;
    steps[1]["position"] = steps[0]["position"];
    steps[1].erase("luck");
    steps[1].erase("skill");
    record["game"]["points"] = {nullptr, nullptr, nullptr, nullptr};
    const auto r = reportOn(io, "game.json", record, out.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = readBytes(out.file("report.html"));
    EXPECT_NE(page.find("<td>6, 6, 3</td>"), std::string::npos);
    EXPECT_NE(page.find("no move possible"), std::string::npos);
    EXPECT_NE(page.find("throws nothing"), std::string::npos);
    // A step's position that is no position of the game is refused with the step named.
    steps[2]["position"] = "pos1;4;4;1;1;0;s,s,s,s/s,s,s,s/s,s,s,s;";
    const auto bad = reportOn(io, "bad.json", record, out.file("bad"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("bad.json: step 3: "), std::string::npos) << bad.err;
}

TEST(ReportProgram, ShortensALongStrategyBesideTheBoardAndNamesItWholeInTheCaption) {
    TempFolder io, out;
    auto record = nlohmann::ordered_json::parse(readBytes(kFixtures + "game_record.json"));
    const std::string path = "net:/home/someone/experiments/2027/january/models/four-players.net";
    record["game"]["strategies"][1] = path;
    const auto r = reportOn(io, "game.json", record, out.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = readBytes(out.file("report.html"));
    // The points come first and the path keeps its beginning and its file name.
    EXPECT_NE(page.find("2  2.0 pts  net:/home/\u2026" + path.substr(path.size() - 19)),
              std::string::npos);
    EXPECT_NE(page.find("; 2 " + path + "; "), std::string::npos);
}

TEST(ReportProgram, CountsHitsPerGameOfEachStrategyOfTheRun) {
    TempFolder io, out;
    auto run4 = nlohmann::ordered_json::parse(readBytes(kFixtures + "run_hit_map.json"));
    // One entry per strategy in the run's order, two of them random: each is its own.
    auto& entries = run4["hit_map"]["strategies"];
    entries.push_back(entries[2]);
    entries[3]["hits"][0] = 8;  // 8 hits in 400 games: 2 per 100
    const auto r = reportOn(io, "hits.json", run4, out.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = readBytes(out.file("report.html"));
    EXPECT_NE(page.find("3  random (400 games)"), std::string::npos);
    EXPECT_NE(page.find("4  random (400 games)"), std::string::npos);
    EXPECT_NE(page.find("field 1, hits made: 2.00 per 100 games (8)"), std::string::npos);
    // An entry that names another strategy than the run's in its place is refused.
    entries[1]["strategy"] = "random";
    const auto bad = reportOn(io, "other.json", run4, out.file("bad"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("hit map entry 2 names random"), std::string::npos) << bad.err;
}

TEST(ReportProgram, DrawsTheOnlyLookOfAShortMatch) {
    // A match of one step has one look: no band can be drawn, so the look itself must be.
    TempFolder io, out;
    const auto played =
        run(io, {"match", "--players", "2", "--candidate", "random", "--baseline", "100,0,0,0,0,0",
                 "--games", "40", "--seed", "2", "-q", "--json", io.file("short.json")});
    ASSERT_EQ(played.status, 0) << played.err;
    const auto r = run(io, {"report", io.file("short.json"), "--out", out.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    // A dry run of the report plays nothing, so it speaks of no threads or time.
    const auto dry =
        run(io, {"report", io.file("short.json"), "--out", out.file("d"), "--dry-run"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out.find("threads"), std::string::npos) << dry.out;
    const std::string page = readBytes(out.file("report.html"));
    const std::size_t at = page.find("-match\"");
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = page.find("</svg>", at);
    EXPECT_NE(page.substr(at, end - at).find("<circle"), std::string::npos);
}

TEST(ReportProgram, MarksAPartialResultAsSuch) {
    TempFolder io, out;
    auto record = nlohmann::ordered_json::parse(readBytes(kFixtures + "run_hit_map.json"));
    record["partial"] = true;
    const auto r = reportOn(io, "stopped.json", record, out.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = readBytes(out.file("report.html"));
    EXPECT_NE(page.find("<span class=\"partial\">PARTIAL</span>"), std::string::npos);
    // Every figure of the file says so in its caption.
    std::size_t captions = 0, partial = 0;
    for (std::size_t at = 0; (at = page.find("<figcaption>", at)) != std::string::npos; ++at) {
        ++captions;
        const std::size_t end = page.find("</figcaption>", at);
        if (page.substr(at, end - at).find("PARTIAL: the command was stopped") != std::string::npos)
            ++partial;
    }
    EXPECT_EQ(captions, 3u);
    EXPECT_EQ(partial, captions);
}

TEST(ReportProgram, RefusesAFileItCannotReadInOneLineAndWritesNothing) {
    TempFolder io, out;
    const auto played = run(io, {"--players", "2", "--games", "20", "--seed", "1", "-q", "--json",
                                 io.file("run.json"), "--per-game", io.file("pg.csv")});
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string json = readBytes(io.file("run.json"));
    const std::string perGame = readBytes(io.file("pg.csv"));
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"damaged.json", json.substr(0, json.size() / 2), "damaged JSON"},
        {"other.json", "{\"program\": \"another\", \"values\": [1, 2]}\n", "did not write"},
        {"check.json", "{\"program\": \"tessarix-batch\", \"command\": \"check-player\"}\n",
         "command 'check-player'"},
        {"fields.json",
         "{\"program\": \"tessarix-batch\", \"command\": \"run\", \"partial\": "
         "false, \"config\": {\"players\": 2}}\n",
         "is missing"},
        {"cut.csv", perGame.substr(0, perGame.size() - 7), "cut short"},
        {"short.csv", perGame.substr(0, perGame.rfind('\n', perGame.size() - 2) + 1) + "19,1,2\n",
         "has 3 fields"},
        {"notes.txt", "some notes\nof mine\n", "of no kind"},
        {"empty.csv", "", "an empty file"},
    };
    // An existing folder with an earlier page: both stay as they were.
    writeText(out.file("report.html"), "earlier page\n");
    writeText(out.file("keep.txt"), "mine\n");
    for (const auto& c : cases) {
        writeText(io.file(c.name), c.text);
        for (const std::string& folder : {out.path(), out.file("fresh")}) {
            const auto r =
                run(io, {"report", io.file("run.json"), io.file(c.name), "--out", folder});
            EXPECT_EQ(r.status, 2) << c.name;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find(io.file(c.name) + ": "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
        }
        EXPECT_EQ(out.entries(), (std::vector<std::string>{"keep.txt", "report.html"})) << c.name;
        EXPECT_EQ(readBytes(out.file("report.html")), "earlier page\n");
    }
    const auto missing = run(io, {"report", io.file("none.json"), "--out", out.file("x")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("none.json: cannot be read: no such file"), std::string::npos)
        << missing.err;
    // What only playing uses is refused, not ignored.
    const auto players =
        run(io, {"report", io.file("run.json"), "--out", out.file("x"), "--players", "4"});
    EXPECT_EQ(players.status, 2);
    EXPECT_NE(players.err.find("--players: the report plays no games"), std::string::npos)
        << players.err;
    // A file where the folder should be.
    const auto onFile = run(io, {"report", io.file("run.json"), "--out", out.file("keep.txt")});
    EXPECT_EQ(onFile.status, 2);
    EXPECT_NE(onFile.err.find("is no folder"), std::string::npos) << onFile.err;
}

}  // namespace
