// The automation language's sound expectations, driven through a stand-in for the runner's
// context: targets are object names, and "Type.field" reads come from a table.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/automation_ext.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/assets.hpp"

using namespace rl;

namespace {

// Runs the sound expectations of the automation language against a small world and checks both
// their verdicts and their messages. expect() looks a word up, hands its handler this context, and
// turns what the handler reports through error() and expectation() into one number. The fixture
// fills the table of fields with a clip and a volume, places one object with a source and one
// without components, and then runs the mark hooks. That last step opens the window that "played"
// and "notplayed" look at, so it must follow the setup.
class FakeContext : public automation::Context {
public:
    explicit FakeContext(World& w) : w_(w) {}
    World& world() override { return w_; }
    const std::vector<std::string>& args() const override { return args_; }
    void error(const std::string& m) override { errors.push_back(m); }
    void expectation(bool held, const std::string& expected, const std::string& got) override {
        // expect() clears the results before each run but keeps the reports, so reports.back() is
        // the text of the latest verdict.
        results.push_back(held);
        reports.push_back("expected " + expected + ", got " + got);
    }
    // Constant, because these tests move the sound window with automation::runMarkHooks() and not
    // by a position in the log.
    std::uint64_t markLogSeq() const override { return 0; }
    Component* component(const std::string& target) override {
        // An object with no components ends in the same "unknown target" error as a name that does
        // not exist.
        if (GameObject* go = w_.Find(target))
            if (!go->components().empty()) return go->components().front().get();
        error("unknown target " + target);
        return nullptr;
    }
    GameObject* object(const std::string& target) override { return w_.Find(target); }
    bool read(const std::string& path, Value& out) override {
        auto it = fields.find(path);
        if (it == fields.end()) {
            error("unknown field " + path);
            return false;
        }
        out = it->second;
        return true;
    }

    // Runs "expect WORD args..." and answers whether it held (nullopt-like -1 on an error).
    int expect(const std::string& word, std::vector<std::string> args) {
        args_ = std::move(args);
        errors.clear();
        results.clear();
        const automation::Handler* h = automation::findExpectation(word);
        // Kept apart from -1, so an unregistered word cannot pass for a handler that reported a
        // mistake.
        if (!h) return -2;
        (*h)(*this);
        // An error outweighs a verdict: a handler that reports both still gives -1.
        if (!errors.empty()) return -1;
        // Exactly one verdict is required. A handler that reports none, or two that both held,
        // gives 0.
        return results.size() == 1 && results[0] ? 1 : 0;
    }

    std::map<std::string, Value> fields;
    std::vector<std::string> errors;
    std::vector<bool> results;
    std::vector<std::string> reports;

private:
    World& w_;
    std::vector<std::string> args_;
};

struct Words : ::testing::Test {
    void SetUp() override {
        w.makeCurrent();
        w.runFrame(1.0 / 60.0);
        std::string error;
        coin = assets::load<AudioClip>("coin", error);
        music = assets::load<AudioClip>("menu_music", error);
        ASSERT_TRUE(coin && music) << error;
        // AudioSource is a registered type; its "clip" field stands for SoundController.checkPointSound.
        ctx.fields["AudioSource.clip"] = Ref<Object>(coin);
        // A field that can be read but holds a number, for the case where "played" is given
        // something other than a clip.
        ctx.fields["AudioSource.volume"] = 1.0f;
        GameObject& go = w.CreateGameObject("Speaker");
        s = &go.AddComponent<AudioSource>();
        // Left without components on purpose; one test needs it bare and another adds a component
        // that is not a source.
        w.CreateGameObject("Other");
        automation::runMarkHooks();
    }
    World w;
    // Declared after the world because it keeps a reference to it, and members are built in the
    // order they are declared.
    FakeContext ctx{w};
    AudioClip* coin = nullptr;
    AudioClip* music = nullptr;
    AudioSource* s = nullptr;
};

} // namespace

TEST_F(Words, PlayedAndNotPlayedLookAtTheWindowSinceMark) {
    EXPECT_EQ(ctx.expect("played", {"coin"}), 0);
    EXPECT_EQ(ctx.expect("notplayed", {"AudioSource.clip"}), 1);
    s->PlayOneShot(coin);
    EXPECT_EQ(ctx.expect("played", {"coin"}), 1);
    // A clip can be given by its name, by the path of a field that holds it, or by that path after
    // a dollar sign.
    EXPECT_EQ(ctx.expect("played", {"AudioSource.clip"}), 1);
    EXPECT_EQ(ctx.expect("played", {"$AudioSource.clip"}), 1);
    EXPECT_EQ(ctx.expect("notplayed", {"coin"}), 0);
    EXPECT_NE(ctx.reports.back().find("played 1 time by \"Speaker\" (one-shot)"), std::string::npos)
        << ctx.reports.back();
    EXPECT_EQ(ctx.expect("notplayed", {"menu_music"}), 1);
    automation::runMarkHooks();
    EXPECT_EQ(ctx.expect("played", {"coin"}), 0) << "a mark opens a new window";
    EXPECT_EQ(ctx.expect("notplayed", {"coin"}), 1);
}

TEST_F(Words, PlayingAndSilentLookAtTheSourceNow) {
    EXPECT_EQ(ctx.expect("silent", {"Speaker"}), 1);
    s->clip = music;
    s->loop = true;
    s->Play();
    EXPECT_EQ(ctx.expect("playing", {"Speaker", "menu_music"}), 1);
    EXPECT_EQ(ctx.expect("playing", {"Speaker", "coin"}), 0);
    EXPECT_NE(ctx.reports.back().find("got playing \"menu_music\" (loop)"), std::string::npos)
        << ctx.reports.back();
    EXPECT_EQ(ctx.expect("silent", {"Speaker"}), 0);
    // Played over the looping music, so the source now has two clips sounding and must answer for
    // the second one too.
    s->PlayOneShot(coin);
    EXPECT_EQ(ctx.expect("playing", {"Speaker", "AudioSource.clip"}), 1) << "one-shots count as playing";
    // Stop ends the loop and the one-shot together, or the source would not count as silent here.
    s->Stop();
    EXPECT_EQ(ctx.expect("silent", {"Speaker"}), 1);
    s->Play();
    s->Pause();
    EXPECT_EQ(ctx.expect("silent", {"Speaker"}), 1) << "a paused source is silent";
    EXPECT_EQ(ctx.expect("playing", {"Speaker", "menu_music"}), 0);
    EXPECT_NE(ctx.reports.back().find("paused on \"menu_music\""), std::string::npos) << ctx.reports.back();
}

// The expected answer is -1, not 0. This matters most for "notplayed": a misspelt clip such as
// "coinn" has never played, so without the error the expectation would hold by accident.
TEST_F(Words, MistakesAreErrorsNotPasses) {
    struct Case {
        const char* word;
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {"notplayed", {"coinn"}, "unknown clip \"coinn\""},
        {"notplayed", {"../coin"}, "unknown clip"},
        {"played", {}, "usage: expect played CLIP"},
        {"played", {"coin", "coin"}, "usage"},
        {"played", {"AudioSource.volume"}, "holds no audio clip"},
        {"played", {"AudioSource.nothing"}, "unknown field"},
        {"silent", {"Nobody"}, "unknown target"},
        {"silent", {"Other"}, "unknown target"}, // an object without components
        {"playing", {"Speaker"}, "usage: expect playing SOURCE CLIP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(ctx.expect(c.word, c.args), -1);
        ASSERT_FALSE(ctx.errors.empty());
        EXPECT_NE(ctx.errors.front().find(c.error), std::string::npos) << ctx.errors.front();
    }
}

TEST_F(Words, SourceTargetMustBeAnAudioSource) {
    // As the only component of "Other" it is what component() returns, so the lookup succeeds and
    // the error has to come from the handler's own check of the type.
    struct Plain : Component {};
    w.Find("Other")->AddComponent<Plain>();
    EXPECT_EQ(ctx.expect("silent", {"Other"}), -1);
    EXPECT_NE(ctx.errors.front().find("not an AudioSource"), std::string::npos) << ctx.errors.front();
}
