// Renderers, mesh filters, skinned mesh renderers and line renderers as scripts set them up,
// through the renderer bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunRendererTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.RendererTests::") + method).c_str());
}
} // namespace

TEST(RendererBindings, ScriptsSetUpRenderersAndTheirMaterials)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // A new renderer's one empty slot; the list as long as the array given; a sub-set beyond
        // the list grows it.
        {"MaterialSlots", "True 1: null|1: A|3: C B C|2: B null B|6|refused|refused 6"},
        // Each slot's own copy is made once and replaces the shared material in its slot.
        {"OwnMaterialCopies", "Shared (Instance) True True True 2: Shared (Instance) Shared (Instance) Shared"},
        {"NullMaterialArray", "System.NullReferenceException: material array is null"},
        // The shadow mode keeps the value's low byte; the sorting order is cut to 16 bits.
        {"Settings", "True On True True -1 -1 True BlendProbes False False 0|False ShadowsOnly True|"
                     "Off False 7 2 0.25 4 True True True Simple|-1 True 4464 -5 -25536"},
        // No mesh, no extents: zero bounds.
        {"MatricesAndBounds", "(1000 2000 3000) (-1000 -2000 -3000) (0 0 0) (0 0 0)"},
        // The renderer keeps its own copy of the block; null removes it.
        {"PropertyBlocks", "4 9 0"},
        // The destination is tested before the renderer.
        {"NullDestinationBlockOnADestroyedRenderer", "System.NullReferenceException: dest property block is null"},
        {"SortingOfADestroyedRenderer", "System.NullReferenceException: "},
        // The filter's mesh reaches the renderer (its bounds); the filter's own copy is made once.
        {"MeshFilters", "True True (500 1000 0) True True True 3 True True"},
        // Null bones stay empty slots; a destroyed root bone stores none.
        {"SmallComponents", "True True|2 5 500 True|(1000 2000 3000) (4000 5000 6000) False True"},
        {"SkinnedRenderers", "3 True True True 0|True True|Bone2 False True (2000 3000 4000) True True"},
        {"Baking", "3 (0 2000 0) 3"},
        {"BakingIntoNull", "System.NullReferenceException: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunRendererTest(c.method)) << c.method;
}

TEST(RendererBindings, LineColoursAreStoredAsBytesAndBadPointsAreLogged)
{
    KavriTestSupport::LogCapture log;
    // Colours clamped and rounded to bytes; a new line has two points; a negative count gives
    // none; the line is visible with more than one point.
    EXPECT_EQ("255 0 128 255|0 64 255 0 2 visible True|3 visible False|0 hidden|5 visible", RunRendererTest("Lines"));
    EXPECT_EQ(1, log.Count("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!")) << log.Text();
    EXPECT_EQ(1, log.Count("LineRenderer.SetPosition index out of bounds!")) << log.Text();
}
