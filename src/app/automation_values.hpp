#pragma once
// Values and comparisons of the automation language, shared by the runner's commands and its
// expectations: comparison operators, number literals, and VALUE words ($TARGET.FIELD reads a field).
#include <cmath>
#include <string>

#include "app/automation_ext.hpp"
#include "platform/reflect/value.hpp"

namespace rl::automation {

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
[[nodiscard]] bool parseOp(const std::string& s, Op& op);
[[nodiscard]] const char* opText(Op op);
template <class T> bool compare(const T& a, Op op, const T& b) {
    switch (op) {
    case Op::Eq:
        return a == b;
    case Op::Ne:
        return !(a == b);
    case Op::Lt:
        return a < b;
    case Op::Le:
        return a <= b;
    case Op::Gt:
        return a > b;
    case Op::Ge:
        return a >= b;
    }
    return false;
}
// Floats are equal within 1e-4.
[[nodiscard]] bool compareFloat(float a, Op op, float b);
// Vectors and colours equal within 1e-4 a component; rotations when they turn alike (q and -q too).
[[nodiscard]] bool nearlyEqual(const Value& a, const Value& b);

[[nodiscard]] bool parseFloat(const std::string& s, float& out);
[[nodiscard]] bool parseInt(const std::string& s, int& out);
// These report a malformed word through the context and return false.
bool parseBool(Context& c, const std::string& s, bool& out);
bool exactly(Context& c, std::size_t n, const char* usage);
// A VALUE word: a literal, or $TARGET.FIELD, that field's current value as text.
bool valueText(Context& c, const std::string& arg, std::string& out);

} // namespace rl::automation
