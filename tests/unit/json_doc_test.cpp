// The scene files' JSON reader (platform/scene/json_doc): what it takes it must read as the general
// JSON library read scene files before it (number kinds, key order, a repeated key, escapes), and
// what it leaves to that library must come out of the loader as it always did.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/scene/json_doc.hpp"
#include "platform/scene/json_limits.hpp"
#include "platform/scene/scene_loader.hpp"

using namespace rl;
using rl::scene_detail::JsonDoc;
using rl::scene_detail::JsonValue;

namespace {

// A tree spelt out with every value's kind: u unsigned, s signed, f double, "text", n null.
std::string spell(const JsonValue& v) {
    switch (v.type()) {
    case JsonValue::Type::Null:
        return "n";
    case JsonValue::Type::Bool:
        return v.boolean() ? "true" : "false";
    case JsonValue::Type::Signed:
        return "s" + std::to_string(v.asSigned());
    case JsonValue::Type::Unsigned:
        return "u" + std::to_string(v.asUnsigned());
    case JsonValue::Type::Float: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "f%.17g", v.asDouble());
        return buf;
    }
    case JsonValue::Type::String:
        return "\"" + std::string(v.str()) + "\"";
    case JsonValue::Type::Array: {
        std::string s = "[";
        for (auto it = v.begin(); it != v.end(); ++it)
            s += (s.size() > 1 ? "," : "") + spell(*it);
        return s + "]";
    }
    case JsonValue::Type::Object: {
        std::string s = "{";
        for (auto it = v.begin(); it != v.end(); ++it)
            s += (s.size() > 1 ? "," : "") + std::string(it.key()) + ":" + spell(*it);
        return s + "}";
    }
    }
    return "?";
}

struct ReadCase {
    const char* what;
    std::string text;
    std::string tree;
};

TEST(JsonDoc, ReadsValuesAsTheGeneralLibraryDid) {
    const ReadCase cases[] = {
        {"integers without a sign are unsigned", "[0, 7, 18446744073709551615]",
         "[u0,u7,u18446744073709551615]"},
        {"with a sign signed", "[-0, -7, -9223372036854775808]", "[s0,s-7,s-9223372036854775808]"},
        {"fractions and exponents doubles", "[1.5, 1e2, 1E+2, -2.5e-3, 0.0]",
         "[f1.5,f100,f100,f-0.0025000000000000001,f0]"},
        {"the smallest double", "[4.9e-324]", "[f4.9406564584124654e-324]"},
        // Short decimals are converted without the general conversion; longer ones with it.
        {"decimals rounded as the general conversion does",
         "[0.72, -0.0, 9000.0, 0.1, 123456.789012345, 1234567890123456.7, 0.000000000000001]",
         "[f0.71999999999999997,f-0,f9000,f0.10000000000000001,f123456.78901234501,f1234567890123456.8,f1."
         "0000000000000001e-15]"},
        {"members in key order", R"({"b": 1, "a": 2, "": 3, "B": 4})", "{:u3,B:u4,a:u2,b:u1}"},
        {"a repeated key keeps its last value", R"({"k": 1, "j": 0, "k": 2, "k": [3]})", "{j:u0,k:[u3]}"},
        {"escapes", R"(["a\"b\\c\/d\n\t\u0041\u00e9\ud83d\ude00"])",
         "[\"a\"b\\c/d\n\tA\xc3\xa9\xf0\x9f\x98\x80\"]"},
        {"a nul escaped", R"(["a\u0000b"])", std::string("[\"a\0b\"]", 7)},
        {"UTF-8 as written", "[\"h\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\x7f\"]",
         "[\"h\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\x7f\"]"},
        {"literals and nesting", " {\"a\" : [true, false, null, {}, []]}\r\n\t", "{a:[true,false,n,{},[]]}"},
        {"a single value", "\"just text\"", "\"just text\""},
    };
    for (const ReadCase& c : cases) {
        JsonDoc doc;
        ASSERT_TRUE(doc.read(c.text, 1024)) << c.what;
        EXPECT_EQ(spell(doc.root()), c.tree) << c.what;
    }
}

TEST(JsonDoc, FindsMembersAndCountsLikeTheGeneralLibrary) {
    JsonDoc doc;
    ASSERT_TRUE(doc.read(R"({"list": [1, 2, 3], "z": null, "t": "x", "o": {"a": 1, "a": 2}})", 1024));
    const JsonValue root = doc.root();
    EXPECT_TRUE(root.contains("list"));
    EXPECT_FALSE(root.contains("lis"));
    EXPECT_FALSE(root.contains("lists"));
    EXPECT_EQ(root["list"].size(), 3u);
    EXPECT_EQ(root["list"][2].asUnsigned(), 3u);
    EXPECT_EQ(root["z"].size(), 0u); // null counts none, any other single value one
    EXPECT_EQ(root["t"].size(), 1u);
    EXPECT_EQ(root["o"].size(), 1u);
    EXPECT_EQ(root["o"]["a"].asUnsigned(), 2u);
    EXPECT_FALSE(root["t"].contains("x")); // not an object: nothing found
    EXPECT_EQ(root["t"].find("x"), root["t"].end());
}

// Refused by the reader: the general library reads these (or refuses them with its message).
TEST(JsonDoc, LeavesWhatItIsNotSureOfToTheGeneralLibrary) {
    const std::string cases[] = {
        "18446744073709551616",   // past 64 bits: a double there
        "-9223372036854775809",   // the same
        "1e999",                  // past a double
        "1e-400",                 // cut to zero
        "\xef\xbb\xbf{}",         // a byte-order mark
        R"(["\ud800"])",          // a lone surrogate
        R"(["\udc00"])",          //
        R"(["\ud800\u0041"])",    // a high surrogate without its low one
        "[\"\xc0\x80\"]",         // an overlong sequence
        "[\"\xed\xa0\x80\"]",     // a surrogate spelt in UTF-8
        "[\"\xf4\x90\x80\x80\"]", // past U+10FFFF
        "[\"\xe4\xb8\"]",         // cut short
        "[\"a\tb\"]",             // a control character
        R"(["\x41"])",            // no such escape
        R"(["\u12g4"])",          //
        "[01]",
        "[1.]",
        "[.5]",
        "[+1]",
        "[-]",
        "[1e]",
        "[1,]",
        "[,]",
        "{\"a\" 1}",
        "{\"a\":}",
        "{a:1}",
        "[tru]",
        "[True]",
        "[NaN]",
        "['x']",
        "[1] x",
        std::string("[1]\0", 4),
        "",
        " ",
        "[",
        "{\"a\":1",
        "\"abc",
        "{\x0c}",     // not white space in JSON
        "{\xc2\xa0}", //
    };
    for (const std::string& text : cases) {
        JsonDoc doc;
        EXPECT_FALSE(doc.read(text, 1024)) << '"' << text << '"';
        EXPECT_TRUE(doc.empty()) << '"' << text << '"';
    }
}

TEST(JsonDoc, NestsAsDeepAsItIsAllowed) {
    for (int depth : {1, 8, 1024, 1025}) {
        const std::string text =
            std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
        JsonDoc doc;
        EXPECT_EQ(doc.read(text, 1024), depth <= 1024) << depth;
        EXPECT_EQ(scene_detail::nestingWithin(text), depth <= 1024) << depth;
    }
}

TEST(JsonDoc, ATreeBuiltByHandReadsAsOneRead) {
    JsonDoc built;
    built.openObject();
    built.key("b");
    built.openArray();
    built.addUnsigned(1);
    built.addSigned(-2);
    built.addFloat(0.5);
    built.addString("x");
    built.addNull();
    built.addBool(true);
    built.close();
    built.key("a");
    built.openObject();
    built.close();
    built.close();
    JsonDoc read;
    ASSERT_TRUE(read.read(R"({"b": [1, -2, 0.5, "x", null, true], "a": {}})", 1024));
    EXPECT_EQ(spell(built.root()), spell(read.root()));
}

struct SceneCase {
    const char* what;
    std::string text;
    const char* message; // empty: accepted
};

// What the loader said of these before it read with its own reader: the same, character for
// character, whether the reader or the general library read them.
TEST(JsonDoc, ScenesItLeavesLoadAsTheyDid) {
    const SceneCase cases[] = {
        {"a byte-order mark", "\xef\xbb\xbf{ \"objects\": [ { \"name\": \"A\" } ] }", ""},
        {"a number cut to zero", R"({ "objects": [ { "name": "A", "position": [1e-400, 0, 0] } ] })", ""},
        {"past 64 bits", R"({ "objects": [ { "name": "A", "layer": 18446744073709551616 } ] })",
         "scene: t.json: object \"A\" field \"layer\": wrong kind of value: expected an integer 0..31, got a "
         "number 1.8446744073709552e+19"},
        {"the largest unsigned", R"({ "objects": [ { "name": "A", "layer": 18446744073709551615 } ] })",
         "scene: t.json: object \"A\" field \"layer\": layer -1 is outside 0..31"},
        {"past a double", R"({ "objects": [ { "name": "A", "position": [1e999, 0, 0] } ] })",
         "scene: t.json: malformed JSON: number overflow parsing '1e999'"},
        {"a lone surrogate", R"({ "objects": [ { "name": "\ud800" } ] })",
         "scene: t.json: malformed JSON: parse error at line 1, column 33: syntax error while parsing value "
         "- "
         "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: "
         "'\"\\ud800\"'"},
        {"a repeated name", R"({ "objects": [ { "name": "A", "name": "B", "layer": "x" } ] })",
         "scene: t.json: object \"B\" field \"layer\": wrong kind of value: expected an integer 0..31, got a "
         "text \"x\""},
        {"unknown keys in key order", R"({ "objects": [ { "name": "A", "zz": 1, "aa": 2 } ] })",
         "scene: t.json: object \"A\": unknown key \"aa\""},
        {"fields in key order",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "MeshRenderer", "fields": { "zzz": 1, "aaa": 2 } } ] } ] })",
         "scene: t.json: object \"A\" component MeshRenderer field \"aaa\": unknown field"},
        {"a double as the general library prints it", R"({ "objects": [ { "name": "A", "layer": 1e21 } ] })",
         "scene: t.json: object \"A\" field \"layer\": wrong kind of value: expected an integer 0..31, got a "
         "number 1e+21"},
        {"a long text cut short",
         R"({ "objects": [ { "name": "A", "layer": ")" + std::string(70, 'x') + R"(" } ] })",
         "scene: t.json: object \"A\" field \"layer\": wrong kind of value: expected an integer 0..31, got a "
         "text \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."},
        {"too deep for either", R"({ "objects": )" + std::string(1030, '[') + std::string(1030, ']') + " }",
         "scene: t.json: nested deeper than 1024 levels"},
    };
    for (const SceneCase& c : cases) {
        std::string error;
        auto plan = scene::parseText(c.text, "t.json", error);
        if (*c.message == '\0') {
            EXPECT_TRUE(plan) << c.what << ": " << error;
        } else {
            EXPECT_FALSE(plan) << c.what;
            EXPECT_EQ(error, c.message) << c.what;
        }
    }
}

} // namespace
