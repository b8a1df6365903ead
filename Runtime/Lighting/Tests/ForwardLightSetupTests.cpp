// Per-object light lists and the forward light selection: which lights of an object become the
// main light, pixel lights, vertex lights or spherical-harmonics light, with which fades.
#include <cmath>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Lighting/ForwardLightSetup.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Rendering/Lights/PerObjectLights.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"

namespace
{
using LightingTests::ScopedLamp;

// A record as light culling makes it; the selection reads only these fields.
struct SelectionLight
{
    // The constants below fill these members by position. Several are plain ints, so a changed
    // order would still compile and quietly alter the tests.
    int type;
    int renderMode;
    int bakeState;
    bool hasCookie;
    bool offScreen;
};

// The constants differ from kPoint or kSun in one property each, so that a table row which swaps
// one for the other shows the effect of that property alone.
constexpr SelectionLight kPoint = {kLightPoint, kLightRenderModeAuto, kLightBakeRealtime, false, false};
constexpr SelectionLight kImportantPoint = {kLightPoint, kLightRenderModeImportant, kLightBakeRealtime, false, false};
constexpr SelectionLight kMinorPoint = {kLightPoint, kLightRenderModeNotImportant, kLightBakeRealtime, false, false};
constexpr SelectionLight kSun = {kLightDirectional, kLightRenderModeAuto, kLightBakeRealtime, false, false};
constexpr SelectionLight kMinorSun = {kLightDirectional, kLightRenderModeNotImportant, kLightBakeRealtime, false,
                                      false};
constexpr SelectionLight kCookieSun = {kLightDirectional, kLightRenderModeAuto, kLightBakeRealtime, true, false};
constexpr SelectionLight kMixedPoint = {kLightPoint, kLightRenderModeAuto, kLightBakeMixed, false, false};
constexpr SelectionLight kOffscreenPoint = {kLightPoint, kLightRenderModeAuto, kLightBakeRealtime, false, true};

// The lights as records (all lamps share one light for the colours the SH path reads), the
// object's list in the order given with the given importances, and the selection's result.
struct SelectionResult
{
    // Positions in the records given to Select, not in the object's light list. The two agree
    // because Select pairs importance i with record i.
    std::vector<int> pixel;  // record indices, in order
    std::vector<int> vertex; // record indices, in order
    // -1 when the block has no main light.
    int main = -1;
    float lastPixelFade = 1.0f;
    float lastVertexFade = 1.0f;
    float shRed0 = 0.0f; // coefficient 0 of red: what reached the harmonics
};

// Runs one selection from end to end: it builds the light records, the object's list and the node,
// calls SetupObjectLights and turns the light pointers of the resulting block back into record
// indices. The checks on the buffer's layout are made here, so every selection test repeats them.
SelectionResult Select(const std::vector<SelectionLight>& records, bool firstIsCullMain,
                       const std::vector<float>& importances, uint32_t flags, int limit)
{
    // Declared first and kept to the end of the function, since every record holds a pointer to
    // this lamp's light.
    ScopedLamp lamp; // white, intensity 1, range 10
    ActiveLights active;
    for (const SelectionLight& r : records)
    {
        ActiveLight& light = active.lights.emplace_back();
        light.light = &lamp.light();
        light.type = r.type;
        light.renderMode = r.renderMode;
        light.bakeState = r.bakeState;
        light.hasCookie = r.hasCookie;
        light.offScreen = r.offScreen;
        light.cullingMask = 0xFFFFFFFFu;
        light.range = 10.0f;
        light.position = Vector3f(0, 5, 0);
    }
    // The main light found by the cull has no index of its own here: the flag alone says that
    // record 0 is that light.
    active.hasMainLight = firstIsCullMain;
    std::vector<PerObjectLight> list;
    // The importances go in as given and unsorted. Nothing here derives them from the lights, so a
    // test must choose values that suit the order it wants to see.
    for (size_t i = 0; i < importances.size(); ++i)
        list.push_back(PerObjectLight{int32_t(i), importances[i]});
    VisibleNode node;
    // Set for every selection, so that a record with offScreen set is one the object really
    // received and the selection has to drop.
    node.receivedOffscreenLights = true;
    node.transform.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    node.transform.worldAABB = node.transform.localAABB;
    ForwardLightSettings settings;
    settings.flags = flags;
    settings.pixelLightLimit = limit;

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // With one byte in front, the block has to skip to the next pointer-aligned offset, and
    // GetForwardLightsBlock must find it from the unaligned offset 1.
    buffer.push_back(0xAB); // a block need not start the buffer
    SetupObjectLights(buffer, list.data(), int(list.size()), active, node, settings);
    const ForwardLightsBlock& block = GetForwardLightsBlock(buffer, 1);
    // The leading byte and its padding together take alignof(void*) bytes, then come the block and
    // one pointer per pixel and vertex light. A light in both groups is stored twice: 2 pixel and
    // 4 vertex lights make 6 pointers, even when only 5 lights exist.
    EXPECT_EQ(buffer.size(), alignof(void*) + sizeof(ForwardLightsBlock) +
                                 sizeof(void*) * size_t(block.pixelLightCount + block.vertexLightCount));
    SelectionResult result;
    // The block points at the records themselves, so subtracting the array's start gives the
    // index. This holds only while active.lights is not resized after the setup.
    auto indexOf = [&](const ActiveLight* light) { return int(light - active.lights.data()); };
    for (int i = 0; i < block.pixelLightCount; ++i)
        result.pixel.push_back(indexOf(block.GetLights()[i]));
    // Both groups share one array, with the vertex lights starting right behind the last pixel
    // light.
    for (int i = 0; i < block.vertexLightCount; ++i)
        result.vertex.push_back(indexOf(block.GetLights()[block.pixelLightCount + i]));
    result.main = block.mainLight != nullptr ? indexOf(block.mainLight) : -1;
    result.lastPixelFade = block.lastPixelLightFade;
    result.lastVertexFade = block.lastVertexLightFade;
    result.shRed0 = block.sh[0];
    return result;
}
} // namespace

// Each row is one whole selection with its expected outcome. The rows cover the pixel light limit,
// the render modes, the choice of the main light, the lightmapped and no-additive-pass flags, the
// overflow into the harmonics and off-screen lights.
TEST(ForwardLightSelection, LightsAreSortedIntoMainPixelVertexAndHarmonicsLights)
{
    const uint32_t kLightmapped = kForwardLightsLightmapped;
    const uint32_t kNoAdd = kForwardLightsNoAdditivePass;
    const struct Case
    {
        const char* name;
        std::vector<SelectionLight> records;
        bool cullMain;
        // One value per entry of the object's list, in list order. The rows with a main light from
        // the cull show that this order need not be by importance.
        std::vector<float> importances;
        uint32_t flags;
        int limit;
        // An index may stand in more than one place: in the first row light 1 is both the last
        // pixel and the first vertex light, and in the lightmapped row with a cull main light,
        // light 0 is both the main light and a pixel light.
        std::vector<int> pixel, vertex;
        int main;
        // In the first row light 1 is the last pixel light and light 2 the first beyond the limit,
        // so the fade is (9 - 8) / (10 - 8 + 0.001) = 1 / 2.001. It stays 1 where no fade applies.
        float lastPixelFade;
        bool harmonics; // some light was folded into the harmonics
        // Has a default so that only a row whose vertex lights overflow needs to give it.
        float lastVertexFade = 1.0f;
    } cases[] = {
        {"five auto point lights, limit 2: the last pixel light is also the first vertex light",
         {kPoint, kPoint, kPoint, kPoint, kPoint},
         false,
         {10, 9, 8, 7, 6},
         0,
         2,
         {0, 1},
         {1, 2, 3, 4},
         -1,
         1.0f / 2.001f,
         false},
        {"an important light is a pixel light beyond the limit and sets no fade",
         {kPoint, kImportantPoint, kPoint},
         false,
         {1010, 1009, 8},
         0,
         1,
         {0, 1},
         {2},
         -1,
         1.0f,
         false},
        {"a not-important light is never a pixel light",
         {kMinorPoint, kPoint},
         false,
         {-990, -995},
         0,
         4,
         {1},
         {0},
         -1,
         1.0f,
         false},
        {"a not-important directional light is never the main light but reaches the harmonics",
         {kMinorSun},
         false,
         {-999},
         0,
         4,
         {},
         {},
         -1,
         1.0f,
         true},
        {"a directional light with a cookie is a pixel light, not the main light",
         {kCookieSun},
         false,
         {5},
         0,
         4,
         {0},
         {},
         -1,
         1.0f,
         false},
        {"the first directional light of the list becomes the main light",
         {kPoint, kSun},
         false,
         {9, 5},
         0,
         4,
         {0},
         {},
         1,
         1.0f,
         false},
        {"the cull's main light is taken first and skipped in the list",
         {kSun, kPoint},
         true,
         {5, 9},
         0,
         4,
         {1},
         {},
         0,
         1.0f,
         false},
        {"a lightmapped object: the realtime main light is classified again, others unused",
         {kSun, kPoint, kPoint},
         true,
         {9, 5, 4},
         kLightmapped,
         1,
         {0},
         {},
         0,
         1.0f,
         false},
        {"a lightmapped object: a realtime directional light of its list is not its main light",
         {kSun},
         false,
         {9},
         kLightmapped,
         0,
         {},
         {},
         -1,
         1.0f,
         false},
        {"no additive pass: point lights become vertex lights, directional ones harmonics",
         {kCookieSun, kPoint},
         false,
         {9, 5},
         kNoAdd,
         4,
         {},
         {1},
         -1,
         1.0f,
         true},
        {"more than four vertex lights: the rest go to the harmonics, the last vertex light fades",
         {kPoint, kPoint, kPoint, kPoint, kPoint},
         false,
         {5, 4, 3, 2, 1},
         kNoAdd,
         4,
         {},
         {0, 1, 2, 3},
         -1,
         1.0f,
         true,
         (2.0f - 1.0f) / (3.0f - 1.0f + 0.001f)},
        {"off-screen lights are dropped from an object that received them",
         {kOffscreenPoint, kPoint},
         false,
         {9, 5},
         0,
         4,
         {1},
         {},
         -1,
         1.0f,
         false},
    };
    for (const Case& c : cases)
    {
        // All rows run in one test, and the trace puts the row's name into a failure message.
        SCOPED_TRACE(c.name);
        const SelectionResult r = Select(c.records, c.cullMain, c.importances, c.flags, c.limit);
        EXPECT_EQ(r.pixel, c.pixel);
        EXPECT_EQ(r.vertex, c.vertex);
        EXPECT_EQ(r.main, c.main);
        EXPECT_NEAR(r.lastPixelFade, c.lastPixelFade, 1e-6f);
        EXPECT_NEAR(r.lastVertexFade, c.lastVertexFade, 1e-6f);
        // Only whether anything reached the harmonics is compared, not how much. The lamp is white
        // with intensity 1, so a light folded in leaves the red coefficient different from 0.
        EXPECT_EQ(r.shRed0 != 0.0f, c.harmonics);
    }
}

TEST(ForwardLightSelection, TheLastVertexLightFadesByItsImportanceGap)
{
    // Limit 1: light 0 is the pixel light; vertex lights 1..4 leave light 5 for the harmonics.
    // d = 1 + 4 - 1 = 4: fade = (imp[4] - imp[5]) / (imp[3] - imp[5] + 0.001).
    const std::vector<float> importances = {20, 10, 8, 6, 5, 2};
    // The important light uses up the limit of 1 without taking part in a fade, so the vertex
    // lights begin at light 1. In the table's first row, where an auto light fills the last pixel
    // slot, that light is repeated as a vertex light.
    const SelectionResult r =
        Select({kImportantPoint, kPoint, kPoint, kPoint, kPoint, kPoint}, false, importances, 0, 1);
    EXPECT_EQ(r.pixel, (std::vector<int>{0}));
    EXPECT_EQ(r.vertex, (std::vector<int>{1, 2, 3, 4}));
    // The fade is 3 / 4.001, about 0.75. It approaches 0 as light 4 and the dropped light 5 become
    // equally important, which avoids a jump when they change places.
    EXPECT_NEAR(r.lastVertexFade, (5.0f - 2.0f) / (6.0f - 2.0f + 0.001f), 1e-6f);
}

// The vertex-lit flag bypasses the sorting: even the cull's main light and a not-important light
// become plain vertex lights in list order, and no main light is set.
TEST(ForwardLightSelection, VertexLitObjectsTakeTheirFirstLightsInOrder)
{
    const SelectionResult r = Select({kSun, kPoint, kMinorPoint}, true, {9, 5, 1}, kForwardLightsVertexLit, 4);
    EXPECT_EQ(r.vertex, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(r.pixel.empty());
    EXPECT_EQ(r.main, -1);
}

TEST(ForwardLightSelection, ALightsColourAtAnObjectFallsWithDistanceAndObjectSize)
{
    ScopedLamp lamp;
    // Three different channel values, so that a channel mixed up or left unscaled would show.
    lamp.light().SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    ActiveLight light;
    light.light = &lamp.light();
    light.type = kLightPoint;
    light.range = 2.0f;
    light.position = Vector3f(1, 0, 0);
    // Extents of length 3 outgrow the range 2: attenuation at 9, times 4 / 9.
    const ColorRGBAf c = ComputeLightColorAtObject(Vector3f(1, 2, 2), Vector3f(0, 0, 0), light, 1.0f);
    // The extents' squared length 1 + 4 + 4 = 9 replaces the real squared distance of 1. That
    // gives 1 / (1 + 56.25) * 4 / 9, about 0.00776, for red and half of it for green.
    const float expected = 1.0f / (1.0f + 25.0f / 4.0f * 9.0f) * 4.0f / 9.0f;
    EXPECT_NEAR(c.r, expected, 1e-6f);
    EXPECT_NEAR(c.g, 0.5f * expected, 1e-6f);

    light.type = kLightDirectional;
    // A directional light has neither distance nor range falloff, so the colour comes back
    // unscaled and can be compared exactly, although the record still holds the point light's
    // position and range.
    EXPECT_EQ(ComputeLightColorAtObject(Vector3f(1, 2, 2), Vector3f(0, 0, 0), light, 1.0f).g, 0.5f);
}

TEST(PerObjectLightLists, EachNodeGetsTheLightsThatTouchItMostImportantFirst)
{
    ActiveLights active;
    // A group is a run of consecutive lights found through the counts, so lights must be added
    // group by group in the order of the groups. The index is returned instead of a reference,
    // because the next emplace_back may move the array.
    auto add = [&](int group, int type, float luminance, int renderMode, const Vector3f& position, float range) {
        ActiveLight& light = active.lights.emplace_back();
        light.type = type;
        light.luminance = luminance;
        light.renderMode = renderMode;
        light.position = position;
        light.range = range;
        light.cullingMask = 0xFFFFFFFFu;
        light.boundsCenter = position;
        light.boundsExtents = Vector3f(range, range, range);
        ++active.counts[group];
        return int(active.lights.size()) - 1;
    };
    const int sun = add(kDirectionalLightGroup, kLightDirectional, 1.0f, kLightRenderModeAuto, Vector3f(), 0);
    const int shadowSun = add(kDirectionalLightGroup, kLightDirectional, 1.0f, kLightRenderModeAuto, Vector3f(), 0);
    // The two suns are otherwise equal, so the gap between them in the result comes from the
    // shadows alone.
    active.lights[size_t(shadowSun)].castsShadows = true;
    // This light, the not-important one and the off-screen one all lie 1 from the box's centre
    // with the same range and luminance, so only their render modes can set them apart in the
    // order.
    const int near = add(kPointLightGroup, kLightPoint, 1.0f, kLightRenderModeImportant, Vector3f(1, 0, 0), 2);
    const int minor = add(kPointLightGroup, kLightPoint, 1.0f, kLightRenderModeNotImportant, Vector3f(0, 1, 0), 2);
    const int far = add(kPointLightGroup, kLightPoint, 1.0f, kLightRenderModeAuto, Vector3f(50, 0, 0), 2);
    // Lies in an off-screen group and must still be collected: leaving such lights out is the
    // later selection's work.
    const int edge = add(kOffscreenPointLightGroup, kLightPoint, 1.0f, kLightRenderModeAuto, Vector3f(0, -1, 0), 2);
    (void)far;

    VisibleNode node;
    node.transform.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    node.transform.worldAABB = node.transform.localAABB;
    dynamic_array<PerObjectLight> out(kMemTempAlloc);
    EXPECT_TRUE(CollectNodeLights(active, node, false, out));
    std::vector<int> order;
    for (const PerObjectLight& light : out)
        order.push_back(light.lightIndex);
    // Important first, then the shadowed sun (16), the sun (1), the nearby auto light, the
    // not-important one last; the far light misses the box.
    EXPECT_EQ(order, (std::vector<int>{near, shadowSun, sun, edge, minor}));
    EXPECT_FLOAT_EQ(out[1].importance, 16.0f);
    // Squared distance 1 and range 2 give 1 / (1 + 6.25), about 0.138, below the 1 of the
    // unshadowed sun.
    EXPECT_FLOAT_EQ(out[3].importance, 1.0f / (1.0f + 25.0f / 4.0f * 1.0f));

    // A lightmapped renderer passes mixed lights by.
    active.lights[size_t(sun)].bakeState = kLightBakeMixed;
    // The five entries of the first call would otherwise still be in the list that the checks
    // below read.
    out.clear();
    CollectNodeLights(active, node, true, out);
    for (const PerObjectLight& light : out)
        EXPECT_NE(light.lightIndex, sun);
    // The five lights of the first call less the mixed sun. The far light was never among them.
    EXPECT_EQ(out.size(), 4u);
}

namespace
{
// A renderer with a lightmap index (or none) at a fixed place.
class LightmappedTestRenderer : public BaseRenderer
{
public:
    // The index is set directly, without marking the renderer dirty. -1 stands for no lightmap and
    // 0 is already a valid index.
    explicit LightmappedTestRenderer(int lightmapIndex) { SetLightmapIndexIntNoDirty(lightmapIndex); }
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Kavri::Material> GetMaterial(int) const override { return PPtr<Kavri::Material>(); }

protected:
    // Nothing to update, since the boxes that the tests rely on are set on the VisibleNode.
    void UpdateTransformInfo() override {}
};
} // namespace

// Runs the scheduled version over two nodes three times: with one light, with a mixed light added
// and with no lights.
TEST(PerObjectLightLists, TheCullsListsHoldEveryNodesPairsBetweenItsOffsets)
{
    CullResults results;
    ActiveLight& sun = results.activeLights.lights.emplace_back();
    sun.type = kLightDirectional;
    sun.luminance = 1.0f;
    sun.cullingMask = 0xFFFFFFFFu;
    results.activeLights.counts[kDirectionalLightGroup] = 1;
    for (int i = 0; i < 2; ++i)
    {
        VisibleNode& node = results.visibleNodes.emplace_back();
        node.transform.localAABB = AABB(Vector3f(float(i), 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        node.transform.worldAABB = node.transform.localAABB;
        node.receivedOffscreenLights = true; // cleared: no off-screen light reached it
    }
    SchedulePerObjectLights(1, results);
    // The lists are filled by jobs, so they may only be read after this.
    results.SyncJobs();
    // The offsets have one entry more than there are nodes, and node n owns the pairs from
    // offsets[n] up to offsets[n + 1]. Here each of the two nodes owns one pair.
    EXPECT_EQ(std::vector<int32_t>(results.perObjectLightOffsets.begin(), results.perObjectLightOffsets.end()),
              (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(results.perObjectLights.size(), 2u);
    EXPECT_EQ(results.perObjectLights[1].lightIndex, 0);
    EXPECT_FALSE(results.visibleNodes[0].receivedOffscreenLights);

    // A lightmapped renderer passes the mixed light by and keeps the realtime one.
    ActiveLight mixed = results.activeLights.lights[0];
    mixed.bakeState = kLightBakeMixed;
    // May move the array, so the reference sun must not be used from here on.
    results.activeLights.lights.push_back(mixed);
    // The counts are kept apart from the array. Without this the new light would belong to no
    // group.
    results.activeLights.counts[kDirectionalLightGroup] = 2;
    LightmappedTestRenderer lightmapped(0), unlit(-1);
    results.visibleNodes[0].renderer = &lightmapped;
    results.visibleNodes[1].renderer = &unlit;
    SchedulePerObjectLights(1, results);
    results.SyncJobs();
    // Node 0 is lightmapped and keeps just the realtime sun, while node 1 takes both lights, so
    // the offsets run 0, 1, 1 + 2 = 3. They start at 0 again, as the second run replaces the lists
    // of the first.
    EXPECT_EQ(std::vector<int32_t>(results.perObjectLightOffsets.begin(), results.perObjectLightOffsets.end()),
              (std::vector<int32_t>{0, 1, 3}));

    // Without lights nothing is scheduled and the lists stay empty.
    results.activeLights.Reset();
    SchedulePerObjectLights(1, results);
    // The offsets are wholly empty, without even a leading 0, so code that reads them must check
    // for that before it looks up a node.
    EXPECT_TRUE(results.perObjectLightOffsets.empty());
}
