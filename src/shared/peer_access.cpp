/*
 * Reads, writes and calls into components known only by registered type name. Field access goes
 * through slotOf, which turns a component and a path into a slot holding an address and the
 * operations for its kind. A failed lookup comes back as null, false, nullopt or an empty list, so
 * callers must check the result to notice a mistyped name.
 */
#include "shared/peer_access.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"

namespace rl::peer {

Component* componentOn(const GameObject* go, std::string_view type) {
    if (!go) return nullptr;
    const TypeInfo* want = TypeRegistry::instance().find(type);
    if (!want) return nullptr;
    // isA also accepts a component whose type derives from the wanted one; dead components are
    // passed over.
    for (const auto& c : go->components())
        if (c && c->alive() && c->typeInfo() && c->typeInfo()->isA(*want)) return c.get();
    return nullptr;
}

Component* find(World& world, std::string_view type) {
    return world.FindComponentByTypeName(type);
}

namespace {
// An empty SlotRef stands for every failure here, and callers test it before using its ops.
SlotRef slotOf(Component* c, std::string_view path) {
    if (!c || !c->typeInfo()) return {};
    void* inst = instancePointer(*c->typeInfo(), c);
    if (!inst) return {};
    return resolvePath(*c->typeInfo(), inst, path);
}
} // namespace

bool set(Component* c, std::string_view path, const Value& v) {
    SlotRef s = slotOf(c, path);
    // False can mean that the path did not resolve or that writeSlot refused the value.
    return s && writeSlot(s, v);
}

std::optional<Value> get(Component* c, std::string_view path) {
    SlotRef s = slotOf(c, path);
    if (!s) return std::nullopt;
    return readSlot(s);
}

std::optional<float> getFloat(Component* c, std::string_view path) {
    auto v = get(c, path);
    if (!v) return std::nullopt;
    // An int field is widened, so 3 comes back as 3.0f; a value of another kind gives nullopt,
    // just like a missing path.
    if (auto* f = std::get_if<float>(&*v)) return *f;
    if (auto* i = std::get_if<int>(&*v)) return static_cast<float>(*i);
    return std::nullopt;
}

std::vector<Ref<Object>> getRefList(Component* c, std::string_view path) {
    std::vector<Ref<Object>> out;
    SlotRef s = slotOf(c, path);
    // The slot must be a list whose elements can be read as references; otherwise the result is
    // empty, the same as for an empty list.
    if (!s || s.ops->kind != FieldKind::List || !s.ops->elementOps || !s.ops->elementOps->getRef) return out;
    const std::size_t n = s.ops->size(s.slot);
    for (std::size_t i = 0; i < n; ++i)
        out.emplace_back(s.ops->elementOps->getRef(s.ops->element(s.slot, i)));
    return out;
}

bool setRefList(Component* c, std::string_view path, const std::vector<Ref<Object>>& items) {
    SlotRef s = slotOf(c, path);
    if (!s || s.ops->kind != FieldKind::List || !s.ops->elementOps || !s.ops->elementOps->setRef)
        return false;
    // Resizing comes first so that every index written below exists; a longer old list loses its
    // tail.
    s.ops->resize(s.slot, items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        s.ops->elementOps->setRef(s.ops->element(s.slot, i), items[i].get());
    return true;
}

bool call(Component* c, std::string_view method, const Value& arg) {
    if (!c || !c->typeInfo()) return false;
    const MethodInfo* m = c->typeInfo()->method(method);
    if (!m) return false;
    m->invoke(instancePointer(*c->typeInfo(), c), arg);
    // True says the method was found and invoked, not that it achieved anything.
    return true;
}

bool callStatic(std::string_view type, std::string_view method, const Value& arg) {
    const TypeInfo* t = TypeRegistry::instance().find(type);
    const MethodInfo* m = t ? t->method(method) : nullptr;
    // The method is invoked with a null instance, so one that is not static must be turned away.
    if (!m || !m->isStatic) return false;
    m->invoke(nullptr, arg);
    return true;
}

} // namespace rl::peer
