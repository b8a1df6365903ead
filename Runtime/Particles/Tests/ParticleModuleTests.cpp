// The modules over particles: the colour and size modules of the render pass, the rotation and
// velocity modules of the step (with their spaces), the by-speed range clamps, the normalised
// age of a particle whose start lifetime is 0, and the texture sheet's fractions, frames and
// blends with its clamps.
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Particles/ParticleInputs.h"
#include "Runtime/Particles/ParticleRenderData.h"
#include "Runtime/Particles/ParticleSystemCore.h"
#include "Runtime/Particles/ScriptParticle.h"

using namespace Particles;

namespace
{
// A system holding particles of the given ages (fractions of a 2 s life), speeds along z and
// seeds 1, 2, ...
struct ModuleFixture : ParticleSystemCore
{
    explicit ModuleFixture(std::initializer_list<float> ages, float speed = 0.0f)
    {
        uint32_t seed = 1;
        for (float age : ages)
        {
            ScriptParticle p{};
            p.velocity = Vector3f(0, 0, speed);
            p.size = 2.0f;
            p.color = ColorRGBA32(200, 100, 50, 255);
            // Consecutive seeds give the particles different random draws that are the same on
            // every run.
            p.randomSeed = seed++;
            p.startLifetime = 2.0f;
            // The stored lifetime is the time left, not the age: age 0.25 of a 2 s life leaves 1.5
            // s.
            p.lifetime = 2.0f * (1.0f - age);
            particles.AddParticle(p);
        }
    }
    // Each call fills a fresh result from the stored particles without stepping them, so a test
    // can change a setting and render again to see its effect alone.
    ParticleRenderData Render() const
    {
        ParticleRenderData data;
        CalculateRenderData(data, 0, particles.GetCount());
        return data;
    }
};

// Makes the curve a straight line over 0 to 1. The keys are 1 apart, so the slope is just the
// difference, and using it for both tangents of both keys keeps the segment from bending: from 1
// to -1 the slope is -2 and the value at 0.25 is 0.5. The curve's scalar is left as it was, so the
// expected values rest on its default.
void SetLinear(MinMaxCurve& curve, float from, float to)
{
    const float slope = to - from;
    const AnimationCurve::Keyframe keys[2] = {{0.0f, from, slope, slope}, {1.0f, to, slope, slope}};
    curve.maxCurve.Assign(keys, keys + 2);
    curve.minMaxState = kMinMaxCurve;
    // Comes after the keys are assigned, and the flag takes the result, so the curve counts as
    // optimized only if the build succeeded.
    curve.isOptimized = curve.BuildPolyCurves();
}

TEST(ColorModules, MultiplyTheOutputColoursAndLeaveTheParticlesAlone)
{
    ModuleFixture system({0.25f, 0.5f});
    EXPECT_EQ(system.Render().colors[0], ColorRGBA32(200, 100, 50, 255)) << "disabled: the start colour";
    system.colorModule.enabled = true;
    EXPECT_EQ(system.Render().colors[0], ColorRGBA32(200, 100, 50, 255)) << "white leaves it";
    system.colorModule.gradient.maxColor = ColorRGBA32(0, 0, 0, 0);
    EXPECT_EQ(system.Render().colors[1], ColorRGBA32(0, 0, 0, 0)) << "black clears it";
    // Each channel is scaled by its factor over 255: 200 * 127/255 is about 99.6 and comes out as
    // 100, green and blue keep their values at 255, and alpha 255 becomes 127.
    system.colorModule.gradient.maxColor = ColorRGBA32(127, 255, 255, 127);
    EXPECT_EQ(system.Render().colors[0], ColorRGBA32(100, 100, 50, 127));
    EXPECT_EQ(system.particles.color[0], ColorRGBA32(200, 100, 50, 255)) << "the stored colour stays";
    system.colorModule.enabled = false;
    EXPECT_EQ(system.Render().colors[0], ColorRGBA32(200, 100, 50, 255));
}

TEST(ColorModules, RandomColoursKeepEachParticlesBlend)
{
    // All three have the same age, so a difference between their colours can only come from their
    // seeds.
    ModuleFixture system({0.1f, 0.1f, 0.1f});
    system.colorModule.enabled = true;
    system.colorModule.gradient.minMaxState = kGradientRandomColors;
    system.colorModule.gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    const ParticleRenderData first = system.Render();
    // Moves the first particle from age 0.1 to 0.35 (1.8 s left becomes 1.3 s) while its seed
    // stays.
    system.particles.lifetime[0] -= 0.5f;
    const ParticleRenderData later = system.Render();
    EXPECT_EQ(first.colors[0], later.colors[0]) << "the blend comes from the seed, not the age";
    const std::set<uint32_t> distinct = {first.colors[0].GetUInt32(), first.colors[1].GetUInt32(),
                                         first.colors[2].GetUInt32()};
    // Asks only that the three are not all alike; two of them may still round to the same colour.
    EXPECT_GT(distinct.size(), 1u);
}

TEST(ColorModules, BySpeedMapsTheSpeedRangeOntoTheGradient)
{
    // Both are at mid-life, so a gradient read by age instead of speed would give them the same
    // grey.
    ModuleFixture system({0.5f, 0.5f}, 0.0f);
    system.particles.velocity[1] = Vector3f(0, 0, 9);
    system.colorBySpeedModule.enabled = true;
    const GradientNEW::ColorKey keys[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(0, 0, 0, 1), 1.0f}};
    // Alpha is 1 at both ends, which keeps the output's alpha at 255 while the colour goes to
    // black.
    const GradientNEW::AlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    system.colorBySpeedModule.gradient.maxGradient.SetKeys(keys, 2, alphas, 2);
    system.colorBySpeedModule.gradient.minMaxState = kGradientGradient;
    // Speed 0 maps to (0 - 1) / 4 = -0.25 and speed 9 to (9 - 1) / 4 = 2, so both have to be
    // clamped to the ends of the gradient.
    system.colorBySpeedModule.range = Vector2f(1, 5);
    const ParticleRenderData data = system.Render();
    EXPECT_EQ(data.colors[0], ColorRGBA32(200, 100, 50, 255)) << "at rest: the gradient's start";
    EXPECT_EQ(data.colors[1], ColorRGBA32(0, 0, 0, 255)) << "faster than the range: its end";
}

// Equal ends would leave a span of width 0 to map speeds across. The modules part them by 0.001 in
// different directions: colour and size lower the minimum, rotation raises the maximum, and the
// other end stays put.
TEST(ModuleRanges, LoadingKeepsTheSpeedRangesIncreasing)
{
    ColorBySpeedModule color;
    SizeBySpeedModule size;
    RotationBySpeedModule rotation;
    color.range = Vector2f(2, 2);
    size.range = Vector2f(5, 5);
    rotation.range = Vector2f(5, 5);
    color.CheckConsistency();
    size.CheckConsistency();
    rotation.CheckConsistency();
    EXPECT_FLOAT_EQ(color.range.x, 1.999f);
    EXPECT_FLOAT_EQ(size.range.x, 4.999f);
    EXPECT_EQ(size.range.y, 5.0f);
    EXPECT_EQ(rotation.range.x, 5.0f);
    EXPECT_FLOAT_EQ(rotation.range.y, 5.001f);
}

TEST(SizeModules, ANegativeFactorHidesTheParticle)
{
    ModuleFixture system({0.25f, 0.75f}, 3.0f);
    system.sizeModule.enabled = true;
    // The line falls from 1 to -1 over the life, so the factor is 0.5 at age 0.25 and -0.5 at age
    // 0.75.
    SetLinear(system.sizeModule.curve, 1.0f, -1.0f);
    ParticleRenderData data = system.Render();
    EXPECT_NEAR(data.sizes[0], 2.0f * 0.5f, 1e-5f);
    EXPECT_EQ(data.sizes[1], 0.0f) << "factor -0.5 is 0, not a mirror";
    // Switched off so that the by-speed factor is the only one acting on the size of 2.
    system.sizeModule.enabled = false;
    system.sizeBySpeedModule.enabled = true;
    SetLinear(system.sizeBySpeedModule.curve, 0.0f, 4.0f);
    // Speed 3 in the range 0 to 6 reads the curve at 0.5, where the line from 0 to 4 gives a
    // factor of 2.
    system.sizeBySpeedModule.range = Vector2f(0, 6);
    data = system.Render();
    EXPECT_NEAR(data.sizes[0], 2.0f * 2.0f, 1e-5f) << "speed 3 is half the range";
    EXPECT_EQ(system.particles.size[0], 2.0f) << "the stored size stays";
}

TEST(NormalizedAge, AZeroStartLifetimeCountsAsTheEndOfLife)
{
    ModuleFixture system({0.5f});
    // With both values 0, dividing the time left by the start lifetime would be 0/0, a NaN.
    system.particles.startLifetime[0] = 0.0f;
    system.particles.lifetime[0] = 0.0f;
    EXPECT_EQ(NormalizedAge(system.particles, 0), 1.0f);
    system.sizeModule.enabled = true;
    SetLinear(system.sizeModule.curve, 1.0f, 3.0f);
    // Age 1 reads the curve's last value, 3, so the size is 2 * 3.
    EXPECT_NEAR(system.Render().sizes[0], 6.0f, 1e-5f) << "no NaN reaches the output";
}

TEST(StepModules, RotationAddsItsSpeedForTheStep)
{
    ModuleFixture system({0.0f, 0.0f});
    // The core is stepped directly here, without a component to play it, so the test sets the
    // playing state itself. Emission is off so that the fixture's particles stay the only ones.
    system.runtime.playing = true;
    system.emissionModule.enabled = false;
    system.rotationModule.enabled = true;
    system.Update(0.5f);
    // Checked before the angular speeds are indexed below, as the flag tells whether the particles
    // carry them.
    ASSERT_TRUE(system.particles.hasAngularSpeeds);
    EXPECT_EQ(system.particles.angularSpeed[0], 1.0f) << "constant 1: one radian per second";
    EXPECT_NEAR(system.particles.rotation[0], 0.5f, 1e-5f);
    system.rotationModule.enabled = false;
    // A second step with the module off shows that the rate of 1 from the first step is not
    // carried over.
    system.Update(0.02f);
    EXPECT_EQ(system.particles.angularSpeed[0], 0.0f) << "disabled: the cleared rate stays 0";
}

TEST(StepModules, VelocityIsTurnedBetweenTheModulesAndTheSystemsSpace)
{
    // The emitter turned by 90 degrees about y: its local x is world −z.
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707963f);
    // The offset of 10 along x is there to show that velocities are turned as directions: if the
    // translation got in, it would appear in the expected vectors.
    Matrix4x4f toWorld;
    toWorld.SetTR(Vector3f(10, 0, 0), turn);
    Matrix4x4f toLocal;
    toLocal.SetTRInverse(Vector3f(10, 0, 0), turn);
    // The velocity is always 1 along the module's own x. A local module in a world system goes
    // through localToWorld and gives -z; a world module in a local system goes through the inverse
    // and gives +z. When the spaces agree nothing is turned.
    struct Case
    {
        const char* name;
        bool systemLocal, moduleWorld;
        Vector3f expected;
    } cases[] = {
        {"both local", true, false, {1, 0, 0}},
        {"both world", false, true, {1, 0, 0}},
        {"local module in a world system", false, false, {0, 0, -1}},
        {"world module in a local system", true, true, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        ModuleFixture system({0.0f});
        system.settings.moveWithTransform = c.systemLocal;
        system.runtime.localToWorld = toWorld;
        system.runtime.worldToLocal = toLocal;
        system.velocityModule.enabled = true;
        system.velocityModule.inWorldSpace = c.moduleWorld;
        system.velocityModule.x.SetScalar(1.0f);
        system.velocityModule.y.SetScalar(0.0f);
        system.velocityModule.z.SetScalar(0.0f);
        system.runtime.playing = true;
        system.emissionModule.enabled = false;
        system.Update(0.02f);
        // The module's share is stored apart from the particle's own velocity and is expressed in
        // the system's space.
        const Vector3f v = system.particles.moduleVelocity[0];
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.name;
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.name;
    }
}

// The curve value times the cycles is wrapped into a phase below 1: age 0.8 over two cycles is
// 1.6, which leaves 0.6, and the constant 1 of the first case wraps to 0. In one-row mode the
// phase covers a single row, so row 2 of 4 at phase 0.5 is (2 + 0.5) / 4 = 0.625.
TEST(UVModule, SheetFractionsFollowTheFrameCurveAndTheRow)
{
    struct Case
    {
        const char* name;
        float from, to, cycles;
        int32_t type, tiles, row;
        bool randomRow;
        float age, expected;
    } cases[] = {
        {"defaults: the first frame", 1, 1, 1, kSheetAllFrames, 1, 0, false, 0.4f, 0.0f},
        {"linear over the life", 0, 1, 1, kSheetAllFrames, 4, 0, false, 0.3f, 0.3f},
        {"two cycles run the sheet twice", 0, 1, 2, kSheetAllFrames, 4, 0, false, 0.8f, 0.6f},
        {"a negative value still gives a phase in [0, 1)", 0, -1, 1, kSheetAllFrames, 4, 0, false, 0.5f, 0.5f},
        {"one row, row 2 of 4", 0, 1, 1, kSheetOneRow, 4, 2, false, 0.5f, 0.625f},
        {"one row at its start", 0, 1, 1, kSheetOneRow, 4, 2, false, 0.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        ModuleFixture system({c.age});
        system.uvModule.enabled = true;
        SetLinear(system.uvModule.frameOverTime, c.from, c.to);
        system.uvModule.cycles = c.cycles;
        system.uvModule.animationType = c.type;
        // One number sets both columns and rows, so the row cases divide by 4.
        system.uvModule.tilesX = system.uvModule.tilesY = c.tiles;
        system.uvModule.rowIndex = c.row;
        system.uvModule.randomRow = c.randomRow;
        EXPECT_NEAR(system.Render().sheetFractions[0], c.expected, 1e-5f) << c.name;
    }
}

TEST(UVModule, ARandomRowIsOneOfTheSheetsRowsForTheWholeLife)
{
    ModuleFixture system({0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f});
    system.uvModule.enabled = true;
    SetLinear(system.uvModule.frameOverTime, 0, 1);
    system.uvModule.animationType = kSheetOneRow;
    system.uvModule.tilesX = 3;
    system.uvModule.tilesY = 4;
    const ParticleRenderData young = system.Render();
    // Halving the time left ages every particle by a different amount: age 0 becomes 0.5 and age
    // 0.7 becomes 0.85.
    for (size_t i = 0; i < system.particles.GetCount(); ++i)
        system.particles.lifetime[i] *= 0.5f;
    const ParticleRenderData old = system.Render();
    for (size_t i = 0; i < system.particles.GetCount(); ++i)
    {
        // The fraction is (row + phase) / 4 with a phase below 1, so multiplying by the 4 rows and
        // flooring gives back the row whatever the age.
        const int row = static_cast<int>(std::floor(young.sheetFractions[i] * 4.0f));
        EXPECT_GE(row, 0);
        EXPECT_LT(row, 4);
        EXPECT_EQ(static_cast<int>(std::floor(old.sheetFractions[i] * 4.0f)), row) << "particle " << i;
    }
}

TEST(UVModule, FramesAndBlendsAsTheRendererTakesThem)
{
    // The fraction times the number of tiles splits into a whole frame and a remainder for the
    // blend: 0.3 * 16 = 4.8 is frame 4 with blend 0.8, and 0.99 * 6 = 5.94 is frame 5, the last of
    // six, with blend 0.94.
    struct Case
    {
        float fraction;
        int32_t tilesX, tilesY, frame;
        float blend;
    } cases[] = {{0.0f, 4, 4, 0, 0.0f}, {0.3f, 4, 4, 4, 0.8f}, {0.625f, 4, 4, 10, 0.0f}, {0.99f, 2, 3, 5, 0.94f}};
    for (const Case& c : cases)
    {
        const SheetFrame frame = SheetFrameAndBlend(c.fraction, c.tilesX, c.tilesY);
        EXPECT_EQ(frame.frame, c.frame) << c.fraction;
        EXPECT_NEAR(frame.blend, c.blend, 1e-5f) << c.fraction;
    }
}

TEST(UVModule, LoadingClampsTheSheet)
{
    // The fields starting with "read" hold what the check must leave behind. A row is limited to
    // tilesY - 1, so 5 of 4 becomes 3. In the last case tilesY 0 is first raised to 1, and row 2
    // then has to become 0, the only row there is.
    struct Case
    {
        const char* name;
        int32_t tilesY, row, type;
        float cycles, scalar;
        int32_t readRow, readType, readTilesY;
        float readCycles, readScalar;
    } cases[] = {
        {"cycles 2.7 load as 2", 4, 0, 0, 2.7f, 1, 0, 0, 4, 2.0f, 1.0f},
        {"cycles 0.5 load as 1", 4, 0, 0, 0.5f, 1, 0, 0, 4, 1.0f, 1.0f},
        {"row 5 of 4 loads as 3", 4, 5, 1, 1.0f, 1, 3, 1, 4, 1.0f, 1.0f},
        {"row -1 loads as 0", 4, -1, 1, 1.0f, 1, 0, 1, 4, 1.0f, 1.0f},
        {"no tiles, a foreign type, NaN cycles and scalar", 0, 2, 7, std::nanf(""), std::nanf(""), 0, 1, 1, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        UVModule module;
        module.tilesY = c.tilesY;
        module.rowIndex = c.row;
        module.animationType = c.type;
        module.cycles = c.cycles;
        module.frameOverTime.scalar = c.scalar;
        module.CheckConsistency();
        EXPECT_EQ(module.rowIndex, c.readRow) << c.name;
        EXPECT_EQ(module.animationType, c.readType) << c.name;
        EXPECT_EQ(module.tilesY, c.readTilesY) << c.name;
        // Exact comparison also catches a NaN that was left in place, since NaN equals nothing,
        // not even itself.
        EXPECT_EQ(module.cycles, c.readCycles) << c.name;
        EXPECT_EQ(module.frameOverTime.scalar, c.readScalar) << c.name;
    }
}
} // namespace
