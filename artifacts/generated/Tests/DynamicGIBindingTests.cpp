// Realtime GI as scripts steer it through KavriEngine.DynamicGI: the scene's GI settings (with
// and without a scene's lightmap settings), the runtime manager's synchronous mode, and requests
// with null and GI-less objects.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
std::string RunDynamicGI(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.DynamicGITests::") + method).c_str());
}
} // namespace

TEST(DynamicGIBindings, ScriptsSteerRealtimeGIAndNullObjectsFailOnlyWhereTheyMust)
{
    const struct
    {
        const char* method;
        const char* expected;
    } cases[] = {
        // Without a scene's lightmap settings the settings read as their defaults and stay so.
        {"Settings", "1 1 1"},
        {"SynchronousMode", "True False"},
        // The runtime manager runs in the test host: a null renderer throws.
        {"UpdateMaterialsOfNull", "System.NullReferenceException: "},
        {"SetEmissiveOfNull", "ok"},
        {"RequestsForARendererWithoutGI", "ok ok ok"},
        // A null terrain throws, whole or by a rectangle; a terrain without GI asks for nothing.
        {"TerrainRequests", "System.NullReferenceException:  | System.NullReferenceException:  | ok ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, RunDynamicGI(c.method)) << c.method;

    // With them, the values are stored as given (a negative scale too).
    Object* saved = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    LightmapSettings* settings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings)));
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
    EXPECT_EQ("1 -2 0.25", RunDynamicGI("Settings"));
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, saved);
    DestroySingleObject(settings);
}
