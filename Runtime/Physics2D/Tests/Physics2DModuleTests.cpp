// The 2D physics module: its row of the module table publishes and withdraws the manager, the
// frame's hooks step the world with the time manager's fixed step and do nothing once the
// manager or the world is gone, loaded settings write their gravity into the world, and 2D rigid
// bodies in a scene are written back by depth, keeping z and tilt.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/PlayerManagers/TimeManager.h"

using namespace Physics2DTests;

namespace
{
// The module fixture with a dynamic unit box made straight in the world at y = 10.
class Physics2DModuleTest : public Physics2DModuleFixture
{
protected:
    void SetUp() override
    {
        Physics2DModuleFixture::SetUp();
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position.Set(0, 10);
        m_Body = GetPhysics2DWorld()->CreateBody(definition);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1;
        GetPhysics2DWorld()->CreateFixture(*m_Body, fixture);
    }

    b2Body* m_Body = nullptr;
};
} // namespace

TEST_F(Physics2DModuleTest, TheModuleRowPublishesAndWithdrawsTheManager)
{
    ASSERT_NE(GetIPhysics2D(), nullptr);
    EXPECT_EQ(GetPhysics2DManager(), GetIPhysics2D());
    IPhysics2D* published = GetIPhysics2D();
    SetupModule(PlayerModule::Physics2D); // a second setup keeps the published manager
    EXPECT_EQ(GetIPhysics2D(), published);
    CleanupModule(PlayerModule::Physics2D);
    EXPECT_EQ(GetIPhysics2D(), nullptr);
    CleanupModule(PlayerModule::Physics2D); // nothing to withdraw
    EXPECT_EQ(GetPhysics2DManager(), nullptr);
}

TEST_F(Physics2DModuleTest, TheFixedStepHookStepsTheWorldByTheFixedStep)
{
    for (int step = 0; step < 50; ++step)
        Physics2DFixedUpdateHook();
    // One second of free fall at 9.81 in steps of 0.02 s (semi-implicit Euler: v then x).
    const float expected = 10.0f - 9.81f * 0.02f * 0.02f * (50 * 51 / 2);
    EXPECT_NEAR(m_Body->GetPosition().y, expected, 1e-3f);
    EXPECT_NEAR(m_Body->GetLinearVelocity().y, -9.81f, 1e-3f);
    Physics2DInterpolateHook(); // no body interpolates yet: nothing moves
    EXPECT_NEAR(m_Body->GetPosition().y, expected, 1e-3f);
}

TEST_F(Physics2DModuleTest, TheHooksDoNothingWithoutTheManagerTheWorldOrTheTimeManager)
{
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    Physics2DFixedUpdateHook();
    EXPECT_FLOAT_EQ(m_Body->GetPosition().y, 10);
    SetManagerPtrInContext(ManagerContext::kTimeManager, &*m_Time);

    CleanupModule(PlayerModule::Physics2D);
    Physics2DFixedUpdateHook();
    Physics2DInterpolateHook();
    EXPECT_FLOAT_EQ(m_Body->GetPosition().y, 10);

    SetupModule(PlayerModule::Physics2D);
    DestroyPhysics2DWorld();
    EXPECT_EQ(GetPhysics2DWorld(), nullptr);
    Physics2DFixedUpdateHook(); // the world is gone: returns at once
    Physics2DInterpolateHook();
}

TEST_F(Physics2DModuleTest, LoadedSettingsWriteTheirGravityIntoTheWorldAndWakeTheBodiesItPulls)
{
    m_Body->SetAwake(false);
    Scoped<Physics2DSettings> settings;
    settings->SetGravity(Vector2f(0, 0));
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(GetPhysics2DWorld()->GetWorld().GetGravity().y, 0);
    EXPECT_FALSE(m_Body->IsAwake());
    settings->SetGravity(Vector2f(2, -1));
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(GetPhysics2DWorld()->GetWorld().GetGravity().x, 2);
    EXPECT_EQ(GetPhysics2DWorld()->GetWorld().GetGravity().y, -1);
    EXPECT_TRUE(m_Body->IsAwake());
}

TEST(Physics2DModule, TheSettingsClassMakesTheWorldBeforeAnySettingsLoad)
{
    EnsurePhysics2DClassesRegistered();
    EXPECT_NE(GetPhysics2DWorld(), nullptr);
}

namespace
{
// The module fixture with game objects whose Rigidbody2D components make bodies in its world.
using Rigidbody2DSceneTest = Physics2DModuleTest;
} // namespace

TEST_F(Rigidbody2DSceneTest, AFallingBodyIsWrittenBackKeepingZAndTilt)
{
    Kavri::GameObject& object = Make("Faller", Vector3f(1, 10, 5));
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5f);
    TransformOf(object).SetRotation(tilt);
    Rigidbody2D& body = AddBody(object);
    ASSERT_NE(body.GetBody(), nullptr);
    for (int step = 0; step < 50; ++step)
        Physics2DFixedUpdateHook();
    const Vector3f position = TransformOf(object).GetPosition();
    EXPECT_NEAR(position.y, 10.0f - 9.81f * 0.02f * 0.02f * (50 * 51 / 2), 1e-3f);
    EXPECT_FLOAT_EQ(position.x, 1);
    EXPECT_FLOAT_EQ(position.z, 5);
    const Quaternionf rotation = TransformOf(object).GetRotation();
    EXPECT_NEAR(rotation.x, tilt.x, 1e-5f);
    EXPECT_NEAR(rotation.w, tilt.w, 1e-5f);
}

TEST_F(Rigidbody2DSceneTest, ParentsAreWrittenBeforeTheirChildrenWhateverTheOrderTheyCame)
{
    // The child's body comes first: written in that order, the parent's move would carry the
    // child away from its body afterwards.
    Kavri::GameObject& parent = Make("Parent", Vector3f(0, 10, 0));
    Kavri::GameObject& child = Make("Child", Vector3f(3, 20, 0), &parent);
    Rigidbody2D& childBody = AddBody(child);
    AddBody(parent);
    childBody.GetBody()->SetGravityScale(0);
    for (int step = 0; step < 10; ++step)
        Physics2DFixedUpdateHook();
    EXPECT_LT(TransformOf(parent).GetPosition().y, 10);
    EXPECT_FLOAT_EQ(TransformOf(child).GetPosition().x, 3);
    EXPECT_FLOAT_EQ(TransformOf(child).GetPosition().y, 20);
}

TEST_F(Rigidbody2DSceneTest, TheBodyLivesWhileTheGameObjectIsActive)
{
    Kavri::GameObject& object = Make("Body", Vector3f(0, 0, 0));
    const int ground = GetPhysics2DWorld()->GetWorld().GetBodyCount();
    Rigidbody2D& body = AddBody(object);
    EXPECT_EQ(GetPhysics2DWorld()->GetWorld().GetBodyCount(), ground + 1);
    object.Deactivate(kDeactivateNormal);
    EXPECT_EQ(body.GetBody(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld()->GetWorld().GetBodyCount(), ground);
    Physics2DFixedUpdateHook(); // no body in the lists any more
    object.Activate();
    EXPECT_NE(body.GetBody(), nullptr);
    DestroyObjectHighLevel(&body);
    EXPECT_EQ(GetPhysics2DWorld()->GetWorld().GetBodyCount(), ground);
    Physics2DFixedUpdateHook();
}
