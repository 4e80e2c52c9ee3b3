// The one checkpoint form: what it writes reads back; a file that is no checkpoint of the
// kind, of another version, edited, cut or written for another configuration is refused
// saying which; a growing one drops only the cut end of an append.

#include "experiment/core/checkpoint_format.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using experiment::CheckpointKey;
using experiment::CheckpointKind;

// The header line is built from the kind, here "tessarix-batch run checkpoint 2", so the literals
// in the tests below depend on the name and version given here.
constexpr CheckpointKind kWhole{"run", 2, "run checkpoint", "run"};
constexpr CheckpointKind kGrowing{"tune", 3, "tuning checkpoint", "run", true};

CheckpointKey key(const std::string& seed = "41") {
    CheckpointKey k;
    k.add("players", "3").add("seed", seed).add("mode", "a\nb");
    return k;
}

// A kind whose text names a file and whose identity also covers what the file holds.
class FileKind final : public experiment::StrategyKind {
public:
    explicit FileKind(std::string content) : content_(std::move(content)) {}
    std::string text() const override { return "net:a.net"; }
    // Two kinds with different content share the same text but not the same identity, which is how
    // a changed file behind an unchanged name is noticed.
    std::string identity() const override { return "net:a.net " + content_; }
    // No game is played with this kind; the key needs only its names, so there is no chooser to
    // make.
    std::unique_ptr<experiment::MoveChooser> makeChooser() const override { return nullptr; }

private:
    std::string content_;
};

TEST(CheckpointFormat, ReadsBackItsStateAndOneSetting) {
    const std::string text = experiment::checkpointText(kWhole, key(), {"next=3", "sums=1 2"});
    EXPECT_TRUE(text.starts_with("tessarix-batch run checkpoint 2\nplayers=3\n")) << text;
    const auto body = experiment::readCheckpoint(text, kWhole, key());
    ASSERT_TRUE(body.state) << body.error;
    EXPECT_EQ(*body.state, (std::vector<std::string>{"next=3", "sums=1 2"}));
    EXPECT_EQ(experiment::checkpointSetting(text, kWhole, "seed"), "41");
    // One byte after the checksum line is enough to refuse the text, so a single setting is not
    // read out of a file that fails as a whole.
    EXPECT_EQ(experiment::checkpointSetting(text + "x", kWhole, "seed"), std::nullopt);
    // A line break in a value stays within its line.
    EXPECT_NE(text.find("mode=a\\nb\n"), std::string::npos) << text;
}

TEST(CheckpointFormat, RefusesWhatItCannotVouchForSayingWhy) {
    const std::string good = experiment::checkpointText(kWhole, key(), {"next=3"});
    // Replaces the first occurrence and leaves the checksum as it was. The text sought must occur
    // in the checkpoint, since replace throws when find returns npos.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        std::string bytes;
        CheckpointKey asked;
        std::string error;
    };
    const Case cases[] = {
        {"", key(), "no run checkpoint (it is empty)"},
        {"[Player]\nNo=4\n", key(), "it is no run checkpoint"},
        {edited("run checkpoint 2", "tune checkpoint 3"), key(),
         "no run checkpoint but a tune checkpoint"},
        {edited("run checkpoint 2", "run checkpoint 1"), key(),
         "a run checkpoint of format version 1; this program reads version 2"},
        {edited("run checkpoint 2", "run checkpoint x"), key(), "it is no run checkpoint"},
        {edited("next=3", "next=4"), key(), "damaged or was edited (its checksum at line 6"},
        {good.substr(0, good.size() - 1), key(), "no checksum line"},
        {good.substr(0, good.find("checksum")), key(), "no checksum line"},
        {good + "next=4\n", key(), "lines after its checksum"},
        {good, key("42"), "written for another run: seed 41 there, 42 here"},
        {experiment::checkpointText(kWhole, CheckpointKey().add("players", "3"), {"next=3"}), key(),
         "damaged (no seed at line 3)"},
    };
    for (const Case& k : cases) {
        const auto body = experiment::readCheckpoint(k.bytes, kWhole, k.asked);
        EXPECT_FALSE(body.state) << k.bytes;
        // Most expected texts are only a part of the message, hence a search instead of a
        // comparison.
        EXPECT_NE(body.error.find(k.error), std::string::npos) << body.error;
    }
}

TEST(CheckpointFormat, AGrowingOneDropsOnlyACutAppend) {
    experiment::GrowingCheckpoint file(kGrowing, key());
    file.append({"1", "2"});
    const std::string first = file.text();
    file.append({"3"});
    const std::string text = file.text();
    // An append leaves the earlier bytes unchanged, so the length of the first text is also the
    // offset where the second append begins.
    ASSERT_TRUE(text.starts_with(first));
    const auto whole = experiment::readCheckpoint(text, kGrowing, key());
    ASSERT_TRUE(whole.state) << whole.error;
    EXPECT_EQ(*whole.state, (std::vector<std::string>{"1", "2", "3"}));
    // Cuts the last line break, a few bytes more, and the entire second append. Each time reading
    // falls back to the first append's state, 1 and 2; a partly written append gives nothing of
    // its own.
    for (const std::size_t cut : {std::size_t{1}, std::size_t{5}, text.size() - first.size()}) {
        const auto body =
            experiment::readCheckpoint(text.substr(0, text.size() - cut), kGrowing, key());
        ASSERT_TRUE(body.state) << cut << ": " << body.error;
        EXPECT_EQ(*body.state, (std::vector<std::string>{"1", "2"})) << cut;
    }
    // An edit before the last checksum is no cut end.
    std::string changed = text;
    // Searching with both line breaks finds the state line "2" and not a digit elsewhere; the + 1
    // steps over the first break. The offset found in the first text holds in the longer one
    // because that begins with it.
    changed[first.find("\n2\n") + 1] = '7';
    EXPECT_NE(experiment::readCheckpoint(changed, kGrowing, key()).error.find("its checksum"),
              std::string::npos);
    // A whole checkpoint has no cut end to drop.
    EXPECT_FALSE(experiment::readCheckpoint(text.substr(0, text.size() - 1), kWhole, key()).state);
}

TEST(CheckpointFormat, AStrategyWhoseContentChangedIsNamed) {
    // Each call makes its own kind object, so strategies that play the same file are alike by text
    // and identity, not by pointer.
    const auto strategy = [](const std::string& content) {
        experiment::Strategy s;
        s.kind = std::make_shared<FileKind>(content);
        return s;
    };
    // The strategies setting reads the same for any content; only the line added by addContentOf
    // can tell two such keys apart. The default Strategy between the two stands for a player
    // without this file.
    const auto keyWith = [&](const std::string& content) {
        CheckpointKey k = key();
        k.add("strategies", "net:a.net;random")
            .addContentOf({strategy(content), experiment::Strategy{}, strategy(content)});
        return k;
    };
    // The state is empty here, and the checkpoint still reads back as valid under an equal key.
    const std::string text = experiment::checkpointText(kWhole, keyWith("one"), {});
    EXPECT_EQ(text.find("content of net:a.net="), text.rfind("content of net:a.net="))
        << "one line for a kind that plays twice";
    EXPECT_TRUE(experiment::readCheckpoint(text, kWhole, keyWith("one")).state);
    const auto body = experiment::readCheckpoint(text, kWhole, keyWith("two"));
    EXPECT_FALSE(body.state);
    // Compared in full: a content mismatch names the strategy but, unlike the seed mismatch above,
    // does not print the two values.
    EXPECT_EQ(body.error, "it was written for another run: the model of net:a.net changed");
}

}  // namespace
