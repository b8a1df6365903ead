// Reflection probes: the component's clamps and texture choice, the manager's registration and
// snapshot, and the per-renderer choice of two probes and their blend.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using RenderingTests::RenderingFixture;

// Builds small scenes of probes and compares the manager's choices with weights worked out by
// hand. MakeProbe registers a probe with the one shared manager, which numbers probes and takes
// their boxes only at a rebuild; Blend therefore rebuilds before it asks for a renderer's two
// slots. Disabling a probe takes it out of the manager again, which lets one test run several
// scenes in a row. Each test must start with an empty manager, because a leftover probe could win
// a slot.
class ReflectionProbeFixture : public RenderingFixture
{
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        // Checked before the next line, which uses the manager by reference.
        ASSERT_NE(GetReflectionProbesPtr(), nullptr);
        ASSERT_TRUE(GetReflectionProbes().GetProbes().empty());
    }

    // A registered cube probe at the position with the given full box size.
    ReflectionProbe& MakeProbe(const Vector3f& position, const Vector3f& size, int importance = 1)
    {
        Kavri::GameObject& object = MakeObject("probe", position);
        ReflectionProbe* probe = static_cast<ReflectionProbe*>(Object::Produce(ClassID(ReflectionProbe)));
        Kavri::GameObject::AddComponentInternal(object, *probe);
        // Size and importance are set before the probe is woken, so it is registered with its
        // final values.
        probe->SetBoxSize(size);
        probe->SetImportance(importance);
        probe->AwakeFromLoad(kDefaultAwakeFromLoad); // registers it: enabled, its object active
        return *probe;
    }

    // The usages in these tests: 1 blends probes only, 2 also blends with the default reflection,
    // 3 takes the first probe alone. With an anchor, the choice follows the anchor's position
    // instead of the renderer's overlap.
    ReflectionProbeBlendData Blend(const AABB& renderer, int usage, const Transform* anchor = nullptr)
    {
        GetReflectionProbes().RebuildProbeData();
        ReflectionProbeBlendData data;
        GetReflectionProbes().CalculateBlendData(renderer, anchor, usage, data);
        return data;
    }

    // The default reflection has an infinite box around the origin; the probes made here have
    // finite boxes, so the extent tells them apart.
    static bool IsDefault(const ReflectionProbeEntry& entry)
    {
        return std::isinf(entry.boxExtents.x) && entry.boxCenter == Vector3f(0, 0, 0);
    }
};

// The second argument is the half size: the box runs from -1 to 1 on each axis.
const AABB kUnitRenderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); // volume 8
} // namespace

TEST_F(ReflectionProbeFixture, ConsistencyClampsTheStoredValues)
{
    const struct
    {
        const char* what;
        int resolution;
        float nearClip, farClip, intensity;
        int expectedResolution;
        float expectedNear, expectedFar, expectedIntensity;
    } cases[] = {
        {"resolution 1 rises to 2", 1, 0.3f, 1000, 1, 2, 0.3f, 1000, 1},
        {"resolution 3 stays (no power-of-two rule)", 3, 0.3f, 1000, 1, 3, 0.3f, 1000, 1},
        {"near 0 rises to 0.01", 128, 0, 1000, 1, 128, 0.01f, 1000, 1},
        {"far equal to near moves just beyond it", 128, 5, 5, 1, 128, 5, 5 + 1e-5f, 1},
        {"negative intensity becomes 0", 128, 0.3f, 1000, -2, 128, 0.3f, 1000, 0},
    };
    for (const auto& c : cases)
    {
        // This probe is never attached to an object or woken, so the manager does not know it and
        // the test destroys it itself.
        ReflectionProbe* probe = static_cast<ReflectionProbe*>(Object::Produce(ClassID(ReflectionProbe)));
        probe->SetResolution(c.resolution);
        probe->SetNearClip(c.nearClip);
        probe->SetFarClip(c.farClip);
        probe->SetIntensityMultiplier(c.intensity);
        probe->CheckConsistency();
        EXPECT_EQ(probe->GetResolution(), c.expectedResolution) << c.what;
        EXPECT_FLOAT_EQ(probe->GetNearClip(), c.expectedNear) << c.what;
        // Floats near 5 are about 4.8e-7 apart, so the step of 1e-5 is some 21 of them. The
        // comparison accepts 4, so a far plane left at exactly 5 would fail.
        EXPECT_FLOAT_EQ(probe->GetFarClip(), c.expectedFar) << c.what;
        EXPECT_EQ(probe->GetIntensityMultiplier(), c.expectedIntensity) << c.what;
        DestroySingleObject(probe);
    }
}

TEST_F(ReflectionProbeFixture, TextureFollowsTheModeAndAnUnknownModeIsAnError)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    // A new probe starts in baked mode.
    EXPECT_EQ(probe.GetTexture(), nullptr) << "baked without a texture";
    probe.SetMode(kReflectionProbeRealtime);
    EXPECT_EQ(probe.GetTexture(), GetBlackCubeTexture()) << "realtime before any render";
    KavriTestSupport::LogCapture log;
    // Matches no known mode: the texture is null and the number appears in the logged error.
    probe.SetMode(7);
    EXPECT_EQ(probe.GetTexture(), nullptr);
    EXPECT_TRUE(log.Contains("Unknown probe mode: 7"));
}

TEST_F(ReflectionProbeFixture, RegisteredProbesGetIndicesAtTheNextRebuildAndLeaveBySwap)
{
    ReflectionProbe& a = MakeProbe(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    ReflectionProbe& card = MakeProbe(Vector3f(5, 0, 0), Vector3f(2, 2, 2));
    // The type changes after registration; the rebuild below sorts the probe by the type it has by
    // then.
    card.SetType(kReflectionProbeCard);
    // The negative z size gives a positive extent: |-8 / 2| = 4.
    ReflectionProbe& c = MakeProbe(Vector3f(10, 0, 0), Vector3f(4, 6, -8));
    ReflectionProbes& manager = GetReflectionProbes();
    EXPECT_EQ(a.GetManagerIndex(), -1) << "no rebuild yet";
    manager.Update(); // the frame's snapshot, after the off-screen cameras
    EXPECT_EQ(a.GetManagerIndex(), 0);
    EXPECT_EQ(card.GetManagerIndex(), 0) << "cards count on their own";
    EXPECT_EQ(c.GetManagerIndex(), 1);
    // Only a and c count as cubes; the card has its own numbering, which also starts at 0.
    ASSERT_EQ(manager.GetCubeCount(), 2u);
    EXPECT_EQ(manager.GetCubeBox(1).GetCenter(), Vector3f(10, 0, 0));
    EXPECT_EQ(manager.GetCubeBox(1).GetExtent(), Vector3f(2, 3, 4)) << "extents are |size / 2|";

    // Takes effect without a rebuild. The list was a, card, c; c moves into the place of a, so the
    // order of registration is not kept.
    a.SetEnabled(false);
    EXPECT_EQ(a.GetManagerIndex(), -1);
    EXPECT_EQ(manager.GetProbes(), (std::vector<ReflectionProbe*>{&c, &card})) << "the last moves into the gap";
}

TEST_F(ReflectionProbeFixture, BlendChoosesProbesByImportanceOverlapAndDistance)
{
    struct ProbeSpec
    {
        Vector3f position, size;
        int importance;
    };
    struct Case
    {
        const char* what;
        std::vector<ProbeSpec> probes;
        AABB renderer;
        int usage;
        // The share of slot 0; at 1 nothing is left for slot 1.
        float blend;
        int first;  // index of the probe in probe slot 0 (-1: the default reflection)
        int second; // likewise for slot 1
    };
    // Reaches 10 to each side, so it holds the whole unit renderer from each position used below:
    // centred at x = -3 it spans -13 to 7.
    const Vector3f big(20, 20, 20);
    // A weight is the overlap volume over the renderer's volume of 8. The probe at x = 5 spans 0
    // to 10 and covers 1 x 2 x 2 = 4, so 0.5. The probe of size 1 covers 1, so 1/8: it leaves
    // 0.875 to an equally important first probe, or takes 0.125 itself when its importance is
    // higher. Two probes that both cover everything share evenly, and the nearer, 1 away and not
    // 3, comes first. A flat renderer has no volume, and epsilon over epsilon gives 1.
    const Case cases[] = {
        {"no probes", {}, kUnitRenderer, 1, 1.0f, -1, -1},
        {"one probe over half the renderer, blended with the default",
         {{Vector3f(5, 0, 0), Vector3f(10, 10, 10), 1}},
         kUnitRenderer,
         2,
         0.5f,
         0,
         -1},
        {"one probe over half the renderer, probes only",
         {{Vector3f(5, 0, 0), Vector3f(10, 10, 10), 1}},
         kUnitRenderer,
         1,
         1.0f,
         0,
         -1},
        {"equal importance, the second inside the first: 1 - 1/8",
         {{Vector3f(0, 0, 0), big, 1}, {Vector3f(0, 0, 0), Vector3f(1, 1, 1), 1}},
         kUnitRenderer,
         1,
         0.875f,
         0,
         1},
        {"equal importance and weight: the nearer first, shared by weight",
         {{Vector3f(-3, 0, 0), big, 1}, {Vector3f(1, 0, 0), big, 1}},
         kUnitRenderer,
         1,
         0.5f,
         1,
         0},
        {"higher importance first even with less overlap: w0 / E",
         {{Vector3f(0, 0, 0), big, 1}, {Vector3f(0, 0, 0), Vector3f(1, 1, 1), 2}},
         kUnitRenderer,
         1,
         0.125f,
         1,
         0},
        {"a flat renderer: E and the weight are both the epsilon",
         {{Vector3f(0, 0, 0), big, 1}},
         AABB(Vector3f(0, 0, 0), Vector3f(1, 0, 1)),
         2,
         1.0f,
         0,
         -1},
        {"simple usage: the first alone at full weight",
         {{Vector3f(5, 0, 0), Vector3f(10, 10, 10), 1}},
         kUnitRenderer,
         3,
         1.0f,
         0,
         -1},
    };
    for (const Case& c : cases)
    {
        // Kept in the order of the specs, so that first and second can index it.
        std::vector<ReflectionProbe*> probes;
        for (const ProbeSpec& spec : c.probes)
            probes.push_back(&MakeProbe(spec.position, spec.size, spec.importance));
        const ReflectionProbeBlendData data = Blend(c.renderer, c.usage);
        EXPECT_NEAR(data.blend, c.blend, 1e-5f) << c.what;
        const int slots[2] = {c.first, c.second};
        for (int k = 0; k < 2; ++k)
        {
            if (slots[k] < 0)
                EXPECT_TRUE(IsDefault(data.probes[k])) << c.what << ", slot " << k;
            else
                EXPECT_EQ(data.probes[k].boxCenter, probes[size_t(slots[k])]->GetBounds().GetCenter())
                    << c.what << ", slot " << k;
        }
        // Unregisters this case's probes; otherwise they would compete in the next case.
        for (ReflectionProbe* probe : probes)
            probe->SetEnabled(false);
    }
}

TEST_F(ReflectionProbeFixture, AnAnchorProbeIsUsedAloneAndBoxProjectionGrowsToTheRenderer)
{
    // Does not touch the renderer at all, while the next probe covers it fully with importance 5;
    // only the anchor can make this one win.
    ReflectionProbe& far = MakeProbe(Vector3f(100, 0, 0), Vector3f(2, 2, 2));
    MakeProbe(Vector3f(0, 0, 0), Vector3f(20, 20, 20), 5);
    const Transform* anchor = far.QueryComponent<Transform>();
    for (int usage = 1; usage <= 3; ++usage)
    {
        const ReflectionProbeBlendData data = Blend(kUnitRenderer, usage, anchor);
        EXPECT_EQ(data.blend, 1.0f) << usage;
        EXPECT_EQ(data.probes[0].boxCenter, Vector3f(100, 0, 0)) << usage;
        EXPECT_TRUE(IsDefault(data.probes[1])) << usage;
    }

    // A box-projected probe not containing the renderer grows to the union, for it alone.
    far.SetEnabled(false);
    // Importance 9 puts it ahead of the probe with importance 5, which is still registered.
    ReflectionProbe& projected = MakeProbe(Vector3f(2, 0, 0), Vector3f(2, 2, 2), 9);
    projected.SetBoxProjection(true);
    const ReflectionProbeBlendData data = Blend(kUnitRenderer, 1);
    // On x the probe spans 1 to 3 and the renderer -1 to 1. The union is -1 to 3, with centre 1
    // and extent 2; y and z already agree at extent 1.
    EXPECT_EQ(data.probes[0].boxCenter, Vector3f(1, 0, 0));
    EXPECT_EQ(data.probes[0].boxExtents, Vector3f(2, 1, 1));
    EXPECT_EQ(data.probes[0].boxProjection, 1.0f);
    EXPECT_EQ(GetReflectionProbes().GetCubeBox(size_t(projected.GetManagerIndex())).GetExtent(), Vector3f(1, 1, 1));
}

TEST_F(ReflectionProbeFixture, EqualInputsGiveBitwiseEqualResults)
{
    MakeProbe(Vector3f(0.5f, 0, 0), Vector3f(3, 3, 3));
    const ReflectionProbeBlendData a = Blend(kUnitRenderer, 2);
    ReflectionProbeBlendData b;
    // The bytes are filled with a pattern because memcmp also compares padding: a byte the
    // calculation leaves unwritten would show up as a difference.
    std::memset(static_cast<void*>(&b), 0xCD, sizeof(b));
    // Called directly, without another rebuild, so both results come from the same snapshot.
    GetReflectionProbes().CalculateBlendData(kUnitRenderer, nullptr, 2, b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);
}

TEST_F(ReflectionProbeFixture, ScriptingQueryListsEveryOverlappingProbe)
{
    ReflectionProbe& low = MakeProbe(Vector3f(0, 0, 0), Vector3f(20, 20, 20), 1);
    ReflectionProbe& high = MakeProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 2);
    // Covers the whole renderer but has the lowest importance, so it is listed last.
    ReflectionProbe& card = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 0);
    card.SetType(kReflectionProbeCard);
    // A recognisable entry, to tell a list left alone from one that was cleared.
    std::vector<ReflectionProbeBlendInfo> list = {{nullptr, 7.0f}};
    GetReflectionProbes().GetClosestReflectionProbes(kUnitRenderer, nullptr, 0, list);
    ASSERT_EQ(list.size(), 1u) << "usage 0 leaves the list as it was";

    // The old entry is replaced, not added to. Probes come in order of importance, 2, 1, 0, and
    // usage 3 gives the first the full weight.
    GetReflectionProbes().GetClosestReflectionProbes(kUnitRenderer, nullptr, 3, list);
    ASSERT_EQ(list.size(), 3u) << "cards take part here";
    EXPECT_EQ(list[0].probe, &high);
    EXPECT_EQ(list[0].weight, 1.0f);
    EXPECT_EQ(list[1].probe, &low);
    EXPECT_EQ(list[1].weight, 0.0f);
    EXPECT_EQ(list[2].probe, &card);

    GetReflectionProbes().GetClosestReflectionProbes(kUnitRenderer, nullptr, 1, list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NEAR(list[0].weight, 0.125f, 1e-6f) << "higher importance: its overlap over the renderer's volume";
    // The high probe's box of volume 1 takes 1/8 of the renderer. The low one covers everything
    // and gets the remaining 7/8, which leaves 0 for the card.
    EXPECT_NEAR(list[1].weight, 0.875f, 1e-6f);
    EXPECT_EQ(list[2].weight, 0.0f);
}
