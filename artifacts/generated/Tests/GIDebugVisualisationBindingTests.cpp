// The GI debug view as scripts drive it through KavriEngineInternal.GIDebugVisualisation.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(GIDebugVisualisationBindings, ScriptsDriveTheCycleModeAndTheTextureType)
{
    const struct
    {
        const char* method;
        const char* expected;
    } cases[] = {
        // Off at start; play then pause holds it; play resumes; stop clears both.
        {"CycleAndPause", "False False True True False False False"},
        // Type 3 (irradiance) at start, written unchecked; steps on a scene without GI change nothing.
        {"TextureTypeAndSteps", "3 42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected,
                  RunManaged((std::string("KavriBindingTests.GIDebugVisualisationTests::") + c.method).c_str()))
            << c.method;
}
