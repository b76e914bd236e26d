#include "world/points/on_patient_active.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

void OnPatientActive::Start() {
    if (GameObject* cam = MyCamera.get()) cam->SetActive(true);
    if (GameObject* cam = MainCam.get()) cam->SetActive(false);
}

void OnPatientActive::OnTriggerEnter(Collider& other) {
    log::info("tt");
    if (other.gameObject().name != "BikeCollider") return;
    // The riding camera goes on before the scene camera goes off, so a view is never left without one.
    if (GameObject* cam = MainCam.get()) cam->SetActive(true);
    if (GameObject* cam = MyCamera.get()) cam->SetActive(false);
    if (GameObject* seated = PatientInSittingPos.get()) seated->SetActive(true);
    gameObject().SetActive(false);
}

static const Registrar<OnPatientActive> reg("OnPatientActive", [](TypeBuilder<OnPatientActive>& t) {
    t.field("PatientInSittingPos", &OnPatientActive::PatientInSittingPos);
    t.field("MyCamera", &OnPatientActive::MyCamera);
    t.field("MainCam", &OnPatientActive::MainCam);
});

} // namespace rl
