// The legacy particle components as scripts drive them, through their bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
std::string RunLegacyParticleTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.LegacyParticleTests::") + method).c_str());
}
} // namespace

// (Scene.Text writes numbers times 1000.)
TEST(LegacyParticleBindings, EmitterSettingsClampOnlyWhatMustNotBeNegative)
{
    EXPECT_EQ("0 2000 0 4000 0 7000 -1000 (1000 2000 3000) (4000 5000 6000) (7000 8000 9000) False True -30000 0 "
              "False False",
              RunLegacyParticleTest("EmitterSettings"));
}

TEST(LegacyParticleBindings, ParticlesGoInAndOutAsRecords)
{
    // Kept: x 1 (start energy raised to 5) and x 3; angles round trip through radians, colours
    // through bytes (0.5 -> 128, 2 -> 1). Then one explicit particle, four counted ones, none for
    // a negative count; with no animator they stay through a step; clearing empties.
    EXPECT_EQ("2 2 1000/5000/90000/45000/128000/1000 3000/4000/90000/45000/128000/1000 3 7 7 7 0",
              RunLegacyParticleTest("Particles"));
    EXPECT_EQ("System.NullReferenceException: ", RunLegacyParticleTest("EmitterOfADestroyedObject"));
}

TEST(LegacyParticleBindings, AnimatorSettingsAndItsFiveColourKeys)
{
    // Damping as given (the load clamps it); the default second key's alpha is 180; a colour
    // through bytes (2, -1, 0.5) -> (1, 0, 128/255).
    EXPECT_EQ("False (0 1000 0) (1000 0 0) -500 (1000 1000 1000) (0 -9000 0) 3000 True 5 180000 1000 0 128000 "
              "[ Array needs to contain exactly 5 Colors for colorAnimation.] (null)",
              RunLegacyParticleTest("AnimatorSettings"));
}

TEST(LegacyParticleBindings, RendererSettingsAndSheet)
{
    // Tiles of 2 x 2: the first at the top (y 0.5), the fourth at x 0.5; three rectangles given by
    // script replace the table without changing the tile counts; a changed count rebuilds it.
    EXPECT_EQ("Stretch 3000 500 250 -1000 0 0 1 4 500 500 3 2 2 (null)", RunLegacyParticleTest("RendererSheet"));
}
