#pragma once
// The patient pick-up volume: while it waits, its own camera shows the patient; when the bike's
// collider ("BikeCollider") enters, the riding camera comes back, the patient sits on the bike and
// the volume switches itself off (one use).
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class OnPatientActive : public Component {
public:
    Ref<GameObject> PatientInSittingPos;
    Ref<GameObject> MyCamera;
    Ref<GameObject> MainCam;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

} // namespace rl
