// Collision and trigger messages, layers and ignored pairs, as the sequences receivers hear.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "External/PhysicsKit/KitFilter.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace PhysicsTests;
using Kavri::GameObject;

namespace
{
// Asks the collider's pairs for every report (as a script answering "OnCollisionStay" does).
void WantEveryReport(GameObject& gameObject)
{
    if (Rigidbody* body = gameObject.QueryComponent<Rigidbody>())
        body->SupportedMessagesDidChange(1);
    else
        Get<Collider>(gameObject).SupportedMessagesDidChange(1);
}

// The heard messages with repeated neighbours folded into "xN".
std::vector<std::string> TakeHeard()
{
    std::vector<std::string> folded;
    int repeat = 1;
    std::vector<std::string>& heard = HeardMessages();
    for (size_t i = 0; i < heard.size(); ++i)
    {
        if (i + 1 < heard.size() && heard[i + 1] == heard[i])
        {
            ++repeat;
            continue;
        }
        folded.push_back(repeat > 1 ? heard[i] + " x" + std::to_string(repeat) : heard[i]);
        repeat = 1;
    }
    heard.clear();
    return folded;
}

GameObject& MakeGround(PhysicsFixture& physics)
{
    GameObject& ground = physics.Make("Ground", Vector3f(0, -0.5f, 0), {"BoxCollider"});
    Get<BoxCollider>(ground).SetSize(Vector3f(10, 1, 10));
    return ground;
}

GameObject& MakeBall(PhysicsFixture& physics, const Vector3f& at)
{
    GameObject& ball = physics.Make("Ball", at, {"Rigidbody", "SphereCollider"});
    WantEveryReport(ball);
    return ball;
}
} // namespace

TEST(PhysicsMessages, BallOnTheGroundHearsEnterStayAndExit)
{
    PhysicsFixture physics;
    HeardMessages().clear();
    MakeGround(physics);
    GameObject& ball = MakeBall(physics, Vector3f(0, 0.5f, 0));
    physics.Step(4);
    Get<Rigidbody>(ball).SetPosition(Vector3f(0, 5, 0));
    physics.Step(2);
    // Each step the record goes to its first party, then its second.
    const std::vector<std::string> expected = {"Ground.OnCollisionEnter(Ball)", "Ball.OnCollisionEnter(Ground)",
                                               "Ground.OnCollisionStay(Ball)",  "Ball.OnCollisionStay(Ground)",
                                               "Ground.OnCollisionStay(Ball)",  "Ball.OnCollisionStay(Ground)",
                                               "Ground.OnCollisionStay(Ball)",  "Ball.OnCollisionStay(Ground)",
                                               "Ground.OnCollisionExit(Ball)",  "Ball.OnCollisionExit(Ground)"};
    std::vector<std::string> heard = HeardMessages();
    HeardMessages().clear();
    // The order of the two parties follows the kit's pair; compare each step's pair as a set.
    ASSERT_EQ(expected.size(), heard.size());
    for (size_t i = 0; i < heard.size(); i += 2)
    {
        std::vector<std::string> got = {heard[i], heard[i + 1]}, want = {expected[i], expected[i + 1]};
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(want, got) << "step pair " << i / 2;
    }
}

TEST(PhysicsMessages, TheEnterMessageCarriesTheVelocityAtImpact)
{
    // A ball thrown down at 10 m/s from just above the ground: on enter each party reads the
    // other's velocity relative to its own as it was at impact (the solver has stopped the ball by
    // the time the message goes out); while it rests, the relative velocity is about zero.
    PhysicsFixture physics;
    HeardMessages().clear();
    MakeGround(physics);
    GameObject& ball = MakeBall(physics, Vector3f(0, 0.52f, 0));
    Get<Rigidbody>(ball).SetVelocity(Vector3f(0, -10, 0));
    HeardRelativeVelocities().clear();
    physics.Step(30);
    const std::vector<std::string> heard = HeardMessages();
    const std::vector<Vector3f> velocities = HeardRelativeVelocities();
    HeardMessages().clear();
    HeardRelativeVelocities().clear();
    ASSERT_EQ(heard.size(), velocities.size());
    ASSERT_GE(heard.size(), 4u);
    for (size_t i = 0; i < 2; ++i)
    {
        // The ball (body 0 or 1 of the pair) sees the ground come up at it; the ground the ball
        // come down. Gravity adds at most a step's worth (0.2 m/s at 50 Hz) to the thrown speed.
        const bool ballHears = heard[i].rfind("Ball.", 0) == 0;
        EXPECT_NE(std::string::npos, heard[i].find("OnCollisionEnter")) << heard[i];
        EXPECT_NEAR(ballHears ? 10.1f : -10.1f, velocities[i].y, 0.15f) << heard[i];
        EXPECT_NEAR(0.0f, velocities[i].x, 1e-4f);
        EXPECT_NEAR(0.0f, velocities[i].z, 1e-4f);
    }
    EXPECT_NE(std::string::npos, heard.back().find("OnCollisionStay")) << heard.back();
    EXPECT_NEAR(0.0f, velocities.back().y, 0.5f);
}

TEST(PhysicsMessages, CollisionsOfAChildColliderReachItsBody)
{
    PhysicsFixture physics;
    HeardMessages().clear();
    MakeGround(physics);
    GameObject& body = physics.Make("Body", Vector3f(0, 0.6f, 0), {"Rigidbody"});
    physics.Make("Child", Vector3f(0, 0.6f, 0), {"SphereCollider"}, &body);
    WantEveryReport(body);
    physics.Step(15);
    // The body's game object hears of the child collider's collisions.
    std::vector<std::string> heard = TakeHeard();
    ASSERT_FALSE(heard.empty());
    EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), "Body.OnCollisionEnter(Ground)"));
}

TEST(PhysicsMessages, TriggersHearEnterThenStayFromTheNextStepThenExit)
{
    PhysicsFixture physics;
    HeardMessages().clear();
    GameObject& zone = physics.Make("Zone", Vector3f(0, 0, 0), {"BoxCollider"});
    Get<BoxCollider>(zone).SetIsTrigger(true);
    GameObject& ball = MakeBall(physics, Vector3f(0, 0.2f, 0));
    Get<Rigidbody>(ball).SetUseGravity(false);
    physics.Step(3);
    Get<Rigidbody>(ball).SetPosition(Vector3f(0, 5, 0));
    physics.Step(1);
    const std::vector<std::string> expected = {"Zone.OnTriggerEnter(Ball)", "Ball.OnTriggerEnter(Zone)",
                                               "Zone.OnTriggerStay(Ball)",  "Ball.OnTriggerStay(Zone)",
                                               "Zone.OnTriggerStay(Ball)",  "Ball.OnTriggerStay(Zone)",
                                               "Zone.OnTriggerExit(Ball)",  "Ball.OnTriggerExit(Zone)"};
    EXPECT_EQ(expected, HeardMessages());
    HeardMessages().clear();

    // A collider switched off inside the trigger ends its stays without an exit.
    Get<Rigidbody>(ball).SetPosition(Vector3f(0, 0.2f, 0));
    physics.Step(2);
    HeardMessages().clear();
    Get<SphereCollider>(ball).SetEnabled(false);
    physics.Step(2);
    EXPECT_TRUE(HeardMessages().empty()) << HeardMessages().front();
}

TEST(PhysicsMessages, LayersAndIgnoredPairsDecideWhoCollides)
{
    struct Case
    {
        const char* name;
        int ballLayer, groundLayer;
        int ignoreA, ignoreB; // layers to stop colliding, or -1
        bool ignorePair;
        bool collides;
    };
    const Case cases[] = {
        {"same layer", 0, 0, -1, -1, false, true},         {"layers 8 and 9 ignored", 8, 9, 8, 9, false, false},
        {"other layers ignored", 8, 9, 5, 7, false, true}, {"layer 4 ignores itself", 4, 4, 4, 4, false, false},
        {"the pair ignored", 0, 0, -1, -1, true, false},
    };
    for (const Case& c : cases)
    {
        PhysicsFixture physics;
        HeardMessages().clear();
        GameObject& ground = MakeGround(physics);
        GameObject& ball = MakeBall(physics, Vector3f(0, 1, 0));
        ground.SetLayer(c.groundLayer);
        ball.SetLayer(c.ballLayer);
        WantEveryReport(ball);
        if (c.ignoreA >= 0)
            physics.manager().IgnoreLayerCollision(c.ignoreA, c.ignoreB, true);
        if (c.ignorePair)
            physics.manager().IgnoreCollision(Get<SphereCollider>(ball), Get<BoxCollider>(ground), true);
        physics.Step(50);
        EXPECT_EQ(c.collides, PositionOf(ball).y > 0.4f) << c.name;
        EXPECT_EQ(c.collides, !HeardMessages().empty()) << c.name;
        HeardMessages().clear();
    }
}

TEST(PhysicsMessages, LayerMatrixChangesBothWaysAndRefusesLayersPastThirtyOne)
{
    PhysicsFixture physics;
    PhysicsManager& manager = physics.manager();
    manager.IgnoreLayerCollision(5, 7, true);
    EXPECT_EQ(0u, manager.GetLayerCollisionMatrix()[5] & (1u << 7));
    EXPECT_EQ(0u, manager.GetLayerCollisionMatrix()[7] & (1u << 5));
    EXPECT_TRUE(manager.GetIgnoreLayerCollision(7, 5));
    manager.IgnoreLayerCollision(7, 5, false);
    EXPECT_FALSE(manager.GetIgnoreLayerCollision(5, 7));
    struct Case
    {
        int a, b;
    };
    for (Case c : {Case{3, 40}, Case{-1, 0}, Case{32, 32}})
    {
        LogCapture log;
        EXPECT_FALSE(manager.GetIgnoreLayerCollision(c.a, c.b));
        manager.IgnoreLayerCollision(c.a, c.b, true);
        EXPECT_EQ(2, log.Count("layer numbers must be between 0 and 31")) << c.a << " " << c.b;
    }
    for (uint32_t word : manager.GetLayerCollisionMatrix())
        EXPECT_EQ(0xFFFFFFFFu, word);
}

TEST(PhysicsMessages, IgnoreCollisionNeedsBothCollidersActive)
{
    PhysicsFixture physics;
    GameObject& a = physics.Make("A", Vector3f(0, 0, 0), {"SphereCollider"});
    GameObject& b = physics.Make("B", Vector3f(3, 0, 0), {"SphereCollider"});
    Get<SphereCollider>(b).SetEnabled(false);
    LogCapture log;
    physics.manager().IgnoreCollision(Get<SphereCollider>(a), Get<SphereCollider>(b), true);
    EXPECT_EQ(1, log.Count("Ignore collision failed. Both colliders need to be activated"));
    EXPECT_FALSE(Get<SphereCollider>(a).IsIgnoring(&Get<SphereCollider>(b)));
    EXPECT_FALSE(Get<SphereCollider>(b).IsIgnoring(&Get<SphereCollider>(a)));
    Get<SphereCollider>(b).SetEnabled(true);
    physics.manager().IgnoreCollision(Get<SphereCollider>(a), Get<SphereCollider>(b), true);
    EXPECT_TRUE(IsColliderPairIgnored(Get<SphereCollider>(a).GetInstanceID(), Get<SphereCollider>(b).GetInstanceID()));
}

TEST(PhysicsFilterShader, CombinesLayersDetectionSwitchesTriggersAndContinuousModes)
{
    PhysicsFixture physics;
    PhysicsKit::FilterData plain, off, ccd, ccdDynamic, reports;
    off.word2 = 0x10;
    ccd.word2 = 2 | 4;
    ccdDynamic.word2 = 2 | 12;
    reports.word0 = 0x21C << 8;
    plain.word2 = 2;
    struct Case
    {
        const char* name;
        uint32_t attributes0;
        PhysicsKit::FilterData a, b;
        uint32_t result, pairFlags;
    };
    const uint32_t solve = PhysicsKit::kPairSolveContact | PhysicsKit::kPairDetectDiscreteContact;
    const Case cases[] = {
        {"plain pair", 0, plain, plain, PhysicsKit::kFilterDefault, solve},
        {"detection off", 0, off, plain, PhysicsKit::kFilterSuppress, 0},
        {"trigger", PhysicsKit::kFilterObjectTrigger, plain, plain, PhysicsKit::kFilterDefault, 0x14},
        {"reports asked", 0, reports, plain, PhysicsKit::kFilterDefault, solve | 0x21C},
        {"continuous against continuous", 0, ccd, ccd, PhysicsKit::kFilterDefault, solve},
        {"continuous dynamic against continuous", 0, ccdDynamic, ccd, PhysicsKit::kFilterDefault, solve | 0x801},
    };
    for (const Case& c : cases)
    {
        uint32_t pairFlags = 0;
        EXPECT_EQ(c.result, PhysicsFilterShader(c.attributes0, c.a, 0, c.b, pairFlags, nullptr, 0)) << c.name;
        if (c.result == PhysicsKit::kFilterDefault)
        {
            EXPECT_EQ(c.pairFlags, pairFlags) << c.name;
        }
    }
}

// A coin picked up in its trigger and destroyed (as "OnTriggerEnter" destroying it does): its
// stays end with it, and the next steps read nothing of it.
TEST(PhysicsMessages, AColliderDestroyedInsideATriggerEndsItsStays)
{
    PhysicsFixture physics;
    HeardMessages().clear();
    GameObject& zone = physics.Make("Zone", Vector3f(0, 0, 0), {"BoxCollider"});
    Get<BoxCollider>(zone).SetIsTrigger(true);
    GameObject& holder = physics.Make("Holder", Vector3f(0, 0, 0), {});
    GameObject& coin = physics.Make("Coin", Vector3f(0, 0.2f, 0), {"Rigidbody", "SphereCollider"}, &holder);
    Get<Rigidbody>(coin).SetUseGravity(false);
    physics.Step(1);
    DestroyObjectHighLevel(&coin);
    physics.Step(2);
    const std::vector<std::string> expected = {"Zone.OnTriggerEnter(Coin)", "Coin.OnTriggerEnter(Zone)"};
    EXPECT_EQ(expected, HeardMessages());
    HeardMessages().clear();
}

// After a scene load the stays of the colliders kept through it start afresh: the unloaded
// scene's entries are gone even when the kit scene is kept. A reset of the manager ends them too.
TEST(PhysicsMessages, ASceneLoadEndsTheTriggerStays)
{
    PhysicsFixture physics;
    GameObject& zone = physics.Make("Zone", Vector3f(0, 0, 0), {"BoxCollider"});
    Get<BoxCollider>(zone).SetIsTrigger(true);
    GameObject& ball = MakeBall(physics, Vector3f(0, 0.2f, 0));
    Get<Rigidbody>(ball).SetUseGravity(false);
    physics.Step(2);
    HeardMessages().clear();
    PhysicsManager::RecreateSceneIfEmpty();
    physics.Step(1);
    EXPECT_TRUE(HeardMessages().empty()) << HeardMessages().front();
    HeardMessages().clear();

    // So does resetting the manager.
    Get<Rigidbody>(ball).SetPosition(Vector3f(0, 5, 0));
    physics.Step(1);
    Get<Rigidbody>(ball).SetPosition(Vector3f(0, 0.2f, 0));
    physics.Step(2);
    HeardMessages().clear();
    physics.manager().Reset();
    physics.Step(1);
    EXPECT_TRUE(HeardMessages().empty()) << HeardMessages().front();
    HeardMessages().clear();
}

// A ball that bounces off a wall within one step (it touches in the step and is apart by its
// end) hears enter and exit in that step.
TEST(PhysicsMessages, APairThatTouchesAndSeparatesInOneStepHearsEnterThenExit)
{
    PhysicsFixture physics;
    HeardMessages().clear();
    PhysicMaterial* bouncy = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
    bouncy->Reset();
    bouncy->AwakeFromLoad(kDefaultAwakeFromLoad);
    bouncy->SetBounciness(1);
    bouncy->SetBounceCombine(3);
    GameObject& wall = physics.Make("Wall", Vector3f(3.5f, 0, 0), {"BoxCollider"});
    Get<BoxCollider>(wall).SetSize(Vector3f(1, 10, 10));
    GameObject& ball = MakeBall(physics, Vector3f(0, 0, 0));
    Get<SphereCollider>(ball).SetMaterial(bouncy);
    Get<Rigidbody>(ball).SetUseGravity(false);
    Get<Rigidbody>(ball).SetVelocity(Vector3f(10, 0, 0));
    std::vector<std::string> stepWithTheBounce;
    for (int step = 0; step < 30 && stepWithTheBounce.empty(); ++step)
    {
        physics.Step();
        if (!HeardMessages().empty())
            stepWithTheBounce = HeardMessages();
    }
    HeardMessages().clear();
    const std::vector<std::string> expected = {"Wall.OnCollisionEnter(Ball)", "Ball.OnCollisionEnter(Wall)",
                                               "Wall.OnCollisionExit(Ball)", "Ball.OnCollisionExit(Wall)"};
    EXPECT_EQ(expected, stepWithTheBounce);
    EXPECT_LT(Get<Rigidbody>(ball).GetVelocity().x, -5.0f) << "it bounced";
    physics.Step(3);
    EXPECT_TRUE(HeardMessages().empty()) << HeardMessages().front();
    HeardMessages().clear();
    DestroyObjectHighLevel(&Get<SphereCollider>(ball));
    DestroySingleObject(bouncy);
}

// Pairs are reported in the order their colliders' shapes were made, and each pair's first
// party is the one made first, whatever the shapes' addresses (a shape made again after another
// was freed may take the freed memory).
TEST(PhysicsMessages, PairsAreReportedInTheOrderTheirShapesWereMade)
{
    PhysicsFixture physics;
    HeardMessages().clear();
    MakeGround(physics);
    GameObject& holder = physics.Make("Holder", Vector3f(0, 0, 0), {});
    GameObject* balls[5];
    const char* names[5] = {"B1", "B2", "B3", "B4", "B5"};
    for (int i = 0; i < 4; ++i)
    {
        balls[i] = &physics.Make(names[i], Vector3f(-4.0f + 2.0f * i, 0.5f, 0), {"Rigidbody", "SphereCollider"},
                                 i == 1 ? &holder : nullptr);
        WantEveryReport(*balls[i]);
    }
    DestroyObjectHighLevel(balls[1]);
    balls[4] = &physics.Make(names[4], Vector3f(4, 0.5f, 0), {"Rigidbody", "SphereCollider"});
    WantEveryReport(*balls[4]);
    physics.Step(3);
    HeardMessages().clear();
    physics.Step(1);
    const std::vector<std::string> expected = {"Ground.OnCollisionStay(B1)", "B1.OnCollisionStay(Ground)",
                                               "Ground.OnCollisionStay(B3)", "B3.OnCollisionStay(Ground)",
                                               "Ground.OnCollisionStay(B4)", "B4.OnCollisionStay(Ground)",
                                               "Ground.OnCollisionStay(B5)", "B5.OnCollisionStay(Ground)"};
    EXPECT_EQ(expected, HeardMessages());
    HeardMessages().clear();
}
