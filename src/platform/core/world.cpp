/*
 * Runs the world's frame loop and the lifecycle of its objects and components. runFrame advances
 * the clock, then passes control through the phases in a fixed order, and the callbacks made there
 * feed queues (starts, routines, timed calls, destroy requests) that later phases or frames drain.
 * objects_ owns the game objects and they own their components; the other component lists hold raw
 * pointers. Destroyed or stopped entries are therefore only marked dead at first, and
 * collectGarbage removes them later. Two counters, findVersion_ and updateVersion_, tell the
 * cached search results and the cached update lists when to rebuild.
 */
#include "platform/core/world.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

// A suspended coroutine together with what decides when it may resume. The raw owner pointer
// serves to match entries by identity, while ownerRef tells whether that owner still exists.
struct World::RoutineEntry {
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    Routine::Handle handle;
    std::uint64_t id = 0;
    // Frame and fixed step of the last suspension. A NextFrame or FixedUpdate wait is due only
    // once the matching counter has passed this value, so a routine can't resume twice in one
    // frame or step.
    std::uint64_t yieldFrame = 0;
    std::uint64_t yieldFixedStep = 0;
    // Game time at which a Seconds wait ends. It is filled in for other waits too, but only
    // Seconds reads it.
    double wakeTime = 0;
    bool dead = false;
};

// One scheduled call of a component. A rate above zero makes it repeat; zero or less makes it run
// once.
struct World::TimedCall {
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    std::string name;
    std::function<void()> fn;
    // Game time of the next call, on the scaled clock, so a time scale of 0 holds it back.
    double next = 0;
    float rate = -1;
    bool dead = false;
};

// A destroy request with a delay. The Ref lets the target go away earlier by another route, in
// which case the request is dropped when it comes due.
struct World::DelayedDestroy {
    Ref<Object> target;
    double when = 0;
};

namespace {
World* g_current = nullptr;
// The list is a function-local static, so it is built on first use and can take registrations made
// while other static objects are still being initialised.
std::vector<std::function<void()>>& staticResets() {
    static std::vector<std::function<void()>> v;
    return v;
}

// Measures the scope it lives in and stores the time when that scope closes. With profiling off it
// holds a null pointer and reads no clock, and the phase keeps its earlier figure.
class PhaseTimer {
public:
    PhaseTimer(FrameProfile& p, FramePhase ph, bool on) : p_(on ? &p : nullptr), ph_(ph) {
        if (p_) t0_ = std::chrono::steady_clock::now();
    }
    ~PhaseTimer() {
        if (!p_) return;
        auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0_).count();
        p_->micros[static_cast<size_t>(ph_)] = us;
    }

private:
    FrameProfile* p_;
    FramePhase ph_;
    std::chrono::steady_clock::time_point t0_;
};
} // namespace

const char* FrameProfile::phaseName(FramePhase p) {
    switch (p) {
    case FramePhase::SceneLoad:
        return "scene load";
    case FramePhase::Starts:
        return "starts";
    case FramePhase::FixedSteps:
        return "fixed steps";
    case FramePhase::Update:
        return "update";
    case FramePhase::Routines:
        return "routines";
    case FramePhase::LateUpdate:
        return "late update";
    case FramePhase::Destruction:
        return "destruction";
    case FramePhase::Render:
        return "render";
    case FramePhase::StoreFlush:
        return "store flush";
    // Count only sizes the micros array, so it has no name and ends up at the "?" below.
    case FramePhase::Count:
        break;
    }
    return "?";
}

World::World() : prefs_(std::make_shared<PrefStore>()), input_(std::make_unique<InputState>()) {
    // The first world becomes current by itself; a later one has to ask through makeCurrent while
    // another is current.
    if (!g_current) g_current = this;
}

// Coroutine frames go first, while the components they may refer to still exist. Objects and
// components are then marked dead before objects_.clear() frees them, since components_ holds raw
// pointers into that memory. No OnDisable or OnDestroy is called from here.
World::~World() {
    // Tear down everything without callbacks into half-destroyed services.
    for (auto& e : routines_)
        if (e.handle) e.handle.destroy();
    routines_.clear();
    timedCalls_.clear();
    for (auto& go : objects_)
        go->markDead();
    for (Component* c : components_)
        c->markDead();
    components_.clear();
    for (auto& list : updaters_)
        list.clear();
    objects_.clear();
    serviceTable_.clear();
    if (g_current == this) g_current = nullptr;
}

// Ids are shared by all worlds in the process: a service type has the same index everywhere, and a
// world that never made that service has a null or no slot there. The counter is atomic because
// types may draw their ids on different threads.
std::size_t World::nextServiceId() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

World* World::current() {
    return g_current;
}
void World::makeCurrent() {
    g_current = this;
}

void World::setPrefs(std::shared_ptr<PrefStore> p) {
    // A null store is replaced by a fresh one, because prefs() and runFrame dereference prefs_
    // without checking.
    prefs_ = p ? std::move(p) : std::make_shared<PrefStore>();
}
void World::addSystem(IFrameSystem* s) {
    systems_.push_back(s);
}

// By index: a system may create a service, and so register another system, from its callback.
template <class F> void World::forEachSystem(F&& f) {
    for (std::size_t i = 0; i < systems_.size(); ++i)
        f(*systems_[i]);
}
void World::removeSystem(IFrameSystem* s) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

void World::setTimeScale(float s) {
    // Zero passes and pauses the game: time stops, so no fixed steps fall due and Seconds waits
    // hold, but frameCount still rises and NextFrame routines keep running.
    if (s < 0 || std::isnan(s)) return; // negative scales are ignored
    time_.timeScale = s;
}

void World::addStaticReset(std::function<void()> fn) {
    staticResets().push_back(std::move(fn));
}
// The callbacks stay registered, so each call runs the whole list again, in the order it was
// added.
void World::resetStatics() {
    for (auto& f : staticResets())
        f();
}

// ---------------------------------------------------------------- objects

GameObject& World::CreateDormant(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& go = *objects_.back();
    if (parent) go.transform().SetParent(parent, false);
    return go;
}

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
    GameObject& go = CreateDormant(std::move(name), parent);
    bringToLife({&go});
    return go;
}

void World::bringToLife(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> on, off;
    // Roots and children are pushed in reverse so that they pop in their own order: the walk
    // visits a parent, then its first child's subtree, then the next child's.
    std::vector<GameObject*> stack(roots.rbegin(), roots.rend());
    std::vector<GameObject*> all;
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // An object that is already live is skipped with its subtree, so repeating a root does no
        // harm to this walk.
        if (g->live_) continue;
        g->live_ = true;
        findablesChanged();
        all.push_back(g);
        auto& ch = g->transform().children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    // Activity is worked out only after the whole tree is marked live, so an Awake can already
    // find objects that come later in the tree.
    for (GameObject* g : roots)
        g->recomputeActive(on, off);
    activationChanged(on, off);
}

void World::registerComponent(Component& c) {
    components_.push_back(&c);
    findablesChanged();
    // Bits 0, 1 and 2 stand for fixed update, update and late update. A mask of 2 enters the
    // component in updaters_[1] only; a component without type information gets 7 and is entered
    // in all three.
    const std::uint8_t mask = c.type_ ? c.type_->updateMask : std::uint8_t{7};
    for (int k = 0; k < 3; ++k)
        if (mask & (1 << k)) updaters_[k].push_back(&c);
}

bool World::findable(const Component* c) {
    return !c->destroyed_ && c->owner_->live_ && c->owner_->activeInHierarchy_;
}

// Keeps one answer per type and rebuilds it when findVersion_ has moved on. A new entry has
// version 0 while findVersion_ starts at 1, so it is filled on first use. The returned reference
// survives searches for other types, but the next rebuild for this type rewrites its contents, so
// callers shouldn't hold on to it across changes.
const std::vector<Component*>& World::findAll(std::type_index type, bool (*matches)(Component*)) const {
    FoundList& f = found_[type];
    if (f.version != findVersion_) {
        f.hits.clear();
        for (Component* c : components_)
            if (findable(c) && matches(c)) f.hits.push_back(c);
        f.version = findVersion_;
    }
    return f.hits;
}

Component* World::FindComponentByTypeName(std::string_view typeName) const {
    const TypeInfo* t = TypeRegistry::instance().find(typeName);
    if (!t) return nullptr;
    for (Component* c : components_)
        if (findable(c) && c->type_ && c->type_->isA(*t)) return c;
    return nullptr;
}

GameObject* World::Find(std::string_view path) const {
    // "a/b/c" splits into "a" and "b/c". Without a slash, find returns npos, first is the whole
    // path and rest is empty.
    std::string_view first = path.substr(0, path.find('/'));
    std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
    for (auto& go : objects_) {
        if (!go->live_ || !go->activeInHierarchy_ || go->pendingDestroy_) continue;
        // A plain name matches an object at any depth, while a path has to begin at a root. If a
        // root has the right name but lacks the rest of the path, the search goes on to the next
        // root of that name.
        if (rest.empty()) {
            if (go->name == path) return go.get();
        } else if (!go->transform().parent() && go->name == first) {
            if (Transform* t = go->transform().Find(rest); t && t->gameObject().activeInHierarchy())
                return &t->gameObject();
        }
    }
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& go : objects_)
        if (go->live_ && go->activeInHierarchy_ && go->tag == tag) out.push_back(go.get());
    return out;
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (auto& go : objects_)
        if (go->live_ && !go->transform().parent() && go->alive()) out.push_back(go.get());
    return out;
}

void World::DontDestroyOnLoad(GameObject& go) {
    // The flag goes on the root because unloadScene looks at roots only; keeping one child
    // therefore keeps its whole tree.
    Transform* r = go.transform().root();
    r->gameObject().keepAcrossLoads_ = true;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    GameObject* copy = TypeRegistry::instance().cloneTree(*this, original, parent);
    if (copy) bringToLife({copy});
    return copy;
}

GameObject* World::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    GameObject* copy = TypeRegistry::instance().cloneTree(*this, original, parent);
    if (!copy) return nullptr;
    // The pose is set while the copy is still dormant, so its Awake and OnEnable already see the
    // final position and rotation.
    copy->transform().setPosition(position);
    copy->transform().setRotation(rotation);
    bringToLife({copy});
    return copy;
}

// Only queues the request: the object stays alive until processDestruction runs, so code later in
// the same phase can still use it. Delays count in scaled game time, and runTimedCalls moves the
// request on once it is due.
void World::Destroy(GameObject* go, float delay) {
    if (!go || !go->alive()) return;
    if (delay > 0) {
        delayedDestroys_.push_back({Ref<Object>(go), time_.time + delay});
        return;
    }
    pendingDestroy_.push_back(Ref<Object>(go));
}

void World::Destroy(Component* c, float delay) {
    if (!c || !c->alive()) return;
    if (delay > 0) {
        delayedDestroys_.push_back({Ref<Object>(c), time_.time + delay});
        return;
    }
    pendingDestroy_.push_back(Ref<Object>(c));
}

// ---------------------------------------------------------------- lifecycle

void World::wakeComponent(Component& c) {
    if (c.destroyed_) return;
    if (!c.awoken_) {
        // Set before the call, so that an Awake which switches objects on or off can't lead to a
        // second Awake of the same component.
        c.awoken_ = true;
        c.Awake();
    }
    // Every condition is tested after Awake, because Awake may have disabled or destroyed the
    // component or switched its object off.
    if (c.enabled_ && !c.enableCalled_ && c.owner_->activeInHierarchy_ && !c.destroyed_) {
        c.enableCalled_ = true;
        c.OnEnable();
    }
    // A disabled component is queued as well; runStarts carries it over until it is enabled. It
    // may be queued twice when it is switched off and on before its Start, and the started_ test
    // there drops the second entry.
    if (!c.started_) pendingStart_.push_back(&c);
}

void World::activationChanged(const std::vector<GameObject*>& on, const std::vector<GameObject*>& off) {
    for (GameObject* g : off) {
        // Deactivation stops the object's routines for good.
        for (auto& c : g->components_) {
            stopRoutinesOf(*c);
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        }
    }
    // All wakes and enables of one activation finish before any start.
    for (GameObject* g : on) {
        // Goes by index and reads the size each time round, since an Awake may add components to
        // this object. One already woken that way passes through wakeComponent again without a
        // second Awake or OnEnable.
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            if (!g->activeInHierarchy_) break; // a wake switched the object off again
            wakeComponent(c);
        }
    }
}

void World::componentEnabledChanged(Component& c) {
    ++updateVersion_;
    // While the object is dormant or inactive only the flag changes; the callbacks follow when the
    // object is activated, through wakeComponent.
    if (!c.owner_->live_ || !c.owner_->activeInHierarchy_ || c.destroyed_) return;
    if (c.enabled_ && !c.enableCalled_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        c.enableCalled_ = true;
        c.OnEnable();
        if (!c.started_) pendingStart_.push_back(&c);
    } else if (!c.enabled_ && c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
}

void World::runStarts() {
    if (pendingStart_.empty()) return;
    // Starts may create objects whose starts wait for the next frame. The two lists are kept
    // between frames so that a frame with only waiting components allocates nothing.
    std::vector<Component*>& batch = startBatch_;
    std::vector<Component*>& later = startLater_;
    batch.clear();
    later.clear();
    // The swap leaves pendingStart_ empty to collect what the Starts below create, so the batch
    // can't grow while it is walked.
    batch.swap(pendingStart_);
    for (Component* c : batch) {
        if (!c->alive() || c->destroyed_ || c->started_) continue;
        if (!c->enabled_ || !c->owner_->activeInHierarchy_) {
            later.push_back(c); // starts when it is first enabled and active
            continue;
        }
        c->started_ = true;
        // Having started makes the component due for updates, so the cached lists must be rebuilt.
        // Starts run before the fixed steps, so it can get its first FixedUpdate and Update in
        // this same frame.
        ++updateVersion_;
        c->Start();
    }
    // Components queued during this pass come first, then those still waiting to be enabled.
    pendingStart_.insert(pendingStart_.end(), later.begin(), later.end());
}

void World::callUpdate(UpdatePhase phase) {
    // By index and up to the count at the start: components added meanwhile wait for the next pass.
    const std::size_t k = static_cast<std::size_t>(phase);
    const std::vector<Component*>& list = updaters_[k];
    const size_t n = list.size();
    auto due = [](const Component* c) {
        return !c->destroyed_ && c->started_ && c->enabled_ && c->owner_->activeInHierarchy_;
    };
    auto call = [phase](Component* c) {
        switch (phase) {
        case UpdatePhase::FixedUpdate:
            c->FixedUpdate();
            break;
        case UpdatePhase::Update:
            c->Update();
            break;
        case UpdatePhase::LateUpdate:
            c->LateUpdate();
            break;
        }
    };
    DueList& d = due_[k];
    // The positions that were due are kept from pass to pass and rebuilt only when updateVersion_
    // has moved, which spares a walk over components that are switched off.
    if (d.version != updateVersion_) {
        d.at.clear();
        for (size_t i = 0; i < n; ++i)
            if (due(list[i])) d.at.push_back(static_cast<std::uint32_t>(i));
        d.version = updateVersion_;
    }
    // The positions not listed were not due, and nothing since could have made them due: the
    // same components get the call, in the same order, as a walk over every position.
    size_t rest = n;
    for (const std::uint32_t i : d.at) {
        Component* c = list[i];
        // Checked again because an earlier call in this pass may have disabled or destroyed this
        // component.
        if (due(c)) call(c);
        if (d.version != updateVersion_) {
            // With positions 1 and 4 listed, suppose the call at 1 enables the started component
            // at 3. The version moves, rest becomes 2, and the loop below checks 2, 3 and 4 and
            // calls 3 and 4.
            rest = i + 1; // something changed: every later position is looked at again
            break;
        }
    }
    for (size_t i = rest; i < n; ++i) {
        Component* c = list[i];
        if (due(c)) call(c);
    }
}

void World::runFixedSteps() {
    const double fixedDt = time_.fixedDeltaTime;
    // Steps until fixed time has caught up with game time; the remainder carries over. With a step
    // of 0.02, fixedTime 0 and time 0.05 there are two steps, and 0.01 is left for the next frame.
    // The small tolerance keeps rounding in the sums from pushing a step that is exactly due into
    // the next frame.
    while (time_.fixedTime + fixedDt <= time_.time + 1e-9) {
        time_.fixedTime += fixedDt;
        ++time_.fixedStepCount;
        time_.inFixedStep = true;
        callUpdate(UpdatePhase::FixedUpdate);
        if (physics_) {
            physics_->step(static_cast<float>(fixedDt));
            physics_->dispatchEvents();
        }
        resumeRoutines(WaitKind::FixedUpdate);
        time_.inFixedStep = false;
        // Destruction runs after each step, so an object destroyed in one step takes no part in
        // the next step of the same frame.
        processDestruction();
    }
}

// ---------------------------------------------------------------- routines and timed calls

RoutineId World::startRoutine(Component& owner, Routine r) {
    if (!owner.owner_->activeInHierarchy_ || owner.destroyed_) {
        log::error("Coroutine couldn't be started because the the game object '" + owner.owner_->name +
                   "' is inactive!");
        return {};
    }
    // From here the handle is owned by this function and then by the entry, so it must be
    // destroyed by hand: below if the routine finishes at once, otherwise in collectGarbage.
    Routine::Handle h = r.release();
    if (!h) return {};
    RoutineId id{nextRoutineId_++};
    // Runs at once up to its first wait.
    h.resume();
    if (h.done()) {
        h.destroy();
        // The id of a routine that has already finished matches no entry, so stopping it later has
        // no effect on other routines.
        return id;
    }
    RoutineEntry e;
    e.owner = &owner;
    e.ownerRef = Ref<Component>(&owner);
    e.handle = h;
    e.id = id.value;
    // A routine started in Update of frame 10 isn't due in the routine pass of that frame, since
    // 10 > 10 fails; it resumes in frame 11.
    e.yieldFrame = time_.frameCount;
    e.yieldFixedStep = time_.fixedStepCount;
    e.wakeTime = time_.time + h.promise().seconds;
    routines_.push_back(std::move(e));
    return id;
}

void World::stopRoutine(RoutineId id) {
    for (auto& e : routines_)
        if (e.id == id.value) e.dead = true;
    garbage_ = true;
}

void World::stopRoutinesOf(const Component& owner) {
    for (auto& e : routines_)
        if (e.owner == &owner) e.dead = true;
    garbage_ = true;
}

std::size_t World::routineCount() const {
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return !e.dead; }));
}

// Resumes the routines that wait for this kind and are due. Each entry is visited at most once and
// the count is fixed at the start, so a routine that waits for the same kind again, or one started
// meanwhile, has to wait for a later pass.
void World::resumeRoutines(WaitKind kind) {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        // Index access: resuming may start new routines and grow the vector.
        if (routines_[i].dead) continue;
        if (!routines_[i].ownerRef) {
            routines_[i].dead = true;
            continue;
        }
        auto& pr = routines_[i].handle.promise();
        if (pr.wait != kind) continue;
        bool due = false;
        switch (kind) {
        case WaitKind::NextFrame:
            due = time_.frameCount > routines_[i].yieldFrame;
            break;
        case WaitKind::Seconds:
            // The frame test makes even a wait of 0 seconds last until the next frame: a routine
            // that reaches one during the NextFrame pass isn't picked up by the Seconds pass right
            // after it.
            due = time_.frameCount > routines_[i].yieldFrame && time_.time + 1e-9 >= routines_[i].wakeTime;
            break;
        case WaitKind::FixedUpdate:
            due = time_.fixedStepCount > routines_[i].yieldFixedStep;
            break;
        case WaitKind::EndOfFrame:
            due = true;
            break;
        default:
            break;
        }
        if (!due) continue;
        // The handle is copied and the entry is looked up again after the resume, since routines_
        // may have moved. The promise lives in the coroutine's own frame, so pr doesn't depend on
        // the vector.
        Routine::Handle h = routines_[i].handle;
        pr.wait = WaitKind::None;
        h.resume();
        RoutineEntry& e = routines_[i];
        if (h.done()) {
            e.dead = true;
            garbage_ = true;
        } else {
            e.yieldFrame = time_.frameCount;
            e.yieldFixedStep = time_.fixedStepCount;
            e.wakeTime = time_.time + h.promise().seconds;
        }
    }
}

void World::addTimedCall(Component& owner, std::string name, std::function<void()> fn, float delay,
                         float rate) {
    TimedCall t;
    t.owner = &owner;
    t.ownerRef = Ref<Component>(&owner);
    t.name = std::move(name);
    t.fn = std::move(fn);
    // A negative delay counts as 0.
    t.next = time_.time + std::max(0.0f, delay);
    t.rate = rate;
    timedCalls_.push_back(std::move(t));
}

void World::cancelTimedCalls(const Component& owner, std::string_view name, bool all) {
    for (auto& t : timedCalls_)
        if (t.owner == &owner && (all || t.name == name)) t.dead = true;
    garbage_ = true;
}

bool World::hasTimedCall(const Component& owner, std::string_view name, bool any) const {
    for (auto& t : timedCalls_)
        if (!t.dead && t.owner == &owner && t.ownerRef && (any || t.name == name)) return true;
    return false;
}

void World::runTimedCalls() {
    const size_t n = timedCalls_.size();
    for (size_t i = 0; i < n; ++i) {
        if (timedCalls_[i].dead) continue;
        // The Ref is tested first, so the raw owner pointer is followed only while the component
        // exists.
        if (!timedCalls_[i].ownerRef || timedCalls_[i].owner->destroyed_) {
            timedCalls_[i].dead = true;
            garbage_ = true;
            continue;
        }
        // A long frame can owe a repeating call several times; catch up, but boundedly.
        for (int guard = 0; guard < 64 && !timedCalls_[i].dead && time_.time + 1e-9 >= timedCalls_[i].next;
             ++guard) {
            std::function<void()> fn = timedCalls_[i].fn; // the call may add timed calls
            // The schedule is updated before the call runs, so the callback can cancel its own
            // repetition, and a one-shot call no longer counts as pending while it runs. Adding
            // the rate to next, not to the current time, keeps late frames from shifting the
            // rhythm.
            if (timedCalls_[i].rate > 0) {
                timedCalls_[i].next += timedCalls_[i].rate;
            } else {
                timedCalls_[i].dead = true;
                garbage_ = true;
            }
            fn();
        }
    }
    for (size_t i = 0; i < delayedDestroys_.size();) {
        if (time_.time + 1e-9 >= delayedDestroys_[i].when) {
            if (Object* o = delayedDestroys_[i].target.get()) pendingDestroy_.push_back(Ref<Object>(o));
            // The index stays where it is, since the following request has moved into this place.
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

// ---------------------------------------------------------------- destruction

void World::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
    // Set before OnDestroy, so a callback that leads back here for the same component returns at
    // the top.
    c.destroyed_ = true;
    c.owner_->forgetLookups();
    findablesChanged();
    // OnDestroy is only for components that had their Awake; one on an object that never became
    // active goes without it.
    if (c.awoken_) c.OnDestroy();
    stopRoutinesOf(c);
    cancelTimedCalls(c, {}, true);
    c.markDead();
    garbage_ = true;
    deadObjects_ = true;
}

void World::destroyNow(GameObject& go) {
    if (!go.alive()) return;
    go.pendingDestroy_ = true;
    // The whole subtree leaves: disable first, then the destroy callbacks.
    std::vector<GameObject*> tree;
    std::vector<GameObject*> stack{&go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        tree.push_back(g);
        for (Transform* ch : g->transform().children())
            stack.push_back(&ch->gameObject());
    }
    // Every OnDisable in the subtree comes before the first OnDestroy, so a component being
    // disabled can still reach the rest of the tree before any of it is marked destroyed.
    for (GameObject* g : tree) {
        g->pendingDestroy_ = true;
        for (auto& c : g->components_) {
            stopRoutinesOf(*c);
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        }
    }
    findablesChanged();
    for (GameObject* g : tree) {
        g->activeInHierarchy_ = false;
        for (auto& c : g->components_) {
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            g->forgetLookups();
            if (c->awoken_) c->OnDestroy();
            cancelTimedCalls(*c, {}, true);
            c->markDead();
        }
    }
    // Only the top object is unhooked from its parent. Links inside the subtree stay, as all of it
    // is removed together.
    if (Transform* p = go.transform().parent()) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &go.transform()), sib.end());
        go.transform().parent_ = nullptr;
        go.transform().changed(0xff);
    }
    for (GameObject* g : tree)
        g->markDead();
    garbage_ = true;
    deadObjects_ = true;
}

void World::processDestruction() {
    // Destroy callbacks may ask for more destruction. Those requests go into the emptied queue and
    // are handled by another round, so none raised here is left for the next frame.
    while (!pendingDestroy_.empty()) {
        std::vector<Ref<Object>> batch;
        batch.swap(pendingDestroy_);
        for (auto& r : batch) {
            Object* o = r.get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                destroyNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o))
                destroyComponentNow(*c);
        }
    }
    if (garbage_) collectGarbage();
}

void World::collectGarbage() {
    // Cleared first: destroying a coroutine runs the destructors of its locals, and if one of them
    // leaves something new to sweep, the flag set then must survive.
    garbage_ = false;
    std::erase_if(routines_, [](RoutineEntry& e) {
        if (e.dead || !e.ownerRef) {
            if (e.handle) e.handle.destroy();
            return true;
        }
        return false;
    });
    std::erase_if(timedCalls_, [](const TimedCall& t) { return t.dead || !t.ownerRef; });
    // A finished routine or timed call (many a frame) leaves every object and component alive:
    // the lists of those are swept only after something was destroyed.
    if (!deadObjects_) return;
    deadObjects_ = false;
    // The lists of raw pointers are swept before the owning lists below, because alive() is read
    // through those pointers and would touch freed memory the other way round.
    std::erase_if(components_, [](Component* c) { return !c->alive(); });
    for (auto& list : updaters_)
        std::erase_if(list, [](Component* c) { return !c->alive(); });
    ++updateVersion_; // the positions moved
    std::erase_if(pendingStart_, [](Component* c) { return !c->alive(); });
    for (auto& go : objects_) {
        if (!go->alive()) continue;
        // Frees dead components of objects that live on; a dead object takes its components with
        // it in the next step.
        std::erase_if(go->components_, [](const std::unique_ptr<Component>& c) { return !c->alive(); });
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& g) { return !g->alive(); });
}

void World::unloadScene() {
    // Collected first because destroy callbacks may create objects, and growing objects_ would
    // invalidate the loop over it.
    std::vector<GameObject*> doomed;
    for (auto& go : objects_)
        if (go->alive() && !go->transform().parent() && !go->keepAcrossLoads_) doomed.push_back(go.get());
    for (GameObject* g : doomed)
        destroyNow(*g);
    pendingDestroy_.clear();
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const DelayedDestroy& d) { return !d.target; }),
                           delayedDestroys_.end());
    deadObjects_ = true;
    // Sweeps at once, so the destroyed objects are already freed on return and plain pointers to
    // them are no longer valid.
    collectGarbage();
}

void World::setPendingSceneLoad(std::function<void()> apply) {
    // There is one slot: a second request before the next frame replaces the first.
    pendingLoad_ = std::move(apply);
}

// ---------------------------------------------------------------- the frame

void World::runFrame(double realDt) {
    assert(realDt >= 0 && "frame time must not be negative");
    const auto frameStart =
        profileFrames ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    // The first frame always covers exactly one fixed step, so physics and fixed
    // updates start on frame 1 whatever the clock said.
    if (time_.frameCount == 0) realDt = time_.fixedDeltaTime;
    // Keeps the cap at one fixed step or more; otherwise the first frame's time could be cut below
    // the step it has to cover.
    if (time_.maximumDeltaTime < time_.fixedDeltaTime) time_.maximumDeltaTime = time_.fixedDeltaTime;
    time_.unscaledDeltaTime = static_cast<float>(realDt);
    time_.realtimeSinceStartup += realDt;
    // The cap applies after scaling. A stall of 2 seconds at scale 1 advances the game by a third
    // of a second under the default cap, while unscaledDeltaTime and realtimeSinceStartup take the
    // full 2.
    time_.deltaTime = std::min(static_cast<float>(realDt) * time_.timeScale, time_.maximumDeltaTime);
    time_.time += time_.deltaTime;
    time_.frameCount += 1;
    log::setFrame(time_.frameCount);
    forEachSystem([this](IFrameSystem& s) { s.frameStart(*this); });

    {
        PhaseTimer t(profile_, FramePhase::SceneLoad, profileFrames);
        if (pendingLoad_) {
            // Moved out and cleared before it runs, so the load itself may queue another one,
            // which then waits for the next frame.
            auto apply = std::move(pendingLoad_);
            pendingLoad_ = nullptr;
            apply();
        }
    }
    {
        PhaseTimer t(profile_, FramePhase::Starts, profileFrames);
        runStarts();
    }
    {
        PhaseTimer t(profile_, FramePhase::FixedSteps, profileFrames);
        runFixedSteps();
    }
    {
        PhaseTimer t(profile_, FramePhase::Update, profileFrames);
        callUpdate(UpdatePhase::Update);
    }
    {
        PhaseTimer t(profile_, FramePhase::Routines, profileFrames);
        resumeRoutines(WaitKind::NextFrame);
        resumeRoutines(WaitKind::Seconds);
        runTimedCalls();
    }
    {
        PhaseTimer t(profile_, FramePhase::LateUpdate, profileFrames);
        callUpdate(UpdatePhase::LateUpdate);
    }
    {
        PhaseTimer t(profile_, FramePhase::Destruction, profileFrames);
        processDestruction();
    }
    forEachSystem([this](IFrameSystem& s) { s.afterUpdate(*this); });
    {
        PhaseTimer t(profile_, FramePhase::Render, profileFrames);
        forEachSystem([this](IFrameSystem& s) { s.render(*this); });
    }
    // This frame's destruction has already run, so anything these routines or the frameEnd hooks
    // destroy is only queued and goes in the next frame.
    resumeRoutines(WaitKind::EndOfFrame);
    forEachSystem([this](IFrameSystem& s) { s.frameEnd(*this); });
    input_->endFrame();
    {
        PhaseTimer t(profile_, FramePhase::StoreFlush, profileFrames);
        prefs_->tick();
    }
    if (profileFrames)
        profile_.totalMicros =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - frameStart).count();
}

} // namespace rl
