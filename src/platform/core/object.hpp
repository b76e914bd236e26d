#pragma once
// Base of everything the scene owns, and the generation-checked handle to it.
// A destroyed object's handles read as null instead of dangling, so components can hold plain
// references to each other for as long as they like.
#include <cstdint>
#include <memory>
#include <string>

namespace rl {

class Object {
public:
    Object() : life_(std::make_shared<char>(0)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    [[nodiscard]] bool alive() const { return life_ != nullptr; }
    [[nodiscard]] const std::weak_ptr<char>& lifeToken() const { return token_; }
    [[nodiscard]] std::uint64_t instanceId() const { return id_; }

protected:
    // Called by the world when the object is really destroyed: every handle goes null.
    void markDead() { life_.reset(); }
    friend class World;

private:
    std::shared_ptr<char> life_;
    std::weak_ptr<char> token_{life_};
    std::uint64_t id_ = nextId();
    static std::uint64_t nextId() {
        static std::uint64_t n = 0;
        return ++n;
    }
};

// A handle that compares equal to null once its object is destroyed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) {
        if (p) token_ = static_cast<const Object*>(p)->lifeToken();
    }
    Ref(T& p) : Ref(&p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    [[nodiscard]] T* get() const { return (p_ && !token_.expired()) ? p_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* o) const { return get() == o; }
    void reset() { *this = Ref(); }

private:
    T* p_ = nullptr;
    std::weak_ptr<char> token_;
};

} // namespace rl
