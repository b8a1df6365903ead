// Trail renderers, projectors, light-probe assets, billboards (assets and renderers) and static
// batches through the graphics and billboard bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(RenderingAssetBindings, ScriptsReadAndChangeTrailsProbesAndBillboards)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // Values as given, a negative width too; one width changes alone.
        {"TrailValues", "2.5 0.75 -1 True 4 -1"},
        {"ProjectorValues", "-1 40 30 2 True 5 16 True True"},
        // Counts, positions and coefficients; a replacement of the right length is taken, one
        // entry short is refused.
        {"ProbeValues", "3 0 0,0 1,2 2,4 1 2 3 9|Coefficients array must have the same amount of elements as the "
                        "probe count."},
        {"InterpolatedProbeWithoutSceneProbes", "0"},
        {"InterpolatedSceneProbe", "True 0 True True True"},
        {"LightmapSettingsValues",
         "2 True True True True|Element 1 is null|2 SeparateDirectional|Invalid value for "
         "lightmaps mode|Invalid value for lightmaps mode Single 0 CombinedDirectional|no scene"},
        {"DestroyedProbes", "System.NullReferenceException: "},
        // Sizes, counts; NaN and negative values stored; a destroyed material clears the slot.
        {"BillboardValues", "2 3 1 2 4 6 True -2 True True"},
        // Render mesh: 4 vertices at the origin, alpha 0, the outline in uv, the triangles.
        // Preview: 8 vertices (x from -1 to 1, y from 1 to 4), normals +z then -z, the back
        // triangles reversed onto vertices 4 to 7.
        {"BillboardMeshes", "4 0 0 0 0 0 0 0 0 0,0 1,0 1,1 0,1 0 1 2 0 2 3|8 -1,1 1,1 1,4 -1,4 -1,1 1,1 1,4 -1,4 1 1 1 "
                            "1 -1 -1 -1 -1 0 1 2 0 2 3 6 5 4 7 6 4|null mesh refused"},
        // The instance values land in "_InstanceData"; a missing camera raises before a missing
        // block, a block without its native side raises "GetRef".
        {"BillboardMaterialProperties", "1,2,3,0|NullReferenceException: |NullReferenceException: GetRef"},
        {"BillboardRendererAsset", "True True True"},
        {"StaticBatches", "True True 4 False 2 1 True True"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.RenderingAssetTests::") + c.method).c_str()))
            << c.method;
}
