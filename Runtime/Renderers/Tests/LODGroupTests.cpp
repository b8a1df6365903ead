// Level-of-detail groups: the manager's selection per camera (strict hand-over distances, the
// maximum level, forced levels, percentage and cross fades), the per-renderer fade, and the
// group component claiming its renderers' scene nodes.
#include <cmath>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace RenderersTests;

namespace
{
// A perspective camera of 60 degrees with the bias equal to its screen factor, so that the
// measured distance is the plain distance to the group's point.
struct UnitScreenManager
{
    LODGroupManager manager{kMemTempAlloc};
    UnitScreenManager() { manager.SetLODBias(2.0f * std::tan(60.0f / 360.0f * 2.0f * 3.14159265358979f * 0.5f)); }
    void Evaluate(float distance, uint8_t& mask, float& fade)
    {
        uint8_t masks[8];
        float fades[8];
        manager.CalculateLODMasks(false, 5.0f, 60.0f, Vector3f(0, 0, -distance), masks, fades);
        mask = masks[1];
        fade = fades[1];
    }
};

TEST(LODGroupManager, SelectsTheLevelByDistanceWithForcedAndMaximumLevels)
{
    struct Case
    {
        const char* what;
        int fadeMode0;
        float width0;
        int fadeMode1;
        int maximumLOD;
        int forced; // -1: none
        float distance;
        uint8_t mask;
        float fade;
    };
    // Size 1, heights 0.5 and 0.25: level 0 up to distance 2, level 1 up to 4, culled beyond.
    const Case cases[] = {
        {"near", 0, 0, 0, 0, -1, 1.0f, 0x1, 0},
        {"exactly at the hand-over: the next level", 0, 0, 0, 0, -1, 2.0f, 0x2, 0},
        {"far level", 0, 0, 0, 0, -1, 3.0f, 0x2, 0},
        {"beyond the last level: culled", 0, 0, 0, 0, -1, 4.0f, 0x0, 0},
        {"maximum level 1 skips level 0", 0, 0, 0, 1, -1, 1.0f, 0x2, 0},
        {"forced level ignores distance", 0, 0, 0, 0, 1, 100.0f, 0x2, 0},
        {"cross-fade inside the span", 2, 0.5f, 0, 0, -1, 1.5f, 0x3, 0.75f},
        {"cross-fade before the span", 2, 0.5f, 0, 0, -1, 1.0f, 0x1, 0},
        {"a tiny width is no fade", 2, 0.00001f, 0, 0, -1, 1.9f, 0x1, 0},
        {"percentage fade between the hand-overs", 0, 0, 1, 0, -1, 3.0f, 0x2, 0.5f},
    };
    for (const Case& c : cases)
    {
        UnitScreenManager unit;
        LODLevelSettings levels[2];
        levels[0] = {0.5f, c.fadeMode0, c.width0};
        levels[1] = {0.25f, c.fadeMode1, 0.0f};
        const int index = unit.manager.AddLODGroup(nullptr, Vector3f(0, 0, 0), 1.0f, levels, 2);
        ASSERT_EQ(1, index);
        unit.manager.SetMaximumLOD(c.maximumLOD);
        if (c.forced >= 0)
            unit.manager.SetForceLODMask(index, 1u << c.forced);
        uint8_t mask;
        float fade;
        unit.Evaluate(c.distance, mask, fade);
        EXPECT_EQ(c.mask, mask) << c.what;
        EXPECT_NEAR(c.fade, fade, 1e-5f) << c.what;
    }
}

TEST(LODGroupManager, TheRendererFadeNeverSitsAtOneHalf)
{
    struct Case
    {
        uint8_t active;
        float groupFade;
        uint32_t renderer;
        float expected;
    };
    const Case cases[] = {
        {0x3, 0.75f, 0x0, 0.0f},   // not in the group
        {0x3, 0.75f, 0x3, 0.0f},   // in every active level of a cross-fade
        {0x3, 0.75f, 0x1, 0.75f},  // the nearer of two levels
        {0x3, 0.75f, 0x2, 0.25f},  // the farther one
        {0x1, 0.5f, 0x1, -0.499f}, // a percentage fade of exactly one half
        {0x2, 1.2f, 0x1, -0.0f},   // clamped below
        {0x1, 1.5f, 0x1, -0.999f}, // clamped above
    };
    for (const Case& c : cases)
    {
        const uint8_t masks[2] = {0, c.active};
        const float fades[2] = {0, c.groupFade};
        EXPECT_FLOAT_EQ(c.expected, CalculateLODFade(1, c.renderer, masks, fades))
            << int(c.active) << " " << c.renderer;
    }
}

class LODGroups : public RenderersFixture
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        GetLODGroupManager().ClearAllLODGroups();
        Renderer::UpdateAllRenderersInternal();
    }

    MeshRenderer& MakeSceneRenderer(const char* name)
    {
        MeshRenderer& renderer = *MakeObject(name, {ClassID(MeshRenderer)}).QueryComponent<MeshRenderer>();
        renderer.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        return renderer;
    }

    LODGroup& MakeGroup(const char* name, std::initializer_list<std::initializer_list<Renderer*>> levels)
    {
        LODGroup& group = *MakeObject(name, {ClassID(LODGroup)}).QueryComponent<LODGroup>();
        std::vector<LOD> lods;
        float height = 0.5f;
        for (const auto& level : levels)
        {
            LOD lod;
            lod.screenRelativeHeight = height;
            height *= 0.5f;
            for (Renderer* renderer : level)
                lod.renderers.push_back(LODRenderer{PPtr<Renderer>(renderer)});
            lods.push_back(lod);
        }
        group.SetLODs(lods);
        group.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        return group;
    }

    static const SceneNode& NodeOf(Renderer& renderer) { return GetRendererScene().GetNode(renderer.GetSceneHandle()); }
};

TEST_F(LODGroups, AGroupClaimsItsRenderersAndMovesThemWhenAnotherGroupLeaves)
{
    MeshRenderer& both = MakeSceneRenderer("both");
    MeshRenderer& far = MakeSceneRenderer("far");
    MeshRenderer& other = MakeSceneRenderer("other");
    Renderer::UpdateAllRenderersInternal();

    LODGroup& first = MakeGroup("first", {{&both}, {&both, &far}});
    LODGroup& second = MakeGroup("second", {{&other}});
    EXPECT_EQ(1, first.GetLODGroupIndex());
    EXPECT_EQ(2, second.GetLODGroupIndex());
    EXPECT_EQ(0x3u, NodeOf(both).lodMask);
    EXPECT_EQ(0x2u, NodeOf(far).lodMask);
    EXPECT_EQ(2, NodeOf(other).lodGroupIndex);

    // A renderer claimed by the first group stays with it.
    {
        KavriTestSupport::LogCapture log;
        LODGroup& third = MakeGroup("third", {{&far}});
        EXPECT_TRUE(log.Contains("Renderer 'far' is registered with more than one LODGroup ('third' and 'first')."));
        EXPECT_EQ(&first, far.GetLODGroup());
        EXPECT_EQ(3, third.GetLODGroupIndex());
        third.SetEnabled(false);
    }

    // Removing the first moves the last record (the second group's) into its slot.
    first.SetEnabled(false);
    EXPECT_EQ(0, first.GetLODGroupIndex());
    EXPECT_EQ(1, second.GetLODGroupIndex());
    EXPECT_EQ(1, NodeOf(other).lodGroupIndex);
    // A disabled group claims its renderers under the reserved record 0, whose every level
    // counts as active: they are all drawn.
    EXPECT_EQ(0, NodeOf(far).lodGroupIndex);
    EXPECT_EQ(0x2u, NodeOf(far).lodMask);
    uint8_t masks[2];
    float fades[2];
    GetLODGroupManager().CalculateLODMasks(false, 5, 60, Vector3f(0, 0, 0), masks, fades);
    EXPECT_EQ(0xFF, masks[0]);
    EXPECT_EQ(2, GetLODGroupManager().GetLODGroupCount());

    // A renderer's own scene update writes its group's index and mask again.
    second.ForceLOD(0);
    EXPECT_EQ(0x1u, GetLODGroupManager().GetLODGroupData(1).forceLODMask);
    {
        KavriTestSupport::LogCapture log;
        second.ForceLOD(1);
        EXPECT_TRUE(log.Contains("SetLODs: Attempting to force a LOD outside the number available LODs"));
    }
    other.UpdateSceneHandle();
    EXPECT_EQ(1, NodeOf(other).lodGroupIndex);
    EXPECT_EQ(0x1u, NodeOf(other).lodMask);
}

// The group sits at (10, 0, 0) turned a quarter around y. Renderer "near" sits on the group with
// a unit half-size box; "far" sits at (13, 0, 0) with scale 2 and a box of half-size 0.5 centred on
// it: in world space x from 9 to 14, y and z from -1 to 1; in the group's space (x becomes z) a
// box centred at (0, 0, 1.5) whose longest side, along z, is 5.
TEST_F(LODGroups, RecalculatedBoundsHoldEveryLevelsRenderersInTheGroupsSpace)
{
    auto boxed = [this](const char* name, const Vector3f& position, float scale, float halfSize) {
        Renderer* renderer = &MakeBoxedRenderer(name, AABB(Vector3f(0, 0, 0), Vector3f(halfSize, halfSize, halfSize)));
        Kavri::GameObject& object = renderer->GetGameObject();
        TransformOf(object).SetLocalPosition(position);
        TransformOf(object).SetLocalScale(Vector3f(scale, scale, scale));
        return renderer;
    };
    Renderer* near = boxed("near", Vector3f(10, 0, 0), 1.0f, 1.0f);
    Renderer* far = boxed("far", Vector3f(13, 0, 0), 2.0f, 0.5f);
    LODGroup& group = MakeGroup("group", {{near}, {far}});
    TransformOf(group.GetGameObject()).SetLocalPosition(Vector3f(10, 0, 0));
    TransformOf(group.GetGameObject()).SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    group.RecalculateBounds();
    EXPECT_NEAR(0.0f, group.GetLocalReferencePoint().x, 1e-4f);
    EXPECT_NEAR(0.0f, group.GetLocalReferencePoint().y, 1e-4f);
    EXPECT_NEAR(1.5f, std::fabs(group.GetLocalReferencePoint().z), 1e-4f);
    EXPECT_NEAR(5.0f, group.GetSize(), 1e-4f);

    // No level with a renderer that has bounds: the centre and a unit size.
    LODGroup& empty = MakeGroup("empty", {{}});
    empty.SetLocalReferencePoint(Vector3f(4, 5, 6));
    empty.SetSize(9.0f);
    empty.RecalculateBounds();
    EXPECT_EQ(Vector3f(0, 0, 0), empty.GetLocalReferencePoint());
    EXPECT_EQ(1.0f, empty.GetSize());
}
} // namespace
