// The Box2D world layer: a box settling on ground, the fixed per-step translation cap, the
// guards around a locked world, two-sided edge paths, the per-fixture restitution threshold, and
// refused hostile values.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Physics2D/Box2DTuning.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/TwoSidedEdges.h"
#include "Tests/Support/LogCapture.h"

using namespace Physics2D;
using KavriTestSupport::LogCapture;

namespace
{
const float kStep = 0.02f;

b2Body* MakeBox(Physics2DWorld& world, b2BodyType type, b2Vec2 position, b2Vec2 halfExtents,
                const Box2DTuning& tuning = {})
{
    b2BodyDef body;
    body.type = type;
    body.position = position;
    b2Body* created = world.CreateBody(body);
    b2PolygonShape box;
    box.SetAsBox(halfExtents.x, halfExtents.y);
    ApplyTuning(tuning, box);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1;
    ApplyTuning(tuning, fixture);
    world.CreateFixture(*created, fixture);
    return created;
}

b2Body* MakeBall(Physics2DWorld& world, b2Vec2 position, b2Vec2 velocity, float restitution,
                 const Box2DTuning& tuning = {})
{
    b2BodyDef body;
    body.type = b2_dynamicBody;
    body.position = position;
    body.linearVelocity = velocity;
    b2Body* created = world.CreateBody(body);
    b2CircleShape circle;
    circle.m_radius = 0.25f;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1;
    fixture.restitution = restitution;
    ApplyTuning(tuning, fixture);
    world.CreateFixture(*created, fixture);
    return created;
}

void StepFor(Physics2DWorld& world, float seconds)
{
    for (int i = 0; i < int(seconds / kStep + 0.5f); ++i)
        ASSERT_TRUE(world.Step(kStep, 8, 3));
}
} // namespace

TEST(Physics2DWorld, UnitBoxDroppedOnStaticBoxRestsOnItAndSleeps)
{
    Physics2DWorld world(b2Vec2(0, -9.81f));
    MakeBox(world, b2_staticBody, b2Vec2(0, 0), b2Vec2(5, 0.5f));
    b2Body* box = MakeBox(world, b2_dynamicBody, b2Vec2(0, 3), b2Vec2(0.5f, 0.5f));
    StepFor(world, 2);
    // Both skins (one polygon radius each) touch, less the linear slop the solver lets through.
    const float expected = 1.0f + 2 * b2_polygonRadius - b2_linearSlop;
    EXPECT_NEAR(box->GetPosition().y, expected, 0.005f);
    EXPECT_NEAR(box->GetPosition().x, 0, 1e-4f);
    EXPECT_NEAR(box->GetAngle(), 0, 1e-4f);
    EXPECT_FALSE(box->IsAwake());
}

TEST(Physics2DWorld, TranslationPerStepIsCappedAtTheFixedMaximum)
{
    struct Case
    {
        float speed, step, expectedDistancePerStep;
    };
    const Case cases[] = {
        {50, 0.02f, 1},  // below the cap: moves freely
        {100, 0.02f, 2}, // exactly the documented 100 units a second at 50 Hz
        {500, 0.02f, 2}, // capped
        {500, 0.01f, 2}, // the cap is per step: 200 units a second at 100 Hz
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        Physics2DWorld world(b2Vec2(0, 0));
        b2Body* ball = MakeBall(world, b2Vec2(0, 0), b2Vec2(c.speed, 0), 0);
        ASSERT_TRUE(world.Step(c.step, 8, 3));
        EXPECT_NEAR(ball->GetPosition().x, c.expectedDistancePerStep, 1e-4f);
        EXPECT_NEAR(MaxSpeedAtStep(c.step) * c.step, kMaxTranslationPerStep, 1e-4f);
    }
    EXPECT_FLOAT_EQ(MaxSpeedAtStep(0.02f), 100);
}

namespace
{
// Tries to create and destroy while Box2D is inside its step.
class MeddlingListener : public b2ContactListener
{
public:
    Physics2DWorld* world = nullptr;
    b2Body* victim = nullptr;
    b2Body* createdInStep = nullptr;
    b2Fixture* fixtureCreatedInStep = nullptr;
    b2Joint* jointCreatedInStep = nullptr;
    b2Joint* victimJoint = nullptr;
    int contacts = 0;

    void BeginContact(b2Contact*) override
    {
        ++contacts;
        b2BodyDef definition;
        createdInStep = world->CreateBody(definition);
        b2CircleShape circle;
        circle.m_radius = 1;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixtureCreatedInStep = world->CreateFixture(world->GetGroundBody(), fixture);
        b2RevoluteJointDef joint;
        joint.bodyA = victim;
        joint.bodyB = &world->GetGroundBody();
        jointCreatedInStep = world->CreateJoint(joint);
        // The joint goes before its body, which would otherwise take it along first.
        world->DestroyJoint(victimJoint);
        world->DestroyJoint(victimJoint);
        world->DestroyFixture(victim->GetFixtureList());
        world->DestroyBody(victim);
        world->DestroyBody(victim);
    }
};
} // namespace

TEST(Physics2DWorld, CreatingInsideTheStepIsRefusedAndDestroyingIsDeferred)
{
    Physics2DWorld world(b2Vec2(0, -9.81f));
    MakeBox(world, b2_staticBody, b2Vec2(0, 0), b2Vec2(5, 0.5f));
    b2Body* victim = MakeBox(world, b2_dynamicBody, b2Vec2(0, 1.2f), b2Vec2(0.5f, 0.5f));
    MeddlingListener listener;
    listener.world = &world;
    listener.victim = victim;
    // A slack rope to the ground: it lets the victim fall onto the box.
    b2DistanceJointDef joint;
    joint.bodyA = victim;
    joint.bodyB = &world.GetGroundBody();
    joint.length = joint.maxLength = 100;
    listener.victimJoint = world.CreateJoint(joint);
    ASSERT_NE(listener.victimJoint, nullptr);
    world.SetContactListener(&listener);

    LogCapture log;
    StepFor(world, 0.5f);
    world.SetContactListener(nullptr);
    EXPECT_EQ(listener.contacts, 1);
    EXPECT_EQ(listener.createdInStep, nullptr);
    EXPECT_EQ(listener.fixtureCreatedInStep, nullptr);
    EXPECT_EQ(listener.jointCreatedInStep, nullptr);
    EXPECT_TRUE(log.Contains("cannot be created while the world steps"));
    EXPECT_TRUE(log.Contains("a joint cannot be created while the world steps"));
    EXPECT_EQ(world.GetWorld().GetJointCount(), 0);
    // Only the two static bodies are left: the victim went once, right after its step.
    EXPECT_EQ(world.GetWorld().GetBodyCount(), 2);
    EXPECT_EQ(world.GetGroundBody().GetFixtureList(), nullptr);
}

TEST(Physics2DWorld, EdgePathStopsBodiesFromBothSides)
{
    struct Case
    {
        const char* name;
        float startY, velocityY;
    };
    const Case cases[] = {{"from above", 2, -10}, {"from below", -2, 10}};
    const b2Vec2 path[] = {{-5, 0}, {0, 0}, {5, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Physics2DWorld world(b2Vec2(0, 0));
        std::vector<b2Fixture*> edges;
        CreateTwoSidedEdges(world, world.GetGroundBody(), path, 3, b2FixtureDef(), Box2DTuning(), edges);
        ASSERT_EQ(edges.size(), 2u);
        b2Body* ball = MakeBall(world, b2Vec2(1, c.startY), b2Vec2(0, c.velocityY), 0);
        StepFor(world, 1);
        // The ball stays on its own side, resting against the edge (radius plus skin away).
        EXPECT_GT(ball->GetPosition().y * c.startY, 0.2f);
        EXPECT_LT(std::fabs(ball->GetPosition().y), 0.3f);
    }
}

TEST(Physics2DWorld, EdgePathsWithTooFewOrBadPointsAreRefused)
{
    Physics2DWorld world(b2Vec2(0, 0));
    const b2Vec2 path[] = {{0, 0}, {0, 0}, {1, 0}, {NAN, 0}};
    struct Case
    {
        int count;
        size_t expectedEdges;
        const char* message;
    };
    const Case cases[] = {
        {-1, 0, "at least two points"}, {0, 0, "at least two points"},
        {1, 0, "at least two points"},  {3, 1, ""}, // the zero-length first segment is skipped
        {4, 1, "not finite"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        LogCapture log;
        std::vector<b2Fixture*> edges;
        CreateTwoSidedEdges(world, world.GetGroundBody(), path, c.count, b2FixtureDef(), Box2DTuning(), edges);
        EXPECT_EQ(edges.size(), c.expectedEdges);
        EXPECT_TRUE(log.Contains(c.message));
        for (b2Fixture* edge : edges)
            world.DestroyFixture(edge);
    }
}

TEST(Physics2DWorld, RestitutionThresholdAndSkinRadiusComeFromTheTuningValues)
{
    struct Case
    {
        float velocityThreshold;
        bool bounces;
    };
    // A bouncy ball meets the ground at 4 units a second.
    const Case cases[] = {{1, true}, {10, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.velocityThreshold);
        Box2DTuning tuning;
        tuning.velocityThreshold = c.velocityThreshold;
        Physics2DWorld world(b2Vec2(0, 0));
        MakeBox(world, b2_staticBody, b2Vec2(0, 0), b2Vec2(5, 0.5f), tuning);
        b2Body* ball = MakeBall(world, b2Vec2(0, 1.5f), b2Vec2(0, -4), 1, tuning);
        StepFor(world, 0.4f);
        EXPECT_EQ(ball->GetLinearVelocity().y > 1, c.bounces);
    }

    Box2DTuning thick;
    thick.polygonRadius = 0.1f;
    b2PolygonShape box;
    box.SetAsBox(1, 1);
    ApplyTuning(thick, box);
    EXPECT_FLOAT_EQ(box.m_radius, 0.1f);
}

TEST(Physics2DWorld, HostileValuesAreRefusedWithMessages)
{
    Physics2DWorld world(b2Vec2(NAN, 0));
    EXPECT_FLOAT_EQ(world.GetWorld().GetGravity().y, -9.81f);
    b2Body* box = MakeBox(world, b2_dynamicBody, b2Vec2(0, 0), b2Vec2(0.5f, 0.5f));

    LogCapture log;
    b2BodyDef atNaN;
    atNaN.position = b2Vec2(NAN, 0);
    EXPECT_EQ(world.CreateBody(atNaN), nullptr);
    EXPECT_TRUE(log.Contains("must be finite"));

    b2CircleShape circle;
    b2FixtureDef negative;
    negative.shape = &circle;
    negative.density = -1;
    EXPECT_EQ(world.CreateFixture(*box, negative), nullptr);
    negative.shape = nullptr;
    negative.density = 1;
    EXPECT_EQ(world.CreateFixture(*box, negative), nullptr);

    const float badSteps[] = {0, -0.02f, NAN, INFINITY};
    for (float step : badSteps)
        EXPECT_FALSE(world.Step(step, 8, 3));
    EXPECT_TRUE(world.Step(kStep, -5, 0)); // iterations are raised to one
    world.SetGravity(b2Vec2(0, INFINITY));
    EXPECT_FLOAT_EQ(world.GetWorld().GetGravity().y, -9.81f);
    EXPECT_TRUE(log.Contains("step time must be finite"));
    EXPECT_TRUE(log.Contains("gravity must be finite"));

    // The ground body is not the caller's to destroy.
    world.DestroyBody(&world.GetGroundBody());
    EXPECT_EQ(world.GetWorld().GetBodyCount(), 2);
}

namespace
{
class ContactCounter : public b2ContactListener
{
public:
    int begun = 0;
    void BeginContact(b2Contact*) override { ++begun; }
};
} // namespace

// Box2D makes contacts only where at least one body is dynamic, sensors included: a trigger on a
// kinematic body passing through a static collider (or another kinematic one) reports nothing.
TEST(Physics2DWorld, SensorPairsNeedADynamicBody)
{
    struct Case
    {
        const char* name;
        b2BodyType moving, standing;
        int contacts;
    };
    const Case cases[] = {
        {"kinematic trigger through static", b2_kinematicBody, b2_staticBody, 0},
        {"kinematic trigger through kinematic", b2_kinematicBody, b2_kinematicBody, 0},
        {"dynamic trigger through static", b2_dynamicBody, b2_staticBody, 1},
        {"kinematic trigger through dynamic", b2_kinematicBody, b2_dynamicBody, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Physics2DWorld world(b2Vec2(0, 0));
        MakeBox(world, c.standing, b2Vec2(0, 0), b2Vec2(0.5f, 0.5f));
        b2Body* trigger = MakeBox(world, c.moving, b2Vec2(-3, 0), b2Vec2(0.5f, 0.5f));
        trigger->GetFixtureList()->SetSensor(true);
        trigger->SetLinearVelocity(b2Vec2(5, 0));
        ContactCounter counter;
        world.SetContactListener(&counter);
        StepFor(world, 1);
        world.SetContactListener(nullptr);
        EXPECT_EQ(counter.begun, c.contacts);
    }
}

// Shapes made and destroyed in batches: the body's mass is the sum of the shapes left, each
// keeping its own density, in whichever order they go; inside a step a fixture asked to go twice
// goes once, right after it.
TEST(Physics2DWorld, BatchesOfShapesLeaveTheOthersDensitiesAndMass)
{
    Physics2DWorld world(b2Vec2(0, 0));
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(definition);
    std::vector<b2PolygonShape> boxes(4);
    std::vector<const b2Shape*> shapes;
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        boxes[i].SetAsBox(0.5f, 0.5f, b2Vec2(float(i) * 2, 0), 0);
        shapes.push_back(&boxes[i]);
    }
    std::vector<b2Fixture*> made;
    for (float density : {1.0f, 2.0f, 3.0f, 4.0f})
    {
        b2FixtureDef fixture;
        fixture.density = density;
        const std::vector<b2Fixture*> one = world.CreateFixtures(*body, fixture, &shapes[made.size()], 1);
        made.insert(made.end(), one.begin(), one.end());
    }
    ASSERT_EQ(made.size(), 4u);
    EXPECT_FLOAT_EQ(body->GetMass(), 10);
    // The oldest and the newest go together: the middle two keep densities 2 and 3.
    world.DestroyFixtures({made[0], made[3]});
    EXPECT_FLOAT_EQ(body->GetMass(), 5);
    EXPECT_FLOAT_EQ(made[1]->GetDensity(), 2);
    EXPECT_FLOAT_EQ(made[2]->GetDensity(), 3);

    class TwiceInTheStep : public b2ContactListener
    {
    public:
        Physics2DWorld* world = nullptr;
        b2Fixture* victim = nullptr;
        void BeginContact(b2Contact*) override
        {
            world->DestroyFixture(victim);
            world->DestroyFixtures({victim, victim});
        }
    } listener;
    listener.world = &world;
    listener.victim = made[1];
    MakeBox(world, b2_staticBody, b2Vec2(2, 0), b2Vec2(5, 5));
    world.SetContactListener(&listener);
    StepFor(world, 0.1f);
    world.SetContactListener(nullptr);
    EXPECT_EQ(body->GetFixtureList(), made[2]);
    EXPECT_EQ(made[2]->GetNext(), nullptr);
    EXPECT_FLOAT_EQ(body->GetMass(), 3);
}
