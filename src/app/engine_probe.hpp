#pragma once
// A component for the engine's own scene and automation tests (content/scenes/test): it has a field
// of every kind the scene format knows, methods of every argument kind, and it logs its lifecycle
// ("probe NAME awake", "... enable", "... start", "... destroy") so tests can check the order.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/reflect/binding.hpp"

namespace rl {

class Template;
class AsyncOperation;

enum class ProbeMode { Idle, Busy, Done };

struct ProbeRecord {
    int count = 0;
    float weight = 1;
    Ref<GameObject> target;
    std::vector<int> values;
};

class EngineProbe : public Component {
public:
    // Designer fields.
    int number = 0;
    float amount = 0;
    bool flag = false;
    std::string label;
    Vec2 point{0, 0};
    Vec3 offset{0, 0, 0};
    Quat turn{1, 0, 0, 0};
    Color tint{1, 1, 1, 1};
    ProbeMode mode = ProbeMode::Idle;
    Ref<GameObject> other;
    Ref<EngineProbe> peer;
    Ref<Template> prefab;
    ProbeRecord record;
    std::vector<int> numbers;
    std::vector<ProbeRecord> records;
    std::vector<Ref<GameObject>> targets;
    std::vector<EventBinding> onPing;

    // Kept fields.
    int awakeCount = 0;
    int startCount = 0;
    int updateCount = 0;
    int pings = 0;
    float lastTimeSinceLoad = -1;
    int instancesAtAwake = 0; // probes alive when this one woke
    float loadProgress = -1;  // of the load begun with LoadAsync, read every frame
    bool loadDone = false;
    // What the probe saw of input and time in its last update.
    float horizontal = 0;
    int spaceDowns = 0;
    int spaceUps = 0;
    int touchCount = 0;
    Vec2 touchPosition{0, 0};
    int touchPhase = -1;
    bool mouseHeld = false;
    Vec2 mousePosition{0, 0};
    Vec2 screenSize{0, 0};
    float lastDelta = 0;
    float lastUnscaledDelta = 0;
    Vec3 worldPosition{0, 0, 0};
    int triggerEnters = 0;
    static int instances; // live probes
    static int resets;

    void Ping();         // counts, then fires onPing
    void Add(int n);     // number += n
    void Scale(float f); // amount *= f
    void SetFlag(bool on);
    void SetLabel(std::string text);
    void KeepAcrossLoads(); // marks the probe's root to survive scene loads
    void LoadScene(std::string name);
    void LoadAsync(std::string name);
    void HoldActivation(bool hold);
    void ReloadScene();
    void SetTimeScale(float scale);
    void SpawnPrefab();     // a copy of `prefab` at the root of the scene
    static void ResetAll(); // class-wide: resets `resets` counter's partner

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider& other) override;

private:
    std::shared_ptr<AsyncOperation> load_;
};

} // namespace rl
