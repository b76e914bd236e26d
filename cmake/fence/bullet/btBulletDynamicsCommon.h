// Stands in for <bullet/btBulletDynamicsCommon.h> in game and program code, which does not use Bullet: it belongs to
// src/platform/physics. Use rigid bodies, colliders and physics queries (platform/physics/).
#error "<bullet/btBulletDynamicsCommon.h> is Bullet, private to src/platform/physics: game code uses rigid bodies, colliders and physics queries (platform/physics/)"
