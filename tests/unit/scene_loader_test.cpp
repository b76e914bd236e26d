// Scene files: what a bad file is refused with, templates and their overrides, and round trips of
// every kind of designer field. Uses the EngineProbe component, which has a field of every kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/engine_probe.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/assets.hpp"
#include "platform/scene/scene_loader.hpp"

using namespace rl;

namespace {

// A content folder of our own, with template files the tests write.
class SceneFiles : public ::testing::Test {
protected:
    // Each test gets a content folder of its own and starts with empty caches. TearDown undoes
    // both, so a test can reuse a template name without seeing what another test wrote under it.
    void SetUp() override {
        // The process id keeps test runs going on at the same time apart, and the test's name
        // keeps tests within one process apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("redline-scene-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An ofstream does not create missing folders, so "templates" has to exist before
        // writeTemplate is called. The parent folder is made by the same call.
        std::filesystem::create_directories(dir_ / "templates");
        ::setenv("REDLINE_CONTENT_DIR", dir_.c_str(), 1);
        // Templates are looked up by name, and two tests write different files called "crate", one
        // with a probe whose number is 4 and one with no components. A cached copy left from one
        // could answer for the other.
        assets::clearCache();
        scene::clearTemplateCache();
    }
    // The variable is unset and the caches are emptied before the folder goes, so nothing later in
    // this process is served a template whose file has been deleted.
    void TearDown() override {
        ::unsetenv("REDLINE_CONTENT_DIR");
        assets::clearCache();
        scene::clearTemplateCache();
        std::filesystem::remove_all(dir_);
    }
    // The stream is a temporary, destroyed at the end of the statement. That flushes and closes
    // the file, so a parse on the next line reads the whole text.
    void writeTemplate(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "templates" / (name + ".json")) << text;
    }
    // Parses text that must be refused and returns the message for the caller to examine. The file
    // name is fixed, which is why the expected messages start with "scene: t.json:". No World is
    // involved: even dangling references have to be caught while parsing.
    std::string refusal(const std::string& text) {
        std::string error;
        auto plan = scene::parseText(text, "t.json", error);
        EXPECT_EQ(plan, nullptr) << "accepted: " << text;
        return error;
    }
    // The counterpart of refusal. ASSERT macros cannot be used in a function that returns a value,
    // so a failure here is recorded but the null plan still comes back. Callers check it with
    // ASSERT_NE before using it.
    std::shared_ptr<const ScenePlan> accept(const std::string& text) {
        std::string error;
        auto plan = scene::parseText(text, "t.json", error);
        EXPECT_NE(plan, nullptr) << error;
        return plan;
    }
    // Finds a probe by its path in the scene. The part before the first slash is matched against
    // the world's roots and the rest goes to Transform::Find: "Bike0/Front" picks the root
    // "Bike0", then looks for "Front" below it. The loop does not stop at a match, so among roots
    // of the same name the last one found counts.
    static EngineProbe* probe(World& w, const std::string& path) {
        GameObject* go = nullptr;
        for (GameObject* r : w.roots()) {
            std::string first = path.substr(0, path.find('/'));
            if (r->name != first) continue;
            // Without a slash, find gives npos and substr returns the whole path, so the root
            // itself is meant. Otherwise size() + 1 skips the name and its slash.
            if (first == path)
                go = r;
            else if (Transform* t = r->transform().Find(path.substr(first.size() + 1)))
                go = &t->gameObject();
        }
        // Null means either that no object has this path or that the object carries no
        // EngineProbe. Tests that dereference the result rely on both being there.
        return go ? go->GetComponent<EngineProbe>() : nullptr;
    }

    // Set in SetUp from the test's name and deleted with all its content in TearDown.
    std::filesystem::path dir_;
};

// Wraps field text in the smallest scene the field cases need: a root "A" with one EngineProbe and
// a child "Kid" without any component. The text is pasted in unescaped, so it must be complete
// JSON members such as "number": 1.5. Kid's lack of a probe is what the dangling component and
// binding target cases depend on.
std::string oneProbe(const std::string& fields) {
    return R"({ "objects": [ { "name": "A", "children": [ { "name": "Kid" } ], "components": [ { "type": "EngineProbe", "fields": { )" +
           fields + " } } ] } ] }";
}

// One refused scene. The label only appears in the output of a failed check, to tell which row it
// was.
struct BadCase {
    const char* what;
    std::string text;
    const char* message; // the whole refusal, or its telling part
};

// Each row has one mistake, and the message must lead to it: by object path, component, and a
// field path with dots for records and brackets for list elements, as in "records[1].cuont" for
// the second record of a list.
TEST_F(SceneFiles, BadFilesAreRefusedWithFileObjectAndField) {
    // Several values are picked to be well formed yet just unacceptable: 3000000000 is a whole
    // number but above the 2147483647 a 32-bit int can hold, 8e99999 is too large even for a
    // double, and "#12345" has an odd number of hex digits.
    const BadCase cases[] = {
        {"malformed", R"({ "objects": [ )", "scene: t.json: malformed JSON: "},
        {"number overflow", R"({ "objects": [ { "name": "A", "layer": 8e99999 } ] })",
         "scene: t.json: malformed JSON: "},
        {"not an object", "[1, 2]", "scene: t.json: a scene file is a JSON object"},
        {"unknown top key", R"({ "objects": [], "objcts": [] })", "scene: t.json: unknown key \"objcts\""},
        {"unknown object key", R"({ "objects": [ { "name": "A", "postion": [0, 0, 0] } ] })",
         "scene: t.json: object \"A\": unknown key \"postion\""},
        {"no name", R"({ "objects": [ { "tag": "x" } ] })", "object without a \"name\""},
        {"unknown type",
         R"({ "objects": [ { "name": "A", "children": [ { "name": "B", "components": [ { "type": "EngineProbee" } ] } ] } ] })",
         "scene: t.json: object \"A/B\" component EngineProbee: unknown type"},
        {"unknown field", oneProbe(R"("nmber": 3)"),
         "scene: t.json: object \"A\" component EngineProbe field \"nmber\": unknown field"},
        {"kept field", oneProbe(R"("pings": 3)"),
         "component EngineProbe field \"pings\": not a designer field"},
        {"class-wide field", oneProbe(R"("instances": 3)"), "field \"instances\": not a designer field"},
        {"nested unknown field", oneProbe(R"("record.cont": 3)"), "field \"record.cont\": unknown field"},
        {"dotted through a value", oneProbe(R"("number.x": 3)"),
         "field \"number.x\": 'number' is not a record"},
        {"text for an int", oneProbe(R"("number": "7")"),
         "field \"number\": wrong kind of value: expected an integer, got a text \"7\""},
        {"fraction for an int", oneProbe(R"("number": 1.5)"),
         "field \"number\": wrong kind of value: expected an integer"},
        {"int out of range", oneProbe(R"("number": 3000000000)"), "field \"number\": integer out of range"},
        {"bool for a float", oneProbe(R"("amount": true)"),
         "field \"amount\": wrong kind of value: expected a number"},
        {"short vector", oneProbe(R"("offset": [1, 2])"),
         "field \"offset\": wrong kind of value: expected [x, y, z]"},
        {"bad colour", oneProbe(R"("tint": "#12345")"), "field \"tint\": wrong kind of value"},
        {"unknown enum name", oneProbe(R"("mode": "Sleeping")"),
         "field \"mode\": no enum value named \"Sleeping\""},
        {"enum out of range", oneProbe(R"("mode": 7)"), "field \"mode\": enum value 7 out of range"},
        {"list element", oneProbe(R"("numbers": [1, "two"])"), "field \"numbers[1]\": wrong kind of value"},
        {"record in list", oneProbe(R"("records": [ {}, { "cuont": 1 } ])"),
         "field \"records[1].cuont\": unknown field"},
        {"number for a reference", oneProbe(R"("other": 3)"), "field \"other\": wrong kind of value"},
        {"component for an object field",
         oneProbe(R"("other": { "object": "A", "component": "EngineProbe" })"),
         "field \"other\": a field referring to an object takes { \"object\": PATH } only"},
        {"dangling object", oneProbe(R"("other": { "object": "A/Nobody" })"),
         "object \"A\" component EngineProbe field \"other\": dangling reference: no object \"A/Nobody\""},
        {"dangling in a record", oneProbe(R"("record": { "target": { "object": "Gone" } })"),
         "field \"record.target\": dangling reference: no object \"Gone\""},
        {"dangling component", oneProbe(R"("peer": { "object": "A/Kid", "component": "EngineProbe" })"),
         "field \"peer\": dangling reference: object \"A/Kid\" has no EngineProbe"},
        {"component of the wrong type", oneProbe(R"("peer": { "object": "A", "component": "EventBinding" })"),
         "field \"peer\": unknown type EventBinding"},
        {"unknown asset", oneProbe(R"("prefab": { "asset": "no_such_template" })"),
         "field \"prefab\": unknown asset: no template named \"no_such_template\""},
        {"asset name as a path", oneProbe(R"("prefab": { "asset": "../scenes/x" })"),
         "field \"prefab\": unknown asset: bad resource name"},
        {"layer", R"({ "objects": [ { "name": "A", "layer": 40 } ] })",
         "object \"A\" field \"layer\": layer 40 is outside 0..31"},
        {"binding method",
         oneProbe(
             R"("onPing": [ { "target": { "object": "A" }, "component": "EngineProbe", "method": "Pong" } ])"),
         "field \"onPing[0]\": binding names unknown method EngineProbe.Pong"},
        {"binding argument",
         oneProbe(
             R"("onPing": [ { "target": { "object": "A" }, "component": "EngineProbe", "method": "Add", "argument": "x" } ])"),
         "field \"onPing[0]\": \"x\" is not a valid argument for EngineProbe.Add"},
        {"binding target lacks the type",
         oneProbe(
             R"("onPing": [ { "target": { "object": "A/Kid" }, "component": "EngineProbe", "method": "Ping" } ])"),
         "binding target \"A/Kid\" has no EngineProbe"},
        {"unknown template", R"({ "objects": [ { "template": "nowhere", "name": "X" } ] })",
         "object \"X\" field \"template\": no template named \"nowhere\""},
        {"overrides without template", R"({ "objects": [ { "name": "A", "overrides": {} } ] })",
         "\"overrides\" only go with \"template\""},
    };
    // The message is searched for, not compared whole, so a row can leave out the prefix that
    // others already check, or the parser's own wording after "malformed JSON: ".
    for (const BadCase& c : cases) {
        std::string error = refusal(c.text);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": got " << error;
        // A refusal has to stay on one line, even where it passes on details of a JSON syntax
        // error.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
    }
}

// 300 levels lie well beyond the limit of 200 named in the message.
TEST_F(SceneFiles, TreesTooDeepAreRefused) {
    std::string text = R"({ "objects": [ )";
    for (int i = 0; i < 300; ++i)
        text += R"({ "name": "n", "children": [ )";
    // As many closers as openers, so the JSON is well formed with an empty innermost "children"
    // list. Otherwise the text would be refused for its syntax and the depth limit would go
    // untested.
    for (int i = 0; i < 300; ++i)
        text += "] }";
    text += "] }";
    EXPECT_NE(refusal(text).find("objects nested more than 200 levels deep"), std::string::npos);
}

// The comma after "A" with no member following it is the error, and it stands on the third line of
// this text.
TEST_F(SceneFiles, MalformedJsonSaysWhere) {
    std::string error = refusal("{\n  \"objects\": [\n    { \"name\": \"A\", }\n  ]\n}");
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

// Covers a cycle through two templates and one of a template naming itself. Without the refusal,
// expanding them would have no end.
TEST_F(SceneFiles, TemplateCyclesAreRefused) {
    writeTemplate("cycle_a", R"({ "name": "A", "children": [ { "template": "cycle_b" } ] })");
    writeTemplate("cycle_b", R"({ "name": "B", "children": [ { "template": "cycle_a" } ] })");
    writeTemplate("self", R"({ "template": "self" })");
    std::string error = refusal(R"({ "objects": [ { "template": "cycle_a" } ] })");
    EXPECT_NE(error.find("template cycle: cycle_a -> cycle_b -> cycle_a"), std::string::npos) << error;
    // The entry that closes the cycle is in cycle_b's file, so that file is named. It gives no
    // name of its own, and the name would have come from the template that cannot be expanded, so
    // the path ends in "?".
    EXPECT_NE(error.find("templates/cycle_b.json: object \"A/B/?\""), std::string::npos) << error;
    error = refusal(R"({ "objects": [ { "template": "self" } ] })");
    EXPECT_NE(error.find("template cycle: self -> self"), std::string::npos) << error;
    // As an asset the cycle is refused too, and nothing is cached.
    std::string why;
    // The same cycle, reached by loading the template directly instead of through a scene.
    EXPECT_EQ(assets::load("Template", "cycle_a", why), nullptr);
    EXPECT_NE(why.find("template cycle"), std::string::npos) << why;
}

// The faulty field is in the template's text, so the message names templates/broken.json, not
// t.json that uses it. The path reads "Root/Box", with the template's own name, although the scene
// calls this instance "B1".
TEST_F(SceneFiles, ErrorsInsideATemplateNameTheTemplateFile) {
    writeTemplate(
        "broken",
        R"({ "name": "Box", "components": [ { "type": "EngineProbe", "fields": { "numbr": 1 } } ] })");
    std::string error = refusal(
        R"({ "objects": [ { "name": "Root", "children": [ { "template": "broken", "name": "B1" } ] } ] })");
    EXPECT_NE(error.find("templates/broken.json: object \"Root/Box\" component EngineProbe field \"numbr\": "
                         "unknown field"),
              std::string::npos)
        << error;
}

// Checks who wins and whose paths count when a template nests another, is placed twice and is
// changed by the scene. Values beside "template" replace the root's, "overrides" reach into
// components by object path, and "children" are added to those the template has.
TEST_F(SceneFiles, TemplatesWithOverridesChildrenAndTheirOwnReferences) {
    // Here "other" refers to the empty path. It is used by both wheels of the bike, so it must
    // lead to a different object in each.
    writeTemplate(
        "wheel",
        R"({ "name": "Wheel", "components": [ { "type": "EngineProbe", "fields": { "label": "wheel", "other": { "object": "" } } } ] })");
    // "Front" is written relative to the bike, not as "Bike0/Front", so the same text can serve
    // any instance whatever its name.
    writeTemplate("bike", R"({
        "name": "Bike", "tag": "Bike", "position": [1, 0, 0],
        "components": [ { "type": "EngineProbe", "fields": { "number": 1, "record.count": 2, "other": { "object": "Front" },
                          "peer": { "object": "Front", "component": "EngineProbe" } } } ],
        "children": [ { "template": "wheel", "name": "Front" }, { "template": "wheel", "name": "Back", "position": [0, 0, -1] } ] })");
    // Camera refers to "Bike0/Front" although Bike0 is listed after it, so references can only be
    // resolved once all objects are known. Bike1 has no overrides, which lets the end of the test
    // see whether Bike0's changes leaked into the template.
    auto plan = accept(R"({ "objects": [
        { "name": "Camera", "components": [ { "type": "EngineProbe", "fields": { "other": { "object": "Bike0/Front" } } } ] },
        { "template": "bike", "name": "Bike0", "position": [5, 0, 0], "active": false,
          "overrides": { "": { "EngineProbe": { "number": 10, "record.weight": 0.5, "other": { "object": "Camera" } } },
                         "Back": { "EngineProbe": { "label": "rear" } } },
          "children": [ { "name": "Rider", "components": [ { "type": "EngineProbe", "fields": { "other": { "object": "Bike0/Back" } } } ] } ] },
        { "template": "bike", "name": "Bike1" } ] })");
    ASSERT_NE(plan, nullptr);
    World w;
    scene::instantiate(w, *plan);

    // Bike0 is inactive from here on, and lookups by path still have to find it and its children.
    EngineProbe* b0 = probe(w, "Bike0");
    ASSERT_NE(b0, nullptr);
    EXPECT_EQ(b0->gameObject().tag, "Bike");                                // kept from the template
    // The template's root stands at (1, 0, 0) and the instance says (5, 0, 0). The result is 5,
    // not the sum 6.
    EXPECT_EQ(b0->gameObject().transform().localPosition(), Vec3(5, 0, 0)); // replaced beside it
    EXPECT_FALSE(b0->gameObject().activeSelf());
    EXPECT_EQ(b0->number, 10);                                     // override wins over the template's value
    EXPECT_EQ(b0->record.count, 2);                                // template's dotted field kept...
    EXPECT_FLOAT_EQ(b0->record.weight, 0.5f);                      // ...beside the override's
    EXPECT_EQ(b0->other.get(), &probe(w, "Camera")->gameObject()); // an override's path is the scene's
    EXPECT_EQ(b0->peer.get(), probe(w, "Bike0/Front"));            // the template's own paths are its own

    // Both wheels come from one template, so an override aimed at "Back" must leave "Front" with
    // the template's label.
    EXPECT_EQ(probe(w, "Bike0/Back")->label, "rear");
    EXPECT_EQ(probe(w, "Bike0/Front")->label, "wheel");
    EXPECT_EQ(probe(w, "Bike0/Back")->gameObject().transform().localPosition(), Vec3(0, 0, -1));
    // "" in the nested template is that template's root, whichever instance it is.
    EXPECT_EQ(probe(w, "Bike0/Back")->other.get(), &probe(w, "Bike0/Back")->gameObject());
    // Rider was written in the scene, beside the template, so its path starts at the scene's root,
    // unlike the paths inside the bike template.
    EXPECT_EQ(probe(w, "Bike0/Rider")->other.get(), &probe(w, "Bike0/Back")->gameObject());
    EXPECT_EQ(probe(w, "Camera")->other.get(), &probe(w, "Bike0/Front")->gameObject());

    // The second instance is a copy of its own.
    EngineProbe* b1 = probe(w, "Bike1");
    ASSERT_NE(b1, nullptr);
    // The template's value 1, not the 10 that Bike0's override set.
    EXPECT_EQ(b1->number, 1);
    EXPECT_EQ(b1->peer.get(), probe(w, "Bike1/Front"));
    EXPECT_TRUE(b1->gameObject().activeInHierarchy());
}

// An override that matches nothing is an error, not silently dropped. The three checks miss at one
// level each: the object path, the component on an existing object, and the field on an existing
// component.
TEST_F(SceneFiles, OverridesMustHitSomething) {
    writeTemplate("box", R"({ "name": "Box", "components": [ { "type": "EngineProbe" } ] })");
    EXPECT_NE(
        refusal(R"({ "objects": [ { "template": "box", "overrides": { "Lid": { "EngineProbe": {} } } } ] })")
            .find("no object \"Lid\" in the template"),
        std::string::npos);
    // The override is empty, but naming a component the object lacks is enough to be refused. No
    // name is given beside the template, so the message uses the template's own, "Box".
    EXPECT_NE(
        refusal(R"({ "objects": [ { "template": "box", "overrides": { "": { "EventBinding": {} } } } ] })")
            .find("object \"Box\" component EventBinding: the object has no such component to override"),
        std::string::npos);
    EXPECT_NE(
        refusal(
            R"({ "objects": [ { "template": "box", "overrides": { "": { "EngineProbe": { "nope": 1 } } } } ] })")
            .find("component EngineProbe field \"nope\": unknown field"),
        std::string::npos);
}

// Instantiates a loaded template straight into a world, with no scene around it. The two calls
// must give two objects, not the same one twice.
TEST_F(SceneFiles, TemplateAssetsInstantiateLive) {
    writeTemplate(
        "crate",
        R"({ "name": "Crate", "components": [ { "type": "EngineProbe", "fields": { "number": 4 } } ] })");
    std::string error;
    auto* t = assets::load<Template>("crate", error);
    ASSERT_NE(t, nullptr) << error;
    World w;
    GameObject* a = t->instantiate(w);
    GameObject* b = t->instantiate(w);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->GetComponent<EngineProbe>()->number, 4);
    // No frame has been run, so Awake must have happened within instantiate, and once only.
    EXPECT_EQ(a->GetComponent<EngineProbe>()->awakeCount, 1);
}

// The text is parsed and built into one world, written out, then parsed and built into a second.
// Comparing the two written texts alone would miss a field that the writer leaves out both times,
// so the second world is also checked field by field.
TEST_F(SceneFiles, EveryKindOfFieldRoundTrips) {
    writeTemplate("crate", R"({ "name": "Crate" })");
    // The values differ from plain defaults and include awkward ones: quotes inside a label, a
    // list with a null element, a disabled component, an inactive root and a reference to an
    // object listed later.
    const std::string text = R"({ "objects": [
        { "name": "Main", "tag": "Player", "layer": 8, "active": true, "position": [1, 2.5, -3], "rotation": [10, 20, 30],
          "scale": [2, 1, 0.5],
          "components": [ { "type": "EngineProbe", "enabled": false, "fields": {
            "number": -7, "amount": 0.1, "flag": true, "label": "a \"quoted\" text", "point": [1, 2], "offset": [0.5, -1, 4],
            "turn": [0, 0.70710677, 0, 0.70710677], "tint": "#ff800080", "mode": "Done",
            "other": { "object": "Main/Child" }, "peer": { "object": "Main/Child", "component": "EngineProbe" },
            "prefab": { "asset": "crate" },
            "record": { "count": 3, "weight": 0.25, "target": { "object": "Main" }, "values": [1, 2, 3] },
            "numbers": [10, 20, 30], "records": [ { "count": 1 }, { "count": 2, "target": { "object": "Off" } } ],
            "targets": [ { "object": "Main/Child" }, null ],
            "onPing": [ { "target": { "object": "Main/Child" }, "component": "EngineProbe", "method": "Add", "argument": "5" } ] } } ],
          "children": [ { "name": "Child", "components": [ { "type": "EngineProbe" } ] } ] },
        { "name": "Off", "active": false } ] })";
    auto plan = accept(text);
    ASSERT_NE(plan, nullptr);
    World w1;
    std::vector<GameObject*> roots1 = scene::instantiate(w1, *plan);
    const std::string written = scene::write(roots1);

    std::string error;
    auto again = scene::parseText(written, "written.json", error);
    ASSERT_NE(again, nullptr) << error << "\n" << written;
    World w2;
    std::vector<GameObject*> roots2 = scene::instantiate(w2, *again);
    // The comparison is with the first written text, not the hand-written one, whose spacing and
    // order of keys the writer need not repeat.
    EXPECT_EQ(scene::write(roots2), written);

    EngineProbe* p = probe(w2, "Main");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->enabled());
    EXPECT_EQ(p->gameObject().tag, "Player");
    EXPECT_EQ(p->gameObject().layer, 8);
    EXPECT_EQ(p->number, -7);
    EXPECT_FLOAT_EQ(p->amount, 0.1f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "a \"quoted\" text");
    EXPECT_EQ(p->point, Vec2(1, 2));
    EXPECT_EQ(p->offset, Vec3(0.5f, -1, 4));
    EXPECT_FLOAT_EQ(p->turn.y, 0.70710677f);
    // The colour is written as red, green, blue, alpha in two hex digits each: "#ff800080" gives
    // green 80 and alpha 80, which is 128 of 255.
    EXPECT_FLOAT_EQ(p->tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(p->tint.a, 128.0f / 255.0f);
    EXPECT_EQ(p->mode, ProbeMode::Done);
    EXPECT_EQ(p->other.get(), &probe(w2, "Main/Child")->gameObject());
    EXPECT_EQ(p->peer.get(), probe(w2, "Main/Child"));
    ASSERT_NE(p->prefab.get(), nullptr);
    EXPECT_EQ(p->prefab->name, "crate");
    EXPECT_EQ(p->record.target.get(), &p->gameObject());
    EXPECT_EQ(p->record.values, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(p->records.size(), 2u);
    // "Off" is an inactive root that comes after Main in the file, and the reference must reach it
    // all the same.
    EXPECT_EQ(p->records[1].target->name, "Off");
    ASSERT_EQ(p->targets.size(), 2u);
    // The null element keeps its place. Dropping it would shorten the list and shift whatever came
    // after it.
    EXPECT_EQ(p->targets[1].get(), nullptr);
    ASSERT_EQ(p->onPing.size(), 1u);
    EXPECT_EQ(p->onPing[0].method, "Add");
    // The argument stays text, although Add was given a number.
    EXPECT_EQ(p->onPing[0].argument, "5");
    EXPECT_EQ(p->gameObject().transform().localScale(), Vec3(2, 1, 0.5f));
    // The expected rotation is taken from the first world, as the file gives angles and the
    // transform holds a rotation made from them. It is compared with ==, so writing and reading it
    // back may not change it.
    EXPECT_EQ(p->gameObject().transform().localRotation(),
              probe(w1, "Main")->gameObject().transform().localRotation());
}

// A refers to B, which is listed after it. Both must be awake once instantiate returns, while
// Start waits for the first frame, so a Start can count on the objects it refers to being awake.
TEST_F(SceneFiles, AWholeTreeWakesBeforeAnyStart) {
    auto plan = accept(
        R"({ "objects": [ { "name": "A", "components": [ { "type": "EngineProbe", "fields": { "peer": { "object": "B", "component": "EngineProbe" } } } ] },
                                         { "name": "B", "components": [ { "type": "EngineProbe" } ] } ] })");
    ASSERT_NE(plan, nullptr);
    World w;
    scene::instantiate(w, *plan);
    EngineProbe* a = probe(w, "A");
    EXPECT_EQ(a->awakeCount, 1);
    EXPECT_EQ(a->peer->awakeCount, 1);
    EXPECT_EQ(a->startCount, 0);
    w.runFrame(1.0 / 60);
    EXPECT_EQ(a->startCount, 1);
    EXPECT_EQ(a->peer->startCount, 1);
}

} // namespace

namespace {

// A settings type of the tests' own: an asset class with registered fields.
class TestSettings : public Asset {
public:
    // The kind is the first argument of assets::load, and what kindOf answers for this type.
    // assetKind returns the same constant, so the type and its instances cannot disagree.
    static constexpr const char* kKind = "Settings";
    [[nodiscard]] const char* assetKind() const override { return kKind; }
    std::string url = "URL";
    int retries = 1;
    ProbeMode mode = ProbeMode::Idle;
    ProbeRecord limits;
};
// These strings are the keys a settings file may use under "fields", and "TestSettings" is what
// its "type" must say. The object is a global, so registration happens before main and thus before
// any test runs.
const Registrar<TestSettings> regSettings("TestSettings", [](TypeBuilder<TestSettings>& t) {
    t.field("url", &TestSettings::url);
    t.field("retries", &TestSettings::retries);
    // The names let a file write "Done" where the code has ProbeMode::Done.
    t.field("mode", &TestSettings::mode, {"Idle", "Busy", "Done"});
    t.field("limits", &TestSettings::limits);
});
// The variable exists to make the call run at start-up. Globals in one source file are initialised
// in the order they are declared, so the fields above are registered by then.
const bool settingsType = assets::registerSettingsType<TestSettings>();

TEST_F(SceneFiles, SettingsFilesFillTheirTypeAndRefuseMistakes) {
    // SetUp only makes "templates", so tests with settings files make this folder themselves.
    std::filesystem::create_directories(dir_ / "settings");
    std::ofstream(dir_ / "settings" / "Net Config.json")
        << R"({ "type": "TestSettings", "fields": { "url": "https://example.org", "mode": "Done", "limits.count": 4 } })";
    std::ofstream(dir_ / "settings" / "typo.json")
        << R"({ "type": "TestSettings", "fields": { "retrys": 3 } })";
    std::ofstream(dir_ / "settings" / "alien.json") << R"({ "type": "Nothing", "fields": {} })";
    std::string error;
    // The load returns the base class, so the cast also checks that the object is of the type the
    // file names. It gives null for a failed load and for another type alike.
    auto* s = dynamic_cast<TestSettings*>(assets::load("Settings", "Net Config", error));
    ASSERT_NE(s, nullptr) << error;
    EXPECT_EQ(s->url, "https://example.org");
    // The file does not mention retries, so the class's initial value must survive.
    EXPECT_EQ(s->retries, 1);
    EXPECT_EQ(s->mode, ProbeMode::Done);
    EXPECT_EQ(s->limits.count, 4);
    EXPECT_EQ(assets::load("Settings", "typo", error), nullptr);
    EXPECT_NE(error.find("field \"retrys\": unknown field"), std::string::npos) << error;
    EXPECT_EQ(assets::load("Settings", "alien", error), nullptr);
    // No such file exists in this folder, so a null result alone would prove little. The message
    // checked below shows that the name itself was refused, and not merely not found.
    EXPECT_EQ(assets::load("Settings", "../scenes/catalogue", error), nullptr);
    EXPECT_NE(error.find("bad resource name"), std::string::npos) << error;
}

// Besides loading by kind and name, the kind can be found from the C++ type alone, with no
// instance at hand.
TEST_F(SceneFiles, ASettingsFieldInASceneFindsItsKind) {
    std::filesystem::create_directories(dir_ / "settings");
    std::ofstream(dir_ / "settings" / "conf.json")
        << R"({ "type": "TestSettings", "fields": { "retries": 9 } })";
    std::string error;
    auto* s = dynamic_cast<TestSettings*>(assets::load("Settings", "conf", error));
    ASSERT_NE(s, nullptr) << error;
    EXPECT_EQ(s->retries, 9);
    EXPECT_EQ(assets::kindOf(typeid(TestSettings)), "Settings");
}

} // namespace

namespace {
// The template is valid and the bad reference stands in the scene's override, so t.json is blamed
// and the object goes by "B", the name given in the scene. The whole message is compared here, so
// a mention of templates/box.json anywhere in it would fail.
TEST_F(SceneFiles, AnOverridesDanglingReferenceNamesTheFileThatWroteIt) {
    writeTemplate("box", R"({ "name": "Box", "components": [ { "type": "EngineProbe" } ] })");
    std::string error = refusal(R"({ "objects": [ { "template": "box", "name": "B",
        "overrides": { "": { "EngineProbe": { "other": { "object": "Missing" } } } } } ] })");
    EXPECT_EQ(error, "scene: t.json: object \"B\" component EngineProbe field \"other\": dangling reference: "
                     "no object \"Missing\"");
}
} // namespace
