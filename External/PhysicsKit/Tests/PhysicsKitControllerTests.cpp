// The kit's character controller: steps, slopes, walls, the collision flags, hit reports and
// refused descriptors.
#include <cmath>
#include <vector>
#include "External/PhysicsKit/KitController.h"
#include "External/PhysicsKit/Tests/PhysicsKitTestSupport.h"

namespace PhysicsKitTesting
{
namespace
{
// Drives a capsule controller through small fixed moves against static boxes and a second
// controller, then checks its final position, the flags of the last move and the recorded hits.
// The fixture lays a ground, Character builds controllers that all report to one shared recorder,
// and Walk repeats a move. The walking tests first press the controller down for a few moves so it
// starts from the ground. The recorder only accumulates, so tests that read it clear it after
// settling. Loops release their controllers and obstacles after each case, which keeps one case
// out of the next one's way.
struct HitRecorder : ControllerHitReport
{
    std::vector<ControllerShapeHit> hits;
    std::vector<ControllersHit> controllerHits;
    void onShapeHit(const ControllerShapeHit& hit) override { hits.push_back(hit); }
    void onControllerHit(const ControllersHit& hit) override { controllerHits.push_back(hit); }
};

// Lets controllers pass each other or not.
struct PairSwitch : ControllerFilterCallback
{
    bool collide = true;
    // Counts the calls, so a test can tell whether the filter was consulted at all.
    int asked = 0;
    bool filter(const Controller&, const Controller&) override
    {
        ++asked;
        return collide;
    }
};

class PhysicsKitControllerTest : public PhysicsKitTest
{
protected:
    void SetUp() override
    {
        PhysicsKitTest::SetUp();
        // Centre -0.5 with half height 0.5 puts the top face at y 0, the level the tests measure
        // heights from.
        AddGround(Vec3(0, -0.5f, 0), Vec3(50, 0.5f, 50));
    }

    // A capsule of radius 0.3 and total height 2 standing on the ground at x, z.
    Controller* Character(float x, float z, float slopeDegrees = 45)
    {
        ControllerDesc desc;
        // Position is the capsule's centre: with a half height of 1.0 the feet start at 0.1, just
        // above the 0.08 contact offset.
        desc.position = Vec3(x, 1.1f, z);
        desc.radius = 0.3f;
        // The length between the cap centres, without the caps: 1.4 + 2 × 0.3 gives the total of
        // 2.
        desc.height = 1.4f;
        desc.stepOffset = 0.3f;
        desc.contactOffset = 0.08f;
        // The limit is the cosine of the steepest angle, so 45 degrees becomes about 0.707 and
        // steeper limits give smaller values.
        desc.slopeLimit = std::cos(slopeDegrees * 3.1415927f / 180.0f);
        desc.material = material;
        desc.reportCallback = &recorder;
        return Controller::create(*scene, desc);
    }

    // Walks in steps of 0.05 along the direction; gives the last move's flags.
    uint32_t Walk(Controller& c, Vec3 step, int count)
    {
        // Overwritten by each move rather than combined, so a contact that ended earlier in the
        // walk does not show; a count of 0 gives 0.
        uint32_t flags = 0;
        for (int i = 0; i < count; ++i)
            flags = c.move(step, 0.001f, 0.02f, QueryFilterData(), nullptr);
        return flags;
    }

    // Subtracts half the total height, so it holds only for the dimensions set in Character.
    float Feet(const Controller& c) const { return c.getPosition().y - 1.0f; }

    HitRecorder recorder;
};

TEST_F(PhysicsKitControllerTest, ClimbsStepsUpToItsStepOffset)
{
    struct Case
    {
        float stepHeight;
        bool climbs;
    };
    // A step exactly as high as the offset of 0.3 must still be climbed.
    for (Case c : {Case{0.2f, true}, Case{0.3f, true}, Case{0.5f, false}})
    {
        RigidStatic* step = AddGround(Vec3(2, c.stepHeight * 0.5f, 0), Vec3(1, c.stepHeight * 0.5f, 1));
        Controller* character = Character(0, 0);
        Walk(*character, Vec3(0, -0.1f, 0), 5);
        // Forty moves add up to 2 m, ending over the step, which spans x 1 to 3. The slight
        // downward part keeps ground contact in the last move, without which the grounded check
        // would fail.
        uint32_t flags = Walk(*character, Vec3(0.05f, -0.01f, 0), 40);
        if (c.climbs)
        {
            EXPECT_GT(character->getPosition().x, 1.8f) << c.stepHeight;
            EXPECT_NEAR(c.stepHeight, Feet(*character), 0.12f) << "stands on the step";
        }
        else
        {
            // The step's face is at x 1, so a blocked centre stops near 1 - 0.3 - 0.08 = 0.62.
            EXPECT_LT(character->getPosition().x, 0.8f) << c.stepHeight;
            EXPECT_NE(0u, flags & kControllerCollisionSides);
        }
        EXPECT_NE(0u, flags & kControllerCollisionDown) << "grounded";
        character->release();
        step->release();
    }
}

TEST_F(PhysicsKitControllerTest, StopsAtSlopesAboveItsLimit)
{
    struct Case
    {
        float slopeDegrees;
        bool climbs;
    };
    for (Case c : {Case{30, true}, Case{60, false}})
    {
        // A ramp rising along +x from x = 1.
        float angle = c.slopeDegrees * 3.1415927f / 180.0f;
        Quat tilt(0, 0, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
        // The centre is placed so that the lower edge of the tilted top face lies at y 0, leaving
        // no lip to step over at the foot.
        RigidStatic* ramp = physics->createRigidStatic(
            Transform(Vec3(1 + 3 * std::cos(angle), 3 * std::sin(angle) - 0.5f * std::cos(angle), 0), tilt));
        ramp->createShape(Geometry::Box(Vec3(3, 0.5f, 2)), *material, kShapeSimulation | kShapeSceneQuery);
        scene->addActor(*ramp);
        Controller* character = Character(0, 0);
        Walk(*character, Vec3(0, -0.1f, 0), 5);
        // Sixty moves make 3 m if nothing stops them; about 2 m of that on a 30 degree ramp rises
        // some 1.15 m, well over the 0.8 asked for.
        Walk(*character, Vec3(0.05f, -0.05f, 0), 60);
        if (c.climbs)
            EXPECT_GT(Feet(*character), 0.8f) << c.slopeDegrees;
        else
            EXPECT_LT(Feet(*character), 0.35f) << c.slopeDegrees;
        character->release();
        ramp->release();
    }
}

TEST_F(PhysicsKitControllerTest, SlidesAlongWallsAndReportsHits)
{
    RigidStatic* wall = AddGround(Vec3(1.5f, 2, 0), Vec3(0.5f, 2, 5));
    Controller* character = Character(0, 0);
    Walk(*character, Vec3(0, -0.1f, 0), 5);
    // Drops the ground hits from settling.
    recorder.hits.clear();
    // Diagonally into the wall: x stops at the wall, z goes on.
    uint32_t flags = Walk(*character, Vec3(0.05f, -0.01f, 0.05f), 40);
    EXPECT_NEAR(1.0f - 0.3f - 0.08f, character->getPosition().x, 0.03f);
    EXPECT_GT(character->getPosition().z, 1.5f);
    // Compared for equality, so a stray upward flag fails too.
    EXPECT_EQ(uint32_t(kControllerCollisionSides | kControllerCollisionDown), flags);
    bool wallHit = false;
    for (const ControllerShapeHit& hit : recorder.hits)
        wallHit = wallHit || (hit.shape->getActor() == wall && hit.worldNormal.x < -0.9f);
    EXPECT_TRUE(wallHit);
    // Upwards into a ceiling.
    RigidStatic* ceiling = AddGround(Vec3(0, 2.6f, 1.9f), Vec3(1, 0.1f, 1));
    // The ceiling's underside is at y 2.5 and the head near 2.08, so the 1 m of upward motion is
    // used up before the fifth move. The wall is still beside the character, but a purely vertical
    // move must not report sides.
    EXPECT_EQ(uint32_t(kControllerCollisionUp), Walk(*character, Vec3(0, 0.2f, 0), 5));
    EXPECT_EQ(0u, Walk(*character, Vec3(0, 0, 0), 1)) << "no motion, no flags";
    character->release();
    ceiling->release();
    wall->release();
}

TEST_F(PhysicsKitControllerTest, FallsAndLands)
{
    Controller* character = Character(0, 0);
    character->setPosition(Vec3(0, 4, 0));
    EXPECT_EQ(0u, Walk(*character, Vec3(0, -0.5f, 0), 1)) << "airborne";
    // The feet are at 2.5 after the first move, so ten moves of 0.5 are more than enough for the
    // last one to end on the ground.
    EXPECT_EQ(uint32_t(kControllerCollisionDown), Walk(*character, Vec3(0, -0.5f, 0), 10));
    EXPECT_NEAR(0.08f, Feet(*character), 0.02f) << "rests a skin above the ground";
    character->release();
}

// One controller walking into another: blocked and told which controller it met (not a shape hit),
// unless the pair filter lets them pass; without a pair filter they block.
TEST_F(PhysicsKitControllerTest, ControllersMeetingEachOtherFollowThePairFilter)
{
    struct Case
    {
        const char* what;
        bool withFilter, collide;
        bool blocked;
    };
    const Case cases[] = {
        {"the filter says collide", true, true, true},
        {"the filter says pass", true, false, false},
        {"no pair filter", false, false, true},
    };
    float z = -20;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Gives each case its own lane, at z -15, -10 and -5.
        z += 5;
        Controller* walker = Character(0, z);
        Controller* standing = Character(2, z);
        // Only the walker is settled; the standing one is never moved and must keep its starting
        // height of 1.1, which is checked at the end.
        Walk(*walker, Vec3(0, -0.1f, 0), 5);
        recorder.hits.clear();
        recorder.controllerHits.clear();
        PairSwitch pairs;
        pairs.collide = c.collide;
        uint32_t flags = 0;
        // Sixty moves make 3 m, enough to pass the other controller at x 2 when nothing blocks.
        for (int i = 0; i < 60; ++i)
            flags = walker->move(Vec3(0.05f, -0.01f, 0), 0.001f, 0.02f, QueryFilterData(), nullptr,
                                 c.withFilter ? &pairs : nullptr);
        if (c.blocked)
        {
            // Two radii and two skins apart at most.
            EXPECT_LT(walker->getPosition().x, 2 - 0.6f + 0.01f);
            // Keeping both skins stops the centre at 1.24 and keeping one at 1.32; the bounds
            // admit either.
            EXPECT_GT(walker->getPosition().x, 2 - 0.6f - 0.2f);
            EXPECT_NE(0u, flags & kControllerCollisionSides);
            // Must abort here, since back() on an empty vector is undefined.
            ASSERT_FALSE(recorder.controllerHits.empty());
            EXPECT_EQ(walker, recorder.controllerHits.back().controller);
            EXPECT_EQ(standing, recorder.controllerHits.back().other);
            EXPECT_NEAR(-1.0f, recorder.controllerHits.back().worldNormal.x, 0.05f);
        }
        else
        {
            EXPECT_GT(walker->getPosition().x, 2.5f) << "walked through";
            EXPECT_TRUE(recorder.controllerHits.empty());
        }
        for (const ControllerShapeHit& hit : recorder.hits)
            EXPECT_NE(standing->getShape(), hit.shape) << "a controller is not reported as a shape";
        // The number of calls is not fixed, so both sides are reduced to 0 or 1: asked if and only
        // if a filter was passed.
        EXPECT_EQ(c.withFilter ? 1 : 0, pairs.asked > 0 ? 1 : 0);
        EXPECT_NEAR(1.1f, standing->getPosition().y, 1e-5f) << "the one met is not pushed";
        walker->release();
        standing->release();
    }
}

TEST_F(PhysicsKitControllerTest, InvalidDescriptorsAreRefused)
{
    float nan = std::nanf("");
    ControllerDesc good;
    good.material = material;
    struct Case
    {
        const char* what;
        ControllerDesc desc;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto change) {
        // Each case changes one field of a fresh copy, so a refusal can be traced to that field.
        ControllerDesc d = good;
        change(d);
        cases.push_back({what, d});
    };
    with("radius 0", [](ControllerDesc& d) { d.radius = 0; });
    with("height NaN", [&](ControllerDesc& d) { d.height = nan; });
    with("negative step", [](ControllerDesc& d) { d.stepOffset = -1; });
    with("step above the capsule", [](ControllerDesc& d) { d.stepOffset = 10; });
    with("skin 0", [](ControllerDesc& d) { d.contactOffset = 0; });
    with("negative slope", [](ControllerDesc& d) { d.slopeLimit = -0.5f; });
    with("no material", [](ControllerDesc& d) { d.material = nullptr; });
    with("position NaN", [&](ControllerDesc& d) { d.position.x = nan; });
    for (const Case& c : cases)
        EXPECT_EQ(nullptr, Controller::create(*scene, c.desc)) << c.what;
    // The unchanged descriptor must be accepted, which shows that the refusals above come from the
    // changed fields.
    Controller* character = Controller::create(*scene, good);
    ASSERT_NE(nullptr, character);
    Vec3 before = character->getPosition();
    EXPECT_EQ(0u, character->move(Vec3(nan, 0, 0), 0, 0.02f, QueryFilterData(), nullptr));
    character->setRadius(-1);
    // Also catches a NaN that reached the position, because NaN compares unequal to everything.
    EXPECT_EQ(before.x, character->getPosition().x);
    // The descriptor never set a radius, so 0.5 is its default, and the negative value must leave
    // it in place.
    EXPECT_EQ(0.5f, character->getRadius());
    character->release();
}
} // namespace
} // namespace PhysicsKitTesting
