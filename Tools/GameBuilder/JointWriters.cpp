#include "Tools/GameBuilder/JointWriters.h"

#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/SceneLayout.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kJointOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
constexpr double kLargest = 3.4028234663852886e38;

void ReadVector(const json& component, const char* key, const Place& place, float* out, size_t count = 3)
{
    if (const json* given = Find(component, key))
        ReadNumbers(*given, key, place, out, count);
}

// A record of named numbers, each within [minimum, maximum]; unnamed ones keep their values.
void ReadRecord(const json& component, const char* key, const Place& place, const KeyTable& names, float* out,
                double minimum, double maximum)
{
    const json* given = Find(component, key);
    if (given == nullptr)
        return;
    RequireObject(*given, place, std::string("field '") + key + "'");
    const Place inside = place.Inside(std::string("field '") + key + "'");
    CheckKeys(*given, inside, names);
    size_t i = 0;
    for (const KeyInfo& name : names)
    {
        out[i] = ReadFloat(*given, name.name, inside, out[i], minimum, maximum);
        ++i;
    }
}

int32_t ReadMotion(const json& component, const char* key, const Place& place)
{
    return ReadNamedChoice(component, key, place, 2, {{"locked", 0}, {"limited", 1}, {"free", 2}});
}

void ReadDrive(const json& component, const char* key, const Place& place, int32_t& mode, float* values)
{
    const json* given = Find(component, key);
    if (given == nullptr)
        return;
    RequireObject(*given, place, std::string("field '") + key + "'");
    const Place inside = place.Inside(std::string("field '") + key + "'");
    CheckKeys(*given, inside, KeyTables::kJointDrive);
    mode = int32_t(ReadInteger(*given, "mode", inside, 0, 0, 3));
    values[0] = ReadFloat(*given, "positionSpring", inside, values[0], 0, kLargest);
    values[1] = ReadFloat(*given, "positionDamper", inside, values[1], 0, kLargest);
    values[2] = ReadFloat(*given, "maximumForce", inside, values[2], 0, kLargest);
}

void WriteLimit(ObjectDataBuilder& out, const char* name, const float* record)
{
    out.Begin("SoftJointLimit", name);
    out.Float("limit", record[0]);
    out.Float("bounciness", record[1]);
    out.Float("contactDistance", record[2]);
    out.End();
}

void WriteLimitSpring(ObjectDataBuilder& out, const char* name, const float* record)
{
    out.Begin("SoftJointLimitSpring", name);
    out.Float("spring", record[0]);
    out.Float("damper", record[1]);
    out.End();
}

void WriteDrive(ObjectDataBuilder& out, const char* name, int32_t mode, const float* values)
{
    out.Begin("JointDrive", name);
    out.Version(2);
    out.Int("mode", mode);
    out.Float("positionSpring", values[0]);
    out.Float("positionDamper", values[1]);
    out.Float("maximumForce", values[2]);
    out.End();
}
} // namespace

void ReadJointComponent(const json& component, const Place& place, int classID, JointDescription& joint)
{
    joint.classID = classID;
    joint.place = place;
    const KeyTable& keys = classID == 138   ? KeyTables::kFixedJoint
                           : classID == 59  ? KeyTables::kHingeJoint
                           : classID == 145 ? KeyTables::kSpringJoint
                           : classID == 144 ? KeyTables::kCharacterJoint
                                            : KeyTables::kConfigurableJoint;
    for (auto it = component.begin(); it != component.end(); ++it)
        if (std::find_if(keys.begin(), keys.end(), [&](const KeyInfo& k) { return it.key() == k.name; }) == keys.end())
            place.Fail("unknown field '" + it.key() + "'");

    joint.connectedBody = ReadString(component, "connectedBody", place, false);
    ReadVector(component, "anchor", place, joint.anchor);
    ReadVector(component, "axis", place, joint.axis);
    joint.autoConfigureConnectedAnchor = ReadBool(component, "autoConfigureConnectedAnchor", place, true);
    ReadVector(component, "connectedAnchor", place, joint.connectedAnchor);
    joint.breakForce = ReadFloat(component, "breakForce", place, joint.breakForce, 0, INFINITY);
    joint.breakTorque = ReadFloat(component, "breakTorque", place, joint.breakTorque, 0, INFINITY);
    joint.enableCollision = ReadBool(component, "enableCollision", place, false);
    joint.enablePreprocessing = ReadBool(component, "enablePreprocessing", place, true);

    if (classID == 59)
    {
        joint.useLimits = ReadBool(component, "useLimits", place, false);
        joint.useMotor = ReadBool(component, "useMotor", place, false);
        joint.useSpring = ReadBool(component, "useSpring", place, false);
        if (joint.useMotor && joint.useSpring)
            place.FailField("useSpring", "cannot be true while \"useMotor\" is: a hinge has a motor or a spring");
        ReadRecord(component, "limits", place, KeyTables::kJointLimits, joint.limits, -180, 180);
        if (joint.limits[0] > joint.limits[1])
            place.FailField("limits", "needs \"min\" at most \"max\"");
        if (const json* motor = Find(component, "motor"))
        {
            RequireObject(*motor, place, "field 'motor'");
            const Place inside = place.Inside("field 'motor'");
            CheckKeys(*motor, inside, KeyTables::kJointMotor);
            joint.motor[0] = ReadFloat(*motor, "targetVelocity", inside, 0, -kLargest, kLargest);
            joint.motor[1] = ReadFloat(*motor, "force", inside, 0, 0, kLargest);
            joint.freeSpin = ReadBool(*motor, "freeSpin", inside, false);
        }
        if (const json* spring = Find(component, "spring"))
        {
            RequireObject(*spring, place, "field 'spring'");
            const Place inside = place.Inside("field 'spring'");
            CheckKeys(*spring, inside, KeyTables::kJointSpring);
            joint.hingeSpring[0] = ReadFloat(*spring, "spring", inside, 0, 0, kLargest);
            joint.hingeSpring[1] = ReadFloat(*spring, "damper", inside, 0, 0, kLargest);
            joint.hingeSpring[2] = ReadFloat(*spring, "targetPosition", inside, 0, -180, 180);
        }
    }
    if (classID == 145)
    {
        joint.spring = ReadFloat(component, "spring", place, joint.spring, 0, kLargest);
        joint.damper = ReadFloat(component, "damper", place, joint.damper, 0, kLargest);
        joint.minDistance = ReadFloat(component, "minDistance", place, joint.minDistance, 0, kLargest);
        joint.maxDistance = ReadFloat(component, "maxDistance", place, joint.maxDistance, 0, kLargest);
        if (joint.minDistance > joint.maxDistance)
            place.FailField("maxDistance", "must not be less than \"minDistance\"");
    }
    if (classID == 153)
    {
        ReadVector(component, "secondaryAxis", place, joint.secondaryAxis);
        const char* motions[6] = {"xMotion",        "yMotion",        "zMotion",
                                  "angularXMotion", "angularYMotion", "angularZMotion"};
        for (int i = 0; i < 6; ++i)
            joint.motions[i] = ReadMotion(component, motions[i], place);
        ReadRecord(component, "linearLimit", place, KeyTables::kJointLimit, joint.limitRecords[0], 0, kLargest);
        ReadRecord(component, "lowAngularXLimit", place, KeyTables::kJointLimit, joint.limitRecords[1], -180, 180);
        ReadRecord(component, "highAngularXLimit", place, KeyTables::kJointLimit, joint.limitRecords[2], -180, 180);
        if (joint.limitRecords[1][0] > joint.limitRecords[2][0])
            place.FailField("highAngularXLimit", "must not be below \"lowAngularXLimit\"");
        ReadRecord(component, "angularYLimit", place, KeyTables::kJointLimit, joint.limitRecords[3], 0, 180);
        ReadRecord(component, "angularZLimit", place, KeyTables::kJointLimit, joint.limitRecords[4], 0, 180);
        const char* springs[3] = {"linearLimitSpring", "angularXLimitSpring", "angularYZLimitSpring"};
        for (int i = 0; i < 3; ++i)
            ReadRecord(component, springs[i], place, KeyTables::kJointLimitSpring, joint.limitSprings[i], 0, kLargest);
        const char* drives[6] = {"xDrive", "yDrive", "zDrive", "angularXDrive", "angularYZDrive", "slerpDrive"};
        for (int i = 0; i < 6; ++i)
            ReadDrive(component, drives[i], place, joint.driveModes[i], joint.drives[i]);
        ReadVector(component, "targetPosition", place, joint.targetPosition);
        ReadVector(component, "targetRotation", place, joint.targetRotation, 4);
        ReadVector(component, "targetVelocity", place, joint.targetVelocity);
        ReadVector(component, "targetAngularVelocity", place, joint.targetAngularVelocity);
        joint.rotationDriveMode =
            ReadNamedChoice(component, "rotationDriveMode", place, 0, {{"xAndYZ", 0}, {"slerp", 1}});
        joint.projectionMode =
            ReadNamedChoice(component, "projectionMode", place, 0, {{"none", 0}, {"positionAndRotation", 1}});
        joint.projectionDistance =
            ReadFloat(component, "projectionDistance", place, joint.projectionDistance, 0, kLargest);
        joint.projectionAngle = ReadFloat(component, "projectionAngle", place, joint.projectionAngle, 0, 180);
        joint.configuredInWorldSpace = ReadBool(component, "configuredInWorldSpace", place, false);
        joint.swapBodies = ReadBool(component, "swapBodies", place, false);
    }
    if (classID == 144)
    {
        // The character joint's reset values: twist -20 to 70, swings of 40.
        joint.limitRecords[1][0] = -20;
        joint.limitRecords[2][0] = 70;
        joint.limitRecords[3][0] = joint.limitRecords[4][0] = 40;
        ReadVector(component, "swingAxis", place, joint.secondaryAxis);
        ReadRecord(component, "lowTwistLimit", place, KeyTables::kJointLimit, joint.limitRecords[1], -180, 180);
        ReadRecord(component, "highTwistLimit", place, KeyTables::kJointLimit, joint.limitRecords[2], -180, 180);
        if (joint.limitRecords[1][0] > joint.limitRecords[2][0])
            place.FailField("highTwistLimit", "must not be below \"lowTwistLimit\"");
        ReadRecord(component, "swing1Limit", place, KeyTables::kJointLimit, joint.limitRecords[3], 0, 180);
        ReadRecord(component, "swing2Limit", place, KeyTables::kJointLimit, joint.limitRecords[4], 0, 180);
        ReadRecord(component, "twistLimitSpring", place, KeyTables::kJointLimitSpring, joint.limitSprings[1], 0,
                   kLargest);
        ReadRecord(component, "swingLimitSpring", place, KeyTables::kJointLimitSpring, joint.limitSprings[2], 0,
                   kLargest);
        joint.enableProjection = ReadBool(component, "enableProjection", place, false);
        joint.projectionDistance =
            ReadFloat(component, "projectionDistance", place, joint.projectionDistance, 0, kLargest);
        joint.projectionAngle = ReadFloat(component, "projectionAngle", place, joint.projectionAngle, 0, 180);
    }
}

// The index of the scene's object with the name, or the object count.
size_t FindObjectNamed(const SceneDescription& scene, const std::string& name)
{
    for (size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].name == name)
            return i;
    return scene.objects.size();
}

void CheckJointBodies(const SceneDescription& scene)
{
    for (size_t object = 0; object < scene.objects.size(); ++object)
        for (const JointDescription& joint : scene.objects[object].joints)
        {
            if (!scene.objects[object].hasRigidbody)
                joint.place.Fail("a joint needs a Rigidbody on its own game object");
            if (joint.connectedBody.empty())
                continue;
            const size_t found = FindObjectNamed(scene, joint.connectedBody);
            if (found == scene.objects.size())
                joint.place.FailField("connectedBody",
                                      "names '" + joint.connectedBody + "', which is no game object of the scene");
            if (found == object)
                joint.place.FailField("connectedBody", "names the joint's own game object: it is illegal for a "
                                                       "joint to connect a rigid body to itself");
            if (!scene.objects[found].hasRigidbody)
                joint.place.FailField("connectedBody", "names '" + joint.connectedBody + "', which has no Rigidbody");
        }
}

void WriteJointComponent(const JointDescription& joint, const SceneDescription& scene, const SceneLayout& layout,
                         size_t object, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    (void)object;
    const int64_t connected = joint.connectedBody.empty()
                                  ? 0
                                  : layout.FirstComponent(FindObjectNamed(scene, joint.connectedBody), "Rigidbody");
    if (joint.classID == 153 || joint.classID == 144)
        out.Version(2);
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kJointOwnerLinkFlags);
    out.PPtr("Rigidbody", "m_ConnectedBody", 0, connected, kMetaStoredHint);
    if (joint.classID != 138)
    {
        out.Vector3("m_Anchor", joint.anchor, kMetaStoredHint);
        if (joint.classID != 145)
            out.Vector3("m_Axis", joint.axis, kMetaStoredHint);
        out.Bool("m_AutoConfigureConnectedAnchor", joint.autoConfigureConnectedAnchor, kMetaStoredHint);
        out.Align();
        out.Vector3("m_ConnectedAnchor", joint.connectedAnchor, kMetaStoredHint);
    }
    if (joint.classID == 59)
    {
        out.Bool("m_UseSpring", joint.useSpring);
        out.Align();
        out.Begin("JointSpring", "m_Spring");
        out.Float("spring", joint.hingeSpring[0], kMetaStoredHint);
        out.Float("damper", joint.hingeSpring[1], kMetaStoredHint);
        out.Float("targetPosition", joint.hingeSpring[2], kMetaStoredHint);
        out.End();
        out.Bool("m_UseMotor", joint.useMotor);
        out.Align();
        out.Begin("JointMotor", "m_Motor");
        out.Float("targetVelocity", joint.motor[0], kMetaStoredHint);
        out.Float("force", joint.motor[1]);
        out.Int("freeSpin", joint.freeSpin ? 1 : 0, 256);
        out.End();
        out.Bool("m_UseLimits", joint.useLimits);
        out.Align();
        out.Begin("JointLimits", "m_Limits");
        out.Float("min", joint.limits[0]);
        out.Float("max", joint.limits[1]);
        out.Float("minBounce", joint.limits[2]);
        out.Float("maxBounce", joint.limits[3]);
        out.Float("contactDistance", joint.limits[4]);
        out.End();
    }
    if (joint.classID == 145)
    {
        out.Float("m_Spring", joint.spring);
        out.Float("m_Damper", joint.damper);
        out.Float("m_MinDistance", joint.minDistance);
        out.Float("m_MaxDistance", joint.maxDistance);
    }
    if (joint.classID == 153)
    {
        out.Vector3("m_SecondaryAxis", joint.secondaryAxis);
        const char* motions[6] = {"m_XMotion",        "m_YMotion",        "m_ZMotion",
                                  "m_AngularXMotion", "m_AngularYMotion", "m_AngularZMotion"};
        for (int i = 0; i < 6; ++i)
            out.Int(motions[i], joint.motions[i]);
        WriteLimitSpring(out, "m_LinearLimitSpring", joint.limitSprings[0]);
        WriteLimit(out, "m_LinearLimit", joint.limitRecords[0]);
        WriteLimitSpring(out, "m_AngularXLimitSpring", joint.limitSprings[1]);
        WriteLimit(out, "m_LowAngularXLimit", joint.limitRecords[1]);
        WriteLimit(out, "m_HighAngularXLimit", joint.limitRecords[2]);
        WriteLimitSpring(out, "m_AngularYZLimitSpring", joint.limitSprings[2]);
        WriteLimit(out, "m_AngularYLimit", joint.limitRecords[3]);
        WriteLimit(out, "m_AngularZLimit", joint.limitRecords[4]);
        out.Vector3("m_TargetPosition", joint.targetPosition);
        out.Vector3("m_TargetVelocity", joint.targetVelocity);
        WriteDrive(out, "m_XDrive", joint.driveModes[0], joint.drives[0]);
        WriteDrive(out, "m_YDrive", joint.driveModes[1], joint.drives[1]);
        WriteDrive(out, "m_ZDrive", joint.driveModes[2], joint.drives[2]);
        out.Quaternion("m_TargetRotation", joint.targetRotation);
        out.Vector3("m_TargetAngularVelocity", joint.targetAngularVelocity);
        out.Int("m_RotationDriveMode", joint.rotationDriveMode);
        WriteDrive(out, "m_AngularXDrive", joint.driveModes[3], joint.drives[3]);
        WriteDrive(out, "m_AngularYZDrive", joint.driveModes[4], joint.drives[4]);
        WriteDrive(out, "m_SlerpDrive", joint.driveModes[5], joint.drives[5]);
        out.Int("m_ProjectionMode", joint.projectionMode);
        out.Float("m_ProjectionDistance", joint.projectionDistance);
        out.Float("m_ProjectionAngle", joint.projectionAngle);
        out.Bool("m_ConfiguredInWorldSpace", joint.configuredInWorldSpace);
        out.Bool("m_SwapBodies", joint.swapBodies);
        out.Align();
    }
    if (joint.classID == 144)
    {
        out.Vector3("m_SwingAxis", joint.secondaryAxis);
        WriteLimitSpring(out, "m_TwistLimitSpring", joint.limitSprings[1]);
        WriteLimit(out, "m_LowTwistLimit", joint.limitRecords[1]);
        WriteLimit(out, "m_HighTwistLimit", joint.limitRecords[2]);
        WriteLimitSpring(out, "m_SwingLimitSpring", joint.limitSprings[2]);
        WriteLimit(out, "m_Swing1Limit", joint.limitRecords[3]);
        WriteLimit(out, "m_Swing2Limit", joint.limitRecords[4]);
        out.Bool("m_EnableProjection", joint.enableProjection);
        out.Align();
        out.Float("m_ProjectionDistance", joint.projectionDistance);
        out.Float("m_ProjectionAngle", joint.projectionAngle);
    }
    out.Float("m_BreakForce", joint.breakForce);
    out.Float("m_BreakTorque", joint.breakTorque);
    out.Bool("m_EnableCollision", joint.enableCollision);
    out.Bool("m_EnablePreprocessing", joint.enablePreprocessing);
    out.Align();
}
