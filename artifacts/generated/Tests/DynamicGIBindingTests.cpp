// Realtime GI as scripts steer it through KavriEngine.DynamicGI: the scene's GI settings, the
// runtime manager's synchronous mode, and requests with null and GI-less objects.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(DynamicGIBindings, ScriptsSteerRealtimeGIAndNullObjectsFailOnlyWhereTheyMust)
{
    const struct
    {
        const char* method;
        const char* expected;
    } cases[] = {
        {"Settings", "1 -2 0.25"},
        {"SynchronousMode", "True False"},
        // The runtime manager runs in the test host: a null renderer throws.
        {"UpdateMaterialsOfNull", "System.NullReferenceException: "},
        {"SetEmissiveOfNull", "ok"},
        {"RequestsForARendererWithoutGI", "ok ok ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.DynamicGITests::") + c.method).c_str()))
            << c.method;
}
