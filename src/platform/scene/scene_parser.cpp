// Scene, template and settings files read and checked into plans: every type, field, value and
// reference, with templates expanded. Nothing here touches a running world.
#include "platform/scene/scene_parser.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>

#include "platform/core/bounded_file.hpp"
#include "platform/reflect/binding.hpp"
#include "platform/scene/assets.hpp"
#include "platform/scene/json_doc.hpp"
#include "platform/scene/json_limits.hpp"

namespace rl::scene_detail {

// The parser walks the game's own read-only tree (json_doc.hpp); the general library reads what the
// fast reader leaves to it and spells values in messages.
using json = JsonValue;
using general = nlohmann::json;

namespace {

// What JsonDoc leaves to the general library: its tree copied in, so that the parser walks one
// kind of tree whichever read the text. Nesting is bounded (json_limits.hpp) before either reads.
void copyGeneral(const general& j, JsonDoc& doc) {
    // Recursive, one call for each level of arrays and objects, so the nesting check in readJson
    // has to come before this runs. The order in which the cases append to doc is the order of the
    // finished tree.
    switch (j.type()) {
    case general::value_t::null:
        doc.addNull();
        break;
    case general::value_t::boolean:
        doc.addBool(j.get<bool>());
        break;
    // The general library's parser gives this type to negative integers and number_unsigned to the
    // rest, so -5 arrives here and 5 in the case below. Integers too large for 64 bits come out of
    // it as floats.
    case general::value_t::number_integer:
        doc.addSigned(j.get<std::int64_t>());
        break;
    case general::value_t::number_unsigned:
        doc.addUnsigned(j.get<std::uint64_t>());
        break;
    case general::value_t::number_float:
        doc.addFloat(j.get<double>());
        break;
    case general::value_t::string:
        doc.addString(j.get_ref<const std::string&>());
        break;
    case general::value_t::array:
        doc.openArray();
        for (const general& e : j)
            copyGeneral(e, doc);
        doc.close();
        break;
    case general::value_t::object:
        doc.openObject();
        // The general library keeps an object as a sorted map: the keys come out in alphabetical
        // order, not in the file's, and of a key written twice only one value remains. key() has
        // to come just before the value it names.
        for (auto it = j.begin(); it != j.end(); ++it) {
            doc.key(it.key());
            copyGeneral(*it, doc);
        }
        doc.close();
        break;
    default: // binary values and discarded ones never come out of parsing text
        doc.addNull();
        break;
    }
}

// Reads `text` into `doc`: the fast reader, else the general library (its message in `error`,
// stripped of the exception's "[json.exception...] " prefix when `strip`). The nesting check comes
// first, as it always has, but only when the fast reader did not already find the text shallow.
enum class ReadOutcome : std::uint8_t { Ok, TooDeep, Malformed };
// Ok means that doc holds a tree to walk. The other outcomes leave it unusable, and only Malformed
// fills error; for TooDeep the callers add their own words.
ReadOutcome readJson(std::string_view text, JsonDoc& doc, bool strip, std::string& error) {
    if (doc.read(text, kMaxJsonNesting)) return ReadOutcome::Ok;
    // The fast reader's failure does not say why it stopped. This check tells a text nested too
    // deeply from one that only needs the general library, and keeps the recursion of copyGeneral
    // bounded.
    if (!nestingWithin(text)) return ReadOutcome::TooDeep;
    general j;
    try {
        j = general::parse(text.begin(), text.end());
    } catch (const general::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
        if (strip)
            if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        error = std::move(what);
        return ReadOutcome::Malformed;
    }
    copyGeneral(j, doc);
    return ReadOutcome::Ok;
}

// ---------------------------------------------------------------- files

// Regular files of a bounded size only; `why` says what kept the file out, and stays empty for a
// file that does not exist.
bool readFileImpl(const std::string& path, std::string& out, std::string* why = nullptr) {
    // The size limit is applied by the reader, so a file over the limit is turned away with a
    // reason, like one that is not a regular file.
    const files::ReadResult r = files::readRegularFile(path, kMaxContentFileBytes, out);
    if (why != nullptr) *why = r.ok() || r.status == files::ReadStatus::Missing ? std::string() : r.reason;
    return r.ok();
}

// The name goes into the path as it stands, with no check here; expandTemplate checks it before it
// gets this far. "props/barrier" becomes contentDir + "/templates/props/barrier.json".
std::string templatePathOf(const std::string& name) {
    return assets::contentDir() + "/templates/" + name + ".json";
}

// Parsed template files by name; a template used a hundred times is read once.
struct TemplateFile {
    // Kept with the tree so that expanding a cached template can still name its file in messages.
    std::string path;
    JsonDoc doc;
};
// Entries are shared pointers, so a parse in the middle of a template keeps its tree even if the
// cache is cleared meanwhile. An entry stays as first read until clearTemplateFiles: a template
// edited on disk is not noticed before that.
std::map<std::string, std::shared_ptr<const TemplateFile>>& templateCache() {
    static std::map<std::string, std::shared_ptr<const TemplateFile>> m;
    return m;
}

// ---------------------------------------------------------------- errors

struct Refusal {
    // Thrown by refuse and turned into an error text by parseDocument and parseSettings. It
    // derives from no standard exception, so a handler for std::exception would let it pass; a new
    // entry point to the parser must catch this type itself.
    std::string message;
};

// Climbs from the node to its root through the parent indexes, putting each name in front: a
// "Wheel" under "Bike" under "World" gives "World/Bike/Wheel". A root's parent is -1, which ends
// the loop, and a negative node gives an empty text.
std::string pathOf(const ScenePlan& plan, int node) {
    std::string p;
    for (int n = node; n >= 0; n = plan.nodes[static_cast<size_t>(n)].parent)
        p = p.empty() ? plan.nodes[static_cast<size_t>(n)].name
                      : plan.nodes[static_cast<size_t>(n)].name + "/" + p;
    return p;
}

// Where in the file a problem is: the message names file, object path, component and field. The
// object's path is only spelt out when there is something to report.
struct Where {
    explicit Where(const std::string* f, const ScenePlan* p = nullptr, int n = -1, std::string leafName = {},
                   std::string comp = {})
        : file(f), plan(p), node(n), leaf(std::move(leafName)), component(std::move(comp)) {}
    const std::string* file = nullptr;
    const ScenePlan* plan = nullptr;
    int node = -1;    // the object, or the parent of `leaf`
    std::string leaf; // an object not yet in the plan: its name, or "?"
    std::string component;
    std::string field;

    // While an object is being read it has no node yet, so its parent's path and the leaf are
    // joined: "Track/?" until its name is known, then "Track/Bike". Once it has a node, parseNode
    // clears leaf and the path comes from the plan alone.
    [[nodiscard]] std::string object() const {
        std::string p = plan && node >= 0 ? pathOf(*plan, node) : std::string();
        if (!leaf.empty()) p = p.empty() ? leaf : p + "/" + leaf;
        return p;
    }
};

// Ends the whole parse: a file is accepted entire or not at all. A full message reads: scene:
// a.json: object "Bike" component Engine field "power": unknown field. Parts that are empty are
// left out. parseSettings relies on the leading "scene: " to put its own word there, so the two
// must change together.
[[noreturn]] void refuse(const Where& w, const std::string& reason) {
    std::string m = "scene: " + (w.file ? *w.file : std::string("?"));
    std::string where;
    if (const std::string object = w.object(); !object.empty()) where += " object \"" + object + "\"";
    if (!w.component.empty()) where += " component " + w.component;
    if (!w.field.empty()) where += " field \"" + w.field + "\"";
    m += (where.empty() ? "" : ":" + where) + ": " + reason;
    throw Refusal{std::move(m)};
}

std::string describe(const json& j) {
    switch (j.type()) {
    case json::Type::Null:
        return "null";
    case json::Type::Bool:
        return "a bool";
    case json::Type::Signed:
    // Both integer types read the same to someone editing the file; the split matters only to the
    // range checks.
    case json::Type::Unsigned:
        return "an integer";
    case json::Type::Float:
        return "a number";
    case json::Type::String:
        return "a text";
    case json::Type::Array:
        return "a list";
    case json::Type::Object:
        return "an object";
    }
    return "something else";
}

std::string truncated(std::string s) {
    // Cuts at 57 bytes so that the three dots bring the result to exactly 60. A text of 60 bytes
    // is left whole.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

// A value as a message shows it: a number, bool or null as written, a text cut short, and of a list
// or an object only its size. Never a walk into the value: a file may nest it to any depth.
std::string preview(const json& j) {
    switch (j.type()) {
    case json::Type::String:
        // Only the first 64 bytes are quoted, so a huge text costs little. That cut can split a
        // multi-byte character, which the library would answer with an exception; the replace
        // handler writes a substitute instead. With its two quotes a cut text is at least 66 bytes
        // long, so truncated always shortens it and the dots appear.
        return truncated(general(std::string(j.str().substr(0, 64)))
                             .dump(-1, ' ', false, general::error_handler_t::replace));
    case json::Type::Array:
        return "[...] (" + std::to_string(j.size()) + (j.size() == 1 ? " item)" : " items)");
    case json::Type::Object:
        return "{...} (" + std::to_string(j.size()) + (j.size() == 1 ? " key)" : " keys)");
    case json::Type::Null:
        return truncated(general(nullptr).dump());
    case json::Type::Bool:
        return truncated(general(j.boolean()).dump());
    case json::Type::Signed:
        return truncated(general(j.asSigned()).dump());
    case json::Type::Unsigned:
        return truncated(general(j.asUnsigned()).dump());
    case json::Type::Float:
        return truncated(general(j.asDouble()).dump());
    }
    return {};
}

// Does not return, and the callers count on that: after it they read elements or members of the
// value without testing again.
[[noreturn]] void wrongKind(const Where& w, const char* expected, const json& got) {
    refuse(w, std::string("wrong kind of value: expected ") + expected + ", got " + describe(got) + " " +
                  preview(got));
}

// Accepts integers as well as fractions, since a file may write 1 for 1.0.
float number(const Where& w, const json& j, const char* expected) {
    if (!j.is_number()) wrongKind(w, expected, j);
    double d = j.get<double>();
    // Tested as a double, before narrowing: converting a double beyond the float range is
    // undefined, so 1e39 has to be stopped here. Precision may still be lost quietly: 16777217
    // becomes 16777216.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        refuse(w, "number out of range");
    return static_cast<float>(d);
}

// Both letter cases are accepted; -1 marks a character that is no hex digit, and parseHexColor
// tests for it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two digits for each channel. "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0/255
// = 0, and alpha keeps its initial 1 because there is no fourth pair. On failure out is left as it
// was.
bool parseHexColor(const std::string& s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    // With the length fixed at 7 or 9, i takes the values 1, 3, 5 and perhaps 7. So i + 1 stays
    // inside the text and k stays within the four channels.
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
}

// Tells whether a binding's argument text can be turned into what the method takes, so that a bad
// one is refused while loading and not when the event fires. A method without a parameter passes
// with any text.
bool argumentFits(const MethodInfo& m, const std::string& text) {
    if (!m.arg) return true;
    switch (*m.arg) {
    case FieldKind::Int: {
        int v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // The whole text must be used up: "12" fits, while "12a", " 12", "+12" and an empty text
        // do not. 3000000000 is refused as well, because from_chars reports a result outside int.
        return ec == std::errc() && p == text.data() + text.size();
    }
    case FieldKind::Float: {
        char* end = nullptr;
        (void)std::strtof(text.c_str(), &end);
        // strtof stops at the first character it cannot use, so comparing end with the end of the
        // text rejects "1.5m". The test for an empty text is needed because there both pointers
        // are equal although nothing was read.
        return !text.empty() && end == text.c_str() + text.size();
    }
    case FieldKind::Bool:
        return text == "true" || text == "false" || text == "1" || text == "0";
    // Kinds not listed above are accepted as they stand, with no look at the text.
    default:
        return true;
    }
}

// The parts are views into the caller's text and live only as long as it does. An empty path gives
// no parts, "a/b" gives two, and a slash at the end adds none; a slash in front or a doubled one
// gives an empty part, which then matches only an object with an empty name.
std::vector<std::string_view> splitPath(std::string_view p) {
    std::vector<std::string_view> out;
    while (!p.empty()) {
        size_t s = p.find('/');
        out.push_back(p.substr(0, s));
        if (s == std::string_view::npos) break;
        p = p.substr(s + 1);
    }
    return out;
}

// ---------------------------------------------------------------- the parser

class Parser {
public:
    // A parser serves one document. It first builds nodes in which references are still paths,
    // then resolves those paths to indexes when the tree is whole. After a refusal the plan is
    // half filled and stack_ is not unwound, so both are to be dropped.
    explicit Parser(ScenePlan& plan) : plan_(plan) {}

    void parseScene(const json& doc, const std::string& file) {
        int f = addFile(file);
        Where w{&plan_.files[static_cast<size_t>(f)]};
        if (!doc.is_object()) refuse(w, "a scene file is a JSON object with \"objects\"");
        // Unknown keys are refused here and at the other levels, so a misspelt key is reported
        // instead of being silently ignored.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects") refuse(w, "unknown key \"" + std::string(it.key()) + "\"");
        auto objs = doc.find("objects");
        if (objs == doc.end() || !objs->is_array()) refuse(w, "\"objects\" must be a list");
        // An empty list is accepted and gives a plan without roots. Parent -1 makes each entry a
        // root, and scope -1 makes its reference paths start from the scene's roots.
        for (const json& o : *objs)
            plan_.roots.push_back(parseNode(o, -1, f, -1));
        // Has to wait for the last root, because a reference may point at an object that stands
        // later in the file.
        resolveAll();
    }

    void parseTemplateRoot(const json& doc, const std::string& file, const std::string& name) {
        // The template counts as being expanded from the start, so one that contains itself is
        // caught at its first inner use. Without this the chain would be followed once more before
        // the cycle showed.
        stack_.push_back(name);
        int f = addFile(file);
        plan_.roots.push_back(parseNode(doc, -1, f, -2));
        resolveAll();
    }

    // A settings file: { "type": T, "fields": { ... } } for a registered settings type T.
    std::vector<FieldSet> parseSettings(const json& doc, const std::string& file, const TypeInfo*& type) {
        // The plan serves here only to hold the file name for messages; no node is added to it.
        int f = addFile(file);
        Where w{&fileName(f)};
        if (!doc.is_object()) refuse(w, "a settings file is { \"type\": TYPE, \"fields\": { ... } }");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "type" && it.key() != "fields")
                refuse(w, "unknown key \"" + std::string(it.key()) + "\"");
        auto t = doc.find("type");
        if (t == doc.end() || !t->is_string()) refuse(w, "settings without a \"type\"");
        // Written before it is checked, so after a refusal the caller's type may be null or a
        // component type and means nothing.
        type = TypeRegistry::instance().find(t->get<std::string>());
        if (!type || type->isComponent())
            refuse(w, "unknown settings type \"" + t->get<std::string>() + "\"");
        std::vector<FieldSet> sets;
        if (auto fs = doc.find("fields"); fs != doc.end()) {
            if (!fs->is_object()) {
                w.field = "fields";
                wrongKind(w, "{ field: value }", *fs);
            }
            sets = parseFields(*type, *fs, w, -1);
        }
        // No nodes were added, so a reference to an object can only find roots the plan already
        // had; with none, it is refused as dangling. Null and asset references do not depend on
        // the plan.
        for (FieldSet& s : sets)
            resolveSet(s, w, "");
        return sets;
    }

private:
    // A new entry is added at each call, with no search for an equal one: a template used a
    // hundred times leaves a hundred entries. Nodes and field sets keep the index.
    int addFile(const std::string& file) {
        plan_.files.push_back(file);
        return static_cast<int>(plan_.files.size()) - 1;
    }
    const std::string& fileName(int f) const { return plan_.files[static_cast<size_t>(f)]; }

    std::string pathOf(int node) const { return scene_detail::pathOf(plan_, node); }

    // Gives each distinct tag one index, so nodes carry a number and equal tags share it. With
    // "Player" alone in the list, "Enemy" is appended and gets 1, and asking for "Player" again
    // gives 0.
    int tagIndex(std::string_view tag) {
        for (std::size_t i = 0; i < plan_.tags.size(); ++i)
            if (plan_.tags[i] == tag) return static_cast<int>(i);
        plan_.tags.emplace_back(tag);
        return static_cast<int>(plan_.tags.size()) - 1;
    }

    // `scope`: -1 paths from the scene roots; -2 this node starts a new template scope; else the
    // template root that the file's paths are relative to.
    int parseNode(json j, int parent, int file, int scope) {
        Where w{&fileName(file), &plan_, parent, "?"};
        // Each level of children is a level of recursion here and in every tree walk after it.
        struct Depth {
            // Counts down in the destructor, so that the early exits by exception are balanced
            // too.
            int& d;
            explicit Depth(int& x) : d(++x) {}
            ~Depth() { --d; }
        } depth(depth_);
        // The limit is on recursion, not quite on tree depth: an entry that uses a template takes
        // one level for itself and another for the template's root, although both end up as the
        // same node.
        if (depth_ > kMaxDepth)
            refuse(w, "objects nested more than " + std::to_string(kMaxDepth) + " levels deep");
        if (!j.is_object()) refuse(w, "an object entry must be a JSON object, got " + describe(j));
        if (auto n = j.find("name"); n != j.end()) {
            if (!n->is_string()) {
                w.field = "name";
                wrongKind(w, "a text", *n);
            }
            // Set before the other checks so that a complaint about an unknown key already names
            // the object. The name goes into the node only further down.
            w.leaf = n->get<std::string>();
        }
        using namespace std::string_view_literals;
        static constexpr std::string_view known[] = {"name"sv,     "tag"sv,      "layer"sv,    "active"sv,
                                                     "position"sv, "rotation"sv, "scale"sv,    "components"sv,
                                                     "children"sv, "template"sv, "overrides"sv};
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok = false;
            for (std::string_view k : known)
                ok = ok || it.key() == k;
            if (!ok) refuse(w, "unknown key \"" + std::string(it.key()) + "\"");
        }

        int idx = -1;
        if (auto t = j.find("template"); t != j.end()) {
            if (!t->is_string()) {
                w.field = "template";
                wrongKind(w, "a template name", *t);
            }
            // The template's root becomes this entry's node; no second node is made for the entry.
            // The nested parseNode has already linked it to the parent, which is why only the
            // other branch adds to children.
            idx = expandTemplate(t->get<std::string>(), parent, w);
        } else {
            if (j.contains("overrides")) refuse(w, "\"overrides\" only go with \"template\"");
            // An entry with a template may leave the name out and then keeps the name of the
            // template's root. A template's own root must therefore have a name or itself use a
            // template.
            if (!j.contains("name")) refuse(w, "object without a \"name\"");
            idx = static_cast<int>(plan_.nodes.size());
            plan_.nodes.emplace_back();
            plan_.nodes.back().parent = parent;
            plan_.nodes.back().file = file;
            if (parent >= 0) plan_.nodes[static_cast<size_t>(parent)].children.push_back(idx);
        }
        // The root of a template file fixes the scope for the rest of that file. When the root
        // itself uses another template, both scopes start at the same node, though each file's
        // paths were written against its own content.
        if (scope == -2) scope = idx;
        // Taken only now, because an expansion appends to the same nodes and could move them. It
        // must not be used past readHeader for the same reason: reading the children appends
        // again, and from there on the index is used.
        NodePlan* n = &plan_.nodes[static_cast<size_t>(idx)];
        // Runs after the expansion so that the entry's name replaces the template's. References
        // inside the template survive the renaming, because scoped paths start at the root and do
        // not contain its name.
        if (auto v = j.find("name"); v != j.end()) n->name = v->get<std::string>();
        w.node = idx;
        w.leaf.clear();
        readHeader(j, *n, w);

        // Comes before the entry's own components and children are added, so overrides reach only
        // what the template brought along. An override for a component listed beside it in the
        // same entry is refused.
        if (auto ov = j.find("overrides"); ov != j.end()) applyOverrides(*ov, idx, file, scope, w);
        if (auto cs = j.find("components"); cs != j.end()) {
            if (!cs->is_array()) {
                w.field = "components";
                wrongKind(w, "a list", *cs);
            }
            // Added after those the template brought; nothing replaces a component of the same
            // type. Their reference paths use the scope of the file that holds this entry, not the
            // template's.
            for (const json& c : *cs)
                parseComponent(c, idx, file, scope);
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array()) {
                w.field = "children";
                wrongKind(w, "a list", *ch);
            }
            // The returned index is not needed: each child enters itself in its parent's list,
            // behind children that came from the template.
            for (const json& c : *ch)
                parseNode(c, idx, file, scope);
        }
        return idx;
    }

    // Writes only the keys that are present, so an entry using a template keeps the template's
    // tag, layer, position and so on for those it leaves out. The position is copied into w by
    // value, so the field names set here do not show up in later messages.
    void readHeader(const json& j, NodePlan& n, Where w) {
        if (auto v = j.find("tag"); v != j.end()) {
            w.field = "tag";
            if (!v->is_string()) wrongKind(w, "a text", *v);
            n.tag = tagIndex(v->str());
        }
        if (auto v = j.find("layer"); v != j.end()) {
            w.field = "layer";
            if (!v->is_number_integer()) wrongKind(w, "an integer 0..31", *v);
            long long l = v->get<long long>();
            if (l < 0 || l > 31) refuse(w, "layer " + std::to_string(l) + " is outside 0..31");
            n.layer = static_cast<int>(l);
        }
        if (auto v = j.find("active"); v != j.end()) {
            w.field = "active";
            if (!v->is_boolean()) wrongKind(w, "a bool", *v);
            n.active = v->get<bool>();
        }
        if (auto v = j.find("position"); v != j.end()) {
            w.field = "position";
            n.position = vec3(*v, w);
        }
        if (auto v = j.find("rotation"); v != j.end()) {
            w.field = "rotation";
            n.rotation = quat(*v, w);
        }
        if (auto v = j.find("scale"); v != j.end()) {
            w.field = "scale";
            n.scale = vec3(*v, w);
        }
    }

    // The length is checked first, so the three reads stay in range. Messages name the field as a
    // whole, not the element at fault.
    static Vec3 vec3(const json& v, const Where& w) {
        if (!v.is_array() || v.size() != 3) wrongKind(w, "[x, y, z]", v);
        return Vec3(number(w, v[0], "a number"), number(w, v[1], "a number"), number(w, v[2], "a number"));
    }
    static Quat quat(const json& v, const Where& w) {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4))
            wrongKind(w, "[x, y, z] degrees or [x, y, z, w]", v);
        // Three numbers are angles in degrees. There is no test for length zero in this form: [0,
        // 0, 0] is an ordinary value here.
        if (v.size() == 3)
            return math::Euler(number(w, v[0], "a number"), number(w, v[1], "a number"),
                               number(w, v[2], "a number"));
        // The file's order is x, y, z, w while the constructor takes w first, hence index 3 in
        // front.
        Quat q(number(w, v[3], "a number"), number(w, v[0], "a number"), number(w, v[1], "a number"),
               number(w, v[2], "a number"));
        float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
        // Guards the division below. [0, 0, 0, 0] is refused, while [0, 0, 0, 2] has length 2 and
        // becomes w = 1.
        if (len < 1e-6f) refuse(w, "a rotation of length zero");
        if (std::fabs(len - 1) < 1e-5f) return q; // already a unit rotation: keep it bit for bit
        return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
    }

    // Puts the named template's tree under parent and returns its root's index. Each use walks the
    // file's tree again and makes new nodes, so two uses of a template share no nodes and can be
    // overridden separately.
    int expandTemplate(const std::string& name, int parent, Where w) {
        w.field = "template";
        // A template may sit one folder down in content/templates ("props/barrier"), no further.
        const std::size_t slash = name.find('/');
        const bool safe = slash == std::string::npos ? assets::isSafeName(name)
                                                     : assets::isSafeName(name.substr(0, slash)) &&
                                                           assets::isSafeName(name.substr(slash + 1));
        if (!safe) refuse(w, "bad template name \"" + name + "\"");
        // With "bike" and then "wheel" being expanded, a "bike" inside "wheel" is refused with
        // "bike -> wheel -> bike". Using a template twice side by side is no cycle, since its name
        // is taken off again in between.
        for (const std::string& s : stack_)
            if (s == name) {
                std::string chain;
                for (const std::string& t : stack_)
                    chain += t + " -> ";
                refuse(w, "template cycle: " + chain + name);
            }
        // Catches long chains that repeat no name. In a scene 33 templates can be open inside one
        // another; when the document is itself a template, it is one of the 33.
        if (stack_.size() > 32) refuse(w, "templates nested too deeply");
        std::string error;
        std::shared_ptr<const TemplateFile> tf = loadTemplateFile(name, error);
        if (!tf) refuse(w, error);
        stack_.push_back(name);
        int f = addFile(tf->path);
        // The caller's parent goes down with the call so that the template's root is linked into
        // the tree at once, and -2 makes that root the start of its own scope.
        int idx = parseNode(tf->doc.root(), parent, f, -2);
        stack_.pop_back();
        return idx;
    }

    // Works on nodes already in the plan: the outer keys are paths from the template's root, the
    // inner keys component types, and each value is read by the same rules as a component's
    // fields. Nothing can be added or removed this way, only fields set.
    void applyOverrides(const json& ov, int root, int file, int scope, Where w) {
        w.field = "overrides";
        if (!ov.is_object()) wrongKind(w, "{ \"path\": { \"Type\": { fields } } }", ov);
        for (auto it = ov.begin(); it != ov.end(); ++it) {
            // An empty path means the template's root itself. Deeper paths also reach into
            // templates used inside this one, since their nodes are in the tree by now.
            int target = findInScope(root, it.key());
            if (target < 0) refuse(w, "no object \"" + std::string(it.key()) + "\" in the template");
            if (!it->is_object()) wrongKind(w, "{ \"Type\": { fields } }", *it);
            for (auto ct = it->begin(); ct != it->end(); ++ct) {
                // Names the file holding the override but the object inside the template, which is
                // where an editor has to look for each.
                Where cw{&fileName(file), &plan_, target, {}, std::string(ct.key())};
                NodePlan& n = plan_.nodes[static_cast<size_t>(target)];
                ComponentPlan* cp = nullptr;
                // Compares the exact type name: a base type's name does not match. Of two
                // components of the same type on one object, the first is meant, and the second
                // cannot be reached.
                for (ComponentPlan& c : n.components)
                    if (c.type->name == ct.key()) {
                        cp = &c;
                        break;
                    }
                if (!cp) refuse(cw, "the object has no such component to override");
                if (!ct->is_object()) wrongKind(cw, "{ field: value }", *ct);
                const TypeInfo* type = cp->type;
                // Read with the scope of the file that writes the override, so its reference paths
                // are relative to that file's root and not to the inner template's.
                std::vector<FieldSet> sets = parseFields(*type, *ct, cw, scope);
                ComponentPlan& again = plan_.nodes[static_cast<size_t>(target)]
                                           .components[static_cast<size_t>(cp - n.components.data())];
                for (FieldSet& s : sets) {
                    // The node still belongs to the template's file; this mark lets resolveAll
                    // blame the overriding file when a reference in it leads nowhere.
                    s.file = file;
                    // Goes behind the sets already there, which are kept. Overrides of nested
                    // templates thus stand in the order inner first, outer last.
                    again.sets.push_back(std::move(s));
                }
            }
        }
    }

    void parseComponent(const json& c, int node, int file, int scope) {
        Where w{&fileName(file), &plan_, node};
        if (!c.is_object()) refuse(w, "a component entry must be a JSON object, got " + describe(c));
        auto t = c.find("type");
        if (t == c.end() || !t->is_string()) refuse(w, "component without a \"type\"");
        w.component = t->get<std::string>();
        const TypeInfo* type = TypeRegistry::instance().find(w.component);
        if (!type) refuse(w, "unknown type");
        // A registered type need not be one that can be put on an object; records and settings
        // types are registered too, so being known is not enough.
        if (!type->createComponent) refuse(w, "not a component type that can be added");
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                refuse(w, "unknown key \"" + std::string(it.key()) + "\"");
        ComponentPlan cp;
        cp.type = type;
        if (auto e = c.find("enabled"); e != c.end()) {
            // A copy, so that "enabled" does not stay behind as the field name in messages about
            // the fields that follow.
            Where ew = w;
            ew.field = "enabled";
            if (!e->is_boolean()) wrongKind(ew, "a bool", *e);
            cp.enabled = e->get<bool>();
        }
        if (auto f = c.find("fields"); f != c.end()) {
            if (!f->is_object()) {
                Where fw = w;
                fw.field = "fields";
                wrongKind(fw, "{ field: value }", *f);
            }
            cp.sets = parseFields(*type, *f, w, scope);
        }
        // Added only when complete, in the file's order. That order matters: a reference by type
        // takes the first component on the object that fits.
        plan_.nodes[static_cast<size_t>(node)].components.push_back(std::move(cp));
    }

    // Keys may be dotted ("bikeSetting.maxSpeed") to reach into records.
    std::vector<FieldSet> parseFields(const TypeInfo& type, const json& obj, const Where& w, int scope,
                                      const std::string& prefix = {}) {
        std::vector<FieldSet> out;
        out.reserve(obj.size());
        // Each key gives its own set, even when several reach into the same record: "a.x" and
        // "a.y" yield two sets for field a, each a record with one field. The prefix serves
        // messages only.
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            out.push_back(parseDotted(type, it.key(), *it, w, scope, prefix));
        }
        return out;
    }

    // Peels off one name for each call. For "bikeSetting.maxSpeed" it makes a record for
    // bikeSetting and calls itself with "maxSpeed", which returns the plain value to put inside.
    // The fields left unnamed are not mentioned in the result.
    FieldSet parseDotted(const TypeInfo& type, std::string_view key, const json& v, Where w, int scope,
                         const std::string& prefix) {
        size_t dot = key.find('.');
        // Without a dot the position is npos, and the substring is then the whole key.
        std::string head(key.substr(0, dot));
        w.field = prefix + std::string(key);
        const FieldInfo* f = type.field(head);
        if (!f) refuse(w, "unknown field");
        // Tested at each step of a dotted key, so an inner field that is not for designers cannot
        // be reached through its record.
        if (f->isStatic || !f->designer) refuse(w, "not a designer field");
        FieldSet fs;
        fs.field = f;
        if (dot == std::string_view::npos) {
            fs.value = parseValue(f->ops, v, w, scope);
            return fs;
        }
        // Only records can be entered. A dotted key does not follow a reference into another
        // object or an asset.
        if (f->ops.kind != FieldKind::Record) refuse(w, "'" + head + "' is not a record");
        const TypeInfo* rt = f->ops.recordType();
        if (!rt) refuse(w, "record type of '" + head + "' is not registered");
        fs.value.kind = Payload::Kind::Record;
        // extra() has to come before the next line, which goes through more directly.
        fs.value.extra().recordType = rt;
        fs.value.more->fields.push_back(
            parseDotted(*rt, key.substr(dot + 1), v, w, scope, prefix + head + "."));
        return fs;
    }

    // Picks the check from the field's kind, not from what the file wrote. Object and component
    // references, also those within records and lists, leave here still as paths and are completed
    // by resolvePayload; the others are final. w can be changed because list writes the element's
    // index into it and puts it back.
    Payload parseValue(const SlotOps& ops, const json& v, Where& w, int scope) {
        switch (ops.kind) {
        case FieldKind::Int:
            return plain(integer(v, w));
        case FieldKind::Float:
            return plain(number(w, v, "a number"));
        case FieldKind::Bool:
            return plain(boolean(v, w));
        case FieldKind::String:
            return plain(text(v, w));
        case FieldKind::Vec2:
            return plain(vec2(v, w));
        case FieldKind::Vec3:
            return plain(vec3(v, w));
        case FieldKind::Quat:
            return plain(quat(v, w));
        case FieldKind::Color:
            return plain(color(v, w));
        case FieldKind::Enum:
            return plain(enumValue(ops, v, w));
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            return reference(ops, v, w, scope);
        case FieldKind::AssetRef:
            return assetReference(ops, v, w);
        case FieldKind::Record:
            return record(ops, v, w, scope);
        case FieldKind::List:
            return list(ops, v, w, scope);
        }
        return Payload{};
    }

    static Payload plain(Value value) {
        Payload p;
        p.value = std::move(value);
        return p;
    }

    static int integer(const json& v, const Where& w) {
        if (!v.is_number_integer()) wrongKind(w, "an integer", v);
        // Unsigned values are compared as unsigned: one above the long long range would turn
        // negative when read as signed and could slip past the lower test. 2147483647 passes and
        // 2147483648 is refused.
        if (v.is_number_unsigned() ? v.get<unsigned long long>() >
                                         static_cast<unsigned long long>(std::numeric_limits<int>::max())
                                   : (v.get<long long>() < std::numeric_limits<int>::min() ||
                                      v.get<long long>() > std::numeric_limits<int>::max()))
            refuse(w, "integer out of range");
        return static_cast<int>(v.get<long long>());
    }

    static bool boolean(const json& v, const Where& w) {
        // Numbers do not count as true or false here, unlike in a binding's argument text, where
        // "1" and "0" do.
        if (!v.is_boolean()) wrongKind(w, "a bool", v);
        return v.get<bool>();
    }

    static std::string text(const json& v, const Where& w) {
        if (!v.is_string()) wrongKind(w, "a text", v);
        return v.get<std::string>();
    }

    static Vec2 vec2(const json& v, const Where& w) {
        if (!v.is_array() || v.size() != 2) wrongKind(w, "[x, y]", v);
        return Vec2(number(w, v[0], "a number"), number(w, v[1], "a number"));
    }

    static Color color(const json& v, const Where& w) {
        Color c;
        if (v.is_string()) {
            // A text of the wrong form is reported as a wrong kind of value, so the message shows
            // the accepted spellings next to what was found.
            if (!parseHexColor(v.get<std::string>(), c)) wrongKind(w, "\"#rrggbb\" or \"#rrggbbaa\"", v);
        } else {
            if (!v.is_array() || (v.size() != 3 && v.size() != 4))
                wrongKind(w, "[r, g, b] or [r, g, b, a]", v);
            // Alpha is 1 when left out. The channels are not limited to 0..1: [2, 1, 1] passes as
            // written.
            c = Color{number(w, v[0], "a number"), number(w, v[1], "a number"), number(w, v[2], "a number"),
                      v.size() == 4 ? number(w, v[3], "a number") : 1.0f};
        }
        return c;
    }

    // By index, or by name when the enum's names are registered.
    static int enumValue(const SlotOps& ops, const json& v, const Where& w) {
        if (v.is_number_integer()) {
            long long i = v.get<long long>();
            // With names registered the number must be one of their positions; without them any
            // int is taken. For the names Idle and Ride, 0 and 1 pass and 2 is refused.
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max() ||
                (!ops.enumNames.empty() && (i < 0 || i >= static_cast<long long>(ops.enumNames.size()))))
                refuse(w, "enum value " + std::to_string(i) + " out of range");
            return static_cast<int>(i);
        }
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            int found = -1;
            // Runs to the end without stopping, so if a name were registered twice the later
            // position would win. The comparison is exact, including upper and lower case.
            for (size_t i = 0; i < ops.enumNames.size(); ++i)
                if (ops.enumNames[i] == s) found = static_cast<int>(i);
            if (found < 0) refuse(w, "no enum value named \"" + s + "\"");
            return found;
        }
        wrongKind(w, "an enum value (integer or name)", v);
    }

    // { "object": PATH } or, for a component, { "object": PATH, "component": TYPE }; the path is
    // resolved once the whole tree is known.
    static Payload reference(const SlotOps& ops, const json& v, const Where& w, int scope) {
        Payload p;
        // An explicit null is a value of its own, different from leaving the field out: it
        // produces a set, where an absent key produces none.
        if (v.is_null()) {
            p.kind = Payload::Kind::Null;
            return p;
        }
        const bool comp = ops.kind == FieldKind::ComponentRef;
        if (!v.is_object() || !v.contains("object") || !v["object"].is_string())
            wrongKind(w, comp ? "{ \"object\": PATH, \"component\": TYPE }" : "{ \"object\": PATH }", v);
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it.key() != "object" && !(comp && it.key() == "component"))
                refuse(w, comp ? "unknown key \"" + std::string(it.key()) + "\" in a component reference"
                               : "a field referring to an object takes { \"object\": PATH } only (no \"" +
                                     std::string(it.key()) + "\")");
        p.kind = comp ? Payload::Kind::Component : Payload::Kind::Object;
        PayloadMore& more = p.extra();
        // Nothing is looked up yet, as the target may not have been read. The scope goes along
        // with the path because resolveAll runs over the whole tree and no longer knows which file
        // a path came from.
        more.path = v["object"].get<std::string>();
        more.scopeRoot = scope;
        if (comp) more.componentType = referredComponentType(ops, v, w);
        return p;
    }

    // The component type a reference names, else the field's own.
    static const TypeInfo* referredComponentType(const SlotOps& ops, const json& v, const Where& w) {
        const TypeInfo* want = TypeRegistry::instance().find(ops.refType);
        // The field's own type is the starting point and may be null when that type is not
        // registered. In that case the file has to name one, and no test for a fit is made.
        const TypeInfo* named = want;
        if (auto c = v.find("component"); c != v.end()) {
            if (!c->is_string()) wrongKind(w, "a component type name", *c);
            named = TypeRegistry::instance().find(c->get<std::string>());
            if (!named || !named->isComponent()) refuse(w, "unknown type " + c->get<std::string>());
            // A named type may only narrow the field's type: the type itself or one derived from
            // it passes, a base or an unrelated one does not.
            if (want && !named->isA(*want))
                refuse(w, "a " + named->name + " does not fit a reference to " + want->name);
        }
        if (!named) refuse(w, "say which component (\"component\": TYPE)");
        return named;
    }

    // { "asset": NAME }, loaded now.
    static Payload assetReference(const SlotOps& ops, const json& v, const Where& w) {
        Payload p;
        if (v.is_null()) {
            p.kind = Payload::Kind::Null;
            return p;
        }
        // Exactly one key, so a misspelt or additional key cannot go unnoticed; the message shows
        // the expected form.
        if (!v.is_object() || v.size() != 1 || !v.contains("asset") || !v["asset"].is_string())
            wrongKind(w, "{ \"asset\": NAME }", v);
        const std::string kind = assets::kindOf(ops.refType);
        const std::string name = v["asset"].get<std::string>();
        std::string error;
        // Loading happens while parsing, so a missing asset refuses the whole file. An asset
        // loaded for a file that is refused further on has been loaded all the same.
        Asset* a = loadFittingAsset(ops, kind, name, error);
        if (!a) refuse(w, "unknown asset: " + error);
        // Needed although loading succeeded: when the kind has a loader of its own, what it
        // returns has not yet been compared with the field.
        if (!ops.acceptsRef(a))
            refuse(w, "asset \"" + a->name + "\" is a " + a->assetKind() + ", not a " + kind);
        p.kind = Payload::Kind::Asset;
        p.asset = a;
        return p;
    }

    static Asset* loadFittingAsset(const SlotOps& ops, const std::string& kind, const std::string& name,
                                   std::string& error) {
        if (assets::hasLoader(kind)) return assets::load(kind, name, error);
        // A class whose kind has another name: the kind whose asset fits the field.
        for (const std::string& k : assets::kinds()) {
            std::string why;
            Asset* candidate = assets::load(k, name, why);
            if (candidate && ops.acceptsRef(candidate)) return candidate;
        }
        error = "no asset \"" + name + "\" fits a " + kind + " field";
        return nullptr;
    }

    Payload record(const SlotOps& ops, const json& v, const Where& w, int scope) {
        const TypeInfo* rt = ops.recordType();
        if (!rt) refuse(w, "record type is not registered");
        if (!v.is_object()) wrongKind(w, "{ field: value }", v);
        Payload p;
        p.kind = Payload::Kind::Record;
        p.extra().recordType = rt;
        // The prefix makes messages spell the way in, such as "bikeSetting.maxSpeed". An empty
        // object is accepted and sets no field.
        p.more->fields = parseFields(*rt, v, w, scope, w.field + ".");
        return p;
    }

    // Each element named by its index in messages ("wheels[2]").
    Payload list(const SlotOps& ops, const json& v, Where& w, int scope) {
        if (!v.is_array()) wrongKind(w, "a list", v);
        Payload p;
        p.kind = Payload::Kind::List;
        // Kept so that each index is put on the plain name: "wheels[0]", then "wheels[1]", not
        // "wheels[0][1]". A list within a list gets "grid[1][2]" because its base already holds
        // the outer index.
        const std::string base = w.field;
        std::vector<Payload>& items = p.extra().items;
        items.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            w.field = base + "[" + std::to_string(i) + "]";
            items.push_back(parseValue(*ops.elementOps, v[i], w, scope));
        }
        w.field = base;
        return p;
    }

    // ------------------------------------------------------------ references

    int childNamed(int node, std::string_view name) const {
        // Among siblings of the same name the first is found; the others cannot be reached by a
        // path.
        for (int c : plan_.nodes[static_cast<size_t>(node)].children)
            if (plan_.nodes[static_cast<size_t>(c)].name == name) return c;
        return -1;
    }

    // A path inside a template scope (relative to its root; "" is the root itself).
    int findInScope(int root, std::string_view path) const {
        int cur = root;
        for (std::string_view part : splitPath(path)) {
            // A part that was not found leaves -1, which must be caught here before it is used as
            // an index. If it was the last part, the loop ends and the same -1 is returned.
            if (cur < 0) return -1;
            cur = childNamed(cur, part);
        }
        return cur;
    }

    int findFromScene(std::string_view path) {
        auto parts = splitPath(path);
        // Unlike a template scope, a scene has no single root that an empty path could mean.
        if (parts.empty()) return -1;
        // Built at the first lookup and not updated afterwards, so no path may be looked up before
        // the last root is in the plan. The scan is thus done once and not for each reference.
        if (rootsByName_.empty())
            for (int r : plan_.roots)
                rootsByName_.emplace(plan_.nodes[static_cast<size_t>(r)].name, r); // first wins
        auto it = rootsByName_.find(std::string(parts[0]));
        int cur = it == rootsByName_.end() ? -1 : it->second;
        for (size_t i = 1; i < parts.size() && cur >= 0; ++i)
            cur = childNamed(cur, parts[i]);
        return cur;
    }

    // Runs once, after the tree is complete. Component references and bindings look at other
    // objects' component lists, so these must be full before the first one is resolved.
    void resolveAll() {
        for (size_t n = 0; n < plan_.nodes.size(); ++n) {
            for (size_t c = 0; c < plan_.nodes[n].components.size(); ++c) {
                ComponentPlan& cp = plan_.nodes[n].components[c];
                Where w{&fileName(plan_.nodes[n].file), &plan_, static_cast<int>(n), {}, cp.type->name};
                for (FieldSet& s : cp.sets) {
                    // Sets from an override name their own file; a negative index means the set
                    // came without one, and the node's file is used.
                    w.file = &fileName(s.file >= 0 ? s.file : plan_.nodes[n].file);
                    resolveSet(s, w, "");
                }
            }
        }
    }

    void resolveSet(FieldSet& s, Where w, const std::string& prefix) {
        w.field = prefix + s.field->name;
        resolvePayload(s.value, w);
    }

    void resolvePayload(Payload& p, Where& w) {
        switch (p.kind) {
        case Payload::Kind::Object:
        case Payload::Kind::Component: {
            const PayloadMore& ref = *p.more;
            // A template's references stay within its own tree: two copies of a template with a
            // reference to "Wheel" each find their own. Only paths with scope -1 are looked for
            // among the scene's roots.
            int target = ref.scopeRoot >= 0 ? findInScope(ref.scopeRoot, ref.path) : findFromScene(ref.path);
            if (target < 0) refuse(w, "dangling reference: no object \"" + ref.path + "\"");
            p.node = target;
            if (p.kind == Payload::Kind::Component) {
                const auto& comps = plan_.nodes[static_cast<size_t>(target)].components;
                // Takes the first component that is of the wanted type or derived from it. The
                // check after the loop relies on component being negative until a match sets it.
                for (size_t i = 0; i < comps.size(); ++i)
                    if (comps[i].type->isA(*ref.componentType)) {
                        p.component = static_cast<int>(i);
                        break;
                    }
                if (p.component < 0)
                    refuse(w, "dangling reference: object \"" + ref.path + "\" has no " +
                                  ref.componentType->name);
            }
            // ref points into what is freed here and must not be used below. The kind stays the
            // same while the path is gone, so a payload can be resolved only once; a second pass
            // would follow an empty pointer.
            p.more.reset(); // resolved: the path is not needed again
            break;
        }
        case Payload::Kind::List: {
            const std::string base = w.field;
            std::vector<Payload>& items = p.more->items;
            for (size_t i = 0; i < items.size(); ++i) {
                const Payload::Kind k = items[i].kind;
                // These hold nothing to resolve, so they are skipped before an index text is
                // built: a list of a thousand numbers costs no strings.
                if (k == Payload::Kind::Plain || k == Payload::Kind::Null || k == Payload::Kind::Asset)
                    continue;
                w.field = base + "[" + std::to_string(i) + "]";
                resolvePayload(items[i], w);
            }
            w.field = base;
            break;
        }
        case Payload::Kind::Record: {
            const std::string base = w.field;
            for (FieldSet& s : p.more->fields) {
                w.field = base + "." + s.field->name;
                resolvePayload(s.value, w);
            }
            w.field = base;
            // Only after the loop above, because the check reads the target's node index, which
            // resolving the record's fields has just filled in.
            if (p.more->recordType && p.more->recordType->type == typeid(EventBinding)) checkBinding(p, w);
            break;
        }
        default:
            break;
        }
    }

    // A binding must name a component that its target carries and a method that takes its argument.
    void checkBinding(const Payload& p, const Where& w) {
        int target = -1;
        std::string component, method, argument;
        for (const FieldSet& s : p.more->fields) {
            // A target given as null has another kind and leaves -1, so it is refused below just
            // like a missing one.
            if (s.field->name == "target" && s.value.kind == Payload::Kind::Object) target = s.value.node;
            if (s.value.kind == Payload::Kind::Plain)
                if (auto* str = std::get_if<std::string>(&s.value.value)) {
                    if (s.field->name == "component") component = *str;
                    if (s.field->name == "method") method = *str;
                    if (s.field->name == "argument") argument = *str;
                }
        }
        if (target < 0) refuse(w, "a binding needs a \"target\" object");
        const TypeInfo* t = TypeRegistry::instance().find(component);
        if (!t) refuse(w, "binding names unknown type \"" + component + "\"");
        bool carried = false;
        for (const ComponentPlan& c : plan_.nodes[static_cast<size_t>(target)].components)
            carried = carried || c.type->isA(*t);
        if (!carried) refuse(w, "binding target \"" + pathOf(target) + "\" has no " + component);
        // Looked up from the type the binding names, not from the component that carries it. A
        // method that only the derived type has must be reached by naming the derived type.
        const MethodInfo* m = t->method(method);
        if (!m) refuse(w, "binding names unknown method " + component + "." + method);
        if (!argumentFits(*m, argument))
            refuse(w, "\"" + argument + "\" is not a valid argument for " + component + "." + method);
    }

    static std::shared_ptr<const TemplateFile> loadTemplateFile(const std::string& name, std::string& error) {
        auto& cache = templateCache();
        if (auto it = cache.find(name); it != cache.end()) return it->second;
        auto tf = std::make_shared<TemplateFile>();
        tf->path = templatePathOf(name);
        std::string text;
        std::string why;
        // An empty reason is how the reader reports a file that does not exist, which gets the
        // shorter message; in other cases the reason is passed on with the path.
        if (!readFileImpl(tf->path, text, &why)) {
            error = why.empty() ? "no template named \"" + name + "\""
                                : "template \"" + name + "\" (" + tf->path + "): " + why;
            return nullptr;
        }
        std::string what;
        // The text is handed to the document first and read from there: the document lives on in
        // the cache, while the local text ends with this function.
        switch (readJson(tf->doc.keep(std::move(text)), tf->doc, true, what)) {
        case ReadOutcome::Ok:
            break;
        case ReadOutcome::TooDeep:
            error = "template \"" + name + "\" (" + tf->path + "): " + nestingTooDeep();
            return nullptr;
        case ReadOutcome::Malformed:
            error = "template \"" + name + "\" (" + tf->path + "): malformed JSON: " + what;
            return nullptr;
        }
        // Stored only after a successful read, so a missing or broken template is tried again at
        // its next use and can be repaired while the program runs.
        cache.emplace(name, tf);
        return tf;
    }

    // Bounds the recursion of parseNode, and so the depth of the finished tree.
    static constexpr int kMaxDepth = 200;
    ScenePlan& plan_;
    int depth_ = 0;
    // Root name to node index, filled by findFromScene; where two roots share a name it holds the
    // first.
    std::unordered_map<std::string, int> rootsByName_;
    std::vector<std::string> stack_; // templates being expanded, for cycles
};

} // namespace

// Gives no reason, so the caller cannot tell a missing file from one that was kept out.
bool readFile(const std::string& path, std::string& out) {
    return readFileImpl(path, out);
}
bool readFile(const std::string& path, std::string& out, std::string& why) {
    return readFileImpl(path, out, &why);
}
std::string templatePath(const std::string& name) {
    return templatePathOf(name);
}
// After this each template is read from disk again at its next use.
void clearTemplateFiles() {
    templateCache().clear();
}

std::shared_ptr<const ScenePlan> parseDocument(std::string_view text, const std::string& label,
                                               std::string& error, const std::string* templateName) {
    // Local to this call, while the plan is returned and may be kept: nothing in the plan may
    // point into this tree or into the caller's text.
    JsonDoc doc;
    std::string what;
    switch (readJson(text, doc, true, what)) {
    case ReadOutcome::Ok:
        break;
    case ReadOutcome::TooDeep:
        error = "scene: " + label + ": " + nestingTooDeep();
        return nullptr;
    case ReadOutcome::Malformed:
        error = "scene: " + label + ": malformed JSON: " + what;
        return nullptr;
    }
    auto plan = std::make_shared<ScenePlan>();
    try {
        // A template name chooses the other entry point: the document is then a single object that
        // starts its own scope, not an "objects" list. In both cases the label stands for the file
        // in messages.
        Parser p(*plan);
        if (templateName)
            p.parseTemplateRoot(doc.root(), label, *templateName);
        else
            p.parseScene(doc.root(), label);
        plan->nodes.shrink_to_fit(); // kept, perhaps for long: no room for more
    } catch (const Refusal& r) {
        // The half-built plan goes away with its pointer. The caller gets null and the message,
        // and no part of the file takes effect.
        error = r.message;
        return nullptr;
    } catch (const general::exception& e) {
        error = "scene: " + label + ": " + e.what();
        return nullptr;
    }
    return plan;
}

// A settings file's text: its registered type and checked field values. False with the message.
bool parseSettings(std::string_view text, const std::string& label, const TypeInfo*& type,
                   std::vector<FieldSet>& sets, ScenePlan& scratch, std::string& error) {
    JsonDoc doc;
    std::string what;
    // Passes false for strip, so a settings message keeps the library's own prefix, which scene
    // and template messages drop.
    switch (readJson(text, doc, false, what)) {
    case ReadOutcome::Ok:
        break;
    case ReadOutcome::TooDeep:
        error = "settings: " + label + ": " + nestingTooDeep();
        return false;
    case ReadOutcome::Malformed:
        error = "settings: " + label + ": malformed JSON: " + what;
        return false;
    }
    try {
        Parser p(scratch);
        // sets is assigned only if the whole file passes; after a refusal it is as the caller gave
        // it. scratch is not emptied here and gains a file entry with each call that gets this
        // far.
        sets = p.parseSettings(doc.root(), label, type);
    } catch (const Refusal& r) {
        // The parser's messages begin with "scene: ", which is 7 characters long. When the text
        // starts with it, that part is cut: "scene: a.json: ..." becomes "settings: a.json: ...".
        error = "settings: " + r.message.substr(r.message.rfind("scene: ", 0) == 0 ? 7 : 0);
        return false;
    }
    return true;
}

} // namespace rl::scene_detail
