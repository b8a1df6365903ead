// The GI kit: a two-patch system whose bounce light is worked by hand, determinism whatever the
// order things are added in, systems, probe sets and lights by GUID, and the system file's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include "External/GIKit/GIKit.h"
#include "External/GIKit/GIKitSolve.h"
#include "External/GIKit/GIKitSystemFile.h"

using namespace GIKit;

namespace
{
// A floor patch (A, albedo (0.8, 0.4, 0.2), area 0.5, texel (0, 0)) facing up and a ceiling patch
// (B, white, area 0.25, texel (1, 0)) facing it 2 units above.
SystemData FloorAndCeiling()
{
    SystemData system;
    system.atlasWidth = 2;
    system.atlasHeight = 1;
    Patch floor;
    floor.normal = {0, 1, 0};
    floor.area = 0.5f;
    floor.albedo = {0.8f, 0.4f, 0.2f};
    Patch ceiling;
    ceiling.position = {0, 2, 0};
    ceiling.normal = {0, -1, 0};
    ceiling.area = 0.25f;
    ceiling.albedo = {1, 1, 1};
    ceiling.texelX = 1;
    system.patches = {floor, ceiling};
    return system;
}

Light Sun(float intensity)
{
    Light sun;
    sun.direction = {0, -1, 0};
    sun.color = {intensity, intensity, intensity};
    return sun;
}

const Guid kSystem{1, 2}, kOther{3, 4}, kProbes{5, 6}, kSun{7, 8}, kLamp{9, 10};
} // namespace

TEST(GIKitSolve, TheCeilingTakesTheFloorsColourBouncedOnce)
{
    // The sun lights the floor only (the ceiling faces away): 2 x albedo leaves the floor. The
    // form factor from the ceiling to the floor is A_floor / (pi r^2) = 0.5 / (4 pi), from the floor
    // to the ceiling 0.25 / (4 pi); a second bounce sends the ceiling's light back down.
    const float toFloor = 0.5f / (4 * kPi), toCeiling = 0.25f / (4 * kPi);
    const float ceilingRed = toFloor * 0.8f * 2, ceilingBlue = toFloor * 0.2f * 2;
    // A bounce scale weakens the light bounced again, not the floor's first reflection.
    struct Case
    {
        int bounces;
        float bounceScale;
        float floorRed, ceilingRed, ceilingBlue;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0},
        {1, 1, 0, ceilingRed, ceilingBlue},
        {2, 1, toCeiling * ceilingRed, ceilingRed, ceilingBlue},
        {2, 0.5f, toCeiling * ceilingRed * 0.5f, ceilingRed, ceilingBlue},
    };
    for (const Case& c : cases)
    {
        Runtime kit;
        ASSERT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
        kit.SetLight(kSun, Sun(2));
        kit.SetBounces(c.bounces);
        ASSERT_TRUE(kit.SetBounceScale(c.bounceScale));
        kit.Update();
        const std::vector<Rgb>& atlas = *kit.GetSystemOutput(kSystem);
        EXPECT_NEAR(c.floorRed, atlas[0].r, 1e-7f) << c.bounces << " bounces";
        EXPECT_NEAR(c.ceilingRed, atlas[1].r, 1e-7f) << c.bounces << " bounces";
        EXPECT_NEAR(c.ceilingBlue, atlas[1].b, 1e-7f) << c.bounces << " bounces";
    }
}

TEST(GIKitSolve, MovingAColouredPointLightChangesTheBounce)
{
    Runtime kit;
    ASSERT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
    kit.SetBounces(1);
    Light lamp;
    lamp.type = LightType::kPoint;
    lamp.color = {0, 4, 0};
    const float toFloor = 0.5f / (4 * kPi);
    for (float height : {1.0f, 0.5f})
    {
        lamp.position = {0, height, 0};
        kit.SetLight(kLamp, lamp);
        kit.Update();
        // Direct green on the floor: 4 / h^2; the ceiling sees it bounced with the floor's 0.4.
        EXPECT_NEAR(toFloor * 0.4f * 4 / (height * height), (*kit.GetSystemOutput(kSystem))[1].g, 1e-6f) << height;
        EXPECT_EQ(0.0f, (*kit.GetSystemOutput(kSystem))[1].r) << "a green light bounces no red";
    }
    EXPECT_EQ(2u, kit.GetUpdateCount());

    // A lamp touching the floor counts as 1 cm away; one exactly on its centre lights nothing.
    lamp.position = {0, 1e-20f, 0};
    kit.SetLight(kLamp, lamp);
    kit.Update();
    EXPECT_NEAR(toFloor * 0.4f * 4 / 1e-4f, (*kit.GetSystemOutput(kSystem))[1].g, 1e-2f);
    lamp.position = {0, 0, 0};
    kit.SetLight(kLamp, lamp);
    kit.Update();
    EXPECT_EQ(0.0f, (*kit.GetSystemOutput(kSystem))[1].g);
}

TEST(GIKitSolve, ASpotLightLightsItsConeFadingBetweenTheInnerAndOuterAngle)
{
    // A spot of 60 degrees (inner 40) 1 unit above the floor's centre, tilted from straight down
    // by the angle a: the floor's centre lies a off its axis, so t = cos a.
    const float outer = 60.0f * kPi / 180.0f, inner = 40.0f * kPi / 180.0f;
    const float co = std::cos(outer / 2), ci = std::cos(inner / 2);
    const struct
    {
        float tiltDegrees;
        float cone; // worked from the definition
    } cases[] = {
        {0, 1},
        {20, 1}, // on the inner cone's edge
        {25, (std::cos(25.0f * kPi / 180.0f) - co) / (ci - co)},
        {29, (std::cos(29.0f * kPi / 180.0f) - co) / (ci - co)},
        {31, 0}, // outside the cone
        {120, 0},
    };
    const Patch floor = FloorAndCeiling().patches[0];
    for (const auto& c : cases)
    {
        const float a = c.tiltDegrees * kPi / 180.0f;
        Light spot;
        spot.type = LightType::kSpot;
        spot.position = {0, 1, 0};
        spot.direction = {std::sin(a), -std::cos(a), 0};
        spot.color = {2, 0, 0};
        spot.spotAngle = outer;
        spot.innerSpotAngle = inner;
        // Straight below the light: cosine 1 at distance 1, so 2 times the cone.
        EXPECT_NEAR(2 * c.cone, DirectLight(floor, {spot}).r, 1e-5f) << c.tiltDegrees << " degrees";
    }

    // Through an update: the ceiling takes the floor's bounce of the spot's red as of a point
    // light where the cone holds the floor, none once it turns away.
    Runtime kit;
    ASSERT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
    kit.SetBounces(1);
    Light spot;
    spot.type = LightType::kSpot;
    spot.position = {0, 1, 0};
    spot.direction = {0, -1, 0};
    spot.color = {2, 0, 0};
    spot.spotAngle = outer;
    spot.innerSpotAngle = inner;
    ASSERT_TRUE(kit.SetLight(kLamp, spot));
    kit.Update();
    EXPECT_NEAR(0.5f / (4 * kPi) * 0.8f * 2, (*kit.GetSystemOutput(kSystem))[1].r, 1e-6f);
    spot.direction = {1, 0, 0};
    ASSERT_TRUE(kit.SetLight(kLamp, spot));
    kit.Update();
    EXPECT_EQ(0.0f, (*kit.GetSystemOutput(kSystem))[1].r) << "turned away, the floor is outside the cone";
}

TEST(GIKitRuntime, ALightThatCannotShineIsRefused)
{
    Light spot;
    spot.type = LightType::kSpot;
    spot.direction = {0, -1, 0};
    spot.spotAngle = 1.0f;
    spot.innerSpotAngle = 0.5f;
    const struct
    {
        const char* what;
        void (*spoil)(Light&);
    } cases[] = {
        {"a spot without an inner cone", [](Light& l) { l.innerSpotAngle = 0; }},
        {"an inner cone wider than the cone", [](Light& l) { l.innerSpotAngle = 1.5f; }},
        {"a cone of pi", [](Light& l) { l.spotAngle = l.innerSpotAngle = kPi; }},
        {"a direction not of unit length",
         [](Light& l) {
             l.direction = {0, -2, 0};
         }},
        {"a position not finite", [](Light& l) { l.position.x = std::nanf(""); }},
        {"a colour not finite", [](Light& l) { l.color.g = INFINITY; }},
        {"a directional light without a direction", [](Light& l) { l = Light(); }},
        {"a type the kit does not know", [](Light& l) { l.type = LightType(7); }},
        {"a negative range", [](Light& l) { l.range = -1; }},
        {"a range not finite", [](Light& l) { l.range = INFINITY; }},
        {"a reserved falloff entry not 0", [](Light& l) { l.falloff[1] = 1; }},
        {"a negative falloff sample", [](Light& l) { l.falloff[5] = -0.5f; }},
        {"a falloff sample not finite", [](Light& l) { l.falloff[14] = std::nanf(""); }},
    };
    Runtime kit;
    ASSERT_TRUE(kit.SetLight(kLamp, spot));
    for (const auto& c : cases)
    {
        Light spoilt = spot;
        c.spoil(spoilt);
        EXPECT_FALSE(kit.SetLight(kOther, spoilt)) << c.what;
    }
    EXPECT_FALSE(kit.RemoveLight(kOther)) << "nothing was taken";
    Light lamp;
    lamp.type = LightType::kPoint; // needs no direction
    EXPECT_TRUE(kit.SetLight(kOther, lamp));
}

TEST(GIKitSolve, ProbesHoldTheHarmonicsOfThePatchesTotalLight)
{
    Runtime kit;
    ASSERT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
    ASSERT_TRUE(kit.AddProbeSet(kProbes, {{0, 1, 0}, {0, -1, 0}}));
    kit.SetLight(kSun, Sun(2));
    kit.SetBounces(1);
    kit.Update();
    // Halfway up: the floor's 0.8 x 2 over A / (pi r^2) = 0.5 / pi arrives from below, the
    // ceiling's bounce (0.8 x 2 x 0.5 / (4 pi)) over 0.25 / pi from above. Below the floor the
    // floor faces away; the ceiling, 3 units up, still reaches it (patches hide nothing).
    const float ceilingOut = 0.8f * 2 * 0.5f / (4 * kPi);
    const float fromFloor = 1.6f * 0.5f / kPi, fromCeiling = ceilingOut * 0.25f / kPi;
    const std::vector<ProbeSH>& probes = *kit.GetProbeOutput(kProbes);
    const float* red = probes[0].values;
    EXPECT_NEAR((fromFloor + fromCeiling) / 4, red[0], 1e-6f) << "a quarter of the light, the constant";
    EXPECT_NEAR((fromCeiling - fromFloor) / 2, red[2], 1e-6f) << "half of it along where it comes from";
    EXPECT_EQ(0.0f, red[1]);
    EXPECT_EQ(0.0f, red[3]);
    EXPECT_NEAR(0.25f * (fromFloor + fromCeiling) / 4, probes[0].values[8], 1e-6f) << "blue: the floor's 0.2 of 0.8";
    const float below = ceilingOut * 0.25f / (9 * kPi);
    EXPECT_NEAR(below / 4, probes[1].values[0], 1e-7f);
    EXPECT_NEAR(below / 2, probes[1].values[2], 1e-7f) << "from above";

    // A probe a hair above the floor takes at most the floor's own light (and the ceiling's, 2 up).
    ASSERT_TRUE(kit.AddProbeSet(kOther, {{0, 1e-6f, 0}}));
    kit.Update();
    const Rgb facingDown = EvaluateProbeSH((*kit.GetProbeOutput(kOther))[0], {0, -1, 0});
    EXPECT_NEAR(0.75f * 1.6f - 0.25f * ceilingOut * 0.25f / (4 * kPi), facingDown.r, 1e-5f);
}

// One patch at (1, 0, 0) emitting (1, 0.5, 0.25), seen from probes at the origin and beyond: the
// harmonics point at it, their constant is a quarter of the light a surface facing it would take
// (c = emission x min(1, A cos / (pi r^2))), and a surface facing it takes 3/4 c, one turned
// away less.
TEST(GIKitSolve, AProbesHarmonicsPointAtTheLightAndFallOffAwayFromIt)
{
    SystemData system;
    system.atlasWidth = system.atlasHeight = 1;
    Patch lamp;
    lamp.position = {1, 0, 0};
    lamp.normal = {-1, 0, 0};
    lamp.area = 0.5f;
    system.patches = {lamp};
    Runtime kit;
    ASSERT_TRUE(kit.AddSystem(kSystem, system));
    ASSERT_TRUE(kit.SetSystemEmission(kSystem, {{1, 0.5f, 0.25f}}));
    ASSERT_TRUE(kit.AddProbeSet(kProbes, {{0, 0, 0}, {-1, 0, 0}, {2, 0, 0}}));
    kit.Update();
    const std::vector<ProbeSH>& probes = *kit.GetProbeOutput(kProbes);
    const float c = 0.5f / kPi, far = 0.5f / (4 * kPi);
    const float* red = probes[0].values;
    EXPECT_NEAR(c / 4, red[0], 1e-7f);
    EXPECT_NEAR(c / 2, red[1], 1e-7f) << "the x term points at the patch";
    EXPECT_EQ(0.0f, red[2]);
    EXPECT_EQ(0.0f, red[3]);
    EXPECT_NEAR(0.25f * c / 4, probes[0].values[8], 1e-7f) << "blue";
    const struct
    {
        const char* what;
        size_t probe;
        Vec3 normal;
        float red; // times the light c a surface at the probe facing the patch takes
    } cases[] = {
        {"facing the patch", 0, {1, 0, 0}, 0.75f * c},   {"edge-on (up)", 0, {0, 1, 0}, 0.25f * c},
        {"edge-on (along z)", 0, {0, 0, -1}, 0.25f * c}, {"half turned", 0, {0.6f, 0.8f, 0}, (0.25f + 0.3f) * c},
        {"facing away", 0, {-1, 0, 0}, -0.25f * c},      {"twice as far, facing it", 1, {1, 0, 0}, 0.75f * far},
        {"behind the patch", 2, {-1, 0, 0}, 0},
    };
    for (const auto& k : cases)
    {
        const Rgb at = EvaluateProbeSH(probes[k.probe], k.normal);
        EXPECT_NEAR(k.red, at.r, 1e-7f) << k.what;
        EXPECT_NEAR(k.red * 0.5f, at.g, 1e-7f) << k.what;
    }
}

// A lit wall filling nearly half the sky: a surface at the probe facing it takes about the wall's
// light (its exitance B: a wall of radiance B / pi over the half sky), one facing away about none.
// The wall is 20 x 20 at distance 1 in four systems of 20 x 20 patches emitting B; the point
// values are the solid angle it fills, Omega = 4 asin(a^2 / (1 + a^2)), and its view factor
// F = (2 / pi) (2 a / sqrt(1 + a^2)) atan(a / sqrt(1 + a^2)), a = 10 its half-width: facing it
// Omega / (4 pi) + F / 2, away Omega / (4 pi) - F / 2 of B.
TEST(GIKitSolve, ASurfaceFacingALitWallTakesTheWallsLight)
{
    Runtime kit;
    const int side = 20;
    const float size = 0.5f, a = 10.0f, b = 0.8f;
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        SystemData system;
        system.atlasWidth = system.atlasHeight = uint32_t(side);
        for (int y = 0; y < side; ++y)
            for (int z = 0; z < side; ++z)
            {
                Patch patch;
                patch.position = {1, (float(y) + 0.5f) * size - (quarter & 1 ? 0 : a),
                                  (float(z) + 0.5f) * size - (quarter & 2 ? 0 : a)};
                patch.normal = {-1, 0, 0};
                patch.area = size * size;
                patch.texelX = uint32_t(z);
                patch.texelY = uint32_t(y);
                system.patches.push_back(patch);
            }
        const Guid guid{100, uint64_t(quarter)};
        ASSERT_TRUE(kit.AddSystem(guid, system));
        ASSERT_TRUE(kit.SetSystemEmission(guid, std::vector<Rgb>(system.patches.size(), {b, b, b})));
    }
    ASSERT_TRUE(kit.AddProbeSet(kProbes, {{0, 0, 0}}));
    kit.Update();
    const ProbeSH& probe = (*kit.GetProbeOutput(kProbes))[0];
    const float q = std::sqrt(1 + a * a);
    const float omega = 4 * std::asin(a * a / (1 + a * a)), f = 2 / kPi * (2 * a / q) * std::atan(a / q);
    EXPECT_NEAR(b * (omega / (4 * kPi) + f / 2), EvaluateProbeSH(probe, {1, 0, 0}).r, 0.01f * b) << "facing";
    EXPECT_NEAR(b * (omega / (4 * kPi) - f / 2), EvaluateProbeSH(probe, {-1, 0, 0}).r, 0.01f * b) << "away";
    EXPECT_GT(EvaluateProbeSH(probe, {1, 0, 0}).r, 0.9f * b) << "about the wall's light";
    EXPECT_LT(std::fabs(EvaluateProbeSH(probe, {-1, 0, 0}).r), 0.05f * b) << "away: about nothing";
}

TEST(GIKitRuntime, ResultsDoNotDependOnTheOrderThingsArriveNorOnTheWorkers)
{
    // Five systems, each its floor and ceiling moved along x, under a sun and a coloured lamp:
    // added in opposite orders, solved on 1 worker and on 3 (runs of 1, 2 and 2 systems), the
    // atlases and the probes match bit for bit.
    Light lamp;
    lamp.type = LightType::kPoint;
    lamp.position = {0.3f, 1, 0.2f};
    lamp.color = {1, 0.5f, 0.25f};
    auto shifted = [](int i) {
        SystemData system = FloorAndCeiling();
        for (Patch& patch : system.patches)
            patch.position.x += 0.7f * float(i);
        system.patches[1].position.y += 0.1f * float(i);
        return system;
    };
    Runtime first, second;
    first.SetLight(kSun, Sun(1.5f));
    first.SetLight(kLamp, lamp);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(first.AddSystem(Guid{uint64_t(i), 0}, shifted(i)));
    ASSERT_TRUE(first.AddProbeSet(kProbes, {{0, 1, 0}, {2, 1, 0}}));
    for (int i = 4; i >= 0; --i)
        ASSERT_TRUE(second.AddSystem(Guid{uint64_t(i), 0}, shifted(i)));
    ASSERT_TRUE(second.AddProbeSet(kProbes, {{0, 1, 0}, {2, 1, 0}}));
    second.SetLight(kLamp, lamp);
    second.SetLight(kSun, Sun(1.5f));
    second.SetWorkerCount(3);
    first.Update();
    second.Update();
    for (int i = 0; i < 5; ++i)
    {
        const std::vector<Rgb>& a = *first.GetSystemOutput(Guid{uint64_t(i), 0});
        const std::vector<Rgb>& b = *second.GetSystemOutput(Guid{uint64_t(i), 0});
        EXPECT_GT(a[1].r, 0.0f) << i;
        EXPECT_EQ(0, std::memcmp(a.data(), b.data(), 2 * sizeof(Rgb))) << "system " << i;
    }
    EXPECT_EQ(0, std::memcmp(first.GetProbeOutput(kProbes)->data(), second.GetProbeOutput(kProbes)->data(),
                             2 * sizeof(ProbeSH)));

    second.SetWorkerCount(0);
    EXPECT_EQ(1, second.GetWorkerCount());
    second.SetWorkerCount(1000);
    EXPECT_EQ(Runtime::kMaxWorkers, second.GetWorkerCount());
    Runtime empty;
    empty.SetWorkerCount(8);
    empty.Update();
    EXPECT_EQ(1u, empty.GetUpdateCount()) << "no systems: nothing to split";
}

namespace
{
// A thread group that runs each index on a thread of its own, started per run, and records the
// indices it was asked for and the threads that ran them.
class RecordingThreadGroup : public IThreadGroup
{
public:
    explicit RecordingThreadGroup(int count) : m_Count(count) {}
    int GetThreadCount() const override { return m_Count; }
    void RunOnAllThreads(const std::function<void(int)>& task) override
    {
        ++runs;
        std::vector<std::thread> threads;
        std::vector<std::thread::id> ran(static_cast<size_t>(m_Count));
        for (int i = 0; i < m_Count; ++i)
            threads.emplace_back([&, i] {
                ran[size_t(i)] = std::this_thread::get_id();
                task(i);
            });
        for (std::thread& thread : threads)
            thread.join();
        for (const std::thread::id id : ran)
            callerRan = callerRan || id == std::this_thread::get_id();
    }
    int runs = 0;
    bool callerRan = false;

private:
    int m_Count;
};
} // namespace

TEST(GIKitRuntime, AThreadGroupSolvesTheSystemsWithTheSameResults)
{
    const auto solve = [](IThreadGroup* group, int workers) {
        Runtime kit;
        for (int i = 0; i < 5; ++i)
        {
            SystemData system = FloorAndCeiling();
            system.patches[0].albedo.g = 0.1f * float(i);
            EXPECT_TRUE(kit.AddSystem(Guid{uint64_t(i), 0}, system));
        }
        kit.SetLight(kSun, Sun(2));
        kit.SetWorkerCount(workers);
        kit.SetThreadGroup(group);
        kit.Update();
        std::vector<Rgb> out;
        for (int i = 0; i < 5; ++i)
            out.push_back((*kit.GetSystemOutput(Guid{uint64_t(i), 0}))[1]);
        return out;
    };
    const std::vector<Rgb> alone = solve(nullptr, 1);
    for (const int threads : {1, 3, 8})
    {
        RecordingThreadGroup group(threads);
        const std::vector<Rgb> grouped = solve(&group, 1);
        EXPECT_EQ(1, group.runs) << threads << " threads: one run an update";
        EXPECT_FALSE(group.callerRan) << threads;
        ASSERT_EQ(alone.size(), grouped.size());
        EXPECT_EQ(0, std::memcmp(alone.data(), grouped.data(), alone.size() * sizeof(Rgb))) << threads << " threads";
    }
    RecordingThreadGroup unused(4);
    Runtime empty;
    empty.SetThreadGroup(&unused);
    empty.Update();
    EXPECT_EQ(0, unused.runs) << "no systems: nothing to run";
}

TEST(GIKitRuntime, SystemsProbeSetsAndLightsComeAndGoByGuid)
{
    Runtime kit;
    EXPECT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
    EXPECT_FALSE(kit.AddSystem(kSystem, FloorAndCeiling())) << "a GUID names one system";
    EXPECT_TRUE(kit.AddProbeSet(kProbes, {{0, 1, 0}}));
    EXPECT_FALSE(kit.AddProbeSet(kProbes, {{0, 1, 0}}));
    EXPECT_FALSE(kit.AddProbeSet(kOther, {{0, std::nanf(""), 0}})) << "positions must be finite";
    SystemData crowded = FloorAndCeiling();
    crowded.patches.resize(4097, crowded.patches[0]);
    EXPECT_FALSE(kit.AddSystem(kOther, crowded)) << "its form factors would take patches^2 floats";
    crowded.patches.resize(4096);
    EXPECT_TRUE(kit.AddSystem(kOther, crowded));
    EXPECT_TRUE(kit.RemoveSystem(kOther));
    EXPECT_EQ(1u, kit.GetSystemCount());
    EXPECT_EQ(1u, kit.GetProbeSetCount());

    kit.SetLight(kSun, Sun(2));
    kit.SetLight(kSun, Sun(4)); // replaces
    kit.SetBounces(1);
    kit.Update();
    EXPECT_NEAR(0.5f / (4 * kPi) * 0.8f * 4, (*kit.GetSystemOutput(kSystem))[1].r, 1e-6f);
    EXPECT_TRUE(kit.RemoveLight(kSun));
    EXPECT_FALSE(kit.RemoveLight(kSun));
    kit.Update();
    EXPECT_EQ(0.0f, (*kit.GetSystemOutput(kSystem))[1].r) << "no light, no bounce";

    EXPECT_TRUE(kit.RemoveSystem(kSystem));
    EXPECT_FALSE(kit.RemoveSystem(kSystem));
    EXPECT_EQ(nullptr, kit.GetSystemOutput(kSystem));
    EXPECT_TRUE(kit.RemoveProbeSet(kProbes));
    EXPECT_EQ(nullptr, kit.GetProbeOutput(kProbes));

    kit.SetBounces(100);
    EXPECT_EQ(Runtime::kMaxBounces, kit.GetBounces());
    EXPECT_FALSE(kit.SetBounceScale(-0.5f));
    EXPECT_FALSE(kit.SetBounceScale(NAN));
    EXPECT_EQ(1.0f, kit.GetBounceScale()) << "refused scales change nothing";
    kit.SetBounces(-1);
    EXPECT_EQ(0, kit.GetBounces());
}

TEST(GIKitRuntime, ASystemsAlbedoChangesItsBounceAndIsChecked)
{
    Runtime kit;
    ASSERT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
    kit.SetLight(kSun, Sun(4));
    kit.SetBounces(1);
    // The ceiling sees the floor's light: 4 x the floor's albedo x its form factor 0.5 / (4 pi).
    const float formFactor = 0.5f / (4 * kPi);
    const struct
    {
        const char* what;
        std::vector<Rgb> albedo;
        bool taken;
        float ceilingRed;
    } cases[] = {
        {"the floor turned blue", {{0, 0, 1}, {1, 1, 1}}, true, 0.0f},
        {"the floor white", {{1, 1, 1}, {1, 1, 1}}, true, 4 * formFactor},
        {"one value short", {{0.5f, 0.5f, 0.5f}}, false, 4 * formFactor},
        {"a channel above 1", {{2, 0, 0}, {1, 1, 1}}, false, 4 * formFactor},
        {"a channel not a number", {{std::nanf(""), 0, 0}, {1, 1, 1}}, false, 4 * formFactor},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.taken, kit.SetSystemAlbedo(kSystem, c.albedo)) << c.what;
        kit.Update();
        EXPECT_NEAR(c.ceilingRed, (*kit.GetSystemOutput(kSystem))[1].r, 1e-6f) << c.what;
    }
    EXPECT_FALSE(kit.SetSystemAlbedo(kOther, {{1, 1, 1}, {1, 1, 1}})) << "an unknown system";
    EXPECT_EQ(1.0f, kit.GetSystemData(kSystem)->patches[0].albedo.g);
    EXPECT_EQ(nullptr, kit.GetSystemData(kOther));
}

TEST(GIKitRuntime, TheEnvironmentLightsEveryPatchAlike)
{
    // Without lights, an environment of (1, 0.5, 0) lights both patches directly; the ceiling
    // gathers the floor's share once: E x albedo x the form factor 0.5 / (4 pi).
    Runtime kit;
    ASSERT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
    kit.SetBounces(1);
    kit.SetEnvironment({1, 0.5f, -3});
    EXPECT_EQ(0.0f, kit.GetEnvironment().radiance[0].b) << "a negative channel counts as 0";
    kit.Update();
    const float formFactor = 0.5f / (4 * kPi);
    EXPECT_NEAR(1 * 0.8f * formFactor, (*kit.GetSystemOutput(kSystem))[1].r, 1e-6f);
    EXPECT_NEAR(0.5f * 0.4f * formFactor, (*kit.GetSystemOutput(kSystem))[1].g, 1e-6f);
    EXPECT_EQ(0.0f, (*kit.GetSystemOutput(kSystem))[1].b);
    kit.SetEnvironment({std::nanf(""), 0, 0});
    kit.Update();
    EXPECT_EQ(0.0f, (*kit.GetSystemOutput(kSystem))[1].r) << "not a number counts as 0";
}

TEST(GIKitRuntime, ASkyBrighterOnOneSideLightsThePatchesFacingIt)
{
    // Only the sky above (the +Y face) is lit. The floor faces it, the ceiling faces away: after
    // one bounce the ceiling holds the floor's sky light x its albedo x the form factor
    // 0.5 / (4 pi), the floor nothing. The floor's share of the sky, worked by hand: at
    // resolution 1 the +Y texel alone lies above it, so it takes the face's value; at resolution
    // 2 its four +Y texels (each at cosine 1 / sqrt 1.5, of solid angle 1 / 1.5^1.5) weigh as
    // much as the eight side texels of the upper rows (cosine 0.5 / sqrt 1.5), so half of it. A
    // sky of one value gives that value whatever the resolution.
    const struct
    {
        const char* what;
        int resolution;
        bool onlyAbove;
        float floorShare;
    } cases[] = {
        {"one texel a face", 1, true, 1.0f},
        {"two texels a side", 2, true, 0.5f},
        {"eight texels a side, the sky alike all round", 8, false, 1.0f},
    };
    const float formFactor = 0.5f / (4 * kPi);
    for (const auto& c : cases)
    {
        Runtime kit;
        ASSERT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
        kit.SetBounces(1);
        const size_t faceTexels = size_t(c.resolution) * size_t(c.resolution);
        std::vector<Rgb> sky(faceTexels * 6, c.onlyAbove ? Rgb{} : Rgb{1, 1, 1});
        std::fill(sky.begin() + std::ptrdiff_t(2 * faceTexels), sky.begin() + std::ptrdiff_t(3 * faceTexels),
                  Rgb{1, 1, 1});
        ASSERT_TRUE(kit.SetEnvironmentCube(c.resolution, sky)) << c.what;
        kit.Update();
        const std::vector<Rgb>& output = *kit.GetSystemOutput(kSystem);
        EXPECT_NEAR(c.floorShare * 0.8f * formFactor, output[1].r, 1e-6f) << c.what;
        const float ceilingShare = c.onlyAbove ? 0.0f : 1.0f;
        EXPECT_NEAR(ceilingShare * 1.0f * 0.25f / (4 * kPi), output[0].r, 1e-6f) << c.what;
    }

    Runtime kit;
    ASSERT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
    kit.SetBounces(1);
    EXPECT_FALSE(kit.SetEnvironmentCube(2, std::vector<Rgb>(23))) << "a texel short";
    EXPECT_FALSE(kit.SetEnvironmentCube(0, {})) << "no resolution";
    EXPECT_FALSE(kit.SetEnvironmentCube(Runtime::kMaxEnvironmentResolution + 1,
                                        std::vector<Rgb>(size_t(Runtime::kMaxEnvironmentResolution + 1) *
                                                         size_t(Runtime::kMaxEnvironmentResolution + 1) * 6)));
    EXPECT_EQ(0, kit.GetEnvironment().resolution) << "nothing taken";
    kit.SetEnvironment({1, 1, 1});
    kit.Update();
    EXPECT_GT((*kit.GetSystemOutput(kSystem))[1].r, 0.0f);
    kit.RemoveEnvironment();
    kit.Update();
    EXPECT_EQ(0.0f, (*kit.GetSystemOutput(kSystem))[1].r) << "the sky removed, its light goes";
}

TEST(GIKitSystemFile, ASystemComesBackAsWritten)
{
    const SystemData written = FloorAndCeiling();
    const std::vector<uint8_t> bytes = WriteSystemFile(written);
    ASSERT_EQ(kSystemFileHeaderSize + 2 * kSystemFilePatchSize, bytes.size());
    SystemData read;
    std::string error;
    ASSERT_TRUE(ReadSystemFile(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(2u, read.atlasWidth);
    ASSERT_EQ(2u, read.patches.size());
    EXPECT_EQ(2.0f, read.patches[1].position.y);
    EXPECT_EQ(0.4f, read.patches[0].albedo.g);
    EXPECT_EQ(1u, read.patches[1].texelX);
}

TEST(GIKitSystemFile, SizesAreCheckedForSignOverflowAndTheFilesLength)
{
    const std::vector<uint8_t> good = WriteSystemFile(FloorAndCeiling());
    auto withInt = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1), longer = good;
    longer.push_back(0);
    SystemData badTexel = FloorAndCeiling();
    badTexel.patches[1].texelX = 2;
    SystemData badNormal = FloorAndCeiling();
    badNormal.patches[0].normal = {0, 2, 0};
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "not a system file"},
        {"mark", withInt(0, 0x53494B48), "not a system file"},
        {"version", withInt(4, 2), "version 2 is not 1"},
        {"negative width", withInt(8, -1), "atlas size -1 x 1 is outside 1..4096"},
        {"huge height", withInt(12, 1 << 30), "is outside 1..4096"},
        {"negative count", withInt(16, -2), "patch count -2 is outside"},
        {"count whose bytes overflow 32 bits", withInt(16, 0x7FFFFFFF), "patch count 2147483647 is outside"},
        {"count beyond the patch limit", withInt(16, 4097), "patch count 4097 is outside 0..4096"},
        {"count beyond the file", withInt(16, 3), "116 bytes, but 3 patches need 164"},
        {"one byte short", shorter, "115 bytes, but 2 patches need 116"},
        {"one byte more", longer, "117 bytes, but 2 patches need 116"},
        {"texel", WriteSystemFile(badTexel), "patch 1 has its texel outside the atlas"},
        {"normal", WriteSystemFile(badNormal), "patch 0 has a normal that is not unit length"},
    };
    for (const auto& c : cases)
    {
        SystemData system;
        system.atlasWidth = 7;
        std::string error;
        EXPECT_FALSE(ReadSystemFile(c.bytes.data(), c.bytes.size(), system, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
        EXPECT_EQ(7u, system.atlasWidth) << c.what << ": unchanged on failure";
    }
}

TEST(GIKitSystemFile, ACoreFileCarriesItsGuidBeforeTheSystem)
{
    const Guid guid{0x0102030405060708ull, 0x1112131415161718ull};
    const std::vector<uint8_t> bytes = WriteSystemCoreFile(guid, FloorAndCeiling());
    ASSERT_EQ(kSystemCoreGuidSize + kSystemFileHeaderSize + 2 * kSystemFilePatchSize, bytes.size());
    EXPECT_EQ(0x08, bytes[0]) << "the first half, little-endian";
    EXPECT_EQ(0x18, bytes[8]) << "the second half, little-endian";
    Guid read;
    SystemData system;
    std::string error;
    ASSERT_TRUE(ReadSystemCoreFile(bytes.data(), bytes.size(), read, system, error)) << error;
    EXPECT_TRUE(read == guid);
    EXPECT_EQ(2u, system.patches.size());

    const std::vector<uint8_t> tooShort(bytes.begin(), bytes.begin() + 15);
    Guid untouched{5, 6};
    EXPECT_FALSE(ReadSystemCoreFile(tooShort.data(), tooShort.size(), untouched, system, error));
    EXPECT_NE(std::string::npos, error.find("15 bytes, too short for its GUID")) << error;
    const std::vector<uint8_t> noSystem(bytes.begin(), bytes.begin() + 20);
    EXPECT_FALSE(ReadSystemCoreFile(noSystem.data(), noSystem.size(), untouched, system, error));
    EXPECT_NE(std::string::npos, error.find("not a system file")) << error;
    EXPECT_TRUE(untouched == (Guid{5, 6})) << "the GUID is kept when the system does not read";
}

TEST(GIKitRuntime, AnEmittingPatchLightsTheOthersNotItself)
{
    // No lights: the floor emits (2, 1, 0); the ceiling gathers it through the form factor.
    Runtime kit;
    ASSERT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
    kit.SetBounces(1);
    const float formFactor = 0.5f / (4 * kPi);
    const struct
    {
        const char* what;
        std::vector<Rgb> emission;
        bool taken;
        float ceilingRed;
    } cases[] = {
        {"the floor emits", {{2, 1, 0}, {0, 0, 0}}, true, 2 * formFactor},
        {"none", {}, true, 0.0f},
        {"one value short", {{2, 1, 0}}, false, 0.0f},
        {"negative", {{-1, 0, 0}, {0, 0, 0}}, false, 0.0f},
        {"infinite", {{INFINITY, 0, 0}, {0, 0, 0}}, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.taken, kit.SetSystemEmission(kSystem, c.emission)) << c.what;
        kit.Update();
        EXPECT_NEAR(c.ceilingRed, (*kit.GetSystemOutput(kSystem))[1].r, 1e-6f) << c.what;
        EXPECT_EQ(0.0f, (*kit.GetSystemOutput(kSystem))[0].r) << c.what << ": the floor takes none of its own";
    }
    EXPECT_FALSE(kit.SetSystemEmission(kOther, {})) << "an unknown system";
}

namespace
{
std::vector<uint8_t> LittleEndian(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (const uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(w >> (8 * i)));
    return bytes;
}

std::vector<uint8_t> Marked(const char* mark, std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes(mark, mark + 4);
    const std::vector<uint8_t> rest = LittleEndian(words);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}
} // namespace

TEST(GIKitDataFiles, EachFileComesBackAsWritten)
{
    const SystemData system = FloorAndCeiling();
    InputWorkspace workspace;
    workspace.systemPatchCount = 2;
    workspace.instances = {{{1, 2}, 0, 1}, {{3, 4}, 1, 1}};
    std::string error;
    InputWorkspace readWorkspace;
    const std::vector<uint8_t> iws = WriteInputWorkspaceFile(workspace);
    ASSERT_TRUE(ReadInputWorkspaceFile(iws.data(), iws.size(), readWorkspace, error)) << error;
    ASSERT_EQ(2u, readWorkspace.instances.size());
    EXPECT_EQ((Guid{3, 4}), readWorkspace.instances[1].hash);
    EXPECT_EQ(1u, readWorkspace.instances[1].firstPatch);

    const std::vector<uint8_t> vis = WriteVisibilityFile(MakeFullVisibility(system));
    Visibility visibility;
    ASSERT_TRUE(ReadVisibilityFile(vis.data(), vis.size(), visibility, error)) << error;
    EXPECT_EQ(std::vector<uint8_t>(4, 255), visibility.visible);

    const std::vector<uint8_t> taw = WriteAlbedoMaterialFile(MakeAlbedoMaterialData(system));
    AlbedoMaterialData material;
    ASSERT_TRUE(ReadAlbedoMaterialFile(taw.data(), taw.size(), material, error)) << error;
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), material.texelX);
    EXPECT_EQ(2u, material.width);

    const std::vector<uint8_t> rpc = WriteProbeSetCoreFile({{5, 6}, {{1, 2, 3}, {-1, 0, 0.5f}}});
    ProbeSetCore probes;
    ASSERT_TRUE(ReadProbeSetCoreFile(rpc.data(), rpc.size(), probes, error)) << error;
    EXPECT_EQ((Guid{5, 6}), probes.guid);
    ASSERT_EQ(2u, probes.positions.size());
    EXPECT_EQ(0.5f, probes.positions[1].z);
}

TEST(GIKitDataFiles, CountsAreCheckedForSignLimitAndLengthBeforeAnythingIsRead)
{
    const uint32_t minus = 0xFFFFFFFFu, huge = 0x7FFFFFFFu, nan = 0x7FC00000u;
    enum Kind
    {
        kIws,
        kVis,
        kTaw,
        kRpc
    };
    std::vector<uint8_t> twoPatchVis = Marked("GIKV", {1, 2});
    twoPatchVis.resize(twoPatchVis.size() + 3, 255); // one byte short of 2 x 2
    const struct
    {
        const char* what;
        Kind kind;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"an empty file", kIws, {}, "not such a file"},
        {"another mark", kVis, Marked("GIKS", {1, 0}), "no \"GIKV\" mark"},
        {"another version", kTaw, Marked("GIKA", {2, 1, 1, 0}), "version 2 is not 1"},
        {"a negative patch count", kIws, Marked("GIKI", {1, minus, 0}), "patch count -1 is outside"},
        {"more instances than patches", kIws, Marked("GIKI", {1, 1, 2}), "instance count 2 is outside 0..1"},
        {"instances past the file", kIws, Marked("GIKI", {1, 4, 1}),
         "0 bytes follow the header, but its counts need 24"},
        {"an instance past the patches", kIws, Marked("GIKI", {1, 2, 1, 0, 0, 0, 0, 1, 2}), "reaches past the 2"},
        {"a huge visibility", kVis, Marked("GIKV", {1, huge}), "patch count 2147483647 is outside"},
        {"a short visibility", kVis, twoPatchVis, "3 bytes follow the header, but its counts need 4"},
        {"an image of no width", kTaw, Marked("GIKA", {1, 0, 1, 0}), "image size 0 x 1"},
        {"a negative image", kTaw, Marked("GIKA", {1, minus, 1, 0}), "image size -1 x 1"},
        {"a texel outside the image", kTaw, Marked("GIKA", {1, 2, 1, 1, 2, 0}), "patch 0 has its texel outside"},
        {"a probe count past the limit", kRpc, Marked("GIKP", {1, 0, 0, 0, 0, 65537}), "probe count 65537"},
        {"a negative probe count", kRpc, Marked("GIKP", {1, 0, 0, 0, 0, minus}), "probe count -1"},
        {"a probe not finite", kRpc, Marked("GIKP", {1, 0, 0, 0, 0, 1, 0, nan, 0}), "probe 0 has a position"},
        {"probes past the file", kRpc, Marked("GIKP", {1, 0, 0, 0, 0, 2, 0, 0, 0}), "12 bytes follow"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        bool read = true;
        switch (c.kind)
        {
            case kIws:
            {
                InputWorkspace out;
                read = ReadInputWorkspaceFile(c.bytes.data(), c.bytes.size(), out, error);
                break;
            }
            case kVis:
            {
                Visibility out;
                read = ReadVisibilityFile(c.bytes.data(), c.bytes.size(), out, error);
                break;
            }
            case kTaw:
            {
                AlbedoMaterialData out;
                read = ReadAlbedoMaterialFile(c.bytes.data(), c.bytes.size(), out, error);
                break;
            }
            case kRpc:
            {
                ProbeSetCore out;
                read = ReadProbeSetCoreFile(c.bytes.data(), c.bytes.size(), out, error);
                break;
            }
        }
        EXPECT_FALSE(read) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}

TEST(GIKitRuntime, VisibilityScalesTheBounceBetweenPatches)
{
    Runtime kit;
    ASSERT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
    kit.SetBounces(1);
    kit.SetLight(kSun, Sun(4));
    Visibility visibility = MakeFullVisibility(FloorAndCeiling());
    visibility.visible[1 * 2 + 0] = 51; // the ceiling sees a fifth of the floor
    ASSERT_TRUE(kit.SetSystemVisibility(kSystem, visibility));
    kit.Update();
    EXPECT_NEAR(0.5f / (4 * kPi) * 0.8f * 4 * 0.2f, (*kit.GetSystemOutput(kSystem))[1].r, 1e-6f);
    visibility.patchCount = 3;
    EXPECT_FALSE(kit.SetSystemVisibility(kSystem, visibility)) << "another patch count";
    EXPECT_FALSE(kit.SetSystemVisibility(kOther, MakeFullVisibility(FloorAndCeiling()))) << "an unknown system";
}

namespace
{
// Outputs into a 6 x 3 image of 4-byte texels, the system's texel (0, 0) at (1, 1), the
// directional output likewise into a second image; records what the runtime told it.
class ImageOutputs : public SystemOutputs
{
public:
    explicit ImageOutputs(std::vector<uint8_t>* image) : m_Image(image) {}
    uint8_t* PrepareOutput(int kind) override
    {
        ++prepared;
        std::vector<uint8_t>* image = kind == kOutputIrradiance ? m_Image : kind == 1 ? directions : nullptr;
        m_Address = image != nullptr ? image->data() + (1 * 6 + 1) * 4 : nullptr;
        preparedKinds |= 1 << kind;
        return m_Address;
    }
    uint8_t* GetOutputAddress(int) const override { return m_Address; }
    int GetOutputRowPitch(int) const override { return 6 * 4; }
    void SetOutputWritten(int kind, bool written) override
    {
        (kind == kOutputIrradiance ? writtenFlag : directionsWritten) = written;
    }
    void CommitWrittenOutputs() override
    {
        committed += writtenFlag ? 1 : 0;
        committedDirections += directionsWritten ? 1 : 0;
        writtenFlag = directionsWritten = false;
    }
    int prepared = 0, committed = 0, committedDirections = 0, preparedKinds = 0;
    bool writtenFlag = false, directionsWritten = false;
    std::vector<uint8_t>* directions = nullptr;

private:
    std::vector<uint8_t>* m_Image;
    uint8_t* m_Address = nullptr;
};

class ImageOutputsFactory : public SystemFactory
{
public:
    std::unique_ptr<SystemOutputs> CreateSystemOutputs(const Guid& guid) override
    {
        auto outputs = std::make_unique<ImageOutputs>(guid == kSystem ? &image : nullptr);
        made.push_back(outputs.get());
        return outputs;
    }
    std::vector<uint8_t> image = std::vector<uint8_t>(6 * 3 * 4, 0xCD);
    std::vector<ImageOutputs*> made;
};
} // namespace

TEST(GIKitRuntime, AFactorysOutputsTakeTheAtlasAsRgbmWhereTheyPoint)
{
    ImageOutputsFactory factory;
    Runtime kit;
    kit.SetSystemFactory(&factory);
    kit.SetOutputEncoding(5.0f, 0.45454547f, 2.0f);
    ASSERT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
    ASSERT_TRUE(kit.AddSystem(kOther, FloorAndCeiling())); // its outputs point nowhere
    ASSERT_EQ(2u, factory.made.size());
    kit.SetLight(kSun, Sun(2));
    kit.SetWorkerCount(2);
    kit.Update();
    const std::vector<Rgb>& atlas = *kit.GetSystemOutput(kSystem);
    for (uint32_t x = 0; x < 2; ++x)
    {
        const uint8_t* at = factory.image.data() + ((1 * 6) + 1 + x) * 4;
        const uint32_t texel = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        const Rgb expected{atlas[x].r * 2, atlas[x].g * 2, atlas[x].b * 2};
        EXPECT_EQ(EncodeRgbm8(expected, 5.0f, 0.45454547f), texel) << "texel " << x << ", twice the irradiance";
    }
    EXPECT_GT((*kit.GetSystemOutput(kSystem))[1].r, 0.0f) << "the ceiling is lit, so its texel is not black";
    size_t untouched = 0;
    for (const uint8_t byte : factory.image)
        untouched += byte == 0xCD ? 1 : 0;
    EXPECT_EQ(factory.image.size() - 8, untouched) << "only the system's two texels are written";
    EXPECT_EQ(1, factory.made[0]->committed);
    EXPECT_EQ(0, factory.made[1]->committed) << "nothing written, nothing committed";
    kit.Update();
    EXPECT_EQ(1, factory.made[0]->prepared) << "nothing changed: not solved, not asked again";
    EXPECT_EQ(1, factory.made[0]->committed);
    kit.SetUpdateCounters(-1);
    kit.Update();
    EXPECT_EQ(2, factory.made[0]->prepared) << "prepared for each update that solves it";
    EXPECT_EQ(2, factory.made[0]->committed);

    // The encoding decodes back within a step of its bytes.
    for (const Rgb c : {Rgb{0.25f, 1.5f, 4.0f}, Rgb{7, 0, 0}, Rgb{0.001f, 0.002f, 0}})
    {
        const Rgb back = DecodeRgbm8(EncodeRgbm8(c, 5.0f, 1.0f), 5.0f, 1.0f);
        EXPECT_NEAR(std::min(c.r, 5.0f), back.r, 5.0f / 255.0f);
        EXPECT_NEAR(c.g, back.g, 5.0f / 255.0f);
    }
    EXPECT_EQ(0u, EncodeRgbm8({-1, NAN, 0}, 5.0f, 1.0f)) << "negative and non-finite channels are black";
}

TEST(GIKitRuntime, TheDirectionalOutputPointsWhereTheIndirectLightComesFrom)
{
    // The sun lights the floor; the ceiling's indirect light all comes from below, the floor's
    // (the second bounce) from above: mean directions (0, -1, 0) and (0, 1, 0), each of length 1.
    ImageOutputsFactory factory;
    std::vector<uint8_t> directions(6 * 3 * 4, 0xCD);
    Runtime kit;
    kit.SetSystemFactory(&factory);
    ASSERT_TRUE(kit.AddSystem(kSystem, FloorAndCeiling()));
    factory.made[0]->directions = &directions;
    kit.SetLight(kSun, Sun(2));
    kit.Update();
    EXPECT_EQ(1, factory.made[0]->preparedKinds) << "off until set: only the irradiance is asked for";
    EXPECT_TRUE(kit.GetSystemDirectionalOutput(kSystem)->empty());
    EXPECT_EQ(0xCD, directions[(1 * 6 + 1) * 4]);

    kit.SetDirectionalOutput(true);
    kit.Update();
    EXPECT_EQ(3, factory.made[0]->preparedKinds);
    EXPECT_EQ(1, factory.made[0]->committedDirections);
    const std::vector<Vec3>& mean = *kit.GetSystemDirectionalOutput(kSystem);
    ASSERT_EQ(2u, mean.size());
    EXPECT_NEAR(1.0f, mean[0].y, 1e-6f) << "the floor's light from the ceiling";
    EXPECT_NEAR(-1.0f, mean[1].y, 1e-6f) << "the ceiling's light from the floor";
    // (0.5 + 0.5 d) as bytes, the directionality in alpha: (128, 255, 128, 255) and (128, 0, 128, 255).
    const uint8_t* floor = directions.data() + (1 * 6 + 1) * 4;
    EXPECT_EQ((std::vector<uint8_t>{128, 255, 128, 255}), std::vector<uint8_t>(floor, floor + 4));
    EXPECT_EQ((std::vector<uint8_t>{128, 0, 128, 255}), std::vector<uint8_t>(floor + 4, floor + 8));
    EXPECT_EQ(0xCD, directions[(1 * 6 + 3) * 4]) << "beside the system's texels nothing is written";
    // Half hidden, the patches bounce half as much, from the same way: still of length 1.
    Visibility half = MakeFullVisibility(FloorAndCeiling());
    std::fill(half.visible.begin(), half.visible.end(), uint8_t(128));
    ASSERT_TRUE(kit.SetSystemVisibility(kSystem, half));
    kit.Update();
    EXPECT_NEAR(-1.0f, (*kit.GetSystemDirectionalOutput(kSystem))[1].y, 1e-5f);

    // Light from two ways: two glowing ceiling patches at (-1, 2, 0) and (1, 2, 0) light the floor
    // alike, each from (-+1, 2, 0) / sqrt 5: the mean (0, 2 / sqrt 5, 0), of length 0.894.
    SystemData two = FloorAndCeiling();
    two.atlasWidth = 3;
    two.patches[1].position = {-1, 2, 0};
    two.patches.push_back(two.patches[1]);
    two.patches[2].position = {1, 2, 0};
    two.patches[2].texelX = 2;
    ASSERT_TRUE(kit.RemoveLight(kSun));
    ASSERT_TRUE(kit.AddSystem(kOther, two));
    ASSERT_TRUE(kit.SetSystemEmission(kOther, {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}}));
    kit.Update();
    const Vec3 floorMean = (*kit.GetSystemDirectionalOutput(kOther))[0];
    EXPECT_NEAR(0.0f, floorMean.x, 1e-6f);
    EXPECT_NEAR(2.0f / std::sqrt(5.0f), floorMean.y, 1e-6f);
    EXPECT_EQ(EncodeDirection8({0, 0.89442719f, 0}), EncodeDirection8(floorMean));
    EXPECT_EQ(228u, EncodeDirection8(floorMean) >> 24) << "directionality 0.894 as a byte";
    EXPECT_EQ(0x00808080u, EncodeDirection8({NAN, 0, 0})) << "not a number counts as 0";
}
