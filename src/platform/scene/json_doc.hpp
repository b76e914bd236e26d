#pragma once
// Internal to src/platform/scene: a read-only JSON tree for the scene parser, read in one pass into
// flat arrays (no allocation per value), with the reading of the general JSON library the game
// links elsewhere: integers written without a sign unsigned, others signed, the rest doubles; the
// members of an object in key order, a key given twice keeping its last value.
//
// The fast reader takes only what it is sure that library reads the same way, and says no to the
// rest (integers past 64 bits, numbers past a double, a byte-order mark, bad UTF-8, a lone
// surrogate, bad syntax); the caller then reads the text with that library, for its result or its
// error message, and copies an accepted tree in (fromGeneral in scene_parser.cpp).
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rl::scene_detail {

class JsonDoc;

class JsonValue {
public:
    enum class Type : std::uint8_t { Null, Bool, Signed, Unsigned, Float, String, Array, Object };

    class iterator;

    JsonValue() = default;
    JsonValue(const JsonDoc* d, std::uint32_t i) : doc_(d), index_(i) {}

    [[nodiscard]] Type type() const;
    [[nodiscard]] bool is_null() const { return type() == Type::Null; }
    [[nodiscard]] bool is_boolean() const { return type() == Type::Bool; }
    [[nodiscard]] bool is_number_unsigned() const { return type() == Type::Unsigned; }
    [[nodiscard]] bool is_number_integer() const {
        return type() == Type::Signed || type() == Type::Unsigned;
    }
    [[nodiscard]] bool is_number_float() const { return type() == Type::Float; }
    [[nodiscard]] bool is_number() const { return is_number_integer() || is_number_float(); }
    [[nodiscard]] bool is_string() const { return type() == Type::String; }
    [[nodiscard]] bool is_array() const { return type() == Type::Array; }
    [[nodiscard]] bool is_object() const { return type() == Type::Object; }

    // Members of a list or an object (0 for anything else but null, whose size is 0 too; a single
    // value counts 1, as in the general library).
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] iterator begin() const;
    [[nodiscard]] iterator end() const;
    [[nodiscard]] JsonValue operator[](std::size_t i) const; // a list's element
    [[nodiscard]] iterator find(std::string_view key) const; // end() when absent or not an object
    [[nodiscard]] bool contains(std::string_view key) const;
    [[nodiscard]] JsonValue operator[](std::string_view key) const; // present keys only

    [[nodiscard]] std::string_view str() const; // a text's bytes
    [[nodiscard]] bool boolean() const;
    [[nodiscard]] std::int64_t asSigned() const;    // an integer as a signed one (wrapping, as a cast)
    [[nodiscard]] std::uint64_t asUnsigned() const; // an integer as an unsigned one
    [[nodiscard]] double asDouble() const;          // any number

    // The general library's spelling of reads, so that the parser reads as it did.
    template <class T> [[nodiscard]] T get() const;

private:
    const JsonDoc* doc_ = nullptr;
    std::uint32_t index_ = 0;
};

class JsonValue::iterator {
public:
    iterator(const JsonDoc* d, const std::uint32_t* p) : doc_(d), at_(p) {}
    JsonValue operator*() const { return {doc_, *at_}; }
    struct Arrow {
        JsonValue v;
        const JsonValue* operator->() const { return &v; }
    };
    Arrow operator->() const { return {**this}; }
    iterator& operator++() {
        ++at_;
        return *this;
    }
    bool operator==(const iterator& o) const { return at_ == o.at_; }
    // An object member's key.
    [[nodiscard]] std::string_view key() const;

private:
    const JsonDoc* doc_;
    const std::uint32_t* at_;
};

inline bool JsonValue::contains(std::string_view key) const {
    return find(key) != end();
}
inline JsonValue JsonValue::operator[](std::string_view key) const {
    return *find(key);
}

template <> inline std::string JsonValue::get<std::string>() const {
    return std::string(str());
}
template <> inline bool JsonValue::get<bool>() const {
    return boolean();
}
template <> inline long long JsonValue::get<long long>() const {
    return asSigned();
}
template <> inline unsigned long long JsonValue::get<unsigned long long>() const {
    return asUnsigned();
}
template <> inline double JsonValue::get<double>() const {
    return asDouble();
}

class JsonDoc {
public:
    JsonDoc() = default;
    // Texts may point into the document itself (a short kept text): it stays where it was made.
    JsonDoc(const JsonDoc&) = delete;
    JsonDoc& operator=(const JsonDoc&) = delete;

    // Reads `text`, which must outlive the document (see keep()). False when the fast reader does
    // not take it, or when lists and objects lie more than `maxNesting` levels deep; the document is
    // then empty.
    bool read(std::string_view text, int maxNesting);
    // Makes `text` the document's own, for a document kept longer than the text it was read from.
    std::string_view keep(std::string text) {
        own_ = std::move(text);
        return own_;
    }

    [[nodiscard]] JsonValue root() const { return {this, 0}; }
    [[nodiscard]] bool empty() const { return nodes_.empty(); }

    // Building a tree by hand (the copy of a tree the general library read): values in document
    // order, containers opened and closed around their members, an object's members each a key()
    // and then the value.
    void addNull();
    void addBool(bool b);
    void addSigned(std::int64_t v);
    void addUnsigned(std::uint64_t v);
    void addFloat(double v);
    void addString(std::string_view s);
    void key(std::string_view k);
    void openArray();
    void openObject();
    void close();

private:
    friend class JsonValue;
    struct Node {
        JsonValue::Type type = JsonValue::Type::Null;
        bool own = false;    // String: in strings_, else in the text
        std::uint32_t a = 0; // String: offset; Array, Object: first member in members_
        std::uint32_t b = 0; // String: length; Array, Object: member count
        union {
            std::int64_t i;
            std::uint64_t u;
            double d;
            bool flag;
        };
        Node() : i(0) {}
    };

    [[nodiscard]] std::string_view text(const Node& n) const {
        return {(n.own ? strings_.data() : text_.data()) + n.a, n.b};
    }
    [[nodiscard]] std::string_view keyOf(std::uint32_t value) const { return text(nodes_[value - 1]); }
    std::uint32_t push(JsonValue::Type t);
    void member();
    void finish(std::uint32_t container, std::size_t firstPending);

    class Reader;

    std::string own_;                    // adopted text
    std::string_view text_;              // the text strings point into
    std::string strings_;                // texts that had escapes, unescaped
    std::vector<Node> nodes_;            // in document order; an object's key precedes its value
    std::vector<std::uint32_t> members_; // per container, its members' nodes (an object's in key order)
    std::vector<std::uint32_t> pending_; // while reading: members of the open containers
    std::vector<std::uint32_t> open_;    // while building by hand: the open containers
    std::vector<std::size_t> openFrom_;
};

// ---------------------------------------------------------------- inline reads

inline JsonValue::Type JsonValue::type() const {
    return doc_->nodes_[index_].type;
}

inline std::size_t JsonValue::size() const {
    const JsonDoc::Node& n = doc_->nodes_[index_];
    switch (n.type) {
    case Type::Null:
        return 0;
    case Type::Array:
    case Type::Object:
        return n.b;
    default:
        return 1;
    }
}

inline JsonValue::iterator JsonValue::begin() const {
    const JsonDoc::Node& n = doc_->nodes_[index_];
    if (n.type != Type::Array && n.type != Type::Object) return {doc_, nullptr};
    return {doc_, doc_->members_.data() + n.a};
}

inline JsonValue::iterator JsonValue::end() const {
    const JsonDoc::Node& n = doc_->nodes_[index_];
    if (n.type != Type::Array && n.type != Type::Object) return {doc_, nullptr};
    return {doc_, doc_->members_.data() + n.a + n.b};
}

inline JsonValue JsonValue::operator[](std::size_t i) const {
    const JsonDoc::Node& n = doc_->nodes_[index_];
    return {doc_, doc_->members_[n.a + i]};
}

inline JsonValue::iterator JsonValue::find(std::string_view key) const {
    const JsonDoc::Node& n = doc_->nodes_[index_];
    if (n.type != Type::Object) return end();
    const std::uint32_t* first = doc_->members_.data() + n.a;
    const std::uint32_t* last = first + n.b;
    if (n.b <= 16) { // an object entry's few keys: most differ in length
        for (const std::uint32_t* at = first; at != last; ++at) {
            const JsonDoc::Node& k = doc_->nodes_[*at - 1];
            if (k.b == key.size() && doc_->text(k) == key) return {doc_, at};
        }
        return {doc_, last};
    }
    const std::uint32_t* at = std::lower_bound(
        first, last, key, [this](std::uint32_t v, std::string_view k) { return doc_->keyOf(v) < k; });
    if (at != last && doc_->keyOf(*at) == key) return {doc_, at};
    return {doc_, last};
}

inline std::string_view JsonValue::iterator::key() const {
    return doc_->keyOf(*at_);
}

inline std::string_view JsonValue::str() const {
    return doc_->text(doc_->nodes_[index_]);
}

inline bool JsonValue::boolean() const {
    return doc_->nodes_[index_].flag;
}

inline std::int64_t JsonValue::asSigned() const {
    const JsonDoc::Node& n = doc_->nodes_[index_];
    switch (n.type) {
    case Type::Signed:
        return n.i;
    case Type::Unsigned:
        return static_cast<std::int64_t>(n.u);
    case Type::Float:
        // Never asked of a double by the parser; in range only, so that no cast is undefined.
        return n.d > -9.2e18 && n.d < 9.2e18 ? static_cast<std::int64_t>(n.d) : 0;
    default:
        return 0;
    }
}

inline std::uint64_t JsonValue::asUnsigned() const {
    const JsonDoc::Node& n = doc_->nodes_[index_];
    switch (n.type) {
    case Type::Signed:
        return static_cast<std::uint64_t>(n.i);
    case Type::Unsigned:
        return n.u;
    case Type::Float:
        return n.d > -1 && n.d < 1.8e19 ? static_cast<std::uint64_t>(n.d) : 0;
    default:
        return 0;
    }
}

inline double JsonValue::asDouble() const {
    const JsonDoc::Node& n = doc_->nodes_[index_];
    switch (n.type) {
    case Type::Signed:
        return static_cast<double>(n.i);
    case Type::Unsigned:
        return static_cast<double>(n.u);
    case Type::Float:
        return n.d;
    default:
        return 0;
    }
}

} // namespace rl::scene_detail
