// Graphics presets: names on the command line, and what each one keeps or turns off.
#include <gtest/gtest.h>

#include <string>

#include "platform/reflect/registry.hpp"
#include "platform/render/graphics.hpp"
#include "platform/render/render_components.hpp"

using namespace rl;
using namespace rl::render;

TEST(GraphicsPresets, NamesReadBackAndUnknownNamesAreRefused) {
    for (GraphicsPreset p : {GraphicsPreset::Low, GraphicsPreset::Medium, GraphicsPreset::High})
        EXPECT_EQ(parseGraphicsPreset(nameOf(p)), p) << nameOf(p);
    for (const char* bad : {"", "Medium", "ultra", "med", "low "})
        EXPECT_FALSE(parseGraphicsPreset(bad).has_value()) << '"' << bad << '"';
}

// Each step up keeps what the one below draws and adds to it; only low goes without a shadow map.
TEST(GraphicsPresets, EachStepUpAddsToTheLook) {
    const GraphicsSettings low = settingsOf(GraphicsPreset::Low), medium = settingsOf(GraphicsPreset::Medium),
                           high = settingsOf(GraphicsPreset::High);
    EXPECT_EQ(low.shadowMapSize, 0);
    EXPECT_FALSE(low.clouds);
    EXPECT_FALSE(low.groundLights);
    EXPECT_GT(low.minPixels, medium.minPixels);
    EXPECT_LT(low.roundDetail, medium.roundDetail);

    EXPECT_GT(medium.shadowMapSize, 0);
    EXPECT_GT(medium.shadowExtent, 0);
    EXPECT_TRUE(medium.clouds);
    EXPECT_TRUE(medium.groundLights);
    EXPECT_TRUE(medium.shadowsOnObjects);

    EXPECT_GT(high.shadowMapSize, medium.shadowMapSize);
    EXPECT_GT(high.shadowExtent, medium.shadowExtent);
    EXPECT_TRUE(high.softShadows && !medium.softShadows);
    EXPECT_TRUE(high.pixelShadowsEverywhere && !medium.pixelShadowsEverywhere);
    EXPECT_LE(high.minPixels, medium.minPixels);
}

// A theme sets the look through the Environment's fields by name; night lights by Light.nightOnly.
TEST(GraphicsPresets, ThemesSetTheLookByFieldName) {
    const TypeInfo* env = TypeRegistry::instance().find("Environment");
    ASSERT_NE(env, nullptr);
    for (const char* f : {"timeOfDay", "sunColor", "ambient", "fogColor", "skyTop", "skyHorizon",
                          "cloudCover", "cloudColor", "shadowStrength", "exposure"})
        EXPECT_NE(env->field(f), nullptr) << f;
    const TypeInfo* light = TypeRegistry::instance().find("Light");
    ASSERT_NE(light, nullptr);
    EXPECT_NE(light->field("nightOnly"), nullptr);
    const TypeInfo* blob = TypeRegistry::instance().find("BlobShadow");
    ASSERT_NE(blob, nullptr);
    for (const char* f : {"radius", "length", "groundOffset", "strength"})
        EXPECT_NE(blob->field(f), nullptr) << f;
}
