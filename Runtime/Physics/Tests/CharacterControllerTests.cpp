// The character controller on a game object: steps, slopes, walls, the collision flags, its
// settings' messages, and the transform following the moves.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "External/PhysicsKit/KitController.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace PhysicsTests
{
namespace
{
class CharacterControllerTest : public ::testing::Test
{
protected:
    // The ground box is 1 high and centred at y -0.5, so its top lies at y 0 and heights in the
    // tests can be read as heights above the ground.
    CharacterControllerTest()
    {
        Kavri::GameObject& ground = physics.Make("Ground", Vector3f(0, -0.5f, 0), {"BoxCollider"});
        Get<BoxCollider>(ground).SetSize(Vector3f(100, 1, 100));
    }

    // A character standing at x, z (the transform at its feet + 1).
    CharacterController& Character(float x = 0, float z = 0)
    {
        // At y 1.1 the feet start 0.1 above the ground, which avoids an initial overlap. Tests
        // that need contact first walk the character down a few small steps.
        Kavri::GameObject& c = physics.Make("Character", Vector3f(x, 1.1f, z), {"CharacterController"});
        return Get<CharacterController>(c);
    }

    // Returns the flags of the last move only, and 0 if count is 0. Contacts met earlier on the
    // way are not gathered.
    static int Walk(CharacterController& c, const Vector3f& step, int count)
    {
        int flags = 0;
        for (int i = 0; i < count; ++i)
            flags = c.Move(step);
        return flags;
    }

    PhysicsFixture physics;
};

TEST_F(CharacterControllerTest, ClimbsStepsStopsAtSteepSlopesAndSlidesAlongWalls)
{
    struct Case
    {
        const char* what;
        float stepHeight, slopeDegrees; // a box step, or a ramp when the slope is given
        bool passes;
    };
    // The test sets neither the step offset nor the slope limit, so these cases depend on the
    // controller's defaults lying between the passing and the failing values.
    const Case cases[] = {
        {"a 0.3 step", 0.3f, 0, true},
        {"a 0.6 step", 0.6f, 0, false},
        {"a 30 degree ramp", 0, 30, true},
        {"a 60 degree ramp", 0, 60, false},
    };
    float z = 0;
    for (const Case& c : cases)
    {
        // Obstacles of earlier cases stay in the world, so each case gets its own lane, 10 metres
        // further along z.
        z += 10;
        Kavri::GameObject* obstacle;
        if (c.slopeDegrees == 0)
        {
            // Centred at half its height, the box stands on the ground. It spans x 2 to 4, in the
            // path of a character starting at x 0.
            obstacle = &physics.Make("Step", Vector3f(3, c.stepHeight * 0.5f, z), {"BoxCollider"});
            Get<BoxCollider>(*obstacle).SetSize(Vector3f(2, c.stepHeight, 2));
        }
        else
        {
            float a = c.slopeDegrees * kPi / 180;
            // Places the box so that the low edge of its tilted top face meets the ground at y 0.
            // That edge is at x 1 - 0.5 sin(a), which is 0.75 for 30 degrees, so the ramp begins
            // without a lip that would test the step offset instead.
            obstacle = &physics.Make("Ramp", Vector3f(1 + 3 * std::cos(a), 3 * std::sin(a) - 0.5f * std::cos(a), z),
                                     {"BoxCollider"});
            Get<Transform>(*obstacle).SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), a));
            Get<BoxCollider>(*obstacle).SetSize(Vector3f(6, 1, 2));
        }
        CharacterController& character = Character(0, z);
        Walk(character, Vector3f(0, -0.1f, 0), 5);
        // Sixty moves of 0.05 cover 3 metres when nothing blocks, which ends in the middle of the
        // step. The downward part of each move presses the character to the surface, so the last
        // move can report a contact below.
        int flags = Walk(character, Vector3f(0.05f, -0.05f, 0), 60);
        float feet = PositionOf(character.GetGameObject()).y - 1;
        if (c.passes)
            EXPECT_GT(feet, 0.25f) << c.what;
        else
            EXPECT_LT(feet, 0.2f) << c.what;
        EXPECT_TRUE(character.IsGrounded()) << c.what;
        EXPECT_NE(0, flags & kCharacterCollisionBelow) << c.what;
    }

    // Diagonally into a wall: blocked across it, sliding along it, flags sides and below.
    Kavri::GameObject& wall = physics.Make("Wall", Vector3f(1.5f, 2, -20), {"BoxCollider"});
    // The wall's near face is at x 1, and it reaches from z -25 to -15, longer than the slide.
    Get<BoxCollider>(wall).SetSize(Vector3f(1, 4, 10));
    CharacterController& character = Character(0, -20);
    Walk(character, Vector3f(0, -0.1f, 0), 5);
    // Thirty moves would go 1.5 metres along both axes if free. Ending below x 0.7 shows the wall
    // blocked the way, and passing z -19 shows that the motion along it was kept.
    int flags = Walk(character, Vector3f(0.05f, -0.01f, 0.05f), 30);
    // Equality, not a bit test: a contact above would fail it too.
    EXPECT_EQ(kCharacterCollisionSides | kCharacterCollisionBelow, flags);
    EXPECT_LT(PositionOf(character.GetGameObject()).x, 0.7f);
    EXPECT_GT(PositionOf(character.GetGameObject()).z, -19.0f);
    EXPECT_EQ(flags, character.GetCollisionFlags());
}

TEST_F(CharacterControllerTest, SettingsAndTeleports)
{
    CharacterController& character = Character();
    LogCapture log;
    character.SetIsTrigger(true);
    EXPECT_TRUE(log.Contains("A Character Controller cannot be a trigger."));
    EXPECT_FALSE(character.GetIsTrigger());
    character.SetStepOffset(-1);
    EXPECT_TRUE(log.Contains("Step offset can't be negative"));
    EXPECT_EQ(0, character.GetStepOffset());
    character.SetStepOffset(5);
    EXPECT_TRUE(log.Contains("Step offset can't be greater than the height of the character controller"));
    // The cap is the controller's height, 2 at this point.
    EXPECT_EQ(2, character.GetStepOffset());

    // A scale of (2, 1, 3): radius 0.3 x 3, cylinder 2 - 2 x 0.9 (at least 1e-5 once it would vanish).
    character.SetRadius(0.3f);
    Get<Transform>(character.GetGameObject()).SetLocalScale(Vector3f(2, 1, 3));
    float radius, height;
    character.GetKitSize(radius, height);
    EXPECT_NEAR(0.9f, radius, 1e-5f);
    EXPECT_NEAR(0.2f, height, 1e-5f);
    // With height 1 the cylinder would be 1 - 2 x 0.9 = -0.8, so the lower bound of 1e-5 takes
    // over.
    character.SetHeight(1);
    character.GetKitSize(radius, height);
    EXPECT_EQ(1e-5f, height);
    // Scale and height go back to their former values so that the falling checks below run on an
    // ordinary character.
    Get<Transform>(character.GetGameObject()).SetLocalScale(Vector3f(1, 1, 1));
    character.SetHeight(2);

    // Setting the transform teleports the kit controller.
    Get<Transform>(character.GetGameObject()).SetPosition(Vector3f(5, 3, 5));
    EXPECT_NEAR(5.0f, character.GetKitController()->getPosition().x, 1e-4f);
    // At y 3 the feet are at 2, and one move of 0.5 ends at 1.5, still clear of the ground. The
    // ten moves after it are more than enough to land.
    EXPECT_EQ(0, character.Move(Vector3f(0, -0.5f, 0))) << "in the air";
    EXPECT_EQ(kCharacterCollisionBelow, Walk(character, Vector3f(0, -0.5f, 0), 10));

    // A slope limit above 90 degrees gives a negative cosine: sent as 0 (every slope walkable).
    character.SetSlopeLimit(100);
    EXPECT_NE(nullptr, character.GetKitController());
    // Without a kit controller moves do nothing.
    character.SetEnabled(false);
    Vector3f before = PositionOf(character.GetGameObject());
    EXPECT_EQ(0, character.Move(Vector3f(1, 0, 0)));
    EXPECT_FALSE(character.SimpleMove(Vector3f(1, 0, 0)));
    ExpectNear(before, PositionOf(character.GetGameObject()), "unmoved");
}
// The sender is a plain function pointer and can carry no state, so the hits go into a
// function-local static. It outlives a test, and its user must clear it.
std::vector<std::string>& SentHits()
{
    static std::vector<std::string> hits;
    return hits;
}

// Stands for the scripting bindings' sender: "<mover> hit <collider's game object>".
void RecordHit(CharacterController& controller, const ControllerColliderHitRecord& hit)
{
    SentHits().push_back(std::string(controller.GetGameObject().GetName()) + " hit " +
                         hit.collider->GetGameObject().GetName());
}

// A character walking into another: blocked, and "OnControllerColliderHit" names the other
// controller, unless their layers do not collide or one ignores the other.
TEST_F(CharacterControllerTest, ControllersMeetingEachOtherHitUnlessLayersOrPairsKeepThemApart)
{
    struct Case
    {
        const char* what;
        bool ignoreLayers, ignorePair;
        bool blocked;
    };
    const Case cases[] = {
        {"colliding layers", false, false, true},
        {"layers kept apart", true, false, false},
        {"the pair ignored", false, true, false},
    };
    SetControllerColliderHitSender(&RecordHit);
    float z = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        z += 10;
        CharacterController& walker = Character(0, z);
        walker.GetGameObject().SetName("Walker");
        CharacterController& standing = Character(2, z);
        standing.GetGameObject().SetName("Standing");
        // Only the standing character moves to layer 8. The walker and the ground stay on their
        // own layer, so keeping 0 and 8 apart does not take the ground from under the walker.
        standing.GetGameObject().SetLayer(8);
        physics.manager().IgnoreLayerCollision(0, 8, c.ignoreLayers);
        if (c.ignorePair)
            physics.manager().IgnoreCollision(walker, standing, true);
        Walk(walker, Vector3f(0, -0.1f, 0), 5);
        // Drops the hits recorded while settling, so only the walk towards the other character
        // counts.
        SentHits().clear();
        // An unblocked walk covers 3 metres and ends beyond the other at x 2, hence the bound of
        // 2.5 for passing through. A blocked one must stay below 1.41.
        Walk(walker, Vector3f(0.05f, -0.01f, 0), 60);
        float x = PositionOf(walker.GetGameObject()).x;
        bool hitStanding = std::find(SentHits().begin(), SentHits().end(), "Walker hit Standing") != SentHits().end();
        if (c.blocked)
        {
            EXPECT_LT(x, 2 - 0.6f + 0.01f) << "two radii apart at most";
            EXPECT_TRUE(hitStanding);
        }
        else
        {
            EXPECT_GT(x, 2.5f) << "walked through";
            EXPECT_FALSE(hitStanding);
        }
        EXPECT_NEAR(2.0f, PositionOf(standing.GetGameObject()).x, 1e-5f) << "the one met stays";
        // The layer setting belongs to the manager and would carry over into the next case. The
        // ignored pair names two controllers that later cases do not use, so it needs no undoing.
        physics.manager().IgnoreLayerCollision(0, 8, false);
    }
    // Takes the callback out again so that later tests do not record hits. The checks above are
    // EXPECTs, which do not leave the function, so this line is reached even when one fails.
    SetControllerColliderHitSender(nullptr);
}
} // namespace
} // namespace PhysicsTests
