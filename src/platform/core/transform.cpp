#include "platform/core/transform.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.hpp"

namespace rl {

Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}
void Transform::setPosition(const Vec3& p) {
    localPosition = parent_ ? parent_->InverseTransformPoint(p) : p;
}
Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }
void Transform::setRotation(const Quat& q) {
    localRotation = parent_ ? math::Inverse(parent_->rotation()) * q : q;
}
Vec3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }
void Transform::setEulerAngles(const Vec3& e) { setRotation(math::Euler(e)); }
Vec3 Transform::localEulerAngles() const { return math::EulerAngles(localRotation); }
void Transform::setLocalEulerAngles(const Vec3& e) { localRotation = math::Euler(e); }
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale : localScale; }

Vec3 Transform::forward() const { return math::Rotate(rotation(), Vec3(0, 0, 1)); }
Vec3 Transform::right() const { return math::Rotate(rotation(), Vec3(1, 0, 0)); }
Vec3 Transform::up() const { return math::Rotate(rotation(), Vec3(0, 1, 0)); }

Vec3 Transform::TransformPoint(const Vec3& p) const {
    Vec3 local = math::Rotate(localRotation, p * localScale) + localPosition;
    return parent_ ? parent_->TransformPoint(local) : local;
}
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vec3 v = math::Rotate(math::Inverse(localRotation), inParent - localPosition);
    auto safeDiv = [](float a, float s) { return s != 0.0f ? a / s : 0.0f; };
    return Vec3(safeDiv(v.x, localScale.x), safeDiv(v.y, localScale.y), safeDiv(v.z, localScale.z));
}
Vec3 Transform::TransformDirection(const Vec3& d) const { return math::Rotate(rotation(), d); }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const {
    return math::Rotate(math::Inverse(rotation()), d);
}
glm::mat4 Transform::localToWorld() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                  glm::scale(glm::mat4(1.0f), localScale);
    return parent_ ? parent_->localToWorld() * m : m;
}

void Transform::Translate(const Vec3& d, bool worldSpace) {
    setPosition(position() + (worldSpace ? d : TransformDirection(d)));
}
void Transform::Rotate(const Vec3& e, bool worldSpace) {
    Quat q = math::Euler(e);
    if (worldSpace)
        setRotation(q * rotation());
    else
        localRotation = localRotation * q;
}
void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 f = target - position();
    if (glm::dot(f, f) < 1e-12f) return;
    setRotation(math::LookRotation(f, worldUp));
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_ || p == this) return;
    if (p && p->IsChildOf(*this)) return;  // would make a cycle
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    bool wasActive = owner_->activeInHierarchy();
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3(1);
        auto safeDiv = [](float a, float s) { return s != 0.0f ? a / s : a; };
        localScale = Vec3(safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z));
    }
    owner_->hierarchyChanged(wasActive);
}

Transform* Transform::GetChild(int i) const {
    return (i >= 0 && i < childCount()) ? children_[static_cast<size_t>(i)] : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

} // namespace rl
