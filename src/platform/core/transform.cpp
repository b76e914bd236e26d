/*
 * Derives each node's world position, rotation, scale and matrix from its local values through the
 * chain of parents, and caches the results. Local setters funnel into changed(), which clears the
 * affected cache bits and passes staleness down to the children; a world getter whose bit is clear
 * calls observe(), so that later changes reach the node, and recomputes. World setters convert
 * their argument into the parent's space and go through the local setters. The two counters are
 * shared by all transforms and take no lock, so changes must come from one thread.
 */
#include "platform/core/transform.hpp"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.hpp"

namespace rl {

namespace {
std::uint64_t changeSequence = 0; // one game loop per process: plain counters
std::uint64_t reparentSequence = 0;

// Writing the same value again is no change; compared bit for bit so that -0 and NaN are kept
// exactly as written.
template <class T> bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// math::Rotate, inlined: a world position walks the whole parent chain through this. The same
// expression, so the same result to the bit.
inline Vec3 rotate(const Quat& q, const Vec3& v) {
    return q * v;
}
} // namespace

void Transform::setLocalPosition(const Vec3& p) {
    if (sameBits(p, localPosition_)) return;
    localPosition_ = p;
    changed(kPos | kMatrix);
}
void Transform::setLocalRotation(const Quat& q) {
    if (sameBits(q, localRotation_)) return;
    localRotation_ = q;
    changed(kRot | kMatrix);
}
void Transform::setLocalScale(const Vec3& s) {
    if (sameBits(s, localScale_)) return;
    localScale_ = s;
    changed(kScale | kMatrix);
}

std::uint64_t Transform::hierarchySequence() {
    return reparentSequence;
}

// A node's own world position does not depend on its own rotation or scale, nor its rotation on
// its scale: a spinning pick-up keeps its cached position. Its children depend on everything.
void Transform::changed(std::uint8_t stale) {
    // Stamped before the early return below, so changeStamp() advances even for a node nobody has
    // read.
    changeStamp_ = ++changeSequence;
    if (stale & kRot) stale |= kEuler | kLocalEuler;
    cached_ &= static_cast<std::uint8_t>(~stale);
    // An unobserved node has no descendant with a cached world value, so the walk can end here.
    if (!observed_) return;
    observed_ = false;
    ++worldVersion_;
    if (watcher_) watcher_->transformMoved(*this, !(stale & (kPos | kScale)));
    for (Transform* c : children_)
        c->invalidate();
}

void Transform::invalidate() {
    // Cleared before the observed check: a node that only moved itself keeps its rotation cached
    // while unobserved, and that rotation depends on the ancestor now changing.
    cached_ = 0;
    if (!observed_) return;
    observed_ = false;
    ++worldVersion_;
    if (watcher_) watcher_->transformMoved(*this, false);
    for (Transform* c : children_)
        c->invalidate();
}

// Marks the chain upwards, since a change in any ancestor must find its way down to this node. The
// climb stops at the first observed node because everything above it is observed already.
void Transform::observe() const {
    for (const Transform* t = this; t && !t->observed_; t = t->parent_)
        t->observed_ = true;
}

Vec3 Transform::position() const {
    if (!(cached_ & kPos)) {
        observe();
        worldPosition_ = parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
        cached_ |= kPos;
    }
    return worldPosition_;
}
void Transform::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
Quat Transform::rotation() const {
    if (!(cached_ & kRot)) {
        observe();
        worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
        cached_ |= kRot;
    }
    return worldRotation_;
}
void Transform::setRotation(const Quat& q) {
    setLocalRotation(parent_ ? math::Inverse(parent_->rotation()) * q : q);
}
Vec3 Transform::eulerAngles() const {
    if (!(cached_ & kEuler)) {
        worldEuler_ = math::EulerAngles(rotation());
        cached_ |= kEuler;
    }
    return worldEuler_;
}
void Transform::setEulerAngles(const Vec3& e) {
    setRotation(math::Euler(e));
}
Vec3 Transform::localEulerAngles() const {
    // A root's local rotation is its world rotation: the same angles.
    if (!parent_) return eulerAngles();
    // No observe() here: these angles depend only on the node's own local rotation, and changed()
    // clears their bit whether or not the node is observed.
    if (!(cached_ & kLocalEuler)) {
        localEuler_ = math::EulerAngles(localRotation_);
        cached_ |= kLocalEuler;
    }
    return localEuler_;
}
void Transform::setLocalEulerAngles(const Vec3& e) {
    setLocalRotation(math::Euler(e));
}
Vec3 Transform::lossyScale() const {
    if (!(cached_ & kScale)) {
        observe();
        // Multiplied axis by axis, ignoring rotation: under a parent scaled (2, 1, 1), an unscaled
        // child turned 90 degrees about y still reports (2, 1, 1), though its z axis is the one
        // stretched.
        worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
        cached_ |= kScale;
    }
    return worldScale_;
}

Vec3 Transform::forward() const {
    return rotate(rotation(), Vec3(0, 0, 1));
}
Vec3 Transform::right() const {
    return rotate(rotation(), Vec3(1, 0, 0));
}
Vec3 Transform::up() const {
    return rotate(rotation(), Vec3(0, 1, 0));
}

// Scales, rotates, then translates at each level. With scale 2, no rotation and position (10, 0,
// 0), the point (1, 0, 0) becomes (12, 0, 0) in the parent's space.
Vec3 Transform::TransformPoint(const Vec3& p) const {
    Vec3 local = rotate(localRotation_, p * localScale_) + localPosition_;
    return parent_ ? parent_->TransformPoint(local) : local;
}
// Undoes TransformPoint() from the root down, each level in reverse order: translation, rotation,
// scale. An axis with zero scale cannot be undone and yields 0.
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vec3 v = rotate(math::Inverse(localRotation_), inParent - localPosition_);
    auto safeDiv = [](float a, float s) { return s != 0.0f ? a / s : 0.0f; };
    return Vec3(safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z));
}
Vec3 Transform::TransformDirection(const Vec3& d) const {
    return rotate(rotation(), d);
}
Vec3 Transform::InverseTransformDirection(const Vec3& d) const {
    return rotate(math::Inverse(rotation()), d);
}
glm::mat4 Transform::localToWorld() const {
    if (!(cached_ & kMatrix)) {
        observe();
        glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
        worldMatrix_ = parent_ ? parent_->localToWorld() * m : m;
        cached_ |= kMatrix;
    }
    return worldMatrix_;
}

// A local move is rotated but not scaled: for a node turned 90 degrees about y, (0, 0, 2) moves it
// 2 units along world +x, whatever its scale.
void Transform::Translate(const Vec3& d, bool worldSpace) {
    setPosition(position() + (worldSpace ? d : TransformDirection(d)));
}
void Transform::Rotate(const Vec3& e, bool worldSpace) {
    Quat q = math::Euler(e);
    if (worldSpace)
        setRotation(q * rotation());
    else
        setLocalRotation(localRotation_ * q);
}
void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 f = target - position();
    // Closer than 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (glm::dot(f, f) < 1e-12f) return;
    setRotation(math::LookRotation(f, worldUp));
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_ || p == this) return;
    if (p && p->IsChildOf(*this)) return; // would make a cycle
    // World values and the active state must be read while the old parent is still linked;
    // afterwards they would come from the new chain.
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
    ++reparentSequence;
    changed(kPos | kRot | kScale | kMatrix);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3(1);
        // Unlike the point conversion, a zero parent scale keeps the world value as the local one.
        // Normally world scale 6 under a parent of scale 2 gives local scale 3.
        auto safeDiv = [](float a, float s) { return s != 0.0f ? a / s : a; };
        setLocalScale(Vec3(safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)));
    }
    owner_->hierarchyChanged(wasActive);
}

Transform* Transform::GetChild(int i) const {
    return (i >= 0 && i < childCount()) ? children_[static_cast<size_t>(i)] : nullptr;
}

// Descends one name per pass, taking the first matching child: "a/b" looks for "a" here, then "b"
// under it. An empty path returns this node, and a missing part returns null.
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
    while (t->parent_)
        t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

} // namespace rl
