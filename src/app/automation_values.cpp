/*
 * Turns words of a command into typed values and compares values for the runner's commands and
 * expectations. The number and operator parsers only return false on a bad word, while parseBool
 * and exactly also report it through the Context. A word starting with $ is first read from its
 * field and turned into text by valueText, so callers can parse it like a typed literal.
 */
#include "app/automation_values.hpp"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>

namespace rl::automation {

// An unknown operator leaves op as it was.
bool parseOp(const std::string& s, Op& op) {
    static const std::map<std::string, Op> ops = {{"==", Op::Eq}, {"!=", Op::Ne}, {"<", Op::Lt},
                                                  {"<=", Op::Le}, {">", Op::Gt},  {">=", Op::Ge}};
    auto it = ops.find(s);
    if (it == ops.end()) return false;
    op = it->second;
    return true;
}
const char* opText(Op op) {
    switch (op) {
    case Op::Eq:
        return "==";
    case Op::Ne:
        return "!=";
    case Op::Lt:
        return "<";
    case Op::Le:
        return "<=";
    case Op::Gt:
        return ">";
    case Op::Ge:
        return ">=";
    }
    return "?";
}
// Closeness is settled first, so the strict operators exclude it: 1.00005 against 1 is Eq, Le and
// Ge, but not Gt. With NaN only Ne holds.
bool compareFloat(float a, Op op, float b) {
    const bool eq = std::fabs(a - b) <= 1e-4f;
    switch (op) {
    case Op::Eq:
        return eq;
    case Op::Ne:
        return !eq;
    case Op::Lt:
        return a < b && !eq;
    case Op::Le:
        return a < b || eq;
    case Op::Gt:
        return a > b && !eq;
    case Op::Ge:
        return a > b || eq;
    }
    return false;
}

// Both values must hold the same kind when a is a vector, colour or rotation; otherwise std::get
// throws.
bool nearlyEqual(const Value& a, const Value& b) {
    auto close = [](float x, float y) { return std::fabs(x - y) <= 1e-4f; };
    if (auto* p = std::get_if<Vec2>(&a)) {
        const Vec2& q = std::get<Vec2>(b);
        return close(p->x, q.x) && close(p->y, q.y);
    }
    if (auto* p = std::get_if<Vec3>(&a)) {
        const Vec3& q = std::get<Vec3>(b);
        return close(p->x, q.x) && close(p->y, q.y) && close(p->z, q.z);
    }
    if (auto* p = std::get_if<Color>(&a)) {
        const Color& q = std::get<Color>(b);
        return close(p->r, q.r) && close(p->g, q.g) && close(p->b, q.b) && close(p->a, q.a);
    }
    if (auto* p = std::get_if<Quat>(&a)) {
        const Quat& q = std::get<Quat>(b);
        // For unit quaternions the dot product is the cosine of half the angle between them, so
        // this accepts about 0.16 degrees.
        return std::fabs(p->w * q.w + p->x * q.x + p->y * q.y + p->z * q.z) > 1 - 1e-6f;
    }
    return valueToString(a) == valueToString(b);
}

// The whole word must be used up, so "1.5x" fails, as do "inf" and "nan". out is overwritten even
// on failure.
bool parseFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}
bool parseInt(const std::string& s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || end != s.c_str() + s.size() || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseBool(Context& c, const std::string& s, bool& out) {
    if (s == "true")
        out = true;
    else if (s == "false")
        out = false;
    else {
        c.error("\"" + s + "\" is not true or false");
        return false;
    }
    return true;
}

bool exactly(Context& c, std::size_t n, const char* usage) {
    if (c.args().size() == n) return true;
    c.error(std::string("usage: ") + usage);
    return false;
}

bool valueText(Context& c, const std::string& arg, std::string& out) {
    // A lone "$" is taken as a literal.
    if (arg.size() > 1 && arg[0] == '$') {
        Value v;
        if (!c.read(arg.substr(1), v)) return false;
        out = valueToString(v);
        if (auto* f = std::get_if<float>(&v)) {
            // Full precision, so that "$X.speed" compares equal to itself.
            std::ostringstream ss;
            // Nine significant digits identify any float exactly: 0.1f gives "0.100000001".
            ss.precision(9);
            ss << *f;
            out = ss.str();
        }
        return true;
    }
    out = arg;
    return true;
}

} // namespace rl::automation
