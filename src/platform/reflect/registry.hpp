#pragma once
// The type registry: component and record types by name, their fields and callable methods.
// Scene loading, button bindings, cloning and the automation runner all go through it.
//
// Each type registers once, in its .cpp, with member pointers:
//
//   static const rl::Registrar<BikeCamera> reg("BikeCamera", [](rl::TypeBuilder<BikeCamera>& t) {
//       t.field("target", &BikeCamera::target);          // designer field, filled from scenes
//       t.kept("currentGear", &BikeCamera::currentGear);  // private working field, readable by tests
//       t.method("BikeAccelForward", &BikeCamera::BikeAccelForward);
//   });
//
// Supported member kinds: int, float, bool, std::string, Vec2, Vec3, Quat, Color, enums (stored as
// int), Ref<GameObject>, Ref<Component subtype>, Ref<Asset subtype>, registered record structs, and
// std::vector of any of these.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/asset.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/reflect/value.hpp"

namespace rl {

enum class FieldKind : std::uint8_t {
    Int,
    Float,
    Bool,
    String,
    Vec2,
    Vec3,
    Quat,
    Color,
    Enum,
    ObjectRef,
    ComponentRef,
    AssetRef,
    Record,
    List
};
const char* fieldKindName(FieldKind k);

struct TypeInfo;

// How to reach one value (a field, or a list element) inside its container.
struct SlotOps {
    FieldKind kind = FieldKind::Int;
    std::type_index refType = typeid(void); // ComponentRef / AssetRef target; Record type
    std::vector<std::string> enumNames;     // Enum: names by value (optional)
    // Values (Int..Enum): read and write through Value.
    std::function<Value(const void*)> get;
    std::function<bool(void*, const Value&)> set;
    // References: the referenced object, or null.
    std::function<Object*(const void*)> getRef;
    std::function<void(void*, Object*)> setRef; // checks the target's type; wrong type sets null
    std::function<bool(const Object*)> acceptsRef;
    // Records: the nested instance.
    std::function<void*(void*)> record;
    // Lists.
    std::function<std::size_t(const void*)> size;
    std::function<void(void*, std::size_t)> resize;
    std::function<void*(void*, std::size_t)> element;
    std::shared_ptr<SlotOps> elementOps;
    [[nodiscard]] const TypeInfo* recordType() const; // resolved lazily
    [[nodiscard]] std::string refTypeName() const;    // "GameObject", a component or asset kind
};

struct FieldInfo {
    std::string name;
    bool designer = true;                         // filled from scene files
    bool isStatic = false;                        // class-wide: `address` ignores the instance
    std::function<void*(void*)> address;          // the member inside an instance
    std::function<void(void*, const void*)> copy; // copies the member between instances
    SlotOps ops;
};

struct MethodInfo {
    std::string name;
    bool isStatic = false;
    std::optional<FieldKind> arg; // none, Int, Float, Bool or String
    std::function<void(void* instance, const Value& arg)> invoke;
};

struct TypeInfo {
    std::string name;
    std::string sourceFile; // the .cpp that registered it, from the source root: "riding/bike_control.cpp"
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    std::function<std::unique_ptr<Component>()> createComponent; // components only
    std::function<void*(Component*)> fromComponent;              // Component* -> T* as void*
    std::vector<FieldInfo> fields;                               // own fields; see allFields()
    std::vector<MethodInfo> methods;                             // own methods

    [[nodiscard]] bool isComponent() const { return static_cast<bool>(createComponent) || componentBase; }
    bool componentBase = false; // an abstract component base (no factory)
    // Which of FixedUpdate (1), Update (2) and LateUpdate (4) the type overrides; the frame loop
    // only visits components that have something to do there.
    std::uint8_t updateMask = 7;
    [[nodiscard]] const TypeInfo* base() const;
    [[nodiscard]] bool isA(const TypeInfo& other) const;
    [[nodiscard]] const FieldInfo* field(std::string_view n) const;   // own or inherited
    [[nodiscard]] const MethodInfo* method(std::string_view n) const; // own or inherited
    [[nodiscard]] std::vector<const FieldInfo*> allFields() const;    // base first
};

class World;
class GameObject;
class Transform;

// A compiler's file name made relative to the source root: "/home/me/redline/src/garage/money/turntable.cpp"
// gives "garage/money/turntable.cpp". Files outside src/ (a test's own types) keep the project-relative
// path ("tests/unit/x_test.cpp"); a path under no known root is returned as given.
std::string sourcePathFromRoot(std::string_view compilerPath);

class TypeRegistry {
public:
    static TypeRegistry& instance();
    TypeInfo& add(std::string name, std::type_index type);
    [[nodiscard]] const TypeInfo* find(std::string_view name) const;
    [[nodiscard]] const TypeInfo* find(std::type_index type) const;
    [[nodiscard]] const TypeInfo* findByInstance(const Component& c) const;
    [[nodiscard]] std::vector<const TypeInfo*> all() const;

    // A copy of an object tree, dormant (the caller brings it to life). References into the
    // original tree are remapped into the copy.
    GameObject* cloneTree(World& world, const GameObject& original, Transform* parent) const;

private:
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// A resolved dotted path ("BikeUI.GearText", "Bikes[1]") to one slot of an instance.
struct SlotRef {
    const SlotOps* ops = nullptr;
    void* slot = nullptr;
    std::string error; // set when resolution failed
    explicit operator bool() const { return ops && slot; }
};
SlotRef resolvePath(const TypeInfo& type, void* instance, std::string_view path);
// Reads a slot as a value (references as Ref<Object>).
Value readSlot(const SlotRef& s);
// Writes a value (ints widen to floats; references must fit the slot's type).
bool writeSlot(const SlotRef& s, const Value& v);
// The instance pointer of a component as its registered type sees it.
void* instancePointer(const TypeInfo& type, Component* c);

// ---------------------------------------------------------------- builder templates

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type { using Elem = E; };
template <class T> struct IsRef : std::false_type {};
template <class U> struct IsRef<Ref<U>> : std::true_type { using Target = U; };

template <class M> void fillOps(SlotOps& ops) {
    if constexpr (std::is_same_v<M, int>) {
        ops.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<M, float>) {
        ops.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<M, bool>) {
        ops.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<M, std::string>) {
        ops.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<M, Vec2>) {
        ops.kind = FieldKind::Vec2;
    } else if constexpr (std::is_same_v<M, Vec3>) {
        ops.kind = FieldKind::Vec3;
    } else if constexpr (std::is_same_v<M, Quat>) {
        ops.kind = FieldKind::Quat;
    } else if constexpr (std::is_same_v<M, Color>) {
        ops.kind = FieldKind::Color;
    } else if constexpr (std::is_enum_v<M>) {
        ops.kind = FieldKind::Enum;
        ops.get = [](const void* p) { return Value(static_cast<int>(*static_cast<const M*>(p))); };
        ops.set = [](void* p, const Value& v) {
            if (auto* i = std::get_if<int>(&v)) {
                *static_cast<M*>(p) = static_cast<M>(*i);
                return true;
            }
            return false;
        };
        return;
    } else if constexpr (IsRef<M>::value) {
        using U = typename IsRef<M>::Target;
        if constexpr (std::is_same_v<U, GameObject>)
            ops.kind = FieldKind::ObjectRef;
        else if constexpr (std::is_base_of_v<Component, U>)
            ops.kind = FieldKind::ComponentRef;
        else if constexpr (std::is_base_of_v<Asset, U>)
            ops.kind = FieldKind::AssetRef;
        else
            static_assert(sizeof(U) == 0, "Ref fields must point to a GameObject, a component or an asset");
        ops.refType = typeid(U);
        ops.acceptsRef = [](const Object* o) { return o == nullptr || dynamic_cast<const U*>(o) != nullptr; };
        ops.getRef = [](const void* p) -> Object* { return static_cast<const M*>(p)->get(); };
        ops.setRef = [](void* p, Object* o) {
            *static_cast<M*>(p) = o ? Ref<U>(dynamic_cast<U*>(o)) : Ref<U>();
        };
        return;
    } else if constexpr (IsVector<M>::value) {
        using E = typename IsVector<M>::Elem;
        ops.kind = FieldKind::List;
        ops.elementOps = std::make_shared<SlotOps>();
        fillOps<E>(*ops.elementOps);
        ops.size = [](const void* p) { return static_cast<const M*>(p)->size(); };
        ops.resize = [](void* p, std::size_t n) { static_cast<M*>(p)->resize(n); };
        ops.element = [](void* p, std::size_t i) -> void* { return &(*static_cast<M*>(p))[i]; };
        return;
    } else if constexpr (std::is_class_v<M>) {
        ops.kind = FieldKind::Record;
        ops.refType = typeid(M);
        ops.record = [](void* p) { return p; };
        return;
    } else {
        static_assert(sizeof(M) == 0, "unsupported field type");
    }
    // Plain values.
    if constexpr (std::is_same_v<M, int> || std::is_same_v<M, float> || std::is_same_v<M, bool> ||
                  std::is_same_v<M, std::string> || std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3> ||
                  std::is_same_v<M, Quat> || std::is_same_v<M, Color>) {
        ops.get = [](const void* p) { return Value(*static_cast<const M*>(p)); };
        ops.set = [](void* p, const Value& v) {
            if (auto* x = std::get_if<M>(&v)) {
                *static_cast<M*>(p) = *x;
                return true;
            }
            if constexpr (std::is_same_v<M, float>) {
                if (auto* i = std::get_if<int>(&v)) {
                    *static_cast<float*>(p) = static_cast<float>(*i);
                    return true;
                }
            }
            return false;
        };
    }
}

template <class A> constexpr std::optional<FieldKind> argKind() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int>)
        return FieldKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<D, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_same_v<D, std::string>)
        return FieldKind::String;
    else
        static_assert(sizeof(D) == 0, "methods take no argument or one int, float, bool or string");
    return std::nullopt;
}
template <class A> std::remove_cvref_t<A> argFrom(const Value& v) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, float>) {
        if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    }
    if (auto* x = std::get_if<D>(&v)) return *x;
    return D{};
}
} // namespace detail

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    TypeInfo& info() { return info_; }

    template <class B> TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.baseType = typeid(B);
        return *this;
    }
    template <class M> TypeBuilder& field(std::string name, M T::*member, bool designer = true) {
        FieldInfo f;
        f.name = std::move(name);
        f.designer = designer;
        f.address = [member](void* obj) -> void* { return &(static_cast<T*>(obj)->*member); };
        f.copy = [member](void* dst, const void* src) {
            static_cast<T*>(dst)->*member = static_cast<const T*>(src)->*member;
        };
        detail::fillOps<M>(f.ops);
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // An enum field with its value names, so scene files can say "touch" instead of 1.
    template <class M>
    requires std::is_enum_v<M> TypeBuilder& field(std::string name, M T::*member,
                                                  std::vector<std::string> names, bool designer = true) {
        field(std::move(name), member, designer);
        info_.fields.back().ops.enumNames = std::move(names);
        return *this;
    }
    // A private working field: readable and writable by tests and automation, not by scene files.
    template <class M> TypeBuilder& kept(std::string name, M T::*member) {
        return field(std::move(name), member, false);
    }
    // A class-wide field.
    template <class M> TypeBuilder& staticField(std::string name, M* address) {
        FieldInfo f;
        f.name = std::move(name);
        f.designer = false;
        f.isStatic = true;
        f.address = [address](void*) -> void* { return address; };
        f.copy = [](void*, const void*) {};
        detail::fillOps<M>(f.ops);
        info_.fields.push_back(std::move(f));
        return *this;
    }
    TypeBuilder& method(std::string name, void (T::*fn)()) {
        info_.methods.push_back({std::move(name), false, std::nullopt,
                                 [fn](void* obj, const Value&) { (static_cast<T*>(obj)->*fn)(); }});
        return *this;
    }
    template <class A> TypeBuilder& method(std::string name, void (T::*fn)(A)) {
        info_.methods.push_back(
            {std::move(name), false, detail::argKind<A>(),
             [fn](void* obj, const Value& v) { (static_cast<T*>(obj)->*fn)(detail::argFrom<A>(v)); }});
        return *this;
    }
    TypeBuilder& staticMethod(std::string name, void (*fn)()) {
        info_.methods.push_back({std::move(name), true, std::nullopt, [fn](void*, const Value&) { fn(); }});
        return *this;
    }
    template <class A> TypeBuilder& staticMethod(std::string name, void (*fn)(A)) {
        info_.methods.push_back({std::move(name), true, detail::argKind<A>(),
                                 [fn](void*, const Value& v) { fn(detail::argFrom<A>(v)); }});
        return *this;
    }

private:
    TypeInfo& info_;
};

// Registers T under `name` at start-up. Components get a factory; other classes are records
// (nested designer data such as a bike's wheel settings).
template <class T> struct Registrar {
    // `whereFile` defaults to the registering file, so every type knows its .cpp without saying so.
    // (The builtin rather than std::source_location: clang 14, which the fuzz presets build with,
    // cannot compile libstdc++'s <source_location>.)
    Registrar(const char* name, void (*reflect)(TypeBuilder<T>&), const char* whereFile = __builtin_FILE()) {
        TypeInfo& info = TypeRegistry::instance().add(name, typeid(T));
        info.sourceFile = sourcePathFromRoot(whereFile);
        if constexpr (std::is_base_of_v<Component, T>) {
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                info.createComponent = [] { return std::unique_ptr<Component>(new T()); };
            else
                info.componentBase = true;
            info.fromComponent = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
            // A callback T neither declares nor inherits from a class of its own has the type of
            // Component's empty one.
            using Hook = void (Component::*)();
            info.updateMask =
                static_cast<std::uint8_t>((std::is_same_v<decltype(&T::FixedUpdate), Hook> ? 0 : 1) |
                                          (std::is_same_v<decltype(&T::Update), Hook> ? 0 : 2) |
                                          (std::is_same_v<decltype(&T::LateUpdate), Hook> ? 0 : 4));
        }
        TypeBuilder<T> b(info);
        if (reflect) reflect(b);
    }
};

} // namespace rl
