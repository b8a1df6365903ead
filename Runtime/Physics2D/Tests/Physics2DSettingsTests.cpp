// The solver settings' clamps, the layer matrix (symmetry, refused layers, completed short
// matrices) and gravity changes waking the bodies they pull.
#include <box2d/box2d.h>
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Physics2D/Physics2DLayerMatrix.h"
#include "Runtime/Physics2D/Physics2DSolverSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Tests/Support/LogCapture.h"

using namespace Physics2D;
using KavriTestSupport::LogCapture;

// Each row writes one field through a member pointer into fresh settings, clamps, and reads the
// same field back. NaN must land on the lower bound, 0.0001, so the clamp has to cope with a value
// for which comparisons are false; infinity ends on the upper bound.
TEST(Physics2DSettings, ValuesAreClampedIntoTheirRanges)
{
    struct Case
    {
        const char* name;
        float Physics2DSolverSettings::*field;
        float given, stored;
    };
    const Case cases[] = {
        {"velocity threshold 0", &Physics2DSolverSettings::velocityThreshold, 0, 0.0001f},
        {"velocity threshold NaN", &Physics2DSolverSettings::velocityThreshold, NAN, 0.0001f},
        {"max translation 2e6", &Physics2DSolverSettings::maxTranslationSpeed, 2000000, 1000000},
        {"max translation inf", &Physics2DSolverSettings::maxTranslationSpeed, INFINITY, 1000000},
        {"min penetration 5", &Physics2DSolverSettings::minPenetrationForPenalty, 5, 1},
        {"min penetration -1", &Physics2DSolverSettings::minPenetrationForPenalty, -1, 0.0001f},
        {"angular correction 8 (degrees)", &Physics2DSolverSettings::maxAngularCorrection, 8, 8},
        {"sleep time -inf", &Physics2DSolverSettings::timeToSleep, -INFINITY, 0.0001f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Physics2DSolverSettings settings;
        settings.*c.field = c.given;
        settings.Clamp();
        EXPECT_FLOAT_EQ(settings.*c.field, c.stored);
    }

    struct IterationCase
    {
        int given, stored;
    };
    // Iteration counts are kept from 1 to 1000, so both bounds are tried along with their outside
    // neighbours. The smallest int is spelled -2147483647 - 1 because the literal 2147483648 does
    // not fit an int.
    const IterationCase iterations[] = {
        {0, 1}, {-5, 1}, {1, 1}, {2, 2}, {-2147483647 - 1, 1}, {1000, 1000}, {1001, 1000}, {2147483647, 1000}};
    for (const IterationCase& c : iterations)
    {
        Physics2DSolverSettings settings;
        settings.velocityIterations = c.given;
        settings.positionIterations = c.given;
        settings.Clamp();
        EXPECT_EQ(settings.velocityIterations, c.stored) << c.given;
        EXPECT_EQ(settings.positionIterations, c.stored) << c.given;
    }

    Physics2DSolverSettings settings;
    settings.minPenetrationForPenalty = 0.05f;
    settings.velocityThreshold = 3;
    // The tuning takes its polygon radius from minPenetrationForPenalty: 0.05 goes in and 0.05
    // comes out as polygonRadius. Both values given here lie within their ranges, so no Clamp call
    // is needed first.
    const Box2DTuning tuning = settings.GetBox2DTuning();
    EXPECT_FLOAT_EQ(tuning.polygonRadius, 0.05f);
    EXPECT_FLOAT_EQ(tuning.velocityThreshold, 3);
}

TEST(Physics2DSettings, LayerMatrixStaysSymmetricAndRefusesOutOfRangeLayers)
{
    Physics2DLayerMatrix matrix;
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            ASSERT_FALSE(matrix.GetIgnoreLayerCollision(a, b));

    matrix.IgnoreLayerCollision(3, 5, true);
    EXPECT_TRUE(matrix.GetIgnoreLayerCollision(3, 5));
    EXPECT_TRUE(matrix.GetIgnoreLayerCollision(5, 3));
    matrix.IgnoreLayerCollision(3, 3, true);
    // A cleared bit means the pair is ignored. Word 3 has lost bit 3 (layer 3 against itself) and
    // bit 5, so it holds 0xFFFFFFD7.
    EXPECT_EQ(matrix.GetWords()[3], ~((1u << 3) | (1u << 5)));
    // The pair was ignored as (3, 5) and is restored as (5, 3), so either argument order must
    // reach both words.
    matrix.IgnoreLayerCollision(5, 3, false);
    EXPECT_FALSE(matrix.GetIgnoreLayerCollision(3, 5));
    matrix.IgnoreLayerCollision(31, 0, true);
    EXPECT_TRUE(matrix.GetIgnoreLayerCollision(0, 31));

    struct Case
    {
        int a, b;
    };
    const Case outside[] = {{32, 0}, {0, 32}, {-1, 4}, {4, -2147483647 - 1}};
    for (const Case& c : outside)
    {
        // This is a copy, not a reference, so the comparison after the refused call would notice
        // any changed word.
        const std::vector<uint32_t> before = matrix.GetWords();
        LogCapture log;
        matrix.IgnoreLayerCollision(c.a, c.b, true);
        EXPECT_FALSE(matrix.GetIgnoreLayerCollision(c.a, c.b));
        EXPECT_EQ(matrix.GetWords(), before);
        EXPECT_TRUE(log.Contains("Failed IgnoreLayerCollision : layer numbers must be between 0 and 31"));
        EXPECT_TRUE(log.Contains("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"));
    }
}

// A short matrix holds a pair in the lower layer's word alone, since the other word was never
// stored. With one word ignoring layer 20, the completed word 20 must have bit 0 cleared, or the
// answer would depend on the argument order.
TEST(Physics2DSettings, ShortLoadedMatricesAreCompletedSymmetrically)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> words;
        // With -1 neither side can equal a layer from 0 to 31, so the empty matrix is expected to
        // ignore no pair.
        int ignoredA, ignoredB; // a pair the stored words ignore, or -1
    };
    const Case cases[] = {
        {"empty", {}, -1, -1},
        {"one word ignoring layer 20", {~(1u << 20)}, 0, 20},
        {"three words, layer 2 ignores 31", {0xFFFFFFFFu, 0xFFFFFFFFu, ~(1u << 31)}, 2, 31},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Physics2DLayerMatrix matrix;
        matrix.Assign(c.words);
        ASSERT_EQ(matrix.GetWords().size(), 32u);
        for (int a = 0; a < 32; ++a)
            for (int b = 0; b < 32; ++b)
            {
                const bool expected = (a == c.ignoredA && b == c.ignoredB) || (a == c.ignoredB && b == c.ignoredA);
                ASSERT_EQ(matrix.GetIgnoreLayerCollision(a, b), expected) << a << " " << b;
            }
    }
}

// A sleeping body is woken when it is dynamic and both its gravity scale and the new gravity are
// non-zero. The other rows each take away one of these conditions and expect the body to sleep on.
TEST(Physics2DSettings, GravityChangeWakesOnlyTheBodiesItPulls)
{
    struct Case
    {
        const char* name;
        b2BodyType type;
        float gravityScale;
        b2Vec2 gravity;
        bool woken;
    };
    const Case cases[] = {
        {"dynamic, gravity (0, -1)", b2_dynamicBody, 1, b2Vec2(0, -1), true},
        {"dynamic, gravity (0, 0)", b2_dynamicBody, 1, b2Vec2(0, 0), false},
        {"dynamic, gravity scale 0", b2_dynamicBody, 0, b2Vec2(0, -1), false},
        {"kinematic", b2_kinematicBody, 1, b2Vec2(0, -1), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Physics2DWorld world(b2Vec2(0, 0));
        b2BodyDef definition;
        definition.type = c.type;
        definition.gravityScale = c.gravityScale;
        // The body has to start asleep, otherwise IsAwake after SetGravity would say nothing about
        // waking; the assertion below confirms it.
        definition.awake = false;
        b2Body* body = world.CreateBody(definition);
        ASSERT_FALSE(body->IsAwake());
        world.SetGravity(c.gravity);
        EXPECT_EQ(body->IsAwake(), c.woken);
        // The new gravity is stored even in the rows where no body wakes.
        EXPECT_EQ(world.GetWorld().GetGravity(), c.gravity);
    }
}
