#pragma once
// The running game: every object, the clock, the frame loop and the services components call.
//
// World::runFrame is the frame, phase by phase (see runFrame in world.cpp): input edges, pending
// scene load, starts, fixed steps (fixed update, physics, trigger and contact dispatch), update,
// routines and timed calls, late update, destruction, render, end-of-frame routines, store flush.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace rl {

class GameObject;
class Component;
class Transform;
class PrefStore;
class InputState;
class World;

struct TimeState {
    double time = 0;      // scaled game time of this frame
    double fixedTime = 0; // game time of the last fixed step
    float deltaTime = 0;  // scaled, capped
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1;
    double levelLoadTime = 0;
    double realtimeSinceStartup = 0;
    std::uint64_t frameCount = 0;
    std::uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

// Physics (or anything else) stepped once per fixed step; implemented by the physics module.
class IFixedStepSystem {
public:
    virtual ~IFixedStepSystem() = default;
    virtual void step(float dt) = 0;
    virtual void dispatchEvents() = 0; // trigger callbacks, then contact callbacks
};

// Frame-level hooks of the backends (renderer, audio, ad networks, scene manager...).
class IFrameSystem {
public:
    virtual ~IFrameSystem() = default;
    virtual void frameStart(World&) {}  // after the clock advanced, before the scene load
    virtual void afterUpdate(World&) {} // after late update and destruction
    virtual void render(World&) {}
    virtual void frameEnd(World&) {}
};

enum class FramePhase : std::uint8_t {
    SceneLoad,
    Starts,
    FixedSteps,
    Update,
    Routines,
    LateUpdate,
    Destruction,
    Render,
    StoreFlush,
    Count
};
struct FrameProfile {
    std::array<double, static_cast<size_t>(FramePhase::Count)> micros{}; // last frame, per phase
    double totalMicros = 0;
    static const char* phaseName(FramePhase p);
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that static facades (Time, PlayerPrefs, Input) talk to.
    static World* current();
    void makeCurrent();

    // Objects. Created objects are live at once (awake, enabled) unless created dormant, which
    // loaders use to build a whole tree before bringing it to life in one go.
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    GameObject& CreateDormant(std::string name, Transform* parent = nullptr);
    void bringToLife(const std::vector<GameObject*>& roots);
    // A deep copy of a live or dormant object tree, through the type registry's fields. References
    // inside the copied tree point into the copy.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    void Destroy(GameObject* go, float delay = 0);
    void Destroy(Component* c, float delay = 0);
    void DontDestroyOnLoad(GameObject& go);

    // Scene-wide searches, in creation order. Renderers, the UI and the game ask for the same types
    // every frame: each type's answer is kept until a component or an object's activity changes.
    template <class T> T* FindObjectOfType() const {
        const std::vector<Component*>& hits = findAll(typeid(T), &isA<T>);
        return hits.empty() ? nullptr : dynamic_cast<T*>(hits.front());
    }
    template <class T> std::vector<T*> FindObjectsOfType() const {
        const std::vector<Component*>& hits = findAll(typeid(T), &isA<T>);
        std::vector<T*> out;
        out.reserve(hits.size());
        for (Component* c : hits)
            out.push_back(dynamic_cast<T*>(c));
        return out;
    }
    // All findable components whose registered type is `typeName`.
    [[nodiscard]] Component* FindComponentByTypeName(std::string_view typeName) const;
    // An active object by name, or by path "a/b/c" from a root.
    [[nodiscard]] GameObject* Find(std::string_view nameOrPath) const;
    [[nodiscard]] std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    [[nodiscard]] std::vector<GameObject*> roots() const; // live roots, in creation order
    [[nodiscard]] std::size_t objectCount() const { return objects_.size(); }

    // Scene changes: destroys every object not kept across loads, at once.
    void unloadScene();
    // Scene loaders queue their work here; it runs at the start of the next frame.
    void setPendingSceneLoad(std::function<void()> apply);
    [[nodiscard]] bool hasPendingSceneLoad() const { return static_cast<bool>(pendingLoad_); }
    void markLevelLoaded() { time_.levelLoadTime = time_.time; }

    // The clock.
    [[nodiscard]] TimeState& time() { return time_; }
    [[nodiscard]] const TimeState& time() const { return time_; }
    void setTimeScale(float s);

    // One frame of `realDt` seconds of wall time (0 on the very first frame means one fixed step).
    void runFrame(double realDt);
    [[nodiscard]] const FrameProfile& profile() const { return profile_; }

    // Services.
    PrefStore& prefs() { return *prefs_; }
    void setPrefs(std::shared_ptr<PrefStore> p);
    // The store itself, to put it back after running on another for a while (the demo).
    [[nodiscard]] const std::shared_ptr<PrefStore>& sharedPrefs() const { return prefs_; }
    InputState& input() { return *input_; }
    void setPhysics(IFixedStepSystem* p) { physics_ = p; }
    [[nodiscard]] IFixedStepSystem* physics() const { return physics_; }
    void addSystem(IFrameSystem* s);
    void removeSystem(IFrameSystem* s);
    // Per-world services (physics world, asset store, audio state...), created on first use and
    // destroyed after every object.
    // Asked for on every physics query and sound: found through a small table indexed by a number
    // each service type draws once, before the map by type.
    template <class T> T& service() {
        const std::size_t id = serviceId<T>();
        if (id < serviceTable_.size() && serviceTable_[id]) return *static_cast<T*>(serviceTable_[id]);
        auto& slot = services_[typeid(T)];
        if (!slot) slot = std::make_shared<T>(*this);
        remember(id, slot.get());
        return *static_cast<T*>(slot.get());
    }
    template <class T> T* findService() const {
        const std::size_t id = serviceId<T>();
        if (id < serviceTable_.size() && serviceTable_[id]) return static_cast<T*>(serviceTable_[id]);
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    bool headless = true;
    bool quitRequested = false;
    // Time each frame's phases into profile() (the debug overlay shows them). Twenty clock reads a
    // frame: runs that nobody watches switch it off.
    bool profileFrames = true;

    // Routines and timed calls (used through Component).
    RoutineId startRoutine(Component& owner, Routine r);
    void stopRoutine(RoutineId id);
    void stopRoutinesOf(const Component& owner);
    void addTimedCall(Component& owner, std::string name, std::function<void()> fn, float delay, float rate);
    void cancelTimedCalls(const Component& owner, std::string_view name, bool all);
    [[nodiscard]] bool hasTimedCall(const Component& owner, std::string_view name, bool any) const;
    [[nodiscard]] std::size_t routineCount() const;

    // Used by GameObject and Component.
    void registerComponent(Component& c);
    void activationChanged(const std::vector<GameObject*>& turnedOn,
                           const std::vector<GameObject*>& turnedOff);
    void componentEnabledChanged(Component& c);
    void wakeComponent(Component& c);

    // Class-wide resets between independent runs in one process (tests).
    static void addStaticReset(std::function<void()> fn);
    static void resetStatics();

private:
    friend class GameObject; // tells the searches when an object's activity changes
    static bool findable(const Component* c);
    template <class T> static bool isA(Component* c) { return dynamic_cast<T*>(c) != nullptr; }
    const std::vector<Component*>& findAll(std::type_index type, bool (*matches)(Component*)) const;
    void findablesChanged() {
        ++findVersion_;
        ++updateVersion_;
    }
    struct FoundList {
        std::uint64_t version = 0;
        std::vector<Component*> hits;
    };
    mutable std::unordered_map<std::type_index, FoundList> found_;
    std::uint64_t findVersion_ = 1;
    // The per-frame callbacks, in the order of TypeInfo::updateMask's bits; also the index into
    // updaters_.
    enum class UpdatePhase : std::uint8_t { FixedUpdate, Update, LateUpdate };
    void runStarts();
    void runFixedSteps();
    void callUpdate(UpdatePhase phase);
    // Most components with an update sit on objects that are switched off (the levels not being
    // played, closed panels): each pass walks the positions in updaters_ that were due when the
    // list last changed, and falls back to walking every one from where it is as soon as
    // something that could make another due changes during the pass (updateVersion_).
    struct DueList {
        std::uint64_t version = 0;
        std::vector<std::uint32_t> at;
    };
    DueList due_[3];
    // Bumped by whatever can make a component due for its updates (an object switched on or made
    // live, a component added, enabled or started) and when the lists are swept.
    std::uint64_t updateVersion_ = 1;
    void resumeRoutines(WaitKind kind);
    void runTimedCalls();
    void processDestruction();
    void destroyNow(GameObject& go);
    void destroyComponentNow(Component& c);
    void collectGarbage();

    struct RoutineEntry;
    struct TimedCall;
    struct DelayedDestroy;

    // By serviceId<T>(): the service in services_, once made. Emptied when the world goes, before
    // the services (a service going may still look another up).
    std::vector<void*> serviceTable_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_; // destroyed last
    static std::size_t nextServiceId();
    template <class T> static std::size_t serviceId() {
        static const std::size_t id = nextServiceId();
        return id;
    }
    void remember(std::size_t id, void* service) {
        if (serviceTable_.size() <= id) serviceTable_.resize(id + 1, nullptr);
        serviceTable_[id] = service;
    }
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    std::vector<Component*> updaters_[3]; // by UpdatePhase: who has one
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_, startLater_; // runStarts' working lists
    std::vector<RoutineEntry> routines_;
    std::vector<TimedCall> timedCalls_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Ref<Object>> pendingDestroy_;
    template <class F> void forEachSystem(F&& f);
    std::vector<IFrameSystem*> systems_;
    std::function<void()> pendingLoad_;
    std::shared_ptr<PrefStore> prefs_;
    std::unique_ptr<InputState> input_;
    IFixedStepSystem* physics_ = nullptr;
    TimeState time_;
    FrameProfile profile_;
    std::uint64_t nextRoutineId_ = 1;
    bool garbage_ = false;     // something to sweep: a routine, a timed call or more
    bool deadObjects_ = false; // an object or component was destroyed since the last sweep
};

} // namespace rl
