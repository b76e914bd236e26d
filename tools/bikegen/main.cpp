// redline_bikegen: the game's five motorbikes as template files.
//
//   redline_bikegen CONTENT          writes CONTENT/templates/bike_0.json .. bike_4.json and the
//                                    riding test track CONTENT/scenes/test/TestTrack.json
//   redline_bikegen --check CONTENT  exit 0 when CONTENT holds exactly what would be written
//
// Every bike shares one layout (names below are what the camera, rider and roster refer to) and
// differs in look, size and tuning:
//
//   Bike                      Rigidbody, chassis BoxCollider, BikeControl, SkidMarks (PoliceLight)
//     Body                    the visible body (MainBody); its pivot is the rear tyre's contact
//       AxleFront/WheelFront  suspension part and spinning wheel (SphereCollider for crashes)
//       AxleBack/WheelBack
//       Handlebar             turns with the front steer angle; LeftGrip, RightGrip under it
//       LeftPeg, RightPeg     foot rests
//       Rider                 the rider template, seated; BikeAnimation grips the points above
//       BrakeLight, NitroFlameL, NitroFlameR, frame parts
//     EventPoint              the rider's obstacle probe, ahead of the front wheel
//     Sounds/EngineIdle, EngineLow, EngineHigh, Crash, Nitro, Gear, Click
//     WheelParticleTemplate   (inactive) the surface dust copied onto each wheel
//     CameraViews/Chase, Cockpit, Side
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

// Components run from 0 to 1 and there is no alpha. The few colours that need one, the skid colour
// and the ford's water, are written out as four-element arrays instead.
struct Rgb {
    float r, g, b;
};

// Chooses the set of parts in bodyParts, the height and width of the bars and the height of the
// seat. Police also adds the light bar with its lamps and the PoliceLight component, and Cruiser a
// wider skid mark.
enum class Style { Street, Dirt, Sport, Cruiser, Police };

// The rows of kBikes fill this struct by position, without field names. Adding, removing or moving
// a field shifts the values after it, and between neighbouring floats the compiler does not
// notice, so the struct and the rows have to change together.
struct BikeSpec {
    // For the reader of the table only: makeBike does not write it, and the generated objects are
    // named by index, Bike0 and so on.
    const char* label;
    Style style;
    Rgb body, accent, seat, frame;
    // Besides setting where the axles are, this scales most lengthwise positions of the body
    // parts, the seat, the pegs and the chassis box, so a longer bike is stretched rather than
    // given a gap in the middle.
    float wheelbase; // metres between the axles
    // Used for the look and for the physics: it sizes the tyre mesh and the crash collider, goes
    // to BikeControl as Radius, and enters the height of the wheel centres.
    float radius;    // tyre radius
    // Half of it goes into the height of the wheel centres in makeBike, and the full value is
    // passed on as Distance. Changing it therefore raises or lowers the bike's parts as well as
    // the travel.
    float distance;  // suspension travel
    float mass;
    float bikePower, shiftPower, brakePower;
    float maxSteerAngle, maxTurn, maxWheelie, speedWheelie, slipBrake;
    float springs, dampers, stiffness;
    float shiftUpRPM, shiftDownRPM, idleRPM;
    // Written out as it stands, in order. The first entry is negative in each row, and the length
    // may differ between bikes: Blade has seven entries where the others have six.
    std::vector<float> gears;
    float limitForward, limitBackward;
    float centreY;   // height of the riding centre of mass above the ground
    float wheelMass; // per wheel; light wheels spin up and grip again quickly
};

// The roster, cheapest first (the money chain sells the first four, the points chain all five).
const std::vector<BikeSpec> kBikes = {
    {"Scout",
     Style::Street,
     {0.80f, 0.10f, 0.08f},
     {0.95f, 0.95f, 0.95f},
     {0.12f, 0.12f, 0.12f},
     {0.25f, 0.25f, 0.27f},
     1.40f,
     0.31f,
     0.36f,
     1000,
     120,
     150,
     8000,
     30,
     1.5f,
     40,
     30,
     3,
     35000,
     4000,
     2.0f,
     3200,
     1300,
     700,
     {-10, 9, 6, 4.5f, 3, 2.5f},
     200,
     60,
     0.05f,
     300},
    {"Trail",
     Style::Dirt,
     {0.20f, 0.65f, 0.15f},
     {0.95f, 0.95f, 0.90f},
     {0.10f, 0.10f, 0.10f},
     {0.55f, 0.55f, 0.58f},
     1.46f,
     0.34f,
     0.45f,
     950,
     115,
     145,
     7000,
     34,
     1.6f,
     50,
     36,
     3,
     32000,
     3800,
     2.2f,
     3000,
     1200,
     750,
     {-10, 10, 7, 5, 3.6f, 2.9f},
     180,
     60,
     0.08f,
     280},
    {"Blade",
     Style::Sport,
     {0.10f, 0.25f, 0.80f},
     {1.00f, 0.85f, 0.10f},
     {0.08f, 0.08f, 0.10f},
     {0.20f, 0.20f, 0.22f},
     1.42f,
     0.31f,
     0.34f,
     1050,
     140,
     180,
     9000,
     28,
     1.7f,
     35,
     28,
     3,
     38000,
     4200,
     2.5f,
     3400,
     1400,
     800,
     {-10, 9, 6.2f, 4.6f, 3.4f, 2.6f, 2.1f},
     230,
     60,
     0.04f,
     300},
    {"Brute",
     Style::Cruiser,
     {0.07f, 0.07f, 0.08f},
     {0.80f, 0.80f, 0.85f},
     {0.35f, 0.18f, 0.08f},
     {0.60f, 0.60f, 0.65f},
     1.60f,
     0.34f,
     0.38f,
     1300,
     140,
     170,
     10000,
     26,
     1.2f,
     25,
     20,
     3,
     42000,
     5000,
     1.8f,
     3000,
     1200,
     650,
     {-10, 8.5f, 5.8f, 4.3f, 3, 2.4f},
     190,
     55,
     0.03f,
     360},
    {"Patrol",
     Style::Police,
     {0.95f, 0.95f, 0.97f},
     {0.10f, 0.20f, 0.70f},
     {0.10f, 0.10f, 0.12f},
     {0.25f, 0.25f, 0.28f},
     1.50f,
     0.32f,
     0.36f,
     1150,
     135,
     165,
     9000,
     30,
     1.4f,
     35,
     26,
     3,
     38000,
     4300,
     2.0f,
     3200,
     1300,
     700,
     {-10, 9, 6, 4.5f, 3, 2.5f},
     210,
     60,
     0.05f,
     320},
};

// Where the wheel colliders hang below the wheel centres (the bike's set-up lowers them so).
constexpr float kColliderDrop = 0.17f;

// Used for positions, scales and sizes, and for rotations, which are angles in degrees about x, y
// and z.
json v3(float x, float y, float z) {
    return json::array({x, y, z});
}
json rgb(const Rgb& c) {
    return json::array({c.r, c.g, c.b});
}
// Names an object by its slash-separated path from the template's root, or from the scene's top
// level in makeTrack, and an empty path means the root itself. The paths are plain strings, so
// renaming an object means changing the references to it by hand.
json ref(const std::string& path) {
    return json{{"object", path}};
}
// The same kind of path, but pointing at one component of the object, such as the Light on
// "Body/BrakeLight" rather than the lamp's object.
json cref(const std::string& path, const std::string& type) {
    return json{{"object", path}, {"component", type}};
}
json asset(const std::string& name) {
    return json{{"asset", name}};
}

// The default rot becomes a JSON null, and then no rotation key is written at all. The json type
// keeps keys in the order they are added, so the order of the statements here is the order in the
// file, and --check compares that text exactly.
json meshPart(const std::string& name, const char* mesh, const Rgb& color, json pos, json scale,
              json rot = nullptr) {
    json o{{"name", name}, {"position", std::move(pos)}};
    if (!rot.is_null()) o["rotation"] = std::move(rot);
    o["scale"] = std::move(scale);
    o["components"] =
        json::array({json{{"type", "MeshRenderer"}, {"fields", {{"builtin", mesh}, {"color", rgb(color)}}}}});
    return o;
}

// A bare point with no components, used for grips, pegs, the probe and the camera views, which
// other objects refer to by path.
json emptyAt(const std::string& name, json pos, json rot = nullptr) {
    json o{{"name", name}, {"position", std::move(pos)}};
    if (!rot.is_null()) o["rotation"] = std::move(rot);
    return o;
}

// loop and playOnAwake are separate: an engine sound loops from the start, the nitro sound loops
// but waits to be started, and a gear change does neither.
json sound(const std::string& name, const std::string& clip, bool loop, bool playOnAwake, float volume) {
    return json{
        {"name", name},
        {"components",
         json::array({json{
             {"type", "AudioSource"},
             {"fields",
              {{"clip", asset(clip)}, {"playOnAwake", playOnAwake}, {"loop", loop}, {"volume", volume}}}}})}};
}

// The axle carries the position and the wheel sits at its origin, so the axle can move with the
// suspension while the wheel turns about its own centre. The cylinders are turned 90 degrees about
// z to lay their axis across the bike. The sphere for crashes starts disabled.
json wheel(const std::string& axleName, const std::string& wheelName, const BikeSpec& b, float z, float wy) {
    const Rgb tyre{0.06f, 0.06f, 0.06f}, rim{0.7f, 0.7f, 0.72f};
    // The tyre's diameter, 0.62 for a radius of 0.31. The rim is 0.6 of that across but slightly
    // wider than the tyre, 0.14 against 0.13, so it stands out at the sides instead of vanishing
    // inside.
    const float d = 2 * b.radius;
    json w{{"name", wheelName},
           {"components",
            json::array(
                {json{{"type", "SphereCollider"}, {"enabled", false}, {"fields", {{"radius", b.radius}}}}})},
           {"children",
            json::array(
                {meshPart("Tyre", "cylinder", tyre, v3(0, 0, 0), v3(d, 0.13f, d), v3(0, 0, 90)),
                 meshPart("Rim", "cylinder", rim, v3(0, 0, 0), v3(d * 0.6f, 0.14f, d * 0.6f), v3(0, 0, 90)),
                 meshPart("Spoke", "box", tyre, v3(0, 0, 0), v3(0.15f, d * 0.55f, 0.05f))})}};
    return json{{"name", axleName}, {"position", v3(0, wy, z)}, {"children", json::array({w})}};
}

// The emission rate is 0, so the flame shows nothing until something raises it. The half turn
// about y points it to the rear of the bike.
json flame(const std::string& name, float x, float y, float z) {
    return json{{"name", name},
                {"position", v3(x, y, z)},
                {"rotation", v3(0, 180, 0)},
                {"components", json::array({json{{"type", "ParticleSystem"},
                                                 {"fields",
                                                  {{"emissionRate", 0},
                                                   {"startLifetime", 0.25f},
                                                   {"startSpeed", 4},
                                                   {"startSize", 0.18f},
                                                   {"startColor", json::array({0.35f, 0.6f, 1.0f})},
                                                   {"gravity", v3(0, 0.5f, 0)},
                                                   {"spreadAngle", 8},
                                                   {"maxParticles", 60}}}}})}};
}

// Works in the space of Body: z is 0 at the rear axle and wb at the front one, and wy is the
// height of the wheel centres. Lengthwise positions are mostly fractions of wb and heights are
// offsets from wy, so one set of numbers fits each wheelbase. A negative turn about x raises a
// part's front end.
json bodyParts(const BikeSpec& b, float wy) {
    const float wb = b.wheelbase;
    json parts = json::array();
    const Rgb grey{0.3f, 0.3f, 0.32f};
    // Frame, engine and swing arm are common; tank, seat, tail and fairing give each bike its look.
    parts.push_back(meshPart("Engine", "box", grey, v3(0, wy + 0.02f, wb * 0.5f), v3(0.30f, 0.32f, 0.40f)));
    parts.push_back(meshPart("Frame", "box", b.frame, v3(0, wy + 0.28f, wb * 0.52f),
                             v3(0.10f, 0.10f, wb * 0.55f), v3(-12, 0, 0)));
    // Set to the right of the wheel, at x 0.12. Its centre is at 0.2 wb and its length 0.42 wb, so
    // it runs from 0.41 wb back to just behind the rear axle at z 0.
    parts.push_back(
        meshPart("SwingArm", "box", b.frame, v3(0.12f, wy, wb * 0.2f), v3(0.05f, 0.07f, wb * 0.42f)));
    // Turned 90 degrees about x, so the cylinder lies lengthwise. The nitro flames in makeBike
    // repeat its x, height and z numbers to sit at its rear end, so move them together.
    parts.push_back(meshPart("Exhaust", "cylinder", {0.75f, 0.75f, 0.78f}, v3(0.2f, wy - 0.05f, wb * 0.18f),
                             v3(0.1f, wb * 0.22f, 0.1f), v3(90, 0, 0)));
    // There is no default branch: a new Style would get only the common parts above until it has a
    // case here.
    switch (b.style) {
    case Style::Street:
        parts.push_back(
            meshPart("Tank", "box", b.body, v3(0, wy + 0.45f, wb * 0.62f), v3(0.34f, 0.22f, 0.45f)));
        parts.push_back(
            meshPart("Seat", "box", b.seat, v3(0, wy + 0.43f, wb * 0.32f), v3(0.28f, 0.10f, 0.55f)));
        parts.push_back(meshPart("Tail", "box", b.body, v3(0, wy + 0.46f, wb * 0.06f),
                                 v3(0.22f, 0.12f, 0.35f), v3(-8, 0, 0)));
        parts.push_back(
            meshPart("Stripe", "box", b.accent, v3(0, wy + 0.57f, wb * 0.62f), v3(0.08f, 0.01f, 0.44f)));
        break;
    // The front fender is placed by the tyre, not by a fixed height: 0.08 above the top of the
    // wheel and straight over the front axle. It belongs to the body, so it does not turn with the
    // handlebar.
    case Style::Dirt:
        parts.push_back(
            meshPart("Tank", "box", b.body, v3(0, wy + 0.52f, wb * 0.64f), v3(0.28f, 0.2f, 0.36f)));
        parts.push_back(
            meshPart("Seat", "box", b.seat, v3(0, wy + 0.58f, wb * 0.36f), v3(0.22f, 0.08f, 0.75f)));
        parts.push_back(meshPart("RearFender", "box", b.accent, v3(0, wy + 0.55f, wb * -0.02f),
                                 v3(0.18f, 0.03f, 0.5f), v3(-14, 0, 0)));
        parts.push_back(meshPart("NumberPlate", "box", b.accent, v3(0, wy + 0.62f, wb * 0.88f),
                                 v3(0.26f, 0.22f, 0.03f), v3(-20, 0, 0)));
        parts.push_back(meshPart("FrontFender", "box", b.body, v3(0, wy + b.radius + 0.08f, wb),
                                 v3(0.16f, 0.03f, 0.45f)));
        break;
    // The fairing is 0.40 wide, so its right side is at x 0.20. The stripe, 0.01 thick and centred
    // at 0.205, lies on that side, and it has the same -18 degree tilt. Change the fairing's width
    // or tilt and the stripe has to follow.
    case Style::Sport:
        parts.push_back(meshPart("Fairing", "box", b.body, v3(0, wy + 0.38f, wb * 0.72f),
                                 v3(0.40f, 0.42f, 0.62f), v3(-18, 0, 0)));
        parts.push_back(meshPart("Screen", "box", {0.55f, 0.7f, 0.85f}, v3(0, wy + 0.66f, wb * 0.86f),
                                 v3(0.3f, 0.02f, 0.22f), v3(-50, 0, 0)));
        parts.push_back(meshPart("Seat", "box", b.seat, v3(0, wy + 0.47f, wb * 0.3f), v3(0.26f, 0.08f, 0.42f),
                                 v3(-6, 0, 0)));
        parts.push_back(meshPart("Tail", "box", b.body, v3(0, wy + 0.52f, wb * 0.06f),
                                 v3(0.22f, 0.14f, 0.42f), v3(-12, 0, 0)));
        parts.push_back(meshPart("Stripe", "box", b.accent, v3(0.205f, wy + 0.38f, wb * 0.7f),
                                 v3(0.01f, 0.1f, 0.55f), v3(-18, 0, 0)));
        break;
    case Style::Cruiser:
        parts.push_back(meshPart("Tank", "box", b.body, v3(0, wy + 0.42f, wb * 0.62f),
                                 v3(0.36f, 0.24f, 0.55f), v3(-6, 0, 0)));
        parts.push_back(
            meshPart("Seat", "box", b.seat, v3(0, wy + 0.32f, wb * 0.34f), v3(0.38f, 0.1f, 0.5f)));
        parts.push_back(meshPart("Backrest", "box", b.seat, v3(0, wy + 0.52f, wb * 0.12f),
                                 v3(0.3f, 0.3f, 0.06f), v3(-10, 0, 0)));
        parts.push_back(
            meshPart("Saddlebag", "box", b.seat, v3(0.26f, wy + 0.15f, wb * 0.1f), v3(0.14f, 0.28f, 0.42f)));
        parts.push_back(meshPart("Chrome", "cylinder", b.accent, v3(0, wy + 0.05f, wb * 0.55f),
                                 v3(0.34f, 0.08f, 0.34f), v3(0, 0, 90)));
        break;
    // The same arrangement as on the sport fairing: a half width of 0.23 puts the stripe's centre
    // at 0.235, and both are tilted by -15 degrees. The two paniers are mirror images at x 0.28
    // and -0.28.
    case Style::Police:
        parts.push_back(meshPart("Fairing", "box", b.body, v3(0, wy + 0.42f, wb * 0.74f),
                                 v3(0.46f, 0.46f, 0.5f), v3(-15, 0, 0)));
        parts.push_back(meshPart("Screen", "box", {0.55f, 0.7f, 0.85f}, v3(0, wy + 0.74f, wb * 0.84f),
                                 v3(0.36f, 0.02f, 0.26f), v3(-60, 0, 0)));
        parts.push_back(
            meshPart("Seat", "box", b.seat, v3(0, wy + 0.43f, wb * 0.34f), v3(0.32f, 0.1f, 0.5f)));
        parts.push_back(
            meshPart("Panier", "box", b.body, v3(0.28f, wy + 0.3f, wb * 0.08f), v3(0.16f, 0.3f, 0.45f)));
        parts.push_back(
            meshPart("PanierL", "box", b.body, v3(-0.28f, wy + 0.3f, wb * 0.08f), v3(0.16f, 0.3f, 0.45f)));
        parts.push_back(meshPart("Stripe", "box", b.accent, v3(0.235f, wy + 0.36f, wb * 0.72f),
                                 v3(0.01f, 0.12f, 0.5f), v3(-15, 0, 0)));
        break;
    }
    return parts;
}

// The object's origin is the middle of the bar, so when the game turns it by the steer angle, the
// fork, headlight and grips swing round that point together. The front wheel is not under it; that
// hangs on AxleFront.
json handlebar(const BikeSpec& b, float wy) {
    const float wb = b.wheelbase;
    // Bars are highest on the dirt bike and lowest on the sport bike; street, cruiser and police
    // share the middle height. The rider's hands follow through the grips, which are placed
    // relative to this point.
    const float barY = wy + (b.style == Style::Dirt ? 0.72f : (b.style == Style::Sport ? 0.5f : 0.62f));
    const float barZ = wb * 0.84f;
    const float halfWidth = b.style == Style::Cruiser ? 0.4f : (b.style == Style::Sport ? 0.26f : 0.33f);
    // The fork runs from the bars down to the front axle.
    const float dy = wy - barY, dz = wb - barZ;
    // For Scout the wheel centre is at 0.66 and the bar at 1.28, so dy is -0.62; dz is 1.4 - 1.176
    // = 0.224. That gives a fork about 0.66 long, tilted by about -19.9 degrees.
    const float len = std::sqrt(dy * dy + dz * dz);
    // Tilted back from the vertical: a positive turn about x would lean the top forward.
    const float rake = -std::atan2(dz, -dy) * 57.2957795f;
    json h{{"name", "Handlebar"}, {"position", v3(0, barY, barZ)}};
    // Each fork leg is centred halfway between the bar and the axle. The cylinder's y scale is
    // half the wanted length, for the legs as for the bar, whose scale is halfWidth while the
    // grips sit at plus and minus halfWidth, its two ends.
    h["children"] = json::array({
        meshPart("Bar", "cylinder", {0.15f, 0.15f, 0.15f}, v3(0, 0, 0), v3(0.04f, halfWidth, 0.04f),
                 v3(0, 0, 90)),
        meshPart("ForkL", "cylinder", {0.7f, 0.7f, 0.72f}, v3(-0.09f, dy / 2, dz / 2),
                 v3(0.05f, len / 2, 0.05f), v3(rake, 0, 0)),
        meshPart("ForkR", "cylinder", {0.7f, 0.7f, 0.72f}, v3(0.09f, dy / 2, dz / 2),
                 v3(0.05f, len / 2, 0.05f), v3(rake, 0, 0)),
        meshPart("Headlight", "sphere", {1.0f, 0.95f, 0.75f}, v3(0, -0.12f, 0.14f), v3(0.16f, 0.16f, 0.1f)),
        emptyAt("LeftGrip", v3(-halfWidth, 0, 0)),
        emptyAt("RightGrip", v3(halfWidth, 0, 0)),
    });
    return h;
}

// Builds a pair of lamps at the tail and a pair at the front, all under one object. makeBike's
// PoliceLight refers to the lamps and the siren by the names given here.
json policeBar(float wy, float wb) {
    // Takes an ordinary coloured box and adds a point light of the same colour to its component
    // list. The light starts at intensity 0, so the lamp is visible but throws no light at first.
    auto lamp = [](const std::string& name, float x, float y, float z, const Rgb& c) {
        json o = meshPart(name, "box", c, v3(x, y, z), v3(0.12f, 0.07f, 0.07f));
        o["components"].push_back(
            json{{"type", "Light"},
                 {"fields", {{"type", "point"}, {"color", rgb(c)}, {"intensity", 0}, {"range", 6}}}});
        return o;
    };
    // The front lamps are placed from the bar's own origin: 0.02 wb + 0.88 wb puts them at 0.90
    // wb, near the front axle, and -0.28 takes them down to 0.44 above the wheel centres.
    json bar{{"name", "LightBar"}, {"position", v3(0, wy + 0.72f, wb * 0.02f)}};
    bar["children"] = json::array({lamp("RedLamp", -0.1f, 0, 0, {1, 0.08f, 0.05f}),
                                   lamp("BlueLamp", 0.1f, 0, 0, {0.1f, 0.25f, 1}),
                                   lamp("RedLampFront", -0.14f, -0.28f, wb * 0.88f, {1, 0.08f, 0.05f}),
                                   lamp("BlueLampFront", 0.14f, -0.28f, wb * 0.88f, {0.1f, 0.25f, 1})});
    // Loops once it is started but does not play by itself when the bike is loaded.
    bar["children"].push_back(sound("Siren", "police_horn_loop", true, false, 0.8f));
    return bar;
}

// One row of the surface table. The tag is the same word that surface() puts on the track's ground
// pieces, so the two have to be spelled alike. The dust argument is written as "grounded", skid as
// the brake sound and roll as the ground sound.
json hitGround(const char* tag, bool dust, const char* skid, const char* roll, const Rgb& c) {
    return json{{"tag", tag},
                {"grounded", dust},
                {"brakeSound", asset(skid)},
                {"groundSound", asset(roll)},
                {"brakeColor", json::array({c.r, c.g, c.b, 0.8f})}};
}

json makeBike(const BikeSpec& b, int index) {
    const float wb = b.wheelbase;
    // Wheel centres sit so that the suspension rests at half travel with the tyres on the ground;
    // the root's origin is the ground under the middle of the wheelbase, so a bike placed on the
    // ground stands on its wheels. The visible body's pivot is the rear tyre's contact patch, which
    // is where a wheelie turns about.
    const float wy = kColliderDrop + 0.5f * b.distance + b.radius;
    // The step between the two frames: a point at z in Body is at z - half in the root. The
    // cockpit view and the probe, which hang on the root, use it to line up with the body.
    const float half = wb / 2;

    json body{{"name", "Body"}, {"position", v3(0, 0, -half)}};
    json bodyChildren = json::array();
    // In Body's frame the front axle is at z wb and the rear one at 0. Since Body itself is moved
    // back by half, they end up equally far before and behind the root's origin.
    bodyChildren.push_back(wheel("AxleFront", "WheelFront", b, wb, wy));
    bodyChildren.push_back(wheel("AxleBack", "WheelBack", b, 0, wy));
    // The array returned by bodyParts lives until the loop ends, so its elements can be moved out
    // instead of copied.
    for (json& p : bodyParts(b, wy))
        bodyChildren.push_back(std::move(p));
    bodyChildren.push_back(handlebar(b, wy));
    // The pegs are the targets for the rider's feet in the IKPoints below, so moving them changes
    // the pose of the legs as well.
    const float pegY = wy + 0.02f, pegZ = wb * 0.4f;
    bodyChildren.push_back(emptyAt("LeftPeg", v3(-0.22f, pegY, pegZ)));
    bodyChildren.push_back(emptyAt("RightPeg", v3(0.22f, pegY, pegZ)));
    {
        // A dark red box that also carries a point light at intensity 0. BikeControl gets the
        // Light through its brakeLights list, by the path "Body/BrakeLight".
        json bl = meshPart("BrakeLight", "box", {0.6f, 0.02f, 0.02f}, v3(0, wy + 0.42f, -0.12f),
                           v3(0.14f, 0.06f, 0.03f));
        bl["components"].push_back(json{{"type", "Light"},
                                        {"fields",
                                         {{"type", "point"},
                                          {"color", json::array({1, 0.05f, 0.03f})},
                                          {"intensity", 0},
                                          {"range", 1.2f}}}});
        bodyChildren.push_back(bl);
    }
    // The z is written as the exhaust's centre less 0.22 wb, which is 0.04 wb behind the rear
    // axle: -0.056 for Scout. Their names are used again for shiftParticle1 and shiftParticle2.
    bodyChildren.push_back(flame("NitroFlameL", -0.2f, wy - 0.05f, wb * 0.18f - wb * 0.22f));
    bodyChildren.push_back(flame("NitroFlameR", 0.2f, wy - 0.05f, wb * 0.18f - wb * 0.22f));
    if (b.style == Style::Police) bodyChildren.push_back(policeBar(wy, wb));

    // The rider, seated; the rider template's own paths stay its own, ours reach the bike's parts.
    const float seatY = wy + (b.style == Style::Cruiser ? 0.36f : (b.style == Style::Dirt ? 0.62f : 0.5f));
    // The empty override key addresses the root of the rider template, where BikeAnimation is. The
    // references inside it are paths in the bike, with the empty one meaning the bike's own root,
    // so the grips, the pegs and EventPoint must keep the names they are given elsewhere in this
    // function and in handlebar.
    json rider{{"template", "rider"},
               {"name", "Rider"},
               {"position", v3(0, seatY, wb * 0.36f)},
               {"overrides",
                {{"",
                  {{"BikeAnimation",
                    {{"myBike", ref("")},
                     {"eventPoint", ref("EventPoint")},
                     {"IKPoints",
                      {{"rightHand", ref("Body/Handlebar/RightGrip")},
                       {"leftHand", ref("Body/Handlebar/LeftGrip")},
                       {"rightFoot", ref("Body/RightPeg")},
                       {"leftFoot", ref("Body/LeftPeg")}}}}}}}}}};
    bodyChildren.push_back(rider);
    // The list is copied into body here, so a part pushed onto bodyChildren after this line would
    // not reach the file.
    body["children"] = bodyChildren;

    // The three engine loops play from the start and differ only in clip and volume, with
    // EngineHigh silent at 0. Nitro loops but has to be started, and its volume is 0 too. The
    // other three are single sounds that wait to be played.
    json sounds{{"name", "Sounds"},
                {"children", json::array({sound("EngineIdle", "engine_idle", true, true, 0.1f),
                                          sound("EngineLow", "engine_low", true, true, 0.1f),
                                          sound("EngineHigh", "engine_high", true, true, 0),
                                          sound("Crash", "crash", false, false, 1),
                                          sound("Nitro", "nitro_loop", true, false, 0),
                                          sound("Gear", "gear_change", false, false, 0.8f),
                                          sound("Click", "button_click", false, false, 1)})}};

    // Off in two ways: the object is inactive and its emission is disabled. It serves only as the
    // pattern that brakeParticlePrefab refers to, so whoever copies it has to switch the copy on.
    json dust{{"name", "WheelParticleTemplate"},
              {"active", false},
              {"rotation", v3(-60, 180, 0)},
              {"components", json::array({json{{"type", "ParticleSystem"},
                                               {"fields",
                                                {{"emissionRate", 40},
                                                 {"emissionEnabled", false},
                                                 {"startLifetime", 0.9f},
                                                 {"startSpeed", 1.6f},
                                                 {"startSize", 0.45f},
                                                 {"gravity", v3(0, 0.6f, 0)},
                                                 {"spreadAngle", 45},
                                                 {"maxParticles", 120}}}}})}};

    // Hung on the root, not on Body. Chase is 5.5 behind and 2.4 up, tilted down by 14 degrees;
    // Side stands 3.6 to the right and turns 90 degrees to face the bike. The cockpit's z is
    // converted from Body's frame: for Scout 0.07 - 0.7 = -0.63.
    json views{
        {"name", "CameraViews"},
        {"children", json::array({emptyAt("Chase", v3(0, 2.4f, -5.5f), v3(14, 0, 0)),
                                  emptyAt("Cockpit", v3(0, wy + 1.05f, wb * 0.05f - half), v3(8, 0, 0)),
                                  emptyAt("Side", v3(3.6f, 1.3f, 0.2f), v3(6, -90, 0))})}};

    // The keys are the component's field names, so their mixed capitals, as in MainBody and
    // LimitForwardSpeed, have to stay. Most numbers come straight from the bike's row; the surface
    // table, the automatic gearbox and the list of views are the same for each bike.
    json setting{{"hitGround",
                  json::array({hitGround("street", false, "skid_street", "dust_street", {0.8f, 0.8f, 0.8f}),
                               hitGround("dirt", true, "skid_dirt", "dust_dirt", {0.45f, 0.33f, 0.2f}),
                               hitGround("sand", true, "skid_sand", "dust_sand", {0.86f, 0.76f, 0.52f})})},
                 {"bikerMan", ref("Body/Rider")},
                 {"cameraSwitchView", json::array({ref("CameraViews/Chase"), ref("CameraViews/Cockpit"),
                                                   ref("CameraViews/Side")})},
                 {"MainBody", ref("Body")},
                 {"bikeSteer", ref("Body/Handlebar")},
                 {"maxWheelie", b.maxWheelie},
                 {"speedWheelie", b.speedWheelie},
                 {"slipBrake", b.slipBrake},
                 {"springs", b.springs},
                 {"dampers", b.dampers},
                 {"bikePower", b.bikePower},
                 {"shiftPower", b.shiftPower},
                 {"brakePower", b.brakePower},
                 {"shiftCentre", v3(0, b.centreY, 0)},
                 {"maxSteerAngle", b.maxSteerAngle},
                 {"maxTurn", b.maxTurn},
                 {"shiftDownRPM", b.shiftDownRPM},
                 {"shiftUpRPM", b.shiftUpRPM},
                 {"idleRPM", b.idleRPM},
                 {"stiffness", b.stiffness},
                 {"automaticGear", true},
                 {"gears", b.gears},
                 {"LimitBackwardSpeed", b.limitBackward},
                 {"LimitForwardSpeed", b.limitForward}};

    // There are two groups of settings: the small one inside bikeWheels describes the wheels, and
    // bikeSetting holds the object built above. Radius and Distance are the values that also set
    // the height of the wheel centres, which keeps the physics and the visible wheels in step.
    json control{{"controlMode", "touch"},
                 {"bikeWheels",
                  {{"wheels",
                    {{"wheelFront", ref("Body/AxleFront/WheelFront")},
                     {"wheelBack", ref("Body/AxleBack/WheelBack")},
                     {"AxleFront", ref("Body/AxleFront")},
                     {"AxleBack", ref("Body/AxleBack")}}},
                   {"setting", {{"Radius", b.radius}, {"Weight", b.wheelMass}, {"Distance", b.distance}}}}},
                 {"bikeLights", {{"brakeLights", json::array({cref("Body/BrakeLight", "Light")})}}},
                 {"bikeSounds",
                  {{"IdleEngine", cref("Sounds/EngineIdle", "AudioSource")},
                   {"LowEngine", cref("Sounds/EngineLow", "AudioSource")},
                   {"HighEngine", cref("Sounds/EngineHigh", "AudioSource")},
                   {"lowCrash", cref("Sounds/Crash", "AudioSource")},
                   {"nitro", cref("Sounds/Nitro", "AudioSource")},
                   {"switchGear", cref("Sounds/Gear", "AudioSource")},
                   {"btnClickSound", cref("Sounds/Click", "AudioSource")}}},
                 {"bikeParticles",
                  {{"brakeParticlePrefab", ref("WheelParticleTemplate")},
                   {"shiftParticle1", cref("Body/NitroFlameL", "ParticleSystem")},
                   {"shiftParticle2", cref("Body/NitroFlameR", "ParticleSystem")}}},
                 {"bikeSetting", setting}};

    // The underside of the chassis box is at wy + 0.05 - 0.3, that is 0.25 below the wheel
    // centres, while the wheel colliders start 0.17 below them. This leaves a margin of 0.08. A
    // larger kColliderDrop or a shallower box uses it up.
    json comps = json::array();
    comps.push_back(
        json{{"type", "Rigidbody"}, {"fields", {{"mass", b.mass}, {"drag", 0.02f}, {"angularDrag", 0.05f}}}});
    // The chassis reaches below the wheel colliders' ray origins, so a landing that bottoms out the
    // suspension rests on the chassis with the rays still above the ground, never below it.
    comps.push_back(
        json{{"type", "BoxCollider"},
             {"fields", {{"center", v3(0, wy + 0.05f, 0.02f)}, {"size", v3(0.42f, 0.6f, wb * 0.9f)}}}});
    comps.push_back(json{{"type", "BikeControl"}, {"fields", control}});
    comps.push_back(
        json{{"type", "SkidMarks"}, {"fields", {{"width", b.style == Style::Cruiser ? 0.2f : 0.16f}}}});
    // Only the police bike has a LightBar, so only it may have the component whose references
    // point into it. Each colour list holds the rear lamp and then the front one.
    if (b.style == Style::Police)
        comps.push_back(json{{"type", "PoliceLight"},
                             {"fields",
                              {{"redLights", json::array({cref("Body/LightBar/RedLamp", "Light"),
                                                          cref("Body/LightBar/RedLampFront", "Light")})},
                               {"blueLights", json::array({cref("Body/LightBar/BlueLamp", "Light"),
                                                           cref("Body/LightBar/BlueLampFront", "Light")})},
                               {"siren", cref("Body/LightBar/Siren", "AudioSource")}}}});

    // The front tyre reaches to half + radius, and the probe sits 0.05 ahead of that, so it starts
    // clear of the bike's own wheel. For Scout this is 0.7 + 0.31 + 0.05 = 1.06 ahead of the root.
    json probe = emptyAt("EventPoint", v3(0, 0.5f, half + b.radius + 0.05f));
    // The five children are the first steps of the paths used above, such as "Body/..." and
    // "Sounds/...", so their names are part of what makes the references resolve.
    json root{{"name", std::string("Bike") + std::to_string(index)},
              {"tag", "Player"},
              {"components", comps},
              {"children", json::array({body, probe, sounds, dust, views})}};
    (void)b.label;
    return root;
}

// ---------------------------------------------------------------- the riding test track
//
// A long straight north from the start line, a right-hand hairpin onto a return straight, a paved
// apron west of the start for turning circles with a ramp, two props ("Props", "OilDrum") and a
// wall, and dirt, sand and a ford (a "WaterSound" volume) east of the straight. Every ground piece
// is a 10 x 10 plane scaled to size (a flat mesh, so wheel rays meet it exactly) tagged with its
// surface kind. All five bikes wait on the start line; Bike0 has the controls and the camera.

json surface(const std::string& name, const char* tag, const char* texture, float x, float y, float z,
             float sx, float sz, float yaw = 0) {
    json o{{"name", name}, {"tag", tag}, {"position", v3(x, y, z)}};
    // An unturned piece is written without a rotation key, which keeps the file shorter.
    if (yaw != 0) o["rotation"] = v3(0, yaw, 0);
    // The mesh is 10 units wide and long, so the wanted size in metres is divided by 10: a 30 x
    // 100 stretch of road gets the scale 3, 1, 10. The collider's corners at plus and minus 5 are
    // scaled along with it.
    o["scale"] = v3(sx / 10, 1, sz / 10);
    // The collider is one quad cut into two triangles, both wound so that the face looks up: for
    // 0, 1, 2 the edges (0, 0, 10) and (10, 0, 10) have the cross product (0, 100, 0). Reversing
    // the order would turn the face down.
    o["components"] = json::array(
        {json{{"type", "MeshCollider"},
              {"fields",
               {{"vertices", json::array({v3(-5, 0, -5), v3(-5, 0, 5), v3(5, 0, 5), v3(5, 0, -5)})},
                {"triangles", json::array({0, 1, 2, 0, 2, 3})}}}},
         json{{"type", "MeshRenderer"},
              {"fields", {{"builtin", "plane"}, {"texture", asset(texture)}, {"castShadows", false}}}}});
    return o;
}

// The position is the centre, so an object standing on the ground is given half its height as y,
// as the crate is: 0.6 for a height of 1.2. The collider is a box whatever mesh is drawn, a
// cylinder included. A null tag or rotation leaves the key out.
json solidBox(const std::string& name, const char* tag, float x, float y, float z, float sx, float sy,
              float sz, const char* mesh, const Rgb& color, json rot = nullptr) {
    json o{{"name", name}, {"position", v3(x, y, z)}};
    if (tag) o["tag"] = tag;
    if (!rot.is_null()) o["rotation"] = std::move(rot);
    o["scale"] = v3(sx, sy, sz);
    o["components"] =
        json::array({json{{"type", "BoxCollider"}},
                     json{{"type", "MeshRenderer"}, {"fields", {{"builtin", mesh}, {"color", rgb(color)}}}}});
    return o;
}

// Adds the objects in a fixed order, from the environment and ground to the bikes and the camera
// rig. The last two refer to each other by path: the bikes to a button under BikeRig, and the
// rig's camera to Bikes/Bike0.
json makeTrack() {
    json objs = json::array();
    objs.push_back(json{
        {"name", "Environment"},
        {"components",
         json::array({json{
             {"type", "Environment"},
             {"fields", {{"sunDirection", v3(-0.4f, -1, 0.35f)}, {"fogStart", 120}, {"fogEnd", 700}}}}})}});
    // Grass all round, below the paved and loose surfaces.
    json ground{{"name", "Track"}};
    // The pieces overlap, so their heights differ slightly: grass at -0.05, paving at 0, the bend
    // at 0.002 and loose ground at 0.01. Two planes at the same height would flicker where they
    // cover each other.
    json pieces = json::array();
    pieces.push_back(surface("Grass", "grass", "grass", 0, -0.05f, 700, 900, 1700));
    // The straight, in 100 m pieces so the asphalt keeps its grain.
    for (int i = 0; i < 16; ++i)
        pieces.push_back(surface("Straight" + std::to_string(i), "street", "asphalt", 0, 0,
                                 -50 + 100.0f * i + 50, 30, 100));
    // The hairpin: 12 pieces round a 60 m radius from the straight's end to the return straight.
    const float cx = 70, cz = 1550, r = 70;
    // The centre line has a radius of r = 70 and each piece takes 15 degrees of it, an arc of
    // about 18.3 m, so the 20 m planes overlap a little instead of leaving cracks. The angle runs
    // from 172.5 degrees down to 7.5.
    for (int i = 0; i < 12; ++i) {
        const float theta = (180.0f - 15.0f * (static_cast<float>(i) + 0.5f)) * 0.0174532925f;
        const float x = cx + r * std::cos(theta), z = cz + r * std::sin(theta);
        // The yaw is 180 degrees less the angle on the circle, so each piece points along the
        // curve: 7.5 degrees for the first, just turning off north, and 172.5 for the last,
        // heading almost due south.
        pieces.push_back(surface("Bend" + std::to_string(i), "street", "asphalt", x, 0.002f, z, 30, 20,
                                 180.0f - (180.0f - 15.0f * (static_cast<float>(i) + 0.5f))));
    }
    for (int i = 0; i < 12; ++i)
        pieces.push_back(surface("Return" + std::to_string(i), "street", "asphalt", 140, 0,
                                 1500 - 100.0f * i - 50, 30, 100));
    // The apron for turning circles, ramp and props.
    pieces.push_back(surface("Apron", "street", "asphalt", -130, 0, 150, 200, 400));
    // Loose ground east of the straight.
    pieces.push_back(surface("Dirt", "dirt", "dirt", 60, 0.01f, 75, 90, 150));
    // Dirt, sand and ford bed follow one another without a gap: z 0 to 150, 150 to 300 and 300 to
    // 380. At 90 wide round x 60 they begin at x 15, the edge of the 30 m straight.
    pieces.push_back(surface("Sand", "sand", "sand", 60, 0.01f, 225, 90, 150));
    pieces.push_back(surface("FordBed", "dirt", "dirt", 60, 0.01f, 340, 90, 80));
    ground["children"] = pieces;
    objs.push_back(ground);

    // The ford: shallow water over the dirt; riding in it is what the level rules call "WaterSound".
    objs.push_back(json{
        {"name", "WaterSound"},
        {"position", v3(60, 0.5f, 340)},
        {"scale", v3(90, 1, 80)},
        {"components", json::array({json{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}}})}});
    // Only the visible surface: it has no collider, so wheels pass through it to the bed. A plane
    // is 10 units across, so the scale of 9 by 8 covers the same 90 x 80 as the trigger box, which
    // takes its size in full.
    objs.push_back(json{{"name", "Water"},
                        {"position", v3(60, 0.12f, 340)},
                        {"scale", v3(9, 1, 8)},
                        {"components", json::array({json{{"type", "MeshRenderer"},
                                                         {"fields",
                                                          {{"builtin", "plane"},
                                                           {"color", json::array({0.2f, 0.45f, 0.8f, 0.7f})},
                                                           {"castShadows", false}}}}})}});

    // A ramp on the apron: a 12 degree wedge, 8 m long, 1.7 m high at its lip.
    {
        // Length and lip height drive both the collider and the visible boards, so changing them
        // here reshapes the two together.
        const float len = 8, lip = 1.7f;
        json ramp{{"name", "Ramp"}, {"tag", "street"}, {"position", v3(-130, 0, 200)}};
        // The origin is the middle of the foot of the ramp, and it rises towards positive z.
        // Vertices 0 to 3 are the slope, 4 and 5 the bottom of the back. The triangles come as
        // slope, back, left side and right side; there is no underside, as that lies on the
        // ground.
        ramp["components"] = json::array(
            {json{{"type", "MeshCollider"},
                  {"fields",
                   {{"vertices", json::array({v3(-3, 0, 0), v3(3, 0, 0), v3(3, lip, len), v3(-3, lip, len),
                                              v3(-3, 0, len), v3(3, 0, len)})},
                    {"triangles", json::array({0, 3, 2, 0, 2, 1, 3, 4, 5, 3, 5, 2, 0, 4, 3, 1, 2, 5})}}}}});
        // atan(1.7 / 8) is about 12 degrees, and the sloping board has to be longer than its
        // footprint: sqrt(64 + 2.89) is about 8.18.
        const float slope = std::atan2(lip, len) * 57.2957795f;
        const float deck = std::sqrt(len * len + lip * lip);
        // The boards are for show and have no colliders. The deck is 0.1 thick and its centre is
        // lowered by 0.05, so its top lies about level with the sloping face that the wheels meet.
        // The negative turn lifts its far end.
        ramp["children"] = json::array(
            {meshPart("Deck", "box", {0.55f, 0.45f, 0.3f}, v3(0, lip / 2 - 0.05f, len / 2), v3(6, 0.1f, deck),
                      v3(-slope, 0, 0)),
             meshPart("Back", "box", {0.4f, 0.32f, 0.2f}, v3(0, lip / 2, len - 0.05f), v3(6, lip, 0.1f))});
        objs.push_back(ramp);
    }
    // Props in the riding lanes of the apron, and a wall across its far end.
    objs.push_back(solidBox("Crate", "Props", -70, 0.6f, 120, 1.2f, 1.2f, 1.2f, "box", {0.6f, 0.42f, 0.2f}));
    objs.push_back(
        solidBox("Drum", "OilDrum", -100, 0.5f, 120, 0.8f, 1.0f, 0.8f, "cylinder", {0.75f, 0.1f, 0.08f}));
    // The wall is 200 long, the full width of the apron, and stands 5 m inside its far edge at z
    // 350. It has no tag.
    objs.push_back(solidBox("Wall", nullptr, -130, 2, 345, 200, 4, 1, "box", {0.6f, 0.6f, 0.62f}));
    // Cones marking the turning circle on the apron.
    for (int i = 0; i < 8; ++i) {
        // Steps of 45 degrees on a circle of radius 30 round (-160, 60), so the first cone is at
        // (-130, 60). The cones have no collider and can be ridden through.
        const float a = static_cast<float>(i) * 0.785398f;
        objs.push_back(json{
            {"name", "Cone" + std::to_string(i)},
            {"position", v3(-160 + 30 * std::cos(a), 0.35f, 60 + 30 * std::sin(a))},
            {"scale", v3(0.4f, 0.7f, 0.4f)},
            {"components",
             json::array({json{{"type", "MeshRenderer"},
                               {"fields", {{"builtin", "cone"}, {"color", json::array({1, 0.45f, 0})}}}}})}});
    }

    // The bikes on the start line, and the camera rig with the dashboard and on-screen controls.
    json bikes{{"name", "Bikes"}};
    json list = json::array();
    // The bikes stand 6 m apart at x -12, -6, 0, 6 and 12, within the straight's 30 m width. The
    // template name has to match the file name that main writes for the same index.
    for (int i = 0; i < static_cast<int>(kBikes.size()); ++i) {
        json b{{"template", "bike_" + std::to_string(i)},
               {"name", "Bike" + std::to_string(i)},
               {"position", v3(-12.0f + 6.0f * static_cast<float>(i), 0, 0)}};
        // Each bike gets the nitro button, but activeControl is set for the first one only. For
        // the others the key is left out, so they keep whatever the component starts with.
        json ov{{"noseButton", cref("BikeRig/Dashboard/Nitro", "Button")}};
        if (i == 0) ov["activeControl"] = true;
        // The empty key addresses the root of the bike template, where BikeControl is.
        b["overrides"] = json{{"", {{"BikeControl", ov}}}};
        list.push_back(b);
    }
    bikes["children"] = list;
    objs.push_back(bikes);
    objs.push_back(
        json{{"template", "dashboard"},
             {"name", "BikeRig"},
             {"overrides", {{"Main Camera", {{"BikeCamera", {{"target", ref("Bikes/Bike0")}}}}}}}});
    return json{{"objects", objs}};
}

// Numbers rounded to 4 decimals, short arrays of scalars on one line, everything else indented.
json tidy(const json& j) {
    // The specs are floats, and 0.1f widened to double would print as 0.10000000149. Rounding
    // brings it back to 0.1, which keeps the files short and hides tiny differences in the
    // computed values.
    if (j.is_number_float()) return std::round(j.get<double>() * 10000.0) / 10000.0;
    // Members are copied in their existing order, so tidying does not reorder the file. Integers,
    // strings, booleans and nulls fall through to the last line unchanged.
    if (j.is_object()) {
        json o = json::object();
        for (auto it = j.begin(); it != j.end(); ++it)
            o[it.key()] = tidy(it.value());
        return o;
    }
    if (j.is_array()) {
        json a = json::array();
        for (const json& e : j)
            a.push_back(tidy(e));
        return a;
    }
    return j;
}

// Appends to out and recurses with a greater depth. The caller has already written the indent of
// the first line, so a value adds padding only after the line breaks it makes itself, and no call
// ends with a newline.
void print(const json& j, int depth, std::string& out) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    const std::string inner(static_cast<size_t>(depth + 1) * 2, ' ');
    if (j.is_object()) {
        // An object goes on one line if it has at most two members and neither is an object or
        // array: a reference with object and component does, three plain fields do not. An empty
        // object counts as flat too and comes out as {}.
        bool flat = j.size() <= 2;
        for (auto it = j.begin(); it != j.end(); ++it)
            flat = flat && !it.value().is_structured();
        if (flat) { // references and other small records read best on one line
            out += j.dump();
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            // The key is dumped as a JSON string, so quotes and special characters in it are
            // escaped like those in values.
            out += inner + json(it.key()).dump() + ": ";
            print(it.value(), depth + 1, out);
        }
        out += "\n" + pad + "}";
        return;
    }
    if (j.is_array()) {
        // Unlike objects, arrays have no limit on length: a vector, a gear list or a list of
        // triangle indices stays on one line as long as its elements are all plain. An empty array
        // is flat as well.
        bool flat = true;
        for (const json& e : j)
            flat = flat && !e.is_structured();
        if (flat) {
            out += j.dump(-1, ' ', false);
            return;
        }
        out += "[\n";
        // Elements are separated by a comma before each one but the first, so none trails after
        // the last, which JSON would not allow.
        for (size_t i = 0; i < j.size(); ++i) {
            if (i) out += ",\n";
            out += inner;
            print(j[i], depth + 1, out);
        }
        out += "\n" + pad + "]";
        return;
    }
    out += j.dump();
}

// Both writing and checking go through this one function, so a change to the rounding or layout
// makes the existing files count as stale until they are written again.
std::string render(const json& j) {
    std::string out;
    print(tidy(j), 0, out);
    return out + "\n";
}

// A file that cannot be opened reads as empty. Rendered text always ends in a newline and so is
// never empty, which means a missing file shows up as stale in --check. Binary mode keeps line
// ends from being translated before the comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Returns 0 on success, 1 when a file is stale or cannot be written, and 2 when no directory is
// given. Options and directory may come in either order, and of several directories the last one
// counts.
int main(int argc, char** argv) {
    bool check = false;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--check")
            check = true;
        else
            dir = a;
    }
    if (dir.empty()) {
        std::cerr << "usage: redline_bikegen [--check] CONTENT_DIR\n";
        return 2;
    }
    // Counted rather than returned at once, so a check names each stale file in a single run.
    int stale = 0;
    // The documents are all built before the first one is compared or written. The bike files take
    // their number from the position in kBikes, so reordering the table moves a bike to another
    // file.
    std::vector<std::pair<std::string, json>> files;
    for (size_t i = 0; i < kBikes.size(); ++i)
        files.emplace_back(dir + "/templates/bike_" + std::to_string(i) + ".json",
                           makeBike(kBikes[i], static_cast<int>(i)));
    files.emplace_back(dir + "/scenes/test/TestTrack.json", makeTrack());
    for (const auto& [path, doc] : files) {
        const std::string text = render(doc);
        if (check) {
            if (readFile(path) != text) {
                std::cerr << path
                          << " is not what redline_bikegen writes; build the target redline_bike_content\n";
                ++stale;
            }
            // Leaves before the output stream is opened, so a check does not touch the files.
            continue;
        }
        // Opening replaces the old contents but does not create folders, so templates and
        // scenes/test have to exist already. If the open fails, the stream is in a failed state,
        // the write does nothing, and the test below reports it.
        std::ofstream out(path, std::ios::binary);
        out << text;
        if (!out) {
            std::cerr << "cannot write " << path << "\n";
            // Stops at the first failure; the files before it in the list have already been
            // written.
            return 1;
        }
    }
    // When writing, nothing is counted as stale, so reaching this line means success.
    return stale ? 1 : 0;
}
