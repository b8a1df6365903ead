// The tree wind simulation: a fresh record, direction and strength transitions against values
// worked out by hand, the curves at the effective strength, the clocks, the shader vectors that
// have guarded cases (zero speeds, zero height, zero anchor), responses of zero or below, and
// the property blocks (layouts, fills with and without a record, the billboard copy).
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Terrain/SpeedTreeWind.h"

namespace
{
// Every other parameter keeps its default, so a test sees only the two responses it passes,
// strength first.
SpeedTreeWindParams WindParams(float strengthResponse, float directionResponse)
{
    SpeedTreeWindParams params;
    params.m_sParams.m_fStrengthResponse = strengthResponse;
    params.m_sParams.m_fDirectionResponse = directionResponse;
    return params;
}

// A record with the parameters, advanced once at time 0.
SpeedTreeWind StartedWind(const SpeedTreeWindParams& params)
{
    // The first advance only sets the starting time and moves no clock. Starting at 0 lets the
    // tests use a blend's duration directly as the absolute time at which it ends.
    SpeedTreeWind wind;
    wind.SetParams(params);
    wind.Advance(0.0);
    return wind;
}

void ExpectWindVector(const Vector4f& expected, const Vector4f& actual, const char* what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
    EXPECT_FLOAT_EQ(expected.w, actual.w) << what;
}

const Vector4f& WindConstant(const SpeedTreeWind& wind, WindShaderConstant constant)
{
    return wind.GetShaderConstants()[constant];
}
} // namespace

TEST(SpeedTreeWind, AFreshRecordsFirstAdvanceStandsStillAlongX)
{
    SpeedTreeWindParams params;
    // The whole row gets one speed, so clock 0 runs at 3 per second whichever sample the strength
    // selects.
    for (float& speed : params.m_sParams.m_afOscillation[kWindOscillatorGlobal])
        speed = 3.0f;
    SpeedTreeWind wind;
    wind.SetParams(params);
    EXPECT_FALSE(wind.IsTransitioning());
    // A first advance that counted the time since 0 would put clock 0 at 3 * 7.5 = 22.5 instead of
    // 0.
    wind.Advance(7.5);

    ExpectWindVector(Vector4f(1, 0, 0, 0), WindConstant(wind, kWindShaderVector), "wind vector");
    // The third component is the reciprocal of the default global height, 50.
    ExpectWindVector(Vector4f(0, 0, 1.0f / 50.0f, 2.0f), WindConstant(wind, kWindShaderGlobal),
                     "global: clock 0 still 0");
    for (int r = 0; r < kWindOscillatorCount; ++r)
        EXPECT_EQ(0.0f, wind.GetOscillatorTimes()[r]) << "clock " << r;
    // The next step runs from the first one's time.
    wind.Advance(8.0);
    // From 7.5 to 8.0 is half a second at speed 3, which gives 1.5. Total and increment agree
    // because this is the first step that counts.
    EXPECT_FLOAT_EQ(1.5f, wind.GetOscillatorTimes()[kWindOscillatorGlobal]);
    EXPECT_FLOAT_EQ(1.5f, wind.GetOscillatorIncrements()[kWindOscillatorGlobal]);
}

// A reversal passes through no direction at its midpoint; a quarter turn through the diagonal.
TEST(SpeedTreeWind, ATurnGoesThroughTheMiddleDirectionAndLandsOnTheTarget)
{
    struct Case
    {
        Vector3f target;
        float duration;   // response 2: half of it plus the turned fraction
        Vector3f halfway; // direction when the blend's f is 0.5
    };
    const float d = std::sqrt(0.5f);
    // The duration is response * (0.5 + 0.5 * f), where f = 1 - (dot + 1) / 2 is the turned
    // fraction. A reversal has dot -1 and f 1, so 2 * 1 = 2; a quarter turn has dot 0 and f 0.5,
    // so 2 * 0.75 = 1.5. The middle direction is the normalised mean of both ends, which for a
    // reversal is the zero vector.
    const Case cases[] = {
        {Vector3f(-1, 0, 0), 2.0f, Vector3f(0, 0, 0)},
        {Vector3f(0, 0, 1), 1.5f, Vector3f(d, 0, d)},
        {Vector3f(1, 0, 0), 0.0f, Vector3f(1, 0, 0)}, // no turn starts nothing
    };
    for (const Case& c : cases)
    {
        SpeedTreeWind wind = StartedWind(WindParams(5.0f, 2.0f));
        // Strength stays at 0, so whatever IsTransitioning reports below comes from the direction
        // alone.
        wind.SetStrengthAndDirection(Vector4f(c.target, 0.0f));
        EXPECT_EQ(c.duration > 0.0f, wind.IsTransitioning());
        // Advance takes an absolute time, not a step. The blend began at 0, so half the duration
        // is its midpoint.
        wind.Advance(c.duration * 0.5);
        const Vector4f& vector = WindConstant(wind, kWindShaderVector);
        EXPECT_NEAR(c.halfway.x, vector.x, 1e-6f);
        EXPECT_NEAR(c.halfway.y, vector.y, 1e-6f);
        EXPECT_NEAR(c.halfway.z, vector.z, 1e-6f);
        EXPECT_EQ(c.duration > 0.0f, wind.IsTransitioning());
        wind.Advance(c.duration);
        // The end is compared exactly: the last step has to land on the target itself, not on a
        // blend that is merely close to it.
        EXPECT_EQ(c.target.x, wind.GetCurrentDirection().x);
        EXPECT_EQ(c.target.z, wind.GetCurrentDirection().z);
        EXPECT_FALSE(wind.IsTransitioning());
    }
}

// A unit direction whose normalised copy differs from it by a rounding step must still settle.
TEST(SpeedTreeWind, AnyUnitDirectionSettlesExactly)
{
    // A direction a rounding step off unit length, as this build computes lengths (optimised code
    // may sum the squares otherwise): moved a step at a time until its length is not exactly 1.
    Vector3f target(0.74766022f, -0.232123852f, 0.622191846f);
    // Each step raises x by the smallest float increment, which lengthens the vector, until
    // rounding no longer gives exactly 1. The limit of 8 keeps the loop finite.
    for (int step = 0; step < 8 && Magnitude(target) == 1.0f; ++step)
        target.x = std::nextafter(target.x, 1.0f);
    // Without this check the test could pass on a vector that normalising leaves alone, and so
    // prove nothing.
    ASSERT_NE(1.0f, Magnitude(target)) << "the case needs a direction that normalising moves";
    SpeedTreeWind wind = StartedWind(WindParams(5.0f, 1.0f));
    wind.SetStrengthAndDirection(Vector4f(target, 0.0f));
    // With response 1 a turn lasts between 0.5 and 1, here about 0.56, so 0.25 falls inside the
    // blend and 1.0 after it.
    wind.Advance(0.25);
    EXPECT_TRUE(wind.IsTransitioning());
    wind.Advance(1.0);
    EXPECT_FALSE(wind.IsTransitioning());
    // Had the blend ended on a normalised copy, it would miss the target by a rounding step and
    // fail these exact comparisons.
    EXPECT_EQ(target.x, wind.GetCurrentDirection().x);
    EXPECT_EQ(target.y, wind.GetCurrentDirection().y);
    EXPECT_EQ(target.z, wind.GetCurrentDirection().z);
}

TEST(SpeedTreeWind, StrengthChangesTakeLongerTheLargerTheyAre)
{
    struct Case
    {
        float target;
        double duration; // response 4: 4 * (0.5 + 0.5 * change)
        float halfway;   // smoothstep is 0.5 at half time
    };
    // The change is not capped at 1 when the duration is worked out: for 2.5 it is 4 * (0.5 +
    // 1.25) = 7. Each blend starts from strength 0, so the halfway value is half the target.
    const Case cases[] = {{1.0f, 4.0, 0.5f}, {0.5f, 3.0, 0.25f}, {2.5f, 7.0, 1.25f}};
    for (const Case& c : cases)
    {
        SpeedTreeWind wind = StartedWind(WindParams(4.0f, 2.5f));
        // The direction is the one a fresh record already has, so only the strength blends and the
        // direction response of 2.5 plays no part.
        wind.SetStrengthAndDirection(Vector4f(1, 0, 0, c.target));
        wind.Advance(c.duration * 0.5);
        EXPECT_FLOAT_EQ(c.halfway, wind.GetCurrentStrength()) << c.target;
        EXPECT_TRUE(wind.IsTransitioning());
        wind.Advance(c.duration);
        EXPECT_EQ(c.target, wind.GetCurrentStrength());
        EXPECT_FALSE(wind.IsTransitioning());
        // The current strength may exceed 1, but the effective one may not: 2.5 stays 2.5 above
        // and reads 1 here.
        EXPECT_EQ(std::min(c.target, 1.0f), wind.GetEffectiveStrength()) << "clamped to [0, 1]";
    }
}

// A response of zero, below zero or not a number ends the blend at the next advance (no 0 / 0).
TEST(SpeedTreeWind, ResponsesOfZeroOrBelowTakeTheChangeAtOnce)
{
    // Zero makes the blend's start and end coincide, and -1 puts the end before the start.
    // Comparisons with NaN are false, so a test for having reached the end must not rely on one
    // being true.
    const float responses[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float response : responses)
    {
        SpeedTreeWind wind = StartedWind(WindParams(response, response));
        // A reversed sign, a new axis and a new strength are set together, so both blends have to
        // finish in the single advance below.
        wind.SetStrengthAndDirection(Vector4f(0, 0, -1, 0.7f));
        wind.Advance(0.1);
        EXPECT_EQ(0.7f, wind.GetCurrentStrength()) << response;
        EXPECT_EQ(-1.0f, wind.GetCurrentDirection().z) << response;
        EXPECT_FALSE(wind.IsTransitioning()) << response;
        ExpectWindVector(Vector4f(0, 0, -1, 0.7f), WindConstant(wind, kWindShaderVector), "taken at once");
    }
}

// Curves are sampled at s * 9: the neighbouring samples mixed by the fraction, s >= 1 reading
// sample 9 alone and s <= 0 sample 0. Clocks run at their row's speed times the time step.
TEST(SpeedTreeWind, CurvesAndClocksFollowTheEffectiveStrength)
{
    struct Case
    {
        float strength;
        float curve; // of sample i = i * i
    };
    // Squares show that neighbouring samples are mixed linearly: strength 0.5 lies at 4.5, between
    // 16 and 25, and gives 20.5, where squaring 4.5 would give 20.25. Strength 1/9 lands on sample
    // 1 alone, and 2.5 is clamped to sample 9.
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 20.5f}, {1.0f / 9.0f, 1.0f}, {1.0f, 81.0f}, {2.5f, 81.0f}};
    for (const Case& c : cases)
    {
        // Responses of 0 bring the strength in at the next advance, so the curves are read at the
        // full target value.
        SpeedTreeWindParams params = WindParams(0.0f, 0.0f);
        for (int i = 0; i < 10; ++i)
        {
            // The same samples go into a global curve, a leaf group's curve and a clock's speeds,
            // to show that all three are read the same way.
            params.m_sParams.m_afGlobalDistance[i] = float(i * i);
            params.m_sParams.m_LeafGroup2.m_afTumbleTwist[i] = float(i * i);
            params.m_sParams.m_afOscillation[kWindOscillatorFrondRipple][i] = float(i * i);
        }
        SpeedTreeWind wind = StartedWind(params);
        wind.SetStrengthAndDirection(Vector4f(1, 0, 0, c.strength));
        wind.Advance(0.5);
        EXPECT_NEAR(c.curve, WindConstant(wind, kWindShaderGlobal).y, 1e-4f) << c.strength;
        EXPECT_NEAR(c.curve, WindConstant(wind, kWindShaderLeaf2Tumble).z, 1e-4f) << c.strength;
        // The clock runs for the whole 0.5 s at the speed of the new strength: for strength 0.5
        // that is 20.5 * 0.5 = 10.25. The strength therefore has to be updated before the clocks.
        EXPECT_NEAR(c.curve * 0.5f, WindConstant(wind, kWindShaderFrondRipple).x, 1e-4f) << "clock 9, " << c.strength;
        EXPECT_EQ(0.0f, WindConstant(wind, kWindShaderBranch).x) << "a row of zeros keeps its clock";
    }
}

TEST(SpeedTreeWind, GuardedShaderValuesAvoidDivisionsByZero)
{
    struct Case
    {
        const char* name;
        void (*edit)(SpeedTreeWindParams&);
        WindShaderConstant constant;
        Vector4f expected;
    };
    const Case cases[] = {
        {"global height 0", [](SpeedTreeWindParams& p) { p.m_sParams.m_fGlobalHeight = 0.0f; }, kWindShaderGlobal,
         Vector4f(0, 0, 1, 2)},
        {"global height 4", [](SpeedTreeWindParams& p) { p.m_sParams.m_fGlobalHeight = 4.0f; }, kWindShaderGlobal,
         Vector4f(0, 0, 0.25f, 2)},
        {"no anchor, no branch length", [](SpeedTreeWindParams&) {}, kWindShaderBranchAnchor, Vector4f(0, 0, 0, 0)},
        {"anchor (0, 1, 0) pushed 2 along x",
         [](SpeedTreeWindParams& p) {
             // The push is the wind direction (1, 0, 0) times the branch length 2. Added to the
             // anchor it gives (2, 1, 0), stored as a unit vector with its length, the root of 5,
             // in w.
             p.BranchWindAnchor1 = 1.0f;
             p.m_fMaxBranchLevel1Length = 2.0f;
         },
         kWindShaderBranchAnchor, Vector4f(2.0f / std::sqrt(5.0f), 1.0f / std::sqrt(5.0f), 0, std::sqrt(5.0f))},
        {"anchor offset raises the push",
         [](SpeedTreeWindParams& p) {
             // Offset 1 raises the direction to (1, 1, 0). Normalised and scaled by 0.5 * 2 *
             // sqrt(2) = sqrt(2), it gives a push of (1, 1, 0) from a zero anchor, so w is
             // sqrt(2).
             p.m_sParams.m_fAnchorOffset = 1.0f;
             p.m_sParams.m_fAnchorDistanceScale = 0.5f;
             p.m_fMaxBranchLevel1Length = 2.0f * std::sqrt(2.0f);
         },
         kWindShaderBranchAnchor, Vector4f(std::sqrt(0.5f), std::sqrt(0.5f), 0, std::sqrt(2.0f))},
        {"twitch rows 0 and 4",
         [](SpeedTreeWindParams& p) {
             // Only the second leaf group's row gets a speed. The first group's speeds remain 0,
             // and its constant must come out as 0 rather than as a division by zero.
             for (float& speed : p.m_sParams.m_afOscillation[kWindOscillatorLeaf2Twitch])
                 speed = 4.0f;
         },
         kWindShaderLeaf1Twitch, Vector4f(0, 0, 0, 0)},
        {"twitch row 4 sharpness",
         [](SpeedTreeWindParams& p) {
             // The 0.25 in the expected value is the reciprocal of this speed, so y is 0.25 * 20 *
             // 10 = 50.
             for (float& speed : p.m_sParams.m_afOscillation[kWindOscillatorLeaf2Twitch])
                 speed = 4.0f;
         },
         kWindShaderLeaf2Twitch, Vector4f(0, 0.25f * 20.0f * 10.0f, 0, 0)},
        {"directional adherences scaled by the branch length",
         [](SpeedTreeWindParams& p) {
             // Only the second level's directional option is on, so its adherence becomes 2 * 3 =
             // 6 while the first level's stays 2.
             p.m_fMaxBranchLevel1Length = 3.0f;
             p.m_Options[kWindOptionBranchDirectional2] = true;
             for (int i = 0; i < 10; ++i)
             {
                 p.m_sParams.m_afGlobalDirectionAdherence[i] = 0.5f;
                 p.m_sParams.m_BranchLevel1.m_afDirectionAdherence[i] = 2.0f;
                 p.m_sParams.m_BranchLevel2.m_afDirectionAdherence[i] = 2.0f;
             }
         },
         kWindShaderBranchAdherences, Vector4f(0.5f, 2.0f, 6.0f, 0)},
    };
    for (const Case& c : cases)
    {
        SpeedTreeWindParams params;
        c.edit(params);
        // The record is never given a wind, so each case is evaluated at strength 0, direction (1,
        // 0, 0) and stopped clocks.
        const SpeedTreeWind wind = StartedWind(params);
        ExpectWindVector(c.expected, WindConstant(wind, c.constant), c.name);
    }
}

TEST(SpeedTreeWind, ATreeAccumulatesTheRecordsLastStep)
{
    SpeedTreeWindParams params;
    // Each row's speed is its own index, so a clock advanced by another row's speed shows up.
    for (int r = 0; r < kWindOscillatorCount; ++r)
        for (float& speed : params.m_sParams.m_afOscillation[r])
            speed = float(r);
    SpeedTreeWind wind = StartedWind(params);
    wind.Advance(0.5);
    float times[kWindOscillatorCount] = {};
    // A nonzero start proves that the step is added and not assigned: clock 3 ends at 10 + 3 * 0.5
    // = 11.5.
    times[3] = 10.0f;
    wind.AccumulateOscillatorTimes(times);
    for (int r = 0; r < kWindOscillatorCount; ++r)
        EXPECT_FLOAT_EQ((r == 3 ? 10.0f : 0.0f) + r * 0.5f, times[r]) << r;
}

// Property blocks -----------------------------------------------------------------------------

namespace
{
// The order matters as well as the names, since the layout test compares position by position.
const char* const kFullWindNames[] = {
    "_WindEnabled",         "_ST_WindVector",      "_ST_WindGlobal",       "_ST_WindBranch",
    "_ST_WindBranchTwitch", "_ST_WindBranchWhip",  "_ST_WindBranchAnchor", "_ST_WindBranchAdherences",
    "_ST_WindTurbulences",  "_ST_WindLeaf1Ripple", "_ST_WindLeaf1Tumble",  "_ST_WindLeaf1Twitch",
    "_ST_WindLeaf2Ripple",  "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch",  "_ST_WindFrondRipple"};
const char* const kBillboardWindNames[] = {"_WindEnabled", "_ST_WindVector", "_ST_WindGlobal",
                                           "_ST_WindBranchAdherences"};

// A record with a distinct value in every written component and running clocks.
SpeedTreeWind BusyWind()
{
    SpeedTreeWindParams params = WindParams(0.0f, 0.0f);
    for (int r = 0; r < kWindOscillatorCount; ++r)
        for (float& speed : params.m_sParams.m_afOscillation[r])
            speed = float(r + 1);
    for (float& value : params.m_sParams.m_afGlobalDistance)
        value = 0.25f;
    for (float& value : params.m_sParams.m_afGlobalDirectionAdherence)
        value = 0.75f;
    SpeedTreeWind wind = StartedWind(params);
    wind.SetStrengthAndDirection(Vector4f(0, 1, 0, 0.5f));
    wind.Advance(2.0);
    return wind;
}

size_t WindValueCount(const MaterialPropertyBlock& block)
{
    // The buffer pointers are to float, so the difference counts floats, not bytes.
    return size_t(block.GetBufferEnd() - block.GetBufferBegin());
}
} // namespace

TEST(WindPropertyBlock, LayoutsHoldTheirPropertiesInOrder)
{
    struct Case
    {
        bool billboard;
        const char* const* names;
        size_t count;
        size_t values; // floats: 52 or 244 bytes
    };
    // _WindEnabled is one float and each other property a vector of four: 1 + 15 * 4 = 61 and 1 +
    // 3 * 4 = 13.
    const Case cases[] = {{false, kFullWindNames, 16, 61}, {true, kBillboardWindNames, 4, 13}};
    for (const Case& c : cases)
    {
        MaterialPropertyBlock block;
        // An unrelated property goes in first; if the layout call did not clear the block, the
        // count below would be one too high.
        block.AddPropertyFloat(Tintral::FastPropertyName("_Other"), 5.0f);
        SetupWindPropertyBlockLayout(block, c.billboard);
        // A wrong count ends the test here, before the loop can index past the last property.
        ASSERT_EQ(c.count, size_t(block.GetPropertiesEnd() - block.GetPropertiesBegin())) << "cleared first";
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_STREQ(c.names[i], block.GetPropertiesBegin()[i].nameIndex.GetName());
        EXPECT_EQ(c.values, WindValueCount(block));
    }
}

TEST(WindPropertyBlock, FillingWithoutARecordZeroesEverything)
{
    const SpeedTreeWind wind = BusyWind();
    for (bool billboard : {false, true})
    {
        MaterialPropertyBlock block;
        TreeWindTimes times;
        // The block is first filled from a running record, so the zeros expected later must
        // overwrite real values. The second argument is false here for an empty block and true
        // below, where the block already has its layout.
        FillWindPropertyBlock(block, false, billboard, &wind, times);
        const uint32_t windHash = block.GetHash();
        FillWindPropertyBlock(block, true, billboard, nullptr, times);
        // The loop covers the whole buffer, so _WindEnabled has to be 0 too.
        for (const float* value = block.GetBufferBegin(); value != block.GetBufferEnd(); ++value)
            EXPECT_EQ(0.0f, *value) << billboard;
        EXPECT_EQ(billboard ? 13u : 61u, WindValueCount(block));
        EXPECT_NE(windHash, block.GetHash()) << "the hash follows the values";
    }
}

TEST(WindPropertyBlock, AFullFillTakesTheTreesClocks)
{
    const SpeedTreeWind wind = BusyWind();
    // The record's own clock must be running, or taking the tree's clock instead of it would be
    // harder to tell apart.
    ASSERT_NE(0.0f, wind.GetOscillatorTimes()[kWindOscillatorLeaf2Twitch]);
    TreeWindTimes times;
    // Values from 100 up lie far from the record's 2 to 20, and their last digit tells which clock
    // reached which property.
    for (int r = 0; r < kWindOscillatorCount; ++r)
        times.times[r] = 100.0f + float(r);
    MaterialPropertyBlock block;
    FillWindPropertyBlock(block, false, false, &wind, times);

    EXPECT_EQ(1.0f, *block.FindFloat(Tintral::FastPropertyName("_WindEnabled")));
    // The name must belong to the layout, because the pointer found is dereferenced directly.
    const auto vector = [&block](const char* name) { return *block.FindVector(Tintral::FastPropertyName(name)); };
    const Vector4f* constants = wind.GetShaderConstants();
    ExpectWindVector(constants[kWindShaderVector], vector("_ST_WindVector"), "unchanged");
    const Vector4f global = vector("_ST_WindGlobal");
    ExpectWindVector(Vector4f(100.0f, constants[kWindShaderGlobal].y, constants[kWindShaderGlobal].z,
                              constants[kWindShaderGlobal].w),
                     global, "clock 0 from the tree");
    const Vector4f branch = vector("_ST_WindBranch");
    // Clocks do not share one component: the branch vector carries clock 1 in x and clock 2 in z,
    // the twitch vectors carry theirs in z, and the ripple and tumble vectors in x.
    EXPECT_EQ(101.0f, branch.x);
    EXPECT_EQ(102.0f, branch.z);
    EXPECT_EQ(103.0f, vector("_ST_WindLeaf1Ripple").x);
    EXPECT_EQ(104.0f, vector("_ST_WindLeaf1Tumble").x);
    EXPECT_EQ(105.0f, vector("_ST_WindLeaf1Twitch").z);
    EXPECT_EQ(106.0f, vector("_ST_WindLeaf2Ripple").x);
    EXPECT_EQ(107.0f, vector("_ST_WindLeaf2Tumble").x);
    EXPECT_EQ(108.0f, vector("_ST_WindLeaf2Twitch").z);
    EXPECT_EQ(109.0f, vector("_ST_WindFrondRipple").x);
    const Vector4f twitch = vector("_ST_WindLeaf2Twitch");
    EXPECT_EQ(constants[kWindShaderLeaf2Twitch].x, twitch.x) << "the rest from the record";
    EXPECT_EQ(constants[kWindShaderLeaf2Twitch].y, twitch.y) << "the rest from the record";
}

TEST(WindPropertyBlock, BillboardsStopTheGlobalClock)
{
    const SpeedTreeWind wind = BusyWind();
    // The record's clock 0 stands at 2 and the tree's at 42, so a 0 in the block can only come
    // from stopping the clock.
    ASSERT_NE(0.0f, WindConstant(wind, kWindShaderGlobal).x);
    TreeWindTimes times;
    times.times[0] = 42.0f;

    MaterialPropertyBlock filled;
    FillWindPropertyBlock(filled, false, true, &wind, times);
    MaterialPropertyBlock full;
    // This source block holds the tree's 42 in its global vector, so the copy below has to zero
    // that component and not just carry it over.
    FillWindPropertyBlock(full, false, false, &wind, times);
    MaterialPropertyBlock copied;
    copied.AddPropertyFloat(Tintral::FastPropertyName("_Other"), 5.0f);
    CopyBillboardWindProperties(copied, full);

    const Vector4f* constants = wind.GetShaderConstants();
    const Vector4f global(0.0f, constants[kWindShaderGlobal].y, constants[kWindShaderGlobal].z,
                          constants[kWindShaderGlobal].w);
    // Filling a billboard directly and copying from a full block must give the same 13 values.
    for (const MaterialPropertyBlock* block : {&filled, &copied})
    {
        // A short buffer must stop the test, since the last vector below reads values 9 to 12.
        ASSERT_EQ(13u, WindValueCount(*block));
        const float* values = block->GetBufferBegin();
        EXPECT_EQ(1.0f, values[0]);
        ExpectWindVector(constants[kWindShaderVector], Vector4f(values + 1), "wind vector");
        ExpectWindVector(global, Vector4f(values + 5), "global, clock 0 stopped");
        ExpectWindVector(constants[kWindShaderBranchAdherences], Vector4f(values + 9), "adherences");
    }
}
