/*
 * Registers four BlobShadow members under string names through a namespace-scope object, so it
 * happens during static initialisation and needs no call.
 */
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"

namespace rl {
namespace {
const Registrar<BlobShadow> reg("BlobShadow", [](TypeBuilder<BlobShadow>& t) {
    t.field("radius", &BlobShadow::radius);
    t.field("length", &BlobShadow::length);
    t.field("groundOffset", &BlobShadow::groundOffset);
    t.field("strength", &BlobShadow::strength);
});
} // namespace
} // namespace rl
