// What hides a light from a patch (a roof over a floor, in its own system or the floor's, a
// surface's patches leaving no gap), how far a ranged light reaches, and bounce light crossing
// between systems that see each other unless something between them hides one from the other.
#include <gtest/gtest.h>

#include <cmath>
#include "External/GIKit/GIKit.h"
#include "External/GIKit/GIKitOccluders.h"
#include "External/GIKit/GIKitSolve.h"

using namespace GIKit;

namespace
{
const Guid kShadeFloor{1, 1}, kShadeRoof{2, 2}, kShadeSun{3, 3}, kShadeLamp{4, 4};

// A square of n x n patches of side 1 centred on (0, height, 0), facing along normalY (+1 or -1),
// each its own texel, grey.
SystemData PatchSquare(int n, float height, float normalY)
{
    SystemData system;
    system.atlasWidth = uint32_t(n);
    system.atlasHeight = uint32_t(n);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
        {
            Patch patch;
            patch.position = {float(x) - 0.5f * float(n - 1), height, float(z) - 0.5f * float(n - 1)};
            patch.normal = {0, normalY, 0};
            patch.area = 1;
            patch.albedo = {0.5f, 0.5f, 0.5f};
            patch.texelX = uint32_t(x);
            patch.texelY = uint32_t(z);
            system.patches.push_back(patch);
        }
    return system;
}

// A floor of 5 x 5 patches at height 0 facing up and beside it, joined into the same system
// when asked, a roof of 3 x 3 over its middle at height 2.
SystemData FloorWithRoof(float roofNormalY)
{
    SystemData system = PatchSquare(5, 0, 1);
    system.atlasHeight = 8;
    for (Patch patch : PatchSquare(3, 2, roofNormalY).patches)
    {
        patch.texelY += 5;
        system.patches.push_back(patch);
    }
    return system;
}

Light Sun()
{
    Light sun;
    sun.direction = {0, -1, 0};
    sun.color = {1, 1, 1};
    return sun;
}

// The direct light each floor patch took in the last update, red, row by row.
std::vector<float> FloorLight(const Runtime& kit, const Guid& system)
{
    std::vector<float> red;
    const std::vector<Rgb>& input = *kit.GetSystemInputLighting(system);
    for (size_t i = 0; i < 25; ++i)
        red.push_back(input[i].r);
    return red;
}

// 1 outside the roof's 3 x 3 middle, 0 under it.
std::vector<float> ShadeUnderTheRoof()
{
    std::vector<float> light;
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x)
            light.push_back(x >= 1 && x <= 3 && z >= 1 && z <= 3 ? 0.0f : 1.0f);
    return light;
}
} // namespace

TEST(GIKitShadows, ARoofShadesTheFloorFromTheSideItFacesWhicheverSystemHoldsIt)
{
    const std::vector<float> lit(25, 1.0f);
    const struct
    {
        const char* what;
        bool oneSystem;
        float roofNormalY;
        std::vector<float> expected;
    } cases[] = {
        {"a roof facing the sun, in the floor's system", true, 1, ShadeUnderTheRoof()},
        {"a roof facing the sun, in a system of its own", false, 1, ShadeUnderTheRoof()},
        {"a ceiling facing the floor, seen by the sun from behind, in the floor's system", true, -1, lit},
        {"a ceiling facing the floor, seen by the sun from behind, in a system of its own", false, -1, lit},
    };
    for (const auto& c : cases)
    {
        Runtime kit;
        if (c.oneSystem)
            ASSERT_TRUE(kit.AddSystem(kShadeFloor, FloorWithRoof(c.roofNormalY)));
        else
        {
            ASSERT_TRUE(kit.AddSystem(kShadeFloor, PatchSquare(5, 0, 1)));
            ASSERT_TRUE(kit.AddSystem(kShadeRoof, PatchSquare(3, 2, c.roofNormalY)));
        }
        ASSERT_TRUE(kit.SetLight(kShadeSun, Sun()));
        kit.Update();
        EXPECT_EQ(c.expected, FloorLight(kit, kShadeFloor)) << c.what;
    }
}

TEST(GIKitShadows, ARoofAddedOrRemovedLaterChangesTheFloorsLightAndBounce)
{
    Runtime kit;
    ASSERT_TRUE(kit.AddSystem(kShadeFloor, PatchSquare(5, 0, 1)));
    ASSERT_TRUE(kit.SetLight(kShadeSun, Sun()));
    kit.Update();
    EXPECT_EQ(std::vector<float>(25, 1.0f), FloorLight(kit, kShadeFloor));

    ASSERT_TRUE(kit.AddSystem(kShadeRoof, PatchSquare(3, 2, 1)));
    kit.Update();
    EXPECT_EQ(2u, kit.GetLastUpdateStatistics().systemsSolved) << "the floor, which the sun reaches, again";
    EXPECT_EQ(ShadeUnderTheRoof(), FloorLight(kit, kShadeFloor));

    ASSERT_TRUE(kit.RemoveSystem(kShadeRoof));
    kit.Update();
    EXPECT_EQ(std::vector<float>(25, 1.0f), FloorLight(kit, kShadeFloor));
}

TEST(GIKitShadows, ALampUnderTheRoofLightsTheFloorAndTheRoofsUnderside)
{
    // The roof, closed: its top faces the sky, its underside the floor.
    SystemData roof = PatchSquare(3, 2, 1);
    for (Patch patch : PatchSquare(3, 1.99f, -1).patches)
    {
        patch.texelX = 0;
        roof.patches.push_back(patch);
    }
    Runtime kit;
    ASSERT_TRUE(kit.AddSystem(kShadeFloor, PatchSquare(5, 0, 1)));
    ASSERT_TRUE(kit.AddSystem(kShadeRoof, roof));
    Light lamp;
    lamp.type = LightType::kPoint;
    lamp.position = {0, 1, 0};
    lamp.color = {1, 1, 1};
    ASSERT_TRUE(kit.SetLight(kShadeLamp, lamp));
    kit.Update();
    // Straight below the lamp at distance 1: 1; the underside's middle patch 0.99 above it.
    EXPECT_NEAR(1.0f, FloorLight(kit, kShadeFloor)[12], 1e-5f);
    EXPECT_NEAR(1.0f / (0.99f * 0.99f), (*kit.GetSystemInputLighting(kShadeRoof))[13].r, 1e-4f);
    EXPECT_EQ(0.0f, (*kit.GetSystemInputLighting(kShadeRoof))[4].r) << "the roof's top is behind the lamp";
}

TEST(GIKitShadows, ASurfacesPatchesLeaveNoGapBetweenThemAndStopWithinAQuarterOfASide)
{
    Occluders occluders;
    const SystemData roof = PatchSquare(3, 2, 1);
    occluders.Build({&roof});
    const Vec3 up = {0, 1, 0}, down = {0, -1, 0};
    const struct
    {
        const char* what;
        Vec3 from, direction;
        float distance;
        bool blocked;
    } cases[] = {
        {"through a patch's centre", {0, 0, 0}, up, 10, true},
        {"through the corner four patches share", {0.5f, 0, 0.5f}, up, 10, true},
        {"through the roof's corner", {1.5f, 0, 1.5f}, up, 10, true},
        {"a fifth of a side past the roof's edge", {1.7f, 0, 0}, up, 10, true},
        {"a third of a side past the roof's edge", {1.84f, 0, 0}, up, 10, false},
        {"stopping short of the roof", {0, 0, 0}, up, 1.9f, false},
        {"leaving the roof through its front, away from what it faces", {0, 3, 0}, down, 10, false},
        {"along the roof's plane", {-3, 2, 0}, {1, 0, 0}, 10, false},
        {"slanting through a patch", {-2, 0, 0}, {0.70710678f, 0.70710678f, 0}, 10, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.blocked, occluders.Blocks(c.from, c.direction, c.distance)) << c.what;
    EXPECT_FALSE(Occluders().Blocks({0, 0, 0}, up, 10)) << "nothing built, nothing hides";
}

TEST(GIKitShadows, ARangedLightFallsOffByItsTableAndIsDarkFromItsRangeOn)
{
    // A table falling from 1 to 0 over the range in straight steps of 1/12, but 0.5 at 1/12.
    Light lamp;
    lamp.type = LightType::kPoint;
    lamp.color = {2, 2, 2};
    lamp.range = 6;
    for (int k = 0; k < Light::kFalloffSamples; ++k)
        lamp.falloff[size_t(2 + k)] = 1.0f - float(k) / 12.0f;
    lamp.falloff[3] = 0.5f;
    Patch floor;
    floor.normal = {0, 1, 0};
    floor.area = 1;
    const struct
    {
        float height, expected;
    } cases[] = {
        {0.25f, 2 * 0.75f}, // halfway between samples 0 (1) and 1 (0.5)
        {0.5f, 2 * 0.5f},   // on sample 1
        {3, 2 * 0.5f},      // on sample 6
        {5.75f, 2 * 0.5f / 12.0f},
        {6, 0},
        {7, 0},
    };
    for (const auto& c : cases)
    {
        lamp.position = {0, c.height, 0};
        EXPECT_NEAR(c.expected, DirectLight(floor, {lamp}).r, 1e-5f) << c.height;
    }
    // Without a range the square of the distance.
    lamp.range = 0;
    lamp.position = {0, 2, 0};
    EXPECT_NEAR(0.5f, DirectLight(floor, {lamp}).r, 1e-6f);

    // A ranged lamp moving about far from a system leaves it unsolved.
    Runtime kit;
    ASSERT_TRUE(kit.AddSystem(kShadeFloor, PatchSquare(5, 0, 1)));
    kit.Update();
    lamp.range = 6;
    for (float x : {20.0f, 30.0f})
    {
        lamp.position = {x, 1, 0};
        ASSERT_TRUE(kit.SetLight(kShadeLamp, lamp));
        kit.Update();
        EXPECT_EQ(0u, kit.GetLastUpdateStatistics().systemsSolved) << x;
    }
    lamp.position = {0, 1, 0};
    ASSERT_TRUE(kit.SetLight(kShadeLamp, lamp));
    kit.Update();
    EXPECT_EQ(1u, kit.GetLastUpdateStatistics().systemsSolved) << "within its range";
}

namespace
{
const Guid kBounceFloor{11, 1}, kBounceCeiling{12, 1}, kBounceSlab{13, 1}, kBounceLamp{14, 1};

Light WhiteLamp(float height)
{
    Light lamp;
    lamp.type = LightType::kPoint;
    lamp.position = {0, height, 0};
    lamp.color = {1, 1, 1};
    return lamp;
}

// The atlas texels of a width x height block of the system's output at (x, y).
std::vector<Rgb> Block(const Runtime& kit, const Guid& system, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    const std::vector<Rgb>& atlas = *kit.GetSystemOutput(system);
    const uint32_t pitch = kit.GetSystemData(system)->atlasWidth;
    std::vector<Rgb> texels;
    for (uint32_t row = y; row < y + height; ++row)
        for (uint32_t column = x; column < x + width; ++column)
            texels.push_back(atlas[size_t(row) * pitch + column]);
    return texels;
}

// A floor of 5 x 5 patches facing up and a ceiling of 3 x 3 facing it 2 above, each in a system of
// its own.
void AddFloorAndCeiling(Runtime& kit)
{
    ASSERT_TRUE(kit.AddSystem(kBounceFloor, PatchSquare(5, 0, 1)));
    ASSERT_TRUE(kit.AddSystem(kBounceCeiling, PatchSquare(3, 2, -1)));
}

void ExpectSameLight(const std::vector<Rgb>& expected, const std::vector<Rgb>& actual, const char* what)
{
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(expected[i].r, actual[i].r, 1e-6f + 1e-5f * expected[i].r) << what << " texel " << i;
        EXPECT_NEAR(expected[i].b, actual[i].b, 1e-6f + 1e-5f * expected[i].b) << what << " texel " << i;
    }
}
} // namespace

TEST(GIKitBounceAcrossSystems, ACeilingInASystemOfItsOwnBouncesALampOntoTheFloorAsInTheFloorsSystem)
{
    // A lamp between a floor and a ceiling facing it: the floor's bounce is the ceiling's light
    // (a flat floor sends itself none), the ceiling's the floor's, whichever systems hold them.
    Runtime one;
    ASSERT_TRUE(one.AddSystem(kBounceFloor, FloorWithRoof(-1)));
    ASSERT_TRUE(one.SetLight(kBounceLamp, WhiteLamp(1)));
    one.Update();
    Runtime two;
    ASSERT_NO_FATAL_FAILURE(AddFloorAndCeiling(two));
    ASSERT_TRUE(two.SetLight(kBounceLamp, WhiteLamp(1)));
    two.Update();

    const std::vector<Rgb> floor = Block(one, kBounceFloor, 0, 0, 5, 5);
    EXPECT_GT(floor[12].r, 0.01f) << "the floor under the lamp takes the ceiling's bounce";
    ExpectSameLight(floor, Block(two, kBounceFloor, 0, 0, 5, 5), "the floor");
    ExpectSameLight(Block(one, kBounceFloor, 0, 5, 3, 3), Block(two, kBounceCeiling, 0, 0, 3, 3), "the ceiling");
}

TEST(GIKitBounceAcrossSystems, ASlabBetweenTwoSystemsKeepsTheBounceOfOneOffTheOther)
{
    // The lamp between the ceiling and a slab facing up half way up, in a system of its own, added
    // after the first update and removed again: with the slab, the floor below it takes neither
    // the lamp nor the ceiling's bounce; without, the same bounce as before.
    Runtime kit;
    ASSERT_NO_FATAL_FAILURE(AddFloorAndCeiling(kit));
    ASSERT_TRUE(kit.SetLight(kBounceLamp, WhiteLamp(1.5f)));
    kit.Update();
    const std::vector<Rgb> open = Block(kit, kBounceFloor, 0, 0, 5, 5);
    EXPECT_GT(open[12].r, 0.01f) << "the ceiling's bounce reaches the floor";

    ASSERT_TRUE(kit.AddSystem(kBounceSlab, PatchSquare(3, 1, 1)));
    kit.Update();
    const std::vector<Rgb> shut = Block(kit, kBounceFloor, 0, 0, 5, 5);
    for (size_t i = 0; i < shut.size(); ++i)
        EXPECT_EQ(0.0f, shut[i].r + shut[i].g + shut[i].b) << "texel " << i;

    ASSERT_TRUE(kit.RemoveSystem(kBounceSlab));
    kit.Update();
    ExpectSameLight(open, Block(kit, kBounceFloor, 0, 0, 5, 5), "the slab gone");
}

TEST(GIKitBounceAcrossSystems, ALightReachingOneSystemSolvesTheOthersThatSeeIt)
{
    Runtime kit;
    ASSERT_NO_FATAL_FAILURE(AddFloorAndCeiling(kit));
    kit.Update();
    EXPECT_EQ(0.0f, Block(kit, kBounceFloor, 2, 2, 1, 1)[0].r) << "no light yet";
    // A narrow spot under the ceiling pointing up: it lights the ceiling alone.
    Light up;
    up.type = LightType::kSpot;
    up.position = {0, 1, 0};
    up.direction = {0, 1, 0};
    up.color = {1, 1, 1};
    up.spotAngle = 1.0f;
    up.innerSpotAngle = 0.5f;
    ASSERT_TRUE(kit.SetLight(kBounceLamp, up));
    kit.Update();
    EXPECT_EQ(2u, kit.GetLastUpdateStatistics().systemsSolved) << "the ceiling and the floor that sees it";
    EXPECT_EQ(std::vector<float>(25, 0.0f), FloorLight(kit, kBounceFloor)) << "the spot misses the floor";
    EXPECT_GT(Block(kit, kBounceFloor, 2, 2, 1, 1)[0].r, 0.001f) << "the lit ceiling's bounce";
}
