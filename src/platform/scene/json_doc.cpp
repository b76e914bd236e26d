/*
 * Holds a JSON document as flat arrays, filled either by parsing text in one pass or call by call
 * through the add, key, open and close methods. Values and object keys are nodes in nodes_; a
 * container's node gives a start and a count in members_, a string's an offset and a length, in
 * strings_ when `own` is set and otherwise in the text being read. Indices of an open container's
 * members wait in pending_ until finish() moves them out together, so inner containers are
 * finished before outer ones. Both ways of filling put a key's node directly before its value's
 * node.
 */
#include "platform/scene/json_doc.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace rl::scene_detail {

// ---------------------------------------------------------------- values

// ---------------------------------------------------------------- building

std::uint32_t JsonDoc::push(JsonValue::Type t) {
    // Gives back an index, not a reference: a later push may move the nodes, which would leave a
    // reference dangling, while an index stays good.
    nodes_.emplace_back();
    nodes_.back().type = t;
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

// Moves the open container's members (pending_ from `firstPending`) into members_: a list's in
// order, an object's in key order with the last of equal keys kept.
void JsonDoc::finish(std::uint32_t container, std::size_t firstPending) {
    // Inner containers have already taken their own entries off the end of pending_, so what lies
    // past `firstPending` belongs to this one alone. For [1,[2,3]] the nodes are 0 to 4: the inner
    // list puts 3, 4 into members_ first, then the outer one adds 1, 2 and gets start 2, count 2.
    auto first = pending_.begin() + static_cast<std::ptrdiff_t>(firstPending);
    auto last = pending_.end();
    if (nodes_[container].type == JsonValue::Type::Object && last - first > 1) {
        auto byKey = [this](std::uint32_t x, std::uint32_t y) { return keyOf(x) < keyOf(y); };
        // Both branches must be stable, since dropping duplicates relies on the last written of
        // equal keys standing last. The short case sorts in place by insertion, where
        // std::stable_sort may allocate a buffer.
        if (last - first <= 16) {
            for (auto i = first + 1; i != last; ++i) // stable: equal keys stay in the order written
                for (auto j = i; j != first && byKey(*j, *(j - 1)); --j)
                    std::iter_swap(j, j - 1);
        } else {
            std::stable_sort(first, last, byKey);
        }
        // Compacts in place: {"a":1,"b":2,"a":3} sorts to a:1, a:3, b:2 and keeps a:3, b:2. The
        // dropped value's nodes stay in nodes_, but no member refers to them.
        auto out = first;
        for (auto i = first; i != last; ++i) {
            if (i + 1 != last && keyOf(*i) == keyOf(*(i + 1))) continue; // a later one of this key follows
            *out++ = *i;
        }
        last = out;
    }
    Node& n = nodes_[container];
    n.a = static_cast<std::uint32_t>(members_.size());
    n.b = static_cast<std::uint32_t>(last - first);
    members_.insert(members_.end(), first, last);
    // Cuts back to where this container began, leaving the enclosing container's waiting members
    // as they were.
    pending_.resize(firstPending);
}

// Has to run before the value's push: it notes the index the next node will get. With no container
// open the value is the root and belongs to no list.
void JsonDoc::member() {
    if (!open_.empty()) pending_.push_back(static_cast<std::uint32_t>(nodes_.size()));
}
void JsonDoc::addNull() {
    member();
    push(JsonValue::Type::Null);
}
void JsonDoc::addBool(bool b) {
    member();
    // The index comes from push() before nodes_ is subscripted, so the write lands in the new node
    // even when the push moved the array.
    nodes_[push(JsonValue::Type::Bool)].flag = b;
}
void JsonDoc::addSigned(std::int64_t v) {
    member();
    nodes_[push(JsonValue::Type::Signed)].i = v;
}
void JsonDoc::addUnsigned(std::uint64_t v) {
    member();
    nodes_[push(JsonValue::Type::Unsigned)].u = v;
}
void JsonDoc::addFloat(double v) {
    member();
    nodes_[push(JsonValue::Type::Float)].d = v;
}
void JsonDoc::addString(std::string_view s) {
    member();
    // A string value has the same node as a key; only the member() call before it makes it a
    // member.
    key(s);
}
// In an object, call this right before the add or open call for its value, with nothing pushed
// between. It does not call member(), so the key is not counted among the members. The characters
// are copied into strings_, so `k` need not outlive the call.
void JsonDoc::key(std::string_view k) {
    Node& n = nodes_[push(JsonValue::Type::String)];
    n.own = true;
    n.a = static_cast<std::uint32_t>(strings_.size());
    n.b = static_cast<std::uint32_t>(k.size());
    strings_.append(k);
}
void JsonDoc::openArray() {
    member();
    // The container's node is pushed before its members, so its start and count are unset until
    // close() fills them in.
    open_.push_back(push(JsonValue::Type::Array));
    openFrom_.push_back(pending_.size());
}
void JsonDoc::openObject() {
    member();
    open_.push_back(push(JsonValue::Type::Object));
    openFrom_.push_back(pending_.size());
}
// Ends the innermost open container; needs one open call still unmatched. Until then its members
// are only in pending_.
void JsonDoc::close() {
    finish(open_.back(), openFrom_.back());
    open_.pop_back();
    openFrom_.pop_back();
}

// ---------------------------------------------------------------- reading

class JsonDoc::Reader {
public:
    Reader(JsonDoc& d, std::string_view t, int maxNesting)
        : doc_(d), p_(t.data()), begin_(t.data()), end_(t.data() + t.size()), maxNesting_(maxNesting) {}

    // One value with optional white space around it. Text left over after the value fails the
    // read, as does empty text, which value() refuses.
    bool run() {
        space();
        if (!value(0)) return false;
        space();
        return p_ == end_;
    }

private:
    void space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    // Compares the word's bytes only; in "truex" the leftover x is refused by next() or run().
    bool literal(const char* word, std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    // Expects p_ on the value's first character and leaves it just after the value. The first node
    // pushed is the value's own, even for a container, and object() and array() count on that when
    // they note its index beforehand.
    bool value(int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"':
            return string();
        case 't':
            if (!literal("true", 4)) return false;
            doc_.nodes_[doc_.push(JsonValue::Type::Bool)].flag = true;
            return true;
        case 'f':
            if (!literal("false", 5)) return false;
            doc_.nodes_[doc_.push(JsonValue::Type::Bool)].flag = false;
            return true;
        case 'n':
            if (!literal("null", 4)) return false;
            doc_.push(JsonValue::Type::Null);
            return true;
        default:
            return number();
        }
    }

    bool object(int depth) {
        // Bounds the recursion, as each level of brackets is a nested call: with a limit of 2,
        // [[1]] is read and [[[1]]] is refused.
        if (depth > maxNesting_) return false;
        const std::uint32_t self = doc_.push(JsonValue::Type::Object);
        const std::size_t from = doc_.pending_.size();
        ++p_;
        space();
        // The empty object is dealt with here because the loop below demands a key each time
        // round, which is also what refuses the trailing comma in {"a":1,}.
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            doc_.finish(self, from);
            return true;
        }
        for (;;) {
            if (p_ == end_ || *p_ != '"' || !string()) return false;
            space();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            space();
            // string() has just pushed the key, so this is the index the value will take, one past
            // its key.
            doc_.pending_.push_back(static_cast<std::uint32_t>(doc_.nodes_.size()));
            if (!value(depth)) return false;
            const Next n = next('}');
            if (n == Next::More) continue;
            if (n == Next::Bad) return false;
            doc_.finish(self, from);
            return true;
        }
    }

    // After a member or an element: a comma means another follows, the closing bracket ends the
    // list; anything else is not JSON.
    enum class Next { More, End, Bad };
    Next next(char close) {
        space();
        if (p_ == end_) return Next::Bad;
        if (*p_ == ',') {
            ++p_;
            space();
            return Next::More;
        }
        if (*p_ != close) return Next::Bad;
        ++p_;
        return Next::End;
    }

    bool array(int depth) {
        if (depth > maxNesting_) return false;
        const std::uint32_t self = doc_.push(JsonValue::Type::Array);
        const std::size_t from = doc_.pending_.size();
        ++p_;
        space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            doc_.finish(self, from);
            return true;
        }
        for (;;) {
            doc_.pending_.push_back(static_cast<std::uint32_t>(doc_.nodes_.size()));
            // After a comma a value must follow: in [1,] the bracket reaches number(), which
            // refuses it.
            if (!value(depth)) return false;
            const Next n = next(']');
            if (n == Next::More) continue;
            if (n == Next::Bad) return false;
            doc_.finish(self, from);
            return true;
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // The grammar of RFC 8259. Integers that fit 64 bits and doubles that are finite and not cut to
    // zero only: anything else is left to the general library.
    bool number() {
        // First walks the grammar to find where the number ends, then converts exactly that
        // stretch. A leading zero stands alone, so in "01" the 1 is left over and the caller
        // refuses it.
        const char* start = p_;
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !digit(*p_)) return false;
        if (*p_ == '0')
            ++p_;
        else
            while (p_ != end_ && digit(*p_))
                ++p_;
        bool integral = true;
        if (p_ != end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_))
                ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_))
                ++p_;
        }
        // The spelling picks the type: 5 is Unsigned, -5 is Signed, 5.0 and 5e0 are Float. An
        // integer too large for its type, such as 18446744073709551616, fails the whole read
        // instead of becoming a Float.
        if (integral) {
            if (negative) {
                std::int64_t v = 0;
                auto [q, ec] = std::from_chars(start, p_, v);
                if (ec != std::errc() || q != p_) return false;
                doc_.nodes_[doc_.push(JsonValue::Type::Signed)].i = v;
            } else {
                std::uint64_t v = 0;
                auto [q, ec] = std::from_chars(start, p_, v);
                if (ec != std::errc() || q != p_) return false;
                doc_.nodes_[doc_.push(JsonValue::Type::Unsigned)].u = v;
            }
            return true;
        }
        double d = 0;
        if (exact(start, p_, d)) {
            doc_.nodes_[doc_.push(JsonValue::Type::Float)].d = d;
            return true;
        }
        auto [q, ec] = std::from_chars(start, p_, d);
        // from_chars reports a result out of range here for numbers such as 1e400, and the read
        // fails.
        if (ec != std::errc() || q != p_) return false;
        doc_.nodes_[doc_.push(JsonValue::Type::Float)].d = d;
        return true;
    }

    // The common short decimal ("0.72", "-12.5", "9000.0") without a general conversion: at most 15
    // digits and no exponent, so that both the digits and the power of ten are exact doubles and one
    // division rounds correctly, as the general conversion would.
    static bool exact(const char* p, const char* end, double& out) {
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const bool negative = *p == '-';
        if (negative) ++p;
        std::uint64_t digits = 0;
        int count = 0;
        int fraction = -1; // digits after the point, once it is seen
        for (; p != end; ++p) {
            if (*p == '.') {
                fraction = 0;
                continue;
            }
            if (*p < '0' || *p > '9') return false; // an exponent
            // Leading zeros count too. Fifteen digits stay below 2^53, so the conversion to double
            // loses nothing.
            if (++count > 15) return false;
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
            if (fraction >= 0) ++fraction;
        }
        // Without a point there is no power to look up, and -1 must not index the table.
        if (fraction < 0) return false;
        // For "-12.5" digits is 125 and fraction is 1, so 125 / 10 gives 12.5 and the sign is put
        // back after. Negating the double also keeps the sign of "-0.0".
        const double v = static_cast<double>(digits) / kPowers[fraction];
        out = negative ? -v : v;
        return true;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool hex4(std::uint32_t& out) {
        // Exactly four digits are needed; p_ moves only once all four are good.
        if (end_ - p_ < 4) return false;
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = hex(p_[k]);
            if (h < 0) return false;
            out = out * 16 + static_cast<std::uint32_t>(h);
        }
        p_ += 4;
        return true;
    }

    // Appends the code point in one to four bytes: 0xE9 becomes C3 A9. string() has ruled out lone
    // surrogates and joined pairs before calling.
    static void utf8(std::string& s, std::uint32_t cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // One well-formed UTF-8 sequence of two to four bytes (Unicode's table of them), copied to `out`.
    bool multibyte(std::string* out) {
        const auto b = [this](std::ptrdiff_t k) { return static_cast<unsigned char>(p_[k]); };
        const unsigned char c = b(0);
        int n = 0;
        // Only the second byte's range depends on the first. The raised lower bounds after E0 and
        // F0 refuse overlong forms, the lowered upper bounds refuse surrogates after ED and code
        // points above 10FFFF after F4. C0 and C1 could only begin overlong forms, so the lead
        // bytes start at C2.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // Must come before the bytes after the first are looked at, as the text may end inside a
        // sequence.
        if (end_ - p_ < n) return false;
        if (b(1) < lo || b(1) > hi) return false;
        for (int k = 2; k < n; ++k)
            if (b(k) < 0x80 || b(k) > 0xBF) return false;
        // With no `out` the sequence is only checked and stepped over, for strings that stay where
        // they are in the text.
        if (out) out->append(p_, static_cast<std::size_t>(n));
        p_ += n;
        return true;
    }

    bool string() {
        ++p_; // the opening quote
        const char* start = p_;
        bool escaped = false;
        // The common case: plain ASCII up to the closing quote, pointed at where it stands.
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') break;
            // Control characters must be written as escapes, so a raw line break inside a string
            // fails the read.
            if (c < 0x20) return false;
            if (c == '\\') {
                escaped = true;
                break;
            }
            if (c >= 0x80) {
                if (!multibyte(nullptr)) return false;
                continue;
            }
            ++p_;
        }
        if (p_ == end_) return false;
        if (!escaped) {
            Node& n = doc_.nodes_[doc_.push(JsonValue::Type::String)];
            // The offset counts from the start of the text and the length leaves out the quotes;
            // `own` stays unset, which marks the characters as the text's.
            n.a = static_cast<std::uint32_t>(start - begin_);
            n.b = static_cast<std::uint32_t>(p_ - start);
            ++p_;
            return true;
        }
        // An escape makes the value differ from its spelling, so the string is rebuilt in
        // strings_, starting with the part already scanned. The start is kept as an offset because
        // appending may move the buffer.
        std::string& s = doc_.strings_;
        const std::size_t at = s.size();
        s.append(start, static_cast<std::size_t>(p_ - start));
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') break;
            if (c < 0x20) return false;
            if (c >= 0x80) {
                if (!multibyte(&s)) return false;
                continue;
            }
            if (c != '\\') {
                s += static_cast<char>(c);
                ++p_;
                continue;
            }
            ++p_;
            if (p_ == end_) return false;
            const char e = *p_++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                s += e;
                break;
            case 'b':
                s += '\b';
                break;
            case 'f':
                s += '\f';
                break;
            case 'n':
                s += '\n';
                break;
            case 'r':
                s += '\r';
                break;
            case 't':
                s += '\t';
                break;
            case 'u': {
                std::uint32_t cp = 0;
                if (!hex4(cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return false; // a low surrogate alone
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    std::uint32_t low = 0;
                    // A high surrogate means something only with a low one escaped right after it.
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                utf8(s, cp);
                break;
            }
            default:
                return false;
            }
        }
        if (p_ == end_) return false;
        ++p_;
        Node& n = doc_.nodes_[doc_.push(JsonValue::Type::String)];
        n.own = true;
        n.a = static_cast<std::uint32_t>(at);
        n.b = static_cast<std::uint32_t>(s.size() - at);
        return true;
    }

    JsonDoc& doc_;
    const char* p_;
    // Base for the offsets of strings left in the text; it stays put while p_ advances towards
    // end_.
    const char* begin_;
    const char* end_;
    int maxNesting_;
};

bool JsonDoc::read(std::string_view text, int maxNesting) {
    nodes_.clear();
    members_.clear();
    strings_.clear();
    pending_.clear();
    // Set before parsing starts, because finish() compares keys during the read and a key without
    // escapes is only an offset into this text.
    text_ = text;
    // The limit covers the other 32-bit numbers too: a node takes at least one byte of text, and
    // an unescaped string is never longer than its spelling.
    if (text.size() >= (std::size_t{1} << 32)) return false; // offsets are 32 bits
    // About one value for every 10 bytes of a pretty-printed scene.
    nodes_.reserve(text.size() / 10 + 16);
    members_.reserve(text.size() / 12 + 16);
    Reader r(*this, text, maxNesting);
    if (r.run()) {
        pending_ = {};
        return true;
    }
    // A failed read can stop anywhere, with containers still unfinished, so everything gathered is
    // dropped and the document is left empty.
    nodes_.clear();
    members_.clear();
    strings_.clear();
    pending_.clear();
    return false;
}

} // namespace rl::scene_detail
