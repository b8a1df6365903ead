// 2D joints and effectors written by the game builder: every kind read back by the persistent
// manager into the engine's own classes (connected bodies resolved to the scene's Rigidbody2D),
// the layouts those classes describe, and the faults of a description, each naming file, scene,
// object, component and field.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// One game with every joint and effector kind. 'Frame' names 'Wheel', which comes after it, and
// 'Door' names 'Frame', which comes before, so references are resolved in both directions. Some
// fields are left out on purpose to test defaults: the hinge motor's torque, the distance joint's
// connected body, and the point effector's mask and magnitude. No object has two components of one
// kind, because the tests find a component by object name and class alone.
const char* const kJointGame = R"({"companyName": "Studio", "productName": "Machines",
    "scenes": [{"name": "Main", "objects": [
        {"name": "Frame", "components": [{"type": "Rigidbody2D", "isKinematic": true},
            {"type": "WheelJoint2D", "connectedBody": "Wheel", "anchor": [0, -1],
             "suspension": {"dampingRatio": 0.5, "frequency": 4, "angle": 80},
             "useMotor": true, "motor": {"motorSpeed": 360, "maxMotorTorque": 50}}]},
        {"name": "Wheel", "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D"}]},
        {"name": "Door", "components": [{"type": "Rigidbody2D"},
            {"type": "HingeJoint2D", "connectedBody": "Frame", "collideConnected": true, "anchor": [-1, 0],
             "connectedAnchor": [2, 3], "useMotor": true, "motor": {"motorSpeed": -45},
             "useLimits": true, "limits": {"min": 10, "max": -80}},
            {"type": "DistanceJoint2D", "distance": 2.5, "maxDistanceOnly": true, "enabled": false},
            {"type": "SpringJoint2D", "connectedBody": "Wheel", "distance": 3, "dampingRatio": 0.25, "frequency": 6},
            {"type": "SliderJoint2D", "angle": 30, "useLimits": true, "limits": {"min": -1, "max": 2}}]},
        {"name": "Fan", "components": [{"type": "BoxCollider2D", "isTrigger": true, "usedByEffector": true},
            {"type": "AreaEffector2D", "colliderMask": 255, "forceDirection": 90, "forceMagnitude": 25,
             "drag": 1.5, "forceTarget": "collider"}]},
        {"name": "Well", "components": [{"type": "CircleCollider2D", "isTrigger": true, "usedByEffector": true},
            {"type": "PointEffector2D", "distanceScale": 2, "forceSource": "collider", "forceMode": "inverseSquared"}]},
        {"name": "Ledge", "components": [{"type": "BoxCollider2D", "usedByEffector": true},
            {"type": "PlatformEffector2D", "oneWay": false, "sideFriction": true, "sideAngleVariance": 15}]},
        {"name": "Belt", "components": [{"type": "BoxCollider2D", "usedByEffector": true},
            {"type": "SurfaceEffector2D", "speed": -2, "speedVariation": 0.5}]}]}]})";

// Each test gets the game freshly read and written before its body runs, so the tests only load
// components and compare them.
class Joint2DWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        // The base class is set up first, before anything is written into its folder.
        WrittenResourcesTest::SetUp();
        TemporaryFolder::WriteFile(m_Source / "game.json", kJointGame);
        GameDescription game;
        std::string error;
        // A failed assertion in SetUp makes GoogleTest skip the test's body, so no test goes on to
        // load from a game that was not written.
        ASSERT_TRUE(ReadGameDescriptionFile(m_Source / "game.json", game, error)) << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }
    // The class to look for follows from T, so a test gives only the type and the object's name.
    // The result is null when the loaded object is no T, which is why the tests assert it before
    // reading any field.
    template<class T> T* LoadOf(const char* name)
    {
        return dynamic_pptr_cast<T>(LoadComponentOf(T::GetClassIDStatic(), name));
    }

    TemporaryFolder m_Source;
};
} // namespace

TEST_F(Joint2DWritersTest, EveryJointKindComesBackWithItsConnectedBody)
{
    // The bodies are loaded first because their instance IDs are what the joints' connected bodies
    // are compared with.
    Rigidbody2D* frame = LoadOf<Rigidbody2D>("Frame");
    Rigidbody2D* wheelBody = LoadOf<Rigidbody2D>("Wheel");
    ASSERT_TRUE(frame != nullptr && wheelBody != nullptr);

    auto* wheel = LoadOf<WheelJoint2D>("Frame");
    ASSERT_NE(wheel, nullptr);
    // The description names the object 'Wheel', but the joint must point at that object's
    // Rigidbody2D and not at the object.
    EXPECT_EQ(wheel->GetConnectedRigidBody().GetInstanceID(), wheelBody->GetInstanceID());
    EXPECT_EQ(wheel->GetAnchor().y, -1);
    // The fractions used in this game, such as 0.5, 0.25 and 2.5, are exact in binary, so they can
    // be compared for equality without a tolerance.
    EXPECT_EQ(wheel->GetSuspension().m_DampingRatio, 0.5f);
    EXPECT_EQ(wheel->GetSuspension().m_Frequency, 4);
    EXPECT_EQ(wheel->GetSuspension().m_Angle, 80);
    EXPECT_TRUE(wheel->GetUseMotor());
    EXPECT_EQ(wheel->GetMotor().m_MotorSpeed, 360);
    // The description's "maxMotorTorque" ends up in this field, whose name speaks of force.
    EXPECT_EQ(wheel->GetMotor().m_MaximumMotorForce, 50);

    auto* hinge = LoadOf<HingeJoint2D>("Door");
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->GetConnectedRigidBody().GetInstanceID(), frame->GetInstanceID());
    EXPECT_TRUE(hinge->GetCollideConnected());
    EXPECT_EQ(hinge->GetConnectedAnchor().y, 3);
    // The hinge's motor gives a speed but no torque, so the speed must be kept while the default
    // fills in the rest.
    EXPECT_EQ(hinge->GetMotor().m_MotorSpeed, -45);
    EXPECT_EQ(hinge->GetMotor().m_MaximumMotorForce, 10000) << "the motor's default torque";
    EXPECT_TRUE(hinge->GetUseLimits());
    // The description has "min" 10 and "max" -80, and they are stored just so, neither swapped nor
    // refused. A slider with "min" above "max" is refused, as the faults below show.
    EXPECT_EQ(hinge->GetLimits().m_LowerAngle, 10) << "a hinge's limits in either order";
    EXPECT_EQ(hinge->GetLimits().m_UpperAngle, -80);

    auto* distance = LoadOf<DistanceJoint2D>("Door");
    ASSERT_NE(distance, nullptr);
    EXPECT_FALSE(distance->GetEnabled());
    // Instance ID 0 is the null reference, which is what a joint without "connectedBody" must
    // have.
    EXPECT_EQ(distance->GetConnectedRigidBody().GetInstanceID(), 0) << "tied to the world";
    EXPECT_EQ(distance->GetDistance(), 2.5f);
    EXPECT_TRUE(distance->GetMaxDistanceOnly());
    auto* spring = LoadOf<SpringJoint2D>("Door");
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->GetConnectedRigidBody().GetInstanceID(), wheelBody->GetInstanceID());
    EXPECT_EQ(spring->GetDampingRatio(), 0.25f);
    EXPECT_EQ(spring->GetFrequency(), 6);
    auto* slider = LoadOf<SliderJoint2D>("Door");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetAngle(), 30) << "the current version's angle, not shifted as older data";
    // A slider's limits are distances along its line, so the same "min" and "max" keys fill
    // translations here and angles in a hinge.
    EXPECT_EQ(slider->GetLimits().m_LowerTranslation, -1);
    EXPECT_EQ(slider->GetLimits().m_UpperTranslation, 2);
}

TEST_F(Joint2DWritersTest, EveryEffectorKindComesBackAsWritten)
{
    auto* area = LoadOf<AreaEffector2D>("Fan");
    ASSERT_NE(area, nullptr);
    // 255 has the lowest 8 bits set, so the mask takes in layers 0 to 7.
    EXPECT_EQ(area->GetColliderMask(), 255);
    EXPECT_EQ(area->GetForceDirection(), 90);
    EXPECT_EQ(area->GetForceMagnitude(), 25);
    EXPECT_EQ(area->GetDrag(), 1.5f);
    // The description gives the target as the word "collider", which must come back as the
    // engine's enum value.
    EXPECT_EQ(area->GetForceTarget(), Effector2D::kEffectorTargetCollider);
    auto* point = LoadOf<PointEffector2D>("Well");
    ASSERT_NE(point, nullptr);
    // -1 has all 32 bits set, one for each layer.
    EXPECT_EQ(point->GetColliderMask(), -1) << "every layer by default";
    EXPECT_EQ(point->GetForceMagnitude(), -10) << "the point effector's own default";
    EXPECT_EQ(point->GetDistanceScale(), 2);
    EXPECT_EQ(point->GetForceSource(), Effector2D::kEffectorTargetCollider);
    EXPECT_EQ(point->GetForceMode(), PointEffector2D::kPointForceInverseSquared);
    auto* platform = LoadOf<PlatformEffector2D>("Ledge");
    ASSERT_NE(platform, nullptr);
    EXPECT_FALSE(platform->GetOneWay());
    EXPECT_TRUE(platform->GetSideFriction());
    // "sideBounce" is not in the description while "sideFriction" is true, so this also shows that
    // the one does not switch on the other.
    EXPECT_FALSE(platform->GetSideBounce());
    EXPECT_EQ(platform->GetSideAngleVariance(), 15);
    auto* surface = LoadOf<SurfaceEffector2D>("Belt");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetSpeed(), -2);
    EXPECT_EQ(surface->GetSpeedVariation(), 0.5f);
}

TEST_F(Joint2DWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    const int classes[] = {ClassID(WheelJoint2D),    ClassID(HingeJoint2D),       ClassID(DistanceJoint2D),
                           ClassID(SpringJoint2D),   ClassID(SliderJoint2D),      ClassID(AreaEffector2D),
                           ClassID(PointEffector2D), ClassID(PlatformEffector2D), ClassID(SurfaceEffector2D)};
    // One object of each class is loaded before the layouts are compared. A class added here has
    // to be added to the list below too, since the two are written out separately.
    for (int classID : classes)
        LoadFirst(classID);
    ExpectEngineLayouts("mainData",
                        {ClassID(WheelJoint2D), ClassID(HingeJoint2D), ClassID(DistanceJoint2D), ClassID(SpringJoint2D),
                         ClassID(SliderJoint2D), ClassID(AreaEffector2D), ClassID(PointEffector2D),
                         ClassID(PlatformEffector2D), ClassID(SurfaceEffector2D)});
}

// Works without the fixture: the description is read from a string, and nothing is written, as
// each case must already fail in the reader.
TEST(Joint2DDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    const struct
    {
        const char* what;
        // One or more JSON objects separated by commas, without the brackets around them, which
        // the text built below adds.
        const char* components; // the components of the object "Hero" (a second object "Post" has a body)
        // Any part of the error will do, so a message may start after the scene's name or stop
        // before an upper bound, as in "a number from 0.005 to".
        const char* message;
    } cases[] = {
        {"a joint without a body", R"({"type": "HingeJoint2D"})",
         "scene 'Main', object 'Hero', component HingeJoint2D: a 2D joint needs a Rigidbody2D on its own game object"},
        {"an unknown connected body", R"({"type": "Rigidbody2D"}, {"type": "SpringJoint2D", "connectedBody": "Pots"})",
         "object 'Hero', component SpringJoint2D: field 'connectedBody' names 'Pots', which is no game object"},
        {"a body joined to itself", R"({"type": "Rigidbody2D"}, {"type": "DistanceJoint2D", "connectedBody": "Hero"})",
         "component DistanceJoint2D: field 'connectedBody' names the joint's own game object"},
        {"a connected object without a body",
         R"({"type": "Rigidbody2D"}, {"type": "WheelJoint2D", "connectedBody": "Sign"})",
         "component WheelJoint2D: field 'connectedBody' names 'Sign', which has no Rigidbody2D"},
        {"a distance of 0", R"({"type": "Rigidbody2D"}, {"type": "DistanceJoint2D", "distance": 0})",
         "component DistanceJoint2D: field 'distance' must be a number from 0.005 to"},
        {"an overdamped spring", R"({"type": "Rigidbody2D"}, {"type": "SpringJoint2D", "dampingRatio": 2})",
         "component SpringJoint2D: field 'dampingRatio' must be a number from 0 to 1"},
        {"a negative motor torque",
         R"({"type": "Rigidbody2D"}, {"type": "HingeJoint2D", "motor": {"maxMotorTorque": -1}})",
         "component HingeJoint2D, field 'motor': field 'maxMotorTorque' must be a number from 0 to"},
        {"a motor's unknown key", R"({"type": "Rigidbody2D"}, {"type": "HingeJoint2D", "motor": {"speed": 1}})",
         "component HingeJoint2D, field 'motor'"},
        {"backward slider limits",
         R"({"type": "Rigidbody2D"}, {"type": "SliderJoint2D", "limits": {"min": 2, "max": 1}})",
         "component SliderJoint2D: field 'limits' needs \"min\" at most \"max\""},
        {"a suspension of text", R"({"type": "Rigidbody2D"}, {"type": "WheelJoint2D", "suspension": "soft"})",
         "component WheelJoint2D: field 'suspension'"},
        {"two effectors", R"({"type": "AreaEffector2D"}, {"type": "PointEffector2D"})",
         "component PointEffector2D: a game object has at most one 2D effector"},
        {"an unknown force mode", R"({"type": "PointEffector2D", "forceMode": "cubic"})",
         "component PointEffector2D: field 'forceMode' is 'cubic', which is not one of"},
        {"a direction past a turn", R"({"type": "AreaEffector2D", "forceDirection": 400})",
         "component AreaEffector2D: field 'forceDirection' must be a number from"},
        {"a steep side", R"({"type": "PlatformEffector2D", "sideAngleVariance": 90})",
         "component PlatformEffector2D: field 'sideAngleVariance' must be a number from 0 to"},
        {"a mask beyond 32 bits", R"({"type": "SurfaceEffector2D", "colliderMask": 4294967296})",
         "component SurfaceEffector2D: field 'colliderMask' must be"},
    };
    // Joint cases other than the first give 'Hero' a Rigidbody2D, or the missing body would be a
    // fault of its own beside the one meant. Effectors need none. Some values lie just outside
    // what is allowed: 'Pots' is a slip for the existing 'Post', and 4294967296 is 2 to the power
    // of 32, one more than 32 bits can hold.
    for (const auto& c : cases)
    {
        // The first piece has to be a std::string, since two plain character pointers cannot be
        // joined with +. 'Post' has a body and 'Sign' has none, so a joint that names 'Sign' finds
        // the object but no body to connect to.
        const std::string text =
            std::string(
                R"({"companyName": "Studio", "productName": "Machines", "scenes": [{"name": "Main", "objects": [)"
                R"({"name": "Hero", "components": [)") +
            c.components +
            R"(]}, {"name": "Post", "components": [{"type": "Rigidbody2D"}]}, {"name": "Sign", "components": []}]}]})";
        // A new description and error for each case, so nothing left from an earlier failure can
        // satisfy a later check.
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        // The message may stand anywhere in the error. The case's name and the whole error are
        // printed on failure, because the line is the same for all cases.
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}
