// Lights as scripts set them up through the light bindings.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(LightBindings, ScriptsSetUpLightsWithinTheEnginesLimits)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // Softness is fixed at 4 and 1; intensity clamps to 0 to 8, range to 0 or more.
        {"Settings", "Spot 0.5 2 Soft 0.5 0.1 0.2 4 1 45 3 ForceVertex True 6|8 0 3 0 0 7 True True"},
        // The fixed softness answers even for a destroyed light.
        {"SoftnessOfADestroyedLight", "4 1"},
        {"PixelLightCount", "True"},
        // Beyond the test scene's own lights: one point light on layer 8, two on layer 9, none after.
        {"GetLightsByTypeAndLayer", "1 True True 2 0"},
        {"NoFlare", "True"},
        {"RenderModeThree", "System.ArgumentException: Invalid value for renderMode"},
        {"RenderModeMinusOneOnADestroyedLight", "System.ArgumentException: Invalid value for renderMode"},
        {"RangeOfADestroyedLight", "System.NullReferenceException: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.LightTests::") + c.method).c_str()))
            << c.method;
}
