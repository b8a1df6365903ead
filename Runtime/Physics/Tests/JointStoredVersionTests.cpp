// Character and configurable joints stored by version 1, read through the version-tolerant
// reader: every soft limit then carried its own spring and damper; loading splits them into the
// current limit and spring records. Version-1 position drives had no force limit.
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace PhysicsTests
{
namespace
{
// A version-1 soft limit as the old writer laid it out. Without its damper it stands for a
// record that lacks a field, which reads as 0.
struct StoredOldLimit
{
    float limit = 0, bounciness = 0, spring = 0, damper = 0;
    // When false, the damper is left out of the record altogether rather than written as 0.
    bool withDamper = true;
    static const char* GetTypeString() { return "SoftJointLimit_Kavri4"; }
    static constexpr bool MightContainPPtr() { return false; }
    // withDamper is part of the struct but not of the stored record, so the struct's memory must
    // not stand in for the record as one block.
    static constexpr bool AllowTransferOptimization() { return false; }
    // Any pass over the same object has to take the same branch on withDamper, or the fields
    // described and the data written would disagree. Set the flag before the record is handed to
    // the reader, not between passes.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit");
        transfer.Transfer(bounciness, "bounciness");
        transfer.Transfer(spring, "spring");
        if (withDamper)
            transfer.Transfer(damper, "damper");
    }
};

// Leaves withDamper true; a test that wants the shorter record clears the flag afterwards. The
// four floats are easy to swap: OldLimit(-30, 0.2f, 5, 1.5f) is a limit of -30 with bounciness
// 0.2, spring 5 and damper 1.5.
StoredOldLimit OldLimit(float limit, float bounciness, float spring, float damper)
{
    StoredOldLimit old;
    old.limit = limit;
    old.bounciness = bounciness;
    old.spring = spring;
    old.damper = damper;
    return old;
}

// A drive record of version 1 (its own version, inside the joint).
struct StoredOldDrive
{
    int32_t mode = 0;
    float positionSpring = 0, positionDamper = 0, maximumForce = 0;
    static const char* GetTypeString() { return "JointDrive"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The drive marks its own version besides the one set by the joint that holds it. The old
        // limit record sets none.
        transfer.SetVersion(1);
        transfer.Transfer(mode, "mode");
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
        transfer.Transfer(maximumForce, "maximumForce");
    }
};

// The force limit is stored for every mode, position drives included, so a test can tell a limit
// dropped on loading from one that was never there.
StoredOldDrive OldDrive(int32_t mode, float spring, float damper, float maximumForce)
{
    StoredOldDrive drive;
    drive.mode = mode;
    drive.positionSpring = spring;
    drive.positionDamper = damper;
    drive.maximumForce = maximumForce;
    return drive;
}

// The character joint of version 1 (without the component part and the connected body: the
// reader keeps those the test made).
struct StoredCharacterJointVersion1
{
    // The two axes differ, so a load that swapped them would fail the test.
    Vector3f anchor{0.5f, 0, 0}, axis{0, 0, 1}, swingAxis{1, 0, 0};
    // In each pair one limit has the larger spring and the other the larger damper. The twist pair
    // holds 5/1.5 and 8/0.5, so the expected 8/1.5 matches neither record, and a load that took
    // one limit's pair whole would be caught.
    StoredOldLimit low = OldLimit(-30, 0.2f, 5, 1.5f);
    StoredOldLimit high = OldLimit(60, 0.4f, 8, 0.5f);
    StoredOldLimit swing1 = OldLimit(45, 0.1f, 2, 3);
    StoredOldLimit swing2 = OldLimit(35, 0.3f, 7, 0);
    // Stored after the four limit records, whose layout differs from the current one, so a reader
    // that lost its place in them would get this wrong.
    float breakForce = 250;
    static const char* GetTypeString() { return "CharacterJoint"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        // The quoted names tie the stored fields to the joint's own, so they have to keep the
        // stored spelling whatever the members here are called.
        transfer.Transfer(anchor, "m_Anchor");
        transfer.Transfer(axis, "m_Axis");
        transfer.Transfer(swingAxis, "m_SwingAxis");
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
        transfer.Transfer(swing1, "m_Swing1Limit");
        transfer.Transfer(swing2, "m_Swing2Limit");
        transfer.Transfer(breakForce, "m_BreakForce");
    }
};

// A partial record: each field in it is one the test below checks after loading. The other motions
// and the Z drive are left out.
struct StoredConfigurableJointVersion1
{
    Vector3f secondaryAxis{0, 0, 1};
    int32_t xMotion = 1, angularXMotion = 1;
    StoredOldLimit linear = OldLimit(2, 0.3f, 4, 6);
    // The angular pairs are crossed as well: X gives spring 10 from the high limit and damper 9
    // from the low one, while Y and Z give spring 5 from Z and damper 2 from Y.
    StoredOldLimit lowX = OldLimit(-40, 0.1f, 3, 9);
    StoredOldLimit highX = OldLimit(50, 0.2f, 10, 1);
    StoredOldLimit angularY = OldLimit(30, 0.5f, 1, 2);
    StoredOldLimit angularZ = OldLimit(20, 0.6f, 5, 0);
    StoredOldDrive xDrive = OldDrive(1, 100, 0, 10);       // position: the force limit goes
    StoredOldDrive yDrive = OldDrive(2, 0, 20, 10);        // velocity: keeps its limit
    StoredOldDrive angularXDrive = OldDrive(3, 50, 5, 40); // both: keeps its limit
    static const char* GetTypeString() { return "ConfigurableJoint"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(secondaryAxis, "m_SecondaryAxis");
        transfer.Transfer(xMotion, "m_XMotion");
        transfer.Transfer(angularXMotion, "m_AngularXMotion");
        transfer.Transfer(linear, "m_LinearLimit");
        transfer.Transfer(lowX, "m_LowAngularXLimit");
        transfer.Transfer(highX, "m_HighAngularXLimit");
        transfer.Transfer(angularY, "m_AngularYLimit");
        transfer.Transfer(angularZ, "m_AngularZLimit");
        transfer.Transfer(xDrive, "m_XDrive");
        transfer.Transfer(yDrive, "m_YDrive");
        transfer.Transfer(angularXDrive, "m_AngularXDrive");
    }
};

// The caller's label goes into each message because a failure is reported at these shared lines,
// not at the call.
void ExpectLimit(const SoftJointLimit& loaded, float limit, float bounciness, const char* what)
{
    EXPECT_FLOAT_EQ(limit, loaded.limit) << what;
    EXPECT_FLOAT_EQ(bounciness, loaded.bounciness) << what;
    EXPECT_FLOAT_EQ(0, loaded.contactDistance) << what << ": version 1 had no contact distance";
}

// NaN compares equal to nothing, so a NaN that got through the loading fails here too.
void ExpectSpring(const SoftJointLimitSpring& loaded, float spring, float damper, const char* what)
{
    EXPECT_FLOAT_EQ(spring, loaded.spring) << what;
    EXPECT_FLOAT_EQ(damper, loaded.damper) << what;
}

// Awakens the loaded joint so that it builds its kit joint from what was read.
PhysicsKit::Joint* Awaken(Joint& joint)
{
    // The object is already active when the record is read into its joint, so it has to be
    // switched off first for Activate to be a real change.
    joint.GetGameObject().Deactivate(kDeactivateNormal);
    joint.GetGameObject().Activate();
    // Fetched only after the reactivation, since an earlier pointer would not be the joint built
    // from the loaded values.
    return joint.GetKitJoint();
}
} // namespace

TEST(JointStoredVersions, CharacterJointVersion1LimitsShareTheStifferSpringOfEachPair)
{
    PhysicsFixture physics;
    CharacterJoint& joint =
        Get<CharacterJoint>(physics.Make("Old", Vector3f(1, 0, 0), {"Rigidbody", "BoxCollider", "CharacterJoint"}));
    StoredCharacterJointVersion1 stored;
    TransferTest::ReadStoredThroughTypeTree(stored, joint);

    // The larger spring and the larger damper are taken each on its own, from either limit.
    ExpectSpring(joint.GetTwistLimitSpring(), 8, 1.5f, "twist spring");
    // max(2, 7) comes from swing 2 and max(3, 0) from swing 1.
    ExpectSpring(joint.GetSwingLimitSpring(), 7, 3, "swing spring");
    ExpectLimit(joint.GetLowTwistLimit(), -30, 0.2f, "low twist");
    ExpectLimit(joint.GetHighTwistLimit(), 60, 0.4f, "high twist");
    ExpectLimit(joint.GetSwing1Limit(), 45, 0.1f, "swing 1");
    ExpectLimit(joint.GetSwing2Limit(), 35, 0.3f, "swing 2");
    // The fields around the limits still land where they belong.
    EXPECT_EQ(Vector3f(1, 0, 0), joint.GetSwingAxis());
    EXPECT_EQ(Vector3f(0, 0, 1), joint.GetAxis());
    EXPECT_FLOAT_EQ(250, joint.GetBreakForce());

    PhysicsKit::Joint* kit = Awaken(joint);
    // An ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(nullptr, kit);
    EXPECT_FLOAT_EQ(8, kit->getTwistLimit().stiffness);
    EXPECT_FLOAT_EQ(1.5f, kit->getTwistLimit().damping);
    EXPECT_FLOAT_EQ(7, kit->getSwingLimit().stiffness);
    EXPECT_FLOAT_EQ(3, kit->getSwingLimit().damping);
    // Springs and dampers reach the kit unchanged, but angles are turned from degrees into
    // radians: -30 becomes about -0.524. The swing's yAngle comes from swing 1 (45, about 0.785),
    // not from swing 2.
    EXPECT_NEAR(JointRadians(-30), kit->getTwistLimit().lower, 1e-5f);
    EXPECT_NEAR(JointRadians(45), kit->getSwingLimit().yAngle, 1e-5f);
}

TEST(JointStoredVersions, CharacterJointVersion1MissingAndNaNSpringFields)
{
    PhysicsFixture physics;
    CharacterJoint& joint =
        Get<CharacterJoint>(physics.Make("Old", Vector3f(1, 0, 0), {"Rigidbody", "BoxCollider", "CharacterJoint"}));
    StoredCharacterJointVersion1 stored;
    // Both dampers have to go: with only the low one missing, the high limit's 0.5 would still win
    // and hide the value read for the missing field.
    stored.low.withDamper = stored.high.withDamper = false;
    stored.swing1.spring = std::nanf(""); // first of its pair: a plain max would keep it
    // Here the NaN is second in its pair, so with the line above both positions are covered. The
    // finite partner wins each time: spring 7 from swing 2, damper 3 from swing 1.
    stored.swing2.damper = std::nanf("");
    TransferTest::ReadStoredThroughTypeTree(stored, joint);
    ExpectSpring(joint.GetTwistLimitSpring(), 8, 0, "twist spring, dampers missing");
    // The high limit is stored after the shortened low one, so this also shows that the missing
    // field shifted nothing.
    ExpectLimit(joint.GetHighTwistLimit(), 60, 0.4f, "high twist");
    ExpectSpring(joint.GetSwingLimitSpring(), 7, 3, "swing spring, a NaN in either limit");
}

TEST(JointStoredVersions, ConfigurableJointVersion1LimitsAndDrives)
{
    PhysicsFixture physics;
    ConfigurableJoint& joint = Get<ConfigurableJoint>(
        physics.Make("Old", Vector3f(1, 0, 0), {"Rigidbody", "BoxCollider", "ConfigurableJoint"}));
    StoredConfigurableJointVersion1 stored;
    TransferTest::ReadStoredThroughTypeTree(stored, joint);

    // The linear limit's own spring becomes the linear spring; the angular pairs share theirs.
    ExpectSpring(joint.GetLinearLimitSpring(), 4, 6, "linear spring");
    ExpectSpring(joint.GetAngularXLimitSpring(), 10, 9, "angular X spring");
    ExpectSpring(joint.GetAngularYZLimitSpring(), 5, 2, "angular YZ spring");
    ExpectLimit(joint.GetLinearLimit(), 2, 0.3f, "linear");
    ExpectLimit(joint.GetLowAngularXLimit(), -40, 0.1f, "low angular X");
    ExpectLimit(joint.GetHighAngularXLimit(), 50, 0.2f, "high angular X");
    ExpectLimit(joint.GetAngularYLimit(), 30, 0.5f, "angular Y");
    ExpectLimit(joint.GetAngularZLimit(), 20, 0.6f, "angular Z");
    EXPECT_EQ(Vector3f(0, 0, 1), joint.GetSecondaryAxis());
    // Index 0 is motion along X and index 3 is rotation about X; both were stored as 1.
    EXPECT_EQ(int(kJointMotionLimited), joint.GetMotion(0));
    EXPECT_EQ(int(kJointMotionLimited), joint.GetMotion(3));

    const struct
    {
        const char* what;
        int index; // 0-2 X, Y, Z; 3 angular X
        int mode;
        float maximumForce;
    } drives[] = {
        {"a position drive loses its force limit", 0, 1, kJointUnbreakable},
        {"a velocity drive keeps its force limit", 1, 2, 10},
        {"a position and velocity drive keeps its force limit", 3, 3, 40},
    };
    for (const auto& d : drives)
    {
        EXPECT_EQ(d.mode, joint.GetDrive(d.index).mode) << d.what;
        // The X drive was stored with a force limit of 10, so kJointUnbreakable can only come from
        // the conversion.
        EXPECT_FLOAT_EQ(d.maximumForce, joint.GetDrive(d.index).maximumForce) << d.what;
    }

    PhysicsKit::Joint* kit = Awaken(joint);
    ASSERT_NE(nullptr, kit);
    // The kit's twist is the angular X pair and its swing the angular Y and Z pair, so the shared
    // springs 10 and 5 arrive there.
    EXPECT_FLOAT_EQ(10, kit->getTwistLimit().stiffness);
    EXPECT_FLOAT_EQ(9, kit->getTwistLimit().damping);
    EXPECT_FLOAT_EQ(5, kit->getSwingLimit().stiffness);
    EXPECT_FLOAT_EQ(100, kit->getDrive(PhysicsKit::D6Drive::kX).stiffness);
    EXPECT_FLOAT_EQ(20, kit->getDrive(PhysicsKit::D6Drive::kY).damping);
    // The velocity drive's limit has to survive all the way into the kit, not just in the loaded
    // record.
    EXPECT_FLOAT_EQ(10, kit->getDrive(PhysicsKit::D6Drive::kY).forceLimit);
}
} // namespace PhysicsTests
