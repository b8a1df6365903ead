// The mass rule of 2D bodies: triggers and massless fixtures excluded, the requested mass with the
// shapes' inertia scaled to it, the overrides, fixed rotation, bad values and non-dynamic bodies.
#include <box2d/box2d.h>
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Physics2D/BodyMass.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Tests/Support/LogCapture.h"

using namespace Physics2D;

namespace
{
// One box fixture of a test body; the centre is in body coordinates and the half extents are half
// the side lengths.
struct Box
{
    b2Vec2 halfExtents, center;
    bool trigger;
    float density;
};

// A body to build, the settings to apply and the mass data expected afterwards. The expected
// inertia is about the centre of mass, not the body's origin, so it can be written without regard
// to where the boxes sit.
struct Case
{
    const char* name;
    std::vector<Box> boxes;
    b2BodyType type;
    bool fixedRotation;
    BodyMassSettings settings;
    float mass, inertiaAboutCenter;
    b2Vec2 center;
};

// Unit-density inertia of a w x h box about its centre.
float BoxInertia(float w, float h) { return w * h * (w * w + h * h) / 12; }

BodyMassSettings Mass(float mass)
{
    BodyMassSettings settings;
    settings.mass = mass;
    return settings;
}

// Overrides inertia and centre together; the inertia given is the one expected about the
// overridden centre.
BodyMassSettings Overridden(float mass, float inertia, b2Vec2 center)
{
    BodyMassSettings settings = Mass(mass);
    settings.inertiaOverridden = true;
    settings.inertia = inertia;
    settings.centerOverridden = true;
    settings.center = center;
    return settings;
}
} // namespace

// Each row isolates one part of the rule. For the tall box, unit density gives mass 2 and inertia
// 2 * (1 + 4) / 12 = 0.833; asking for mass 4 doubles that to 1.667. For the two unit boxes the
// centre is (1, 0), and each adds its own 1/6 plus 1 for lying one unit away, 2.333 in all.
TEST(BodyMass, TheRuleGivesTheRequestedMassAndScaledInertia)
{
    const Box unit{{0.5f, 0.5f}, {0, 0}, false, 1};
    const Box tall{{0.5f, 1}, {0, 0}, false, 1};      // area 2
    const Box offset{{0.5f, 0.5f}, {2, 0}, false, 1}; // unit box centred at (2, 0)
    // Its size and distance make a mistake plain: if it were counted, centre and inertia would
    // move far from the expected values.
    const Box trigger{{3, 3}, {-4, 0}, true, 1};      // large, far away, a trigger
    // Same place and size as the trigger but solid, so only its zero density can exclude it.
    const Box massless{{3, 3}, {-4, 0}, false, 0};
    const Case cases[] = {
        {"area 2, mass 4: inertia twice the unit-density one",
         {tall},
         b2_dynamicBody,
         false,
         Mass(4),
         4,
         2 * BoxInertia(1, 2),
         {0, 0}},
        {"only a trigger: mass kept, inertia 1", {trigger}, b2_dynamicBody, false, Mass(3), 3, 1, {0, 0}},
        {"no fixtures: mass kept, inertia 1", {}, b2_dynamicBody, false, Mass(2), 2, 1, {0, 0}},
        {"trigger excluded from centre and inertia",
         {offset, trigger},
         b2_dynamicBody,
         false,
         Mass(1),
         1,
         BoxInertia(1, 1),
         {2, 0}},
        {"zero density excluded", {offset, massless}, b2_dynamicBody, false, Mass(5), 5, 5 * BoxInertia(1, 1), {2, 0}},
        {"two boxes: centre between them",
         {unit, offset},
         b2_dynamicBody,
         false,
         Mass(2),
         2,
         2 * BoxInertia(1, 1) + 2 * 1.0f * 1.0f,
         {1, 0}},
        {"overrides", {unit}, b2_dynamicBody, false, Overridden(2, 7, {0.25f, -0.5f}), 2, 7, {0.25f, -0.5f}},
        {"overrides ignored without shape inertia",
         {trigger},
         b2_dynamicBody,
         false,
         Overridden(2, 7, {0.25f, 0}),
         2,
         1,
         {0, 0}},
        {"fixed rotation: no inertia", {tall}, b2_dynamicBody, true, Mass(4), 4, 0, {0, 0}},
        {"mass 0 clamped", {unit}, b2_dynamicBody, false, Mass(0), 0.0001f, 0.0001f * BoxInertia(1, 1), {0, 0}},
        {"negative mass clamped", {unit}, b2_dynamicBody, false, Mass(-3), 0.0001f, 0.0001f * BoxInertia(1, 1), {0, 0}},
        {"NaN mass clamped", {unit}, b2_dynamicBody, false, Mass(NAN), 0.0001f, 0.0001f * BoxInertia(1, 1), {0, 0}},
        {"huge mass clamped", {unit}, b2_dynamicBody, false, Mass(1e30f), 1000000, 1000000 * BoxInertia(1, 1), {0, 0}},
        {"negative inertia override clamped",
         {unit},
         b2_dynamicBody,
         false,
         Overridden(1, -1, {0, 0}),
         1,
         0.0001f,
         {0, 0}},
        {"NaN centre override ignored", {offset}, b2_dynamicBody, false, Overridden(1, 2, {NAN, 0}), 1, 2, {2, 0}},
        {"static: no mass", {unit}, b2_staticBody, false, Mass(4), 0, 0, {0, 0}},
        {"kinematic: no mass", {unit}, b2_kinematicBody, false, Mass(4), 0, 0, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world for each row keeps bodies of earlier rows from having any influence.
        Physics2DWorld world(b2Vec2(0, -10));
        b2BodyDef definition;
        definition.type = c.type;
        definition.fixedRotation = c.fixedRotation;
        b2Body* body = world.CreateBody(definition);
        for (const Box& box : c.boxes)
        {
            b2PolygonShape shape;
            shape.SetAsBox(box.halfExtents.x, box.halfExtents.y, box.center, 0);
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixture.density = box.density;
            fixture.isSensor = box.trigger;
            world.CreateFixture(*body, fixture);
        }
        // Applied after the fixtures are in place, because Box2D recomputes a body's mass whenever
        // a fixture with density is added. Static and kinematic rows must succeed too, with zero
        // mass as the result.
        ASSERT_TRUE(ApplyBodyMass(*body, c.settings));
        b2MassData data;
        body->GetMassData(&data);
        // The tolerance scales with the mass, so an expected 0 must be met exactly.
        EXPECT_NEAR(data.mass, c.mass, c.mass * 1e-5f);
        // Box2D reports inertia about the body's origin, so the parallel axis term is taken off:
        // the unit box at (2, 0) with mass 1 reports 1/6 + 4, and subtracting 1 * 4 leaves 1/6.
        const float aboutCenter = data.I - data.mass * b2Dot(data.center, data.center);
        // Relative above an inertia of 1 and a fixed 0.0001 below it, since float error grows with
        // the large values.
        EXPECT_NEAR(aboutCenter, c.inertiaAboutCenter, std::max(c.inertiaAboutCenter, 1.0f) * 1e-4f);
        EXPECT_NEAR(data.center.x, c.center.x, 1e-5f);
        EXPECT_NEAR(data.center.y, c.center.y, 1e-5f);
    }
}

namespace
{
// Tries a mass change from inside BeginContact, which Box2D calls during a step while the world is
// locked.
class MassChangingListener : public b2ContactListener
{
public:
    bool refused = false;
    void BeginContact(b2Contact* contact) override
    {
        refused = !ApplyBodyMass(*contact->GetFixtureA()->GetBody(), BodyMassSettings());
    }
};
} // namespace

TEST(BodyMass, ChangingTheMassWhileTheWorldStepsIsRefused)
{
    Physics2DWorld world(b2Vec2(0, -10));
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1;
    // The ground and the falling box share one fixture definition, so both are unit boxes.
    world.CreateFixture(world.GetGroundBody(), fixture);
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    // The ground box ends at y = 0.5 and this one begins at 1.2 - 0.5 = 0.7. Falling the 0.2
    // between them under gravity 10 takes about 0.2 seconds, or 10 steps, well within the 30 steps
    // run below.
    definition.position = b2Vec2(0, 1.2f);
    world.CreateFixture(*world.CreateBody(definition), fixture);
    MassChangingListener listener;
    world.SetContactListener(&listener);
    // Has to exist before the first step, as the message is logged during one.
    KavriTestSupport::LogCapture log;
    for (int i = 0; i < 30; ++i)
        world.Step(0.02f, 8, 3);
    // The listener is destroyed before the world, which was declared earlier, so the world must
    // let go of it first.
    world.SetContactListener(nullptr);
    // Starts as false, so this also fails if the boxes never touch.
    EXPECT_TRUE(listener.refused);
    EXPECT_TRUE(log.Contains("mass cannot change while the world steps"));
}
