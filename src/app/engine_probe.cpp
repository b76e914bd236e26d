/*
 * Records what the engine does to a component, so that its behaviour can be read back from plain
 * fields and the log. The registrars publish the fields and methods by name; the methods let a
 * caller trigger engine operations such as scene loads, and the callbacks count themselves and
 * copy input, time and position. Most readings are overwritten on every Update, while the counters
 * accumulate. Two static counters are shared by all probes.
 */
#include "app/engine_probe.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/scene/scene_manager.hpp"

namespace rl {

// Probes currently alive: Awake adds one and OnDestroy takes it away. Being static, it carries
// over from one scene to the next.
int EngineProbe::instances = 0;
int EngineProbe::resets = 0;

namespace {
// Registrars in one source file run from top to bottom before main, so the record type is known by
// the time EngineProbe registers its fields of that type.
const Registrar<ProbeRecord> regRecord("ProbeRecord", [](TypeBuilder<ProbeRecord>& t) {
    t.field("count", &ProbeRecord::count);
    t.field("weight", &ProbeRecord::weight);
    t.field("target", &ProbeRecord::target);
    t.field("values", &ProbeRecord::values);
});

// The names are plain strings, separate from the members they point to, so renaming a member does
// not change the name it is found under. Counters and readings that the probe takes itself are
// registered with kept, shared ones with staticField.
const Registrar<EngineProbe> reg("EngineProbe", [](TypeBuilder<EngineProbe>& t) {
    t.field("number", &EngineProbe::number);
    t.field("amount", &EngineProbe::amount);
    t.field("flag", &EngineProbe::flag);
    t.field("label", &EngineProbe::label);
    t.field("point", &EngineProbe::point);
    t.field("offset", &EngineProbe::offset);
    t.field("turn", &EngineProbe::turn);
    t.field("tint", &EngineProbe::tint);
    t.field("mode", &EngineProbe::mode, {"Idle", "Busy", "Done"});
    t.field("other", &EngineProbe::other);
    t.field("peer", &EngineProbe::peer);
    t.field("prefab", &EngineProbe::prefab);
    t.field("record", &EngineProbe::record);
    t.field("numbers", &EngineProbe::numbers);
    t.field("records", &EngineProbe::records);
    t.field("targets", &EngineProbe::targets);
    t.field("onPing", &EngineProbe::onPing);
    t.kept("awakeCount", &EngineProbe::awakeCount);
    t.kept("startCount", &EngineProbe::startCount);
    t.kept("updateCount", &EngineProbe::updateCount);
    t.kept("pings", &EngineProbe::pings);
    t.kept("lastTimeSinceLoad", &EngineProbe::lastTimeSinceLoad);
    t.kept("instancesAtAwake", &EngineProbe::instancesAtAwake);
    t.kept("loadProgress", &EngineProbe::loadProgress);
    t.kept("loadDone", &EngineProbe::loadDone);
    t.kept("horizontal", &EngineProbe::horizontal);
    t.kept("spaceDowns", &EngineProbe::spaceDowns);
    t.kept("spaceUps", &EngineProbe::spaceUps);
    t.kept("touchCount", &EngineProbe::touchCount);
    t.kept("touchPosition", &EngineProbe::touchPosition);
    t.kept("touchPhase", &EngineProbe::touchPhase);
    t.kept("mouseHeld", &EngineProbe::mouseHeld);
    t.kept("mousePosition", &EngineProbe::mousePosition);
    t.kept("screenSize", &EngineProbe::screenSize);
    t.kept("lastDelta", &EngineProbe::lastDelta);
    t.kept("lastUnscaledDelta", &EngineProbe::lastUnscaledDelta);
    t.kept("worldPosition", &EngineProbe::worldPosition);
    t.kept("triggerEnters", &EngineProbe::triggerEnters);
    t.staticField("instances", &EngineProbe::instances);
    t.staticField("resets", &EngineProbe::resets);
    t.method("Ping", &EngineProbe::Ping);
    t.method("Add", &EngineProbe::Add);
    t.method("Scale", &EngineProbe::Scale);
    t.method("SetFlag", &EngineProbe::SetFlag);
    t.method("SetLabel", &EngineProbe::SetLabel);
    t.method("KeepAcrossLoads", &EngineProbe::KeepAcrossLoads);
    t.method("LoadScene", &EngineProbe::LoadScene);
    t.method("SpawnPrefab", &EngineProbe::SpawnPrefab);
    t.method("LoadAsync", &EngineProbe::LoadAsync);
    t.method("HoldActivation", &EngineProbe::HoldActivation);
    t.method("ReloadScene", &EngineProbe::ReloadScene);
    t.method("SetTimeScale", &EngineProbe::SetTimeScale);
    t.staticMethod("ResetAll", &EngineProbe::ResetAll);
});
} // namespace

void EngineProbe::Ping() {
    // Counted before the bindings are invoked, so a listener that reads pings already sees this
    // one.
    ++pings;
    log::info("probe " + name() + " ping " + std::to_string(pings));
    invokeBindings(onPing);
}
void EngineProbe::Add(int n) {
    number += n;
}
void EngineProbe::Scale(float f) {
    // Multiplies in place, so calls compound: scaling by 0.5 twice leaves a quarter of the amount.
    amount *= f;
}
void EngineProbe::SetFlag(bool on) {
    flag = on;
}
void EngineProbe::SetLabel(std::string text) {
    label = std::move(text);
}
void EngineProbe::KeepAcrossLoads() {
    // Applies to the whole game object, so this probe keeps its counters and its load_ handle when
    // another scene comes in.
    world().DontDestroyOnLoad(gameObject());
}
void EngineProbe::LoadScene(std::string sceneName) {
    SceneManager::of(world()).LoadScene(sceneName);
}
void EngineProbe::LoadAsync(std::string sceneName) {
    load_ = SceneManager::of(world()).LoadSceneAsync(sceneName);
    // Both readings are taken at once, so they describe the new load before the next Update
    // refreshes them. A second call replaces load_, and from then on only the newer load is
    // followed.
    loadProgress = load_->progress();
    loadDone = load_->isDone();
}
void EngineProbe::HoldActivation(bool hold) {
    // The flag is the opposite of the argument: true holds the scene back, false lets it in.
    // Without an earlier LoadAsync nothing happens.
    if (load_) load_->allowSceneActivation = !hold;
}
void EngineProbe::SetTimeScale(float scale) {
    // Its effect shows in Update, where lastDelta follows the scale and lastUnscaledDelta does
    // not.
    Time::setTimeScale(scale);
}
void EngineProbe::ReloadScene() {
    SceneManager::of(world()).ReloadActiveScene();
}
void EngineProbe::SpawnPrefab() {
    // Without a prefab assigned this does nothing. The new object is not remembered here.
    if (prefab) prefab->instantiate(world());
}
// Only counts its own calls; it leaves instances and the per-probe counters as they are.
void EngineProbe::ResetAll() {
    ++resets;
}

void EngineProbe::Awake() {
    ++awakeCount;
    ++instances;
    // Copied after the increment, so the probe counts itself: the first one alive records 1, the
    // next 2.
    instancesAtAwake = instances;
    log::info("probe " + name() + " awake");
}
void EngineProbe::OnEnable() {
    log::info("probe " + name() + " enable");
}
void EngineProbe::Start() {
    ++startCount;
    // Taken once, in Start, so it stays at the time of this probe's first start while the readings
    // in Update move on.
    lastTimeSinceLoad = Time::timeSinceLevelLoad();
    log::info("probe " + name() + " start");
}
void EngineProbe::Update() {
    ++updateCount;
    const InputState& in = world().input();
    horizontal = in.GetAxis("Horizontal");
    // A key counts as down or up only in the frame where it changes, so these are added up:
    // holding space for many frames adds one to spaceDowns, and letting go adds one to spaceUps.
    spaceDowns += in.GetKeyDown("space") ? 1 : 0;
    spaceUps += in.GetKeyUp("space") ? 1 : 0;
    touchCount = in.touchCount();
    // GetTouch(0) is asked for only when there is a touch. Otherwise the position reads as zero
    // and the phase as -1, which tells no touch apart from a phase numbered 0.
    touchPosition = touchCount > 0 ? in.GetTouch(0).position : Vec2(0, 0);
    touchPhase = touchCount > 0 ? static_cast<int>(in.GetTouch(0).phase) : -1;
    mouseHeld = in.GetMouseButton(0);
    mousePosition = in.mousePosition();
    screenSize = in.screenSize();
    lastDelta = Time::deltaTime();
    lastUnscaledDelta = Time::unscaledDeltaTime();
    worldPosition = transform().position();
    // The handle is kept after the load is done, so the last progress stays readable until another
    // LoadAsync.
    if (load_) {
        loadProgress = load_->progress();
        loadDone = load_->isDone();
    }
}
void EngineProbe::OnDisable() {
    log::info("probe " + name() + " disable");
}
void EngineProbe::OnTriggerEnter(Collider& other) {
    // Counts entries only, so a collider that leaves and comes back is counted again.
    ++triggerEnters;
    log::info("probe " + name() + " trigger enter " + other.name());
}
void EngineProbe::OnDestroy() {
    // Balances the increment in Awake. The values copied into other probes' instancesAtAwake do
    // not change.
    --instances;
    log::info("probe " + name() + " destroy");
}

} // namespace rl
