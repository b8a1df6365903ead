// A canvas's update from its hierarchy: gathering (masks open and close around their children,
// inactive renderers keep their places, nested canvases leave placeholders unless they override
// sorting), absolute depths, and the batched meshes it builds (one per 65535 vertices, nothing
// for a canvas faded to alpha 0).
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Tests/UITestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace UITests;
using KavriTestSupport::LogCapture;

namespace
{
// Builds small canvas trees out of images and reads back what an update gathered from them. The
// order of the calls matters: children of one parent are gathered in the order in which they were
// made, and the expected lists below are written to match.
class CanvasGatherTest : public UIFixture
{
protected:
    // An image: a renderer with a quad of its own at (x, y, w, h) and the material.
    CanvasRenderer& Image(const char* name, Kavri::GameObject& parent, float x, float y, float w, float h,
                          Kavri::Material* material)
    {
        CanvasRenderer& renderer = Add<CanvasRenderer>(Make(name, &parent));
        const std::vector<UIVertex> quad = Quad(x, y, w, h);
        renderer.SetVertices(quad.data(), 4, 4);
        renderer.SetMaterial(material, nullptr);
        return renderer;
    }
    static Kavri::Material* MakeMaterial()
    {
        // A copy has an instance ID of its own, so it counts as another state than the default
        // material and does not batch with it. The test that asks for one destroys it at the end.
        Kavri::Material* material = Kavri::Material::CreateMaterial(*Kavri::Material::GetDefault(), 61);
        return material;
    }
    // Lists the gathered elements in hierarchy order, not in draw order: 0 for an ordinary
    // renderer, 1 where a mask opens, 2 where it closes, and -1 for a nested canvas's placeholder.
    static std::vector<int> MaskModes(Canvas& canvas)
    {
        std::vector<int> modes;
        for (const CanvasElement& element : canvas.GetBatchData().elements)
            modes.push_back(element.placeholder ? -1 : element.maskMode);
        return modes;
    }
};
} // namespace

TEST_F(CanvasGatherTest, AMaskClosesAfterTheLastRendererBelowIt)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    Kavri::Material* material = Kavri::Material::GetDefault();
    CanvasRenderer& mask = Image("mask", canvas.GetGameObject(), 0, 0, 100, 100, material);
    mask.SetIsMask(true);
    Kavri::GameObject& maskObject = mask.GetGameObject();
    CanvasRenderer& inside = Image("inside", maskObject, 0, 0, 10, 10, material);
    // A child of "inside", so it is two levels below the mask; the mask has to stay open over the
    // whole subtree and not just over its direct children.
    CanvasRenderer& deeper = Image("deeper", inside.GetGameObject(), 0, 0, 10, 10, material);
    CanvasRenderer& after = Image("after", canvas.GetGameObject(), 0, 0, 10, 10, material);
    canvas.UpdateBatches();

    // The order is mask, inside, deeper, closing, after. One renderer thus owns two elements, at 0
    // and 3, which its main and closing slots record.
    EXPECT_EQ(std::vector<int>({1, 0, 0, 2, 0}), MaskModes(canvas));
    EXPECT_EQ(0, mask.GetMainSlot().elementIndex);
    EXPECT_EQ(3, mask.GetClosingSlot().elementIndex);
    EXPECT_EQ(1, inside.GetRelativeDepth());
    EXPECT_EQ(2, deeper.GetRelativeDepth());
    // 4 and not 3, because the mask's closing element takes a place of its own in the count.
    EXPECT_EQ(4, after.GetRelativeDepth());
    // The closing element carries the main element's order index and the closing material.
    const CanvasElement& closing = canvas.GetBatchData().elements[3];
    EXPECT_EQ(0, closing.orderIndex);
    EXPECT_EQ(mask.GetClosingStencilMaterialID(), closing.materialKey);
    EXPECT_EQ(mask.GetOpeningStencilMaterialID(), canvas.GetBatchData().elements[0].materialKey);
    // With no nested canvas in the way, absolute depths equal the places in the element list, the
    // closing slot's 3 included.
    EXPECT_EQ(std::vector<int>({0, 1, 2, 4, 3}),
              (std::vector<int>{mask.GetAbsoluteDepth(), inside.GetAbsoluteDepth(), deeper.GetAbsoluteDepth(),
                                after.GetAbsoluteDepth(), mask.GetClosingSlot().absoluteDepth}));
}

TEST_F(CanvasGatherTest, AnInactiveRendererKeepsItsPlaceButIsNotDrawn)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    Kavri::Material* material = Kavri::Material::GetDefault();
    CanvasRenderer& hidden = Image("hidden", canvas.GetGameObject(), 0, 0, 10, 10, material);
    // Deactivated before the first update, so the canvas meets it already hidden and must still
    // give it place 0, which leaves "shown" at 1.
    hidden.GetGameObject().SetSelfActive(false);
    CanvasRenderer& shown = Image("shown", canvas.GetGameObject(), 20, 0, 10, 10, material);
    ASSERT_TRUE(canvas.UpdateBatches());
    EXPECT_EQ(1, shown.GetRelativeDepth());
    EXPECT_EQ(0, canvas.GetBatchData().elements[0].vertexCount);
    const BatchedMeshEntry& entry = canvas.GetBatchedMeshes().at(0);
    // The hidden element adds neither vertices nor a sub-mesh; the 4 vertices are those of "shown"
    // alone.
    ASSERT_EQ(1, entry.GetSubMeshCount());
    EXPECT_EQ(4u, entry.mesh->GetVertexCount());
}

TEST_F(CanvasGatherTest, ARendererDeactivatedAfterItWasDrawnGoesAtTheNextUpdateAndComesBackWhenActivated)
{
    struct Case
    {
        const char* what;
        // The panel has no renderer of its own, so the second case needs the change to reach the
        // image from further up the hierarchy.
        bool parent; // deactivate the panel above the image rather than the image itself
    };
    for (const Case& c : {Case{"itself", false}, Case{"its parent", true}})
    {
        SCOPED_TRACE(c.what);
        Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
        Kavri::GameObject& panel = Make("panel", &canvas.GetGameObject());
        CanvasRenderer& image = Image("image", panel, 0, 0, 10, 10, Kavri::Material::GetDefault());
        Image("other", canvas.GetGameObject(), 20, 0, 10, 10, Kavri::Material::GetDefault());
        ASSERT_TRUE(canvas.UpdateBatches());
        // Both images use the default material, so their 4 + 4 vertices lie in one mesh. This is
        // asserted first because the later checks mean something only if the image had been drawn.
        ASSERT_EQ(8u, canvas.GetBatchedMeshes().at(0).mesh->GetVertexCount());

        Kavri::GameObject& switched = c.parent ? panel : image.GetGameObject();
        // Nothing else is changed before the update, so the switch by itself has to make the
        // canvas rebuild its mesh.
        switched.SetSelfActive(false);
        ASSERT_TRUE(canvas.UpdateBatches());
        EXPECT_EQ(0, canvas.GetBatchData().elements[0].vertexCount);
        EXPECT_EQ(4u, canvas.GetBatchedMeshes().at(0).mesh->GetVertexCount());

        // The vertices are not set again: the renderer still has its quad from before and the next
        // update brings it back.
        switched.SetSelfActive(true);
        ASSERT_TRUE(canvas.UpdateBatches());
        EXPECT_EQ(4, canvas.GetBatchData().elements[0].vertexCount);
        EXPECT_EQ(8u, canvas.GetBatchedMeshes().at(0).mesh->GetVertexCount());
    }
}

TEST_F(CanvasGatherTest, QuadsOfOneMaterialBecomeOneSubMeshInCanvasSpace)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    Kavri::Material* material = Kavri::Material::GetDefault();
    Kavri::GameObject& panel = Make("panel", &canvas.GetGameObject());
    // The quads keep their own coordinates, 0 to 10 and 50 to 60, so an x below zero in the result
    // can come only from this offset.
    panel.QueryComponent<Transform>()->SetLocalPosition(Vector3f(-300, 0, 0));
    Image("left", panel, 0, 0, 10, 10, material);
    Image("right", panel, 50, 0, 10, 10, material);
    ASSERT_TRUE(canvas.UpdateBatches());
    ASSERT_EQ(1u, canvas.GetBatchedMeshes().size());
    const BatchedMeshEntry& entry = canvas.GetBatchedMeshes().at(0);
    ASSERT_EQ(1, entry.GetSubMeshCount());
    EXPECT_EQ(material->GetInstanceID(), entry.materials[0]);
    EXPECT_EQ(0, entry.placeholderFlags[0]);
    EXPECT_EQ(nullptr, entry.propertyBlocks[0]);
    EXPECT_EQ(8u, entry.mesh->GetVertexCount());
    EXPECT_STREQ("BatchedMesh", entry.mesh->GetName());
    EXPECT_EQ(61, entry.mesh->GetHideFlags());
    // Canvas space: the panel's offset is in the positions; the bounds cover both quads.
    const AABB bounds = canvas.GetBounds();
    // -300 + 0 for the left edge and -300 + 60 = -240 for the right one.
    EXPECT_FLOAT_EQ(-300, bounds.GetMin().x);
    EXPECT_FLOAT_EQ(-240, bounds.GetMax().x);
    EXPECT_FLOAT_EQ(10, bounds.GetMax().y);

    // Nothing changed: the next update rebuilds nothing (the same mesh stays).
    const Mesh* built = entry.mesh;
    // The result is true although nothing was rebuilt: it tells that the canvas has something to
    // draw, not that something changed.
    ASSERT_TRUE(canvas.UpdateBatches());
    EXPECT_EQ(built, canvas.GetBatchedMeshes().at(0).mesh);
}

TEST_F(CanvasGatherTest, ACanvasFadedToZeroKeepsAnEmptyEntryAndDrawsNothing)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    // The alpha is 0 before the first update, so this canvas reaches its empty state without
    // having had a mesh to give up.
    Add<CanvasGroup>(canvas.GetGameObject()).SetAlpha(0);
    Image("image", canvas.GetGameObject(), 0, 0, 10, 10, Kavri::Material::GetDefault());
    EXPECT_FALSE(canvas.UpdateBatches());
    ASSERT_EQ(1u, canvas.GetBatchedMeshes().size());
    // The entry exists even so, which lets a reader look up index 0 and find no sub-meshes instead
    // of finding no entry.
    EXPECT_EQ(0, canvas.GetBatchedMeshes().at(0).GetSubMeshCount());
}

TEST_F(CanvasGatherTest, ACanvasFadedToZeroAfterItDrewDrawsNothingUntilItIsFadedIn)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    CanvasGroup& group = Add<CanvasGroup>(canvas.GetGameObject());
    Image("image", canvas.GetGameObject(), 0, 0, 10, 10, Kavri::Material::GetDefault());
    ASSERT_TRUE(canvas.UpdateBatches());
    // No renderer is touched here; the group's alpha alone must be noticed by the next update, in
    // both directions.
    group.SetAlpha(0);
    EXPECT_FALSE(canvas.UpdateBatches());
    group.SetAlpha(1);
    EXPECT_TRUE(canvas.UpdateBatches());
}

TEST_F(CanvasGatherTest, SeventyThousandVerticesNeedTwoMeshesAndOneBatchOfThemIsRefused)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kWorldSpace);
    Kavri::Material* first = Kavri::Material::GetDefault();
    Kavri::Material* second = MakeMaterial();
    // One vertex repeated 40000 times: the positions do not matter, the counts do. Both renderers
    // are given the same array, the second one using 30000 of it.
    std::vector<UIVertex> many(40000, Quad(0, 0, 1, 1)[0]);
    CanvasRenderer& a = Add<CanvasRenderer>(Make("a", &canvas.GetGameObject()));
    a.SetVertices(many.data(), 40000, int(many.size()));
    a.SetMaterial(first, nullptr);
    CanvasRenderer& b = Add<CanvasRenderer>(Make("b", &canvas.GetGameObject()));
    b.SetVertices(many.data(), 30000, int(many.size()));
    b.SetMaterial(second, nullptr);
    // Different materials keep the renderers in separate batches. 40000 + 30000 is above 65535, so
    // the second batch starts mesh 1.
    ASSERT_TRUE(canvas.UpdateBatches());
    ASSERT_EQ(2u, canvas.GetBatchedMeshes().size());
    EXPECT_EQ(40000u, canvas.GetBatchedMeshes().at(0).mesh->GetVertexCount());
    EXPECT_EQ(30000u, canvas.GetBatchedMeshes().at(1).mesh->GetVertexCount());

    // The same material: one batch of 70000, refused; entry 1 keeps no mesh.
    b.SetMaterial(first, nullptr);
    LogCapture log;
    EXPECT_FALSE(canvas.UpdateBatches());
    EXPECT_TRUE(log.Contains("Canvas element contains more than 65535 vertices")) << log.Text();
    // The meshes of the successful update before must not linger: entry 0 loses its sub-meshes,
    // and entry 1 remains but points at no mesh.
    EXPECT_EQ(0, canvas.GetBatchedMeshes().at(0).GetSubMeshCount());
    EXPECT_EQ(nullptr, canvas.GetBatchedMeshes().at(1).mesh);
    // Destroyed last, when the second renderer has already been moved to the default material and
    // no longer uses this one.
    DestroySingleObject(second);
}

TEST_F(CanvasGatherTest, NestedCanvasesLeaveAPlaceholderUnlessTheyOverrideSorting)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    Kavri::Material* material = Kavri::Material::GetDefault();
    CanvasRenderer& before = Image("before", canvas.GetGameObject(), 0, 0, 10, 10, material);
    // Made between "before" and "after", so its placeholder has to appear between them as well.
    Canvas& nested = MakeCanvas("nested", Canvas::kScreenSpaceOverlay, &canvas.GetGameObject());
    CanvasRenderer& inner = Image("inner", nested.GetGameObject(), 0, 0, 10, 10, material);
    CanvasRenderer& after = Image("after", canvas.GetGameObject(), 0, 0, 10, 10, material);
    ASSERT_TRUE(canvas.UpdateBatches());
    // Each canvas gathers its own renderers: "inner" is missing from the outer canvas's list
    // below, so the nested canvas needs an update too.
    ASSERT_TRUE(nested.UpdateBatches());

    EXPECT_EQ(std::vector<int>({0, -1, 0}), MaskModes(canvas));
    EXPECT_EQ(0, nested.GetNestedIndex());
    EXPECT_EQ(&nested, inner.GetCanvas());
    // Absolute depths run through the nested canvas at its placeholder's place.
    EXPECT_EQ(0, before.GetAbsoluteDepth());
    EXPECT_EQ(1, inner.GetAbsoluteDepth());
    EXPECT_EQ(2, after.GetAbsoluteDepth());
    // The placeholder overlaps both images: it is drawn after the first and before the second,
    // as a flagged sub-mesh of its own.
    const BatchedMeshEntry& entry = canvas.GetBatchedMeshes().at(0);
    // The two images have the same material but cannot share a sub-mesh here, because the
    // placeholder drawn between them splits the run.
    ASSERT_EQ(3, entry.GetSubMeshCount());
    EXPECT_EQ(std::vector<uint8_t>({0, 1, 0}), entry.placeholderFlags);

    // Once it overrides sorting, the nested canvas no longer has a place in the outer order. The
    // placeholder goes, the two images become neighbours of equal state, and three sub-meshes
    // shrink to one.
    nested.SetOverrideSorting(true);
    ASSERT_TRUE(canvas.UpdateBatches());
    EXPECT_EQ(std::vector<int>({0, 0}), MaskModes(canvas));
    EXPECT_EQ(1, canvas.GetBatchedMeshes().at(0).GetSubMeshCount());
}

TEST_F(CanvasGatherTest, RenderersForgetCanvasesThatGoAwayOrStopBeingTheirs)
{
    Kavri::Material* material = Kavri::Material::GetDefault();
    // A canvas component destroyed under a renderer that stays: moving the renderer afterwards
    // finds no canvas.
    Canvas& doomed = MakeCanvas("doomed", Canvas::kScreenSpaceOverlay);
    doomed.SetPixelPerfect(true);
    CanvasRenderer& orphan = Image("orphan", doomed.GetGameObject(), 0, 0, 10, 10, material);
    doomed.UpdateBatches();
    // This destroys the component; its game object and the image below it live on, so the renderer
    // is left to cope without a canvas.
    DestroyObjectHighLevel(&doomed);
    EXPECT_EQ(nullptr, orphan.GetCanvas());
    TransformOf(orphan).SetLocalPosition(Vector3f(5, 0, 0));
    // -1 stands for no place in any canvas, as opposed to 0, which would be the first place.
    EXPECT_EQ(-1, orphan.GetRelativeDepth());

    // A nested canvas enabled between a renderer and its canvas takes the renderer over: the outer
    // canvas no longer holds it among its changed renderers, so destroying it is safe.
    Canvas& outer = MakeCanvas("outer", Canvas::kScreenSpaceOverlay);
    Kavri::GameObject& middle = Make("middle", &outer.GetGameObject());
    CanvasRenderer& moving = Image("moving", middle, 0, 0, 10, 10, material);
    outer.UpdateBatches();
    // The colour change puts the renderer among the outer canvas's changed ones. The assertion
    // after it makes sure there is an entry to be removed, or the later check would pass for
    // nothing.
    moving.SetColor(ColorRGBAf(1, 0, 0, 1));
    ASSERT_TRUE(GetCanvasManager()->HasDirtyRenderers(&outer));
    Canvas& nested = Add<Canvas>(middle);
    // The nested canvas is updated and the outer one is not, so the hand-over has to clear the
    // outer canvas's entry by itself.
    nested.UpdateBatches();
    EXPECT_EQ(&nested, moving.GetCanvas());
    EXPECT_FALSE(GetCanvasManager()->HasDirtyRenderers(&outer));
    // The order matters: the renderer goes while the outer canvas has had no update since the
    // colour change, so a leftover entry would still be waiting there.
    DestroyObjectHighLevel(&moving.GetGameObject());
    // A stale renderer left in the outer canvas's set would be read here.
    outer.UpdateBatches();
    EXPECT_FALSE(GetCanvasManager()->HasDirtyRenderers(&outer));
}
