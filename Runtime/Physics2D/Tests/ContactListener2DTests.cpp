// 2D contacts and their messages: a box resting on a static box (height, sleep, the messages and
// who hears them), contact points, normals and relative velocity against the geometry, triggers,
// pairs that continue through a rebuild or end with it, colliders that go without an Exit,
// handlers that switch colliders off or destroy objects, touching queries, ignored pairs and the
// layer matrix, and the scripting door for the collision argument.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/ObjectModel/Tests/ScopedScriptingHost.h"
#include "Runtime/Physics2D/ContactListener2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"
#include "Tests/Support/LogCapture.h"

using namespace Physics2DTests;
using KavriTestSupport::LogCapture;

namespace
{
// A static box 10 wide and 1 high whose top is at y = 0.5, and falling unit boxes.
class ContactTest : public Physics2DModuleFixture
{
protected:
    void SetUp() override
    {
        Physics2DModuleFixture::SetUp();
        m_Settings->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, &*m_Settings);
    }
    void TearDown() override
    {
        Physics2DModuleFixture::TearDown();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
    }

    BoxCollider2D& MakeGround()
    {
        BoxCollider2D& ground = Add<BoxCollider2D>(Make("Ground", Vector3f(0, 0, 0)));
        ground.SetSize(Vector2f(10, 1));
        return ground;
    }
    BoxCollider2D& MakeFallingBox(const char* name, float x, float y)
    {
        Kavri::GameObject& object = Make(name, Vector3f(x, y, 0));
        AddBody(object);
        return Add<BoxCollider2D>(object);
    }
    static int Heard(const std::string& line)
    {
        return static_cast<int>(std::count(HeardMessages().begin(), HeardMessages().end(), line));
    }

    Scoped<Physics2DSettings> m_Settings;
};

// The records the collision messages carried, as each receiver saw them.
struct HeardRecord
{
    std::string receiver, message;
    ContactRecord2D record;
};
std::vector<HeardRecord>& HeardRecords()
{
    static std::vector<HeardRecord> heard;
    return heard;
}
void KeepRecords(Kavri::Component& receiver, const MessageIdentifier& message, MessageData& data)
{
    if (data.type == kCollision2DMessageParameter)
        HeardRecords().push_back(
            {receiver.GetGameObject().GetName(), message.name, *data.GetRecord<ContactRecord2D>()});
}
} // namespace

// A unit box dropped from 3 onto the static box comes to rest with its skin touching the
// ground's (both 0.01 thick, overlapping by Box2D's linear slop of 0.005) and falls asleep; each
// side hears Enter once, then Stay (the ground has no body, so Stay goes on while the box sleeps).
TEST_F(ContactTest, ABoxDroppedOnAStaticBoxRestsOnItAndSleeps)
{
    MakeGround();
    BoxCollider2D& box = MakeFallingBox("Box", 0, 3);
    Rigidbody2D& body = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    Step(100);
    EXPECT_NEAR(TransformOf(box.GetGameObject()).GetPosition().y, 0.5f + 0.5f + 0.02f - 0.005f, 0.003f);
    EXPECT_NEAR(TransformOf(box.GetGameObject()).GetPosition().x, 0, 1e-4f);
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_EQ(Heard("Box.OnCollisionEnter2D(Ground)"), 1);
    EXPECT_EQ(Heard("Ground.OnCollisionEnter2D(Box)"), 1);
    EXPECT_EQ(Heard("Box.OnCollisionExit2D(Ground)"), 0);
    HeardMessages().clear();
    Step();
    std::vector<std::string> heard = HeardMessages();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"Box.OnCollisionStay2D(Ground)", "Ground.OnCollisionStay2D(Box)"}));
}

// Against the geometry: the box resting with its corners at x = 1.5 and 2.5 touches the ground's
// top in two points there; each receiver's normal points from the other side towards itself; at
// the impact the box moves down relative to the ground at about sqrt(2 g h).
TEST_F(ContactTest, ContactPointsNormalsAndVelocitiesMatchTheGeometry)
{
    HeardRecords().clear();
    MessageReaction() = &KeepRecords;
    MakeGround();
    MakeFallingBox("Box", 2, 3.0f);
    Step(100);
    const auto find = [](const char* receiver, const char* message) {
        for (const HeardRecord& heard : HeardRecords())
            if (heard.receiver == receiver && heard.message == message)
                return heard;
        ADD_FAILURE() << receiver << " heard no " << message;
        return HeardRecord{};
    };
    const HeardRecord impact = find("Box", "OnCollisionEnter2D");
    const float fall = 3.0f - 1.0f - 0.02f;
    EXPECT_NEAR(impact.record.ReceiverRelativeVelocity().y, -std::sqrt(2 * 9.81f * fall), 0.3f);
    EXPECT_NEAR(find("Ground", "OnCollisionEnter2D").record.ReceiverRelativeVelocity().y, std::sqrt(2 * 9.81f * fall),
                0.3f);

    HeardRecords().clear();
    Step();
    const HeardRecord onBox = find("Box", "OnCollisionStay2D");
    const HeardRecord onGround = find("Ground", "OnCollisionStay2D");
    ASSERT_EQ(onBox.record.pointCount, 2);
    std::vector<float> xs = {onBox.record.points[0].x, onBox.record.points[1].x};
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 1.5f, 0.02f);
    EXPECT_NEAR(xs[1], 2.5f, 0.02f);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(onBox.record.points[i].y, 0.5f + 0.01f, 0.01f) << "between the two skins";
    EXPECT_NEAR(onBox.record.ReceiverNormal().x, 0, 1e-5f);
    EXPECT_NEAR(onBox.record.ReceiverNormal().y, 1, 1e-5f) << "from the ground up to the box";
    EXPECT_NEAR(onGround.record.ReceiverNormal().y, -1, 1e-5f) << "from the box down to the ground";
    EXPECT_STREQ(onBox.record.OtherCollider()->GetGameObject().GetName(), "Ground");
    EXPECT_EQ(onBox.record.OtherRigidbody(), nullptr);
    EXPECT_NE(onGround.record.OtherRigidbody(), nullptr);
    EXPECT_NEAR(onBox.record.ReceiverRelativeVelocity().y, 0, 0.05f) << "at rest";
}

// A trigger tells both sides with the other collider when a ball enters and leaves it; nothing
// collides.
TEST_F(ContactTest, TriggersHearEnterStayAndExitWithTheOtherCollider)
{
    Kavri::GameObject& zone = Make("Zone", Vector3f(0, 0, 0));
    Add<BoxCollider2D>(zone).SetIsTrigger(true);
    Kavri::GameObject& ball = Make("Ball", Vector3f(0, 2, 0));
    AddBody(ball);
    Add<CircleCollider2D>(ball);
    Step(60);
    EXPECT_EQ(Heard("Ball.OnTriggerEnter2D(Zone)"), 1);
    EXPECT_EQ(Heard("Zone.OnTriggerEnter2D(Ball)"), 1);
    EXPECT_GT(Heard("Ball.OnTriggerStay2D(Zone)"), 0);
    EXPECT_EQ(Heard("Ball.OnTriggerExit2D(Zone)"), 1);
    EXPECT_EQ(Heard("Zone.OnTriggerExit2D(Ball)"), 1);
    EXPECT_LT(TransformOf(ball).GetPosition().y, -3) << "it fell through";
    for (const std::string& line : HeardMessages())
        EXPECT_EQ(line.find("OnCollision"), std::string::npos) << line;
}

// A rebuilt collider that still touches continues its pairs (no Exit and Enter), even under a
// sleeping body; one that no longer touches ends them with an Exit.
TEST_F(ContactTest, RebuildingAColliderContinuesOrEndsItsPairs)
{
    BoxCollider2D& ground = MakeGround();
    BoxCollider2D& box = MakeFallingBox("Box", 0, 3);
    Step(100);
    ASSERT_TRUE(box.GetGameObject().QueryComponent<Rigidbody2D>()->IsSleeping());
    HeardMessages().clear();
    ground.SetSize(Vector2f(12, 1));
    Step(2);
    EXPECT_EQ(Heard("Box.OnCollisionExit2D(Ground)"), 0);
    EXPECT_EQ(Heard("Box.OnCollisionEnter2D(Ground)"), 0);
    EXPECT_EQ(Heard("Box.OnCollisionStay2D(Ground)"), 2);
    ground.SetOffset(Vector2f(20, 0));
    Step();
    EXPECT_EQ(Heard("Box.OnCollisionExit2D(Ground)"), 1);
    EXPECT_EQ(Heard("Ground.OnCollisionExit2D(Box)"), 1);
}

// A collider deactivated, or a body destroyed, takes its pairs along without an Exit.
TEST_F(ContactTest, CollidersAndBodiesThatGoEndTheirPairsSilently)
{
    BoxCollider2D& ground = MakeGround();
    BoxCollider2D& box = MakeFallingBox("Box", 0, 3);
    BoxCollider2D& other = MakeFallingBox("Other", 3, 3);
    Step(100);
    EXPECT_TRUE(box.IsTouching(ground));
    EXPECT_TRUE(ground.IsTouching(box));
    EXPECT_TRUE(other.IsTouchingLayers(1 << 0));
    EXPECT_FALSE(other.IsTouchingLayers(1 << 5));
    EXPECT_FALSE(box.IsTouching(box));
    HeardMessages().clear();
    box.GetGameObject().Deactivate(kDeactivateNormal);
    DestroyObjectHighLevel(other.GetGameObject().QueryComponent<Rigidbody2D>());
    Step(2);
    for (const std::string& line : HeardMessages())
        EXPECT_EQ(line.find("Exit"), std::string::npos) << line;
    EXPECT_FALSE(ground.IsTouching(box));
    EXPECT_EQ(Physics2D::GetContactListener2D().GetRecordCount(), 0)
        << "the other box went to the ground body with its collider: two static shapes make no pair";
}

// With "change stops callbacks", a handler that switches a collider off in Enter stops the
// remaining deliveries of that contact; without it every side still hears it.
TEST_F(ContactTest, AHandlerSwitchingAColliderOffStopsTheRestOnlyWhenTheSettingsSaySo)
{
    for (const bool stops : {true, false})
    {
        m_Settings->SetChangeStopsCallbacks(stops);
        MessageReaction() = [](Kavri::Component& receiver, const MessageIdentifier& message, MessageData& data) {
            if (&message == &kCollisionEnter2D)
                data.GetRecord<ContactRecord2D>()->ThisCollider()->SetEnabled(false);
        };
        MakeGround();
        MakeFallingBox("Box", 0, 1.2f);
        HeardMessages().clear();
        Step(20);
        const int enters = Heard("Box.OnCollisionEnter2D(Ground)") + Heard("Ground.OnCollisionEnter2D(Box)");
        EXPECT_EQ(enters, stops ? 1 : 2) << "stops " << stops;
        TearDown();
        SetUp();
    }
}

// A handler that deactivates the other side, or tries to destroy objects (refused while messages
// go out), leaves no record naming them once they are destroyed; the sanitizer checks the steps
// that follow.
TEST_F(ContactTest, ObjectsDestroyedAroundAMessageLeaveNoDanglingRecord)
{
    MessageReaction() = [](Kavri::Component& receiver, const MessageIdentifier& message, MessageData& data) {
        if (&message != &kCollisionEnter2D)
            return;
        ContactRecord2D& record = *data.GetRecord<ContactRecord2D>();
        DestroyObjectHighLevel(record.OtherCollider());
        DestroyObjectHighLevel(&receiver.GetGameObject());
        if (record.OtherCollider()->GetGameObject().IsActive())
            record.OtherCollider()->GetGameObject().Deactivate(kDeactivateNormal);
    };
    MakeGround();
    BoxCollider2D& box = MakeFallingBox("Box", 0, 1.2f);
    {
        LogCapture log;
        Step(20);
        EXPECT_TRUE(log.Contains("immediately is not permitted"));
    }
    MessageReaction() = nullptr;
    for (Kavri::GameObject* object : m_Objects)
        if (object != &box.GetGameObject())
            object->Activate();
    Kavri::GameObject* boxObject = &box.GetGameObject();
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), boxObject));
    DestroyObjectHighLevel(boxObject);
    Step(5);
    MakeFallingBox("Next", 0, 1.2f);
    Step(30);
    EXPECT_EQ(Heard("Next.OnCollisionEnter2D(Ground)"), 1);
}

// Ignored pairs and the layer matrix keep colliders apart; the pair is one entry whichever
// collider is named first, and a collider that goes inactive forgets its pairs.
TEST_F(ContactTest, IgnoredPairsAndLayersFallThrough)
{
    Physics2DManager& manager = *GetPhysics2DManager();
    BoxCollider2D& ground = MakeGround();
    BoxCollider2D& ignored = MakeFallingBox("Ignored", -3, 2);
    BoxCollider2D& layered = MakeFallingBox("Layered", 3, 2);
    layered.GetGameObject().SetLayer(9);
    m_Settings->IgnoreLayerCollision(0, 9, true);
    manager.IgnoreCollision(&ignored, &ground, true);
    EXPECT_TRUE(manager.GetIgnoreCollision(ground, ignored));
    EXPECT_FALSE(manager.GetIgnoreCollision(ground, ground));
    manager.IgnoreCollision(&ground, nullptr, true);
    Step(60);
    EXPECT_LT(TransformOf(ignored.GetGameObject()).GetPosition().y, -2);
    EXPECT_LT(TransformOf(layered.GetGameObject()).GetPosition().y, -2);
    EXPECT_TRUE(HeardMessages().empty());

    ignored.GetGameObject().Deactivate(kDeactivateNormal);
    EXPECT_FALSE(manager.GetIgnoreCollision(ground, ignored)) << "forgotten with the collider";
    ignored.GetGameObject().Activate();
    EXPECT_FALSE(manager.GetIgnoreCollision(ground, ignored)) << "not restored";

    // A box resting on the ground falls through once its layer stops colliding with the ground's.
    BoxCollider2D& resting = MakeFallingBox("Resting", 0, 1.2f);
    Step(30);
    const float rested = TransformOf(resting.GetGameObject()).GetPosition().y;
    EXPECT_GT(rested, 0.9f);
    resting.GetGameObject().SetLayer(9);
    Step(30);
    EXPECT_LT(TransformOf(resting.GetGameObject()).GetPosition().y, rested - 1);
}

// The collision argument reaches scripts through the scripting host, which builds the managed
// "Collision2D" from the record; without a host (or a record) scripts get null.
TEST_F(ContactTest, CollisionRecordsReachTheScriptingHostsConverter)
{
    struct ConvertingHost : ScriptingHost
    {
        void* ConvertCollision2D(const ContactRecord2D& record) override
        {
            converted = &record;
            return &managed;
        }
        const ContactRecord2D* converted = nullptr;
        int managed = 0;
    };
    ContactRecord2D record;
    IPhysics2D& physics = *GetIPhysics2D();
    EXPECT_EQ(physics.CreateCollision2D(&record), nullptr) << "no host";
    ConvertingHost host;
    const ScopedScriptingHost installed(host);
    EXPECT_EQ(physics.CreateCollision2D(&record), &host.managed);
    EXPECT_EQ(host.converted, &record);
    EXPECT_EQ(physics.CreateCollision2D(nullptr), nullptr);
}
