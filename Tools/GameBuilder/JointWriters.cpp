/*
 * Reads the five kinds of joint of a game description into a JointDescription, checks the bodies
 * they connect and writes each joint in its stored field order. Plain fields go through rows of a
 * field table that point at a member; nested records and values compared with another key pass
 * through ReadJointKey. Reading, checking and writing are separate passes, since a connected body
 * is held as a name until the scene is complete. CheckJointBodies has to run before
 * WriteJointComponent, which looks the name up again without testing the result. Readers and
 * writers share array rows, so both sides must agree on the indices.
 */
#include "Tools/GameBuilder/JointWriters.h"

#include <iterator>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/SceneLayout.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{
// Used for the link from a joint to its game object, the first field written for each of the five
// classes; the other link, to the connected body, has its own flag.
constexpr uint32_t kJointOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
// The largest finite float, spelled as a double. It is the upper bound where a number may be as
// large as a float can hold but not infinite.
constexpr double kLargest = 3.4028234663852886e38;

// A record of named numbers, each within [minimum, maximum]; unnamed ones keep their values.
void ReadRecord(const json& component, const char* key, const Place& place, const KeyTable& names, float* out,
                double minimum, double maximum)
{
    // A missing record is not a fault: out is left as it was, so whatever the caller put there
    // beforehand serves as the default.
    const json* given = Find(component, key);
    if (given == nullptr)
        return;
    RequireObject(*given, place, std::string("field '") + key + "'");
    // Two places are in play: the outer one reports a field that is no object at all, while inside
    // adds the field's name for faults in the numbers it holds.
    const Place inside = place.Inside(std::string("field '") + key + "'");
    CheckKeys(*given, inside, names);
    // The position of a name in the table is its slot in out, so out needs at least as many floats
    // as names has entries. With kJointLimits, "min" goes to out[0] and "contactDistance", the
    // fifth name, to out[4].
    size_t i = 0;
    for (const KeyInfo& name : names)
    {
        out[i] = ReadFloat(*given, name.name, inside, out[i], minimum, maximum);
        ++i;
    }
}

// Reads one drive into its mode and three floats (spring, damper, largest force). It can't use
// ReadRecord because the mode is an integer kept in an array of its own.
void ReadDrive(const json& component, const char* key, const Place& place, int32_t& mode, float* values)
{
    const json* given = Find(component, key);
    if (given == nullptr)
        return;
    RequireObject(*given, place, std::string("field '") + key + "'");
    const Place inside = place.Inside(std::string("field '") + key + "'");
    CheckKeys(*given, inside, KeyTables::kJointDrive);
    // A drive that is given without "mode" gets mode 0, whatever mode held before. The three
    // floats below differ: an unnamed one keeps its present value.
    mode = int32_t(ReadInteger(*given, "mode", inside, 0, 0, 3));
    values[0] = ReadFloat(*given, "positionSpring", inside, values[0], 0, kLargest);
    values[1] = ReadFloat(*given, "positionDamper", inside, values[1], 0, kLargest);
    values[2] = ReadFloat(*given, "maximumForce", inside, values[2], 0, kLargest);
}

using JointRecord = JointDescription;

// The rows the joints share. Every joint holds its body to another (or the world) and breaks;
// every joint but the fixed one has an anchor and a connected anchor.
constexpr Field<JointRecord> kJointConnectedBody = MemberField(
    "connectedBody", "string", "object of the Rigidbody it holds to (none: the world)", &JointRecord::connectedBody);
// The upper bound is infinity rather than kLargest, so the range puts no finite ceiling on a break
// value and rules out only those below 0. The torque row does the same.
constexpr Field<JointRecord> kJointBreakForce =
    MemberField("breakForce", "number", "force that breaks the joint", &JointRecord::breakForce, 0, INFINITY);
constexpr Field<JointRecord> kJointBreakTorque =
    MemberField("breakTorque", "number", "torque that breaks the joint", &JointRecord::breakTorque, 0, INFINITY);
constexpr Field<JointRecord> kJointEnableCollision = MemberField(
    "enableCollision", "boolean", "the joined bodies collide with each other", &JointRecord::enableCollision);
constexpr Field<JointRecord> kJointEnablePreprocessing =
    MemberField("enablePreprocessing", "boolean", "solver preprocessing", &JointRecord::enablePreprocessing);
// Used by the hinge and character joints. The spring and configurable joints have rows of their
// own with the same key and member, differing only in the help text.
constexpr Field<JointRecord> kJointTurningAnchor =
    MemberField("anchor", "[x, y, z]", "local point the joint turns about", &JointRecord::anchor);
constexpr Field<JointRecord> kJointAutoConfigureConnectedAnchor =
    MemberField("autoConfigureConnectedAnchor", "boolean", "work out the connected anchor",
                &JointRecord::autoConfigureConnectedAnchor);
constexpr Field<JointRecord> kJointConnectedAnchor =
    MemberField("connectedAnchor", "[x, y, z]", "the anchor on the connected body", &JointRecord::connectedAnchor);
constexpr Field<JointRecord> kJointProjectionDistance =
    MemberField("projectionDistance", "number", "distance beyond which it is pulled back",
                &JointRecord::projectionDistance, 0, kLargest);
constexpr Field<JointRecord> kJointProjectionAngle = MemberField(
    "projectionAngle", "number", "angle beyond which it is pulled back", &JointRecord::projectionAngle, 0, 180);
// Help text for the rows that take a limit record. The names that are really accepted stand in
// kJointLimitList, so a key added there should be added here as well; kLimitSpringRecord goes with
// kJointLimitSpringList in the same way.
constexpr const char* kLimitRecord = "limit, bounciness, contactDistance";
constexpr const char* kLimitSpringRecord = "spring, damper";

// The "type" row has no member, and ReadJointKey has no branch for it, so it changes nothing in
// the joint; the row makes "type" a known key of the table. The other joint tables begin the same
// way.
constexpr FieldTable kFixedJointFields("FixedJoint component", "\"type\": \"FixedJoint\"",
                                       {
                                           OwnField<JointRecord>("type", "string", "\"FixedJoint\""),
                                           kJointConnectedBody,
                                           kJointBreakForce,
                                           kJointBreakTorque,
                                           kJointEnableCollision,
                                           kJointEnablePreprocessing,
                                       });

// The order of the rows matters: "useMotor" stands before "useSpring" because ReadJointKey
// compares the two when it reads the spring's switch. "spring" is an object here, but a plain
// number in kSpringJointFields.
constexpr FieldTable kHingeJointFields(
    "HingeJoint component", "\"type\": \"HingeJoint\"",
    {
        OwnField<JointRecord>("type", "string", "\"HingeJoint\""),
        kJointConnectedBody,
        kJointBreakForce,
        kJointBreakTorque,
        kJointEnableCollision,
        kJointEnablePreprocessing,
        kJointTurningAnchor,
        kJointAutoConfigureConnectedAnchor,
        kJointConnectedAnchor,
        MemberField("axis", "[x, y, z]", "local axis it turns about", &JointRecord::axis),
        MemberField("useLimits", "boolean", "limit the angle", &JointRecord::useLimits),
        OwnField<JointRecord>("limits", "object", "min, max, minBounce, maxBounce, contactDistance"),
        MemberField("useMotor", "boolean", "drive it with the motor", &JointRecord::useMotor),
        OwnField<JointRecord>("motor", "object", "targetVelocity, force, freeSpin"),
        OwnField<JointRecord>("useSpring", "boolean", "pull it with the spring"),
        OwnField<JointRecord>("spring", "object", "spring, damper, targetPosition"),
    });

// "maxDistance" has no member in its row because it is checked against "minDistance", which
// therefore has to come first.
constexpr FieldTable kSpringJointFields(
    "SpringJoint component", "\"type\": \"SpringJoint\"",
    {
        OwnField<JointRecord>("type", "string", "\"SpringJoint\""),
        kJointConnectedBody,
        kJointBreakForce,
        kJointBreakTorque,
        kJointEnableCollision,
        kJointEnablePreprocessing,
        MemberField("anchor", "[x, y, z]", "local point the spring pulls at", &JointRecord::anchor),
        kJointAutoConfigureConnectedAnchor,
        kJointConnectedAnchor,
        MemberField("spring", "number", "spring force", &JointRecord::spring, 0, kLargest),
        MemberField("damper", "number", "damping", &JointRecord::damper, 0, kLargest),
        MemberField("minDistance", "number", "length below which the spring pushes", &JointRecord::minDistance, 0,
                    kLargest),
        OwnField<JointRecord>("maxDistance", "number", "length beyond which the spring pulls"),
    });

// "swingAxis" is kept in secondaryAxis, the member the configurable joint uses for its second
// axis. "lowTwistLimit" must stay ahead of "highTwistLimit", whose check reads the low value.
constexpr FieldTable kCharacterJointFields(
    "CharacterJoint component", "\"type\": \"CharacterJoint\"",
    {
        OwnField<JointRecord>("type", "string", "\"CharacterJoint\""),
        kJointConnectedBody,
        kJointBreakForce,
        kJointBreakTorque,
        kJointEnableCollision,
        kJointEnablePreprocessing,
        kJointTurningAnchor,
        kJointAutoConfigureConnectedAnchor,
        kJointConnectedAnchor,
        MemberField("axis", "[x, y, z]", "twist axis", &JointRecord::axis),
        MemberField("swingAxis", "[x, y, z]", "swing axis", &JointRecord::secondaryAxis),
        OwnField<JointRecord>("lowTwistLimit", "object", kLimitRecord),
        OwnField<JointRecord>("highTwistLimit", "object", kLimitRecord),
        OwnField<JointRecord>("swing1Limit", "object", kLimitRecord),
        OwnField<JointRecord>("swing2Limit", "object", kLimitRecord),
        OwnField<JointRecord>("twistLimitSpring", "object", kLimitSpringRecord),
        OwnField<JointRecord>("swingLimitSpring", "object", kLimitSpringRecord),
        MemberField("enableProjection", "boolean", "pull a stretched joint back", &JointRecord::enableProjection),
        kJointProjectionDistance,
        kJointProjectionAngle,
    });

// The numbers are what ends up in the built data: ReadJointKey keeps the chosen one in motions and
// WriteJointComponent writes it unchanged as an integer. Renumbering an entry would change the
// meaning of the output.
constexpr FieldChoice kMotions[] = {{"locked", 0}, {"limited", 1}, {"free", 2}};
constexpr const char* kMotionType = "one of \"locked\", \"limited\", \"free\"";
// As with the motions, the number beside each name is written as it stands, here as
// m_RotationDriveMode, and for kProjectionModes as m_ProjectionMode.
constexpr FieldChoice kRotationDriveModes[] = {{"xAndYZ", 0}, {"slerp", 1}};
constexpr FieldChoice kProjectionModes[] = {{"none", 0}, {"positionAndRotation", 1}};

// The motions are read by the reader (one array holds the six), as are the limits and drives.
constexpr FieldTable kConfigurableJointFields(
    "ConfigurableJoint component", "\"type\": \"ConfigurableJoint\"",
    {
        OwnField<JointRecord>("type", "string", "\"ConfigurableJoint\""),
        kJointConnectedBody,
        kJointBreakForce,
        kJointBreakTorque,
        kJointEnableCollision,
        kJointEnablePreprocessing,
        MemberField("anchor", "[x, y, z]", "local point of the joint", &JointRecord::anchor),
        kJointAutoConfigureConnectedAnchor,
        kJointConnectedAnchor,
        MemberField("axis", "[x, y, z]", "primary axis", &JointRecord::axis),
        MemberField("secondaryAxis", "[x, y, z]", "secondary axis", &JointRecord::secondaryAxis),
        OwnField<JointRecord>("xMotion", kMotionType, "movement along x"),
        OwnField<JointRecord>("yMotion", kMotionType, "movement along y"),
        OwnField<JointRecord>("zMotion", kMotionType, "movement along z"),
        OwnField<JointRecord>("angularXMotion", kMotionType, "turning about x"),
        OwnField<JointRecord>("angularYMotion", kMotionType, "turning about y"),
        OwnField<JointRecord>("angularZMotion", kMotionType, "turning about z"),
        OwnField<JointRecord>("linearLimit", "object", kLimitRecord),
        OwnField<JointRecord>("lowAngularXLimit", "object", kLimitRecord),
        OwnField<JointRecord>("highAngularXLimit", "object", kLimitRecord),
        OwnField<JointRecord>("angularYLimit", "object", kLimitRecord),
        OwnField<JointRecord>("angularZLimit", "object", kLimitRecord),
        OwnField<JointRecord>("linearLimitSpring", "object", kLimitSpringRecord),
        OwnField<JointRecord>("angularXLimitSpring", "object", kLimitSpringRecord),
        OwnField<JointRecord>("angularYZLimitSpring", "object", kLimitSpringRecord),
        OwnField<JointRecord>("xDrive", "object", "drive along x: mode, positionSpring, positionDamper, maximumForce"),
        OwnField<JointRecord>("yDrive", "object", "drive along y"),
        OwnField<JointRecord>("zDrive", "object", "drive along z"),
        OwnField<JointRecord>("angularXDrive", "object", "drive about x"),
        OwnField<JointRecord>("angularYZDrive", "object", "drive about y and z"),
        OwnField<JointRecord>("slerpDrive", "object", "drive of the whole rotation"),
        MemberField("targetPosition", "[x, y, z]", "position the drives move to", &JointRecord::targetPosition),
        MemberField("targetRotation", "[x, y, z, w]", "rotation the drives turn to", &JointRecord::targetRotation),
        MemberField("targetVelocity", "[x, y, z]", "velocity the drives reach", &JointRecord::targetVelocity),
        MemberField("targetAngularVelocity", "[x, y, z]", "angular velocity the drives reach",
                    &JointRecord::targetAngularVelocity),
        ChoiceField("rotationDriveMode", "one of \"xAndYZ\", \"slerp\"", "which rotation drives act",
                    &JointRecord::rotationDriveMode, kRotationDriveModes),
        ChoiceField("projectionMode", "one of \"none\", \"positionAndRotation\"", "pull a stretched joint back",
                    &JointRecord::projectionMode, kProjectionModes),
        kJointProjectionDistance,
        kJointProjectionAngle,
        MemberField("configuredInWorldSpace", "boolean", "axes are in world space",
                    &JointRecord::configuredInWorldSpace),
        MemberField("swapBodies", "boolean", "swap the two bodies' roles", &JointRecord::swapBodies),
    });

// The limit records and limit springs of the configurable and character joints: where each goes
// (a row of limitRecords, or of limitSprings for a spring) and the range of its numbers.
struct LimitKey
{
    const char* key;
    // Selects both the destination array and the key table: two numbers into limitSprings when
    // true, three into limitRecords when false.
    bool spring;
    // Rows run from 0 to 4 for records and from 0 to 2 for springs. WriteJointComponent uses the
    // same numbers literally, so moving a row here means changing it there too.
    int row;
    double minimum, maximum;
};
// The two joint classes share rows: "lowAngularXLimit" and "lowTwistLimit" both fill record 1, and
// "angularYZLimitSpring" and "swingLimitSpring" both fill spring 2. They don't collide, because a
// joint has one class and neither class's field table lists the other's names. Row 0, the linear
// limit and its spring, belongs to the configurable joint alone.
constexpr LimitKey kLimitKeys[] = {
    {"linearLimit", false, 0, 0, kLargest},
    {"lowAngularXLimit", false, 1, -180, 180},
    {"highAngularXLimit", false, 2, -180, 180},
    {"angularYLimit", false, 3, 0, 180},
    {"angularZLimit", false, 4, 0, 180},
    {"lowTwistLimit", false, 1, -180, 180},
    {"highTwistLimit", false, 2, -180, 180},
    {"swing1Limit", false, 3, 0, 180},
    {"swing2Limit", false, 4, 0, 180},
    {"linearLimitSpring", true, 0, 0, kLargest},
    {"angularXLimitSpring", true, 1, 0, kLargest},
    {"angularYZLimitSpring", true, 2, 0, kLargest},
    {"twistLimitSpring", true, 1, 0, kLargest},
    {"swingLimitSpring", true, 2, 0, kLargest},
};
// The position of a name is its index in joint.motions, and the array of stored names in
// WriteJointComponent follows the same order: "angularXMotion" is 3 here and m_AngularXMotion is 3
// there.
constexpr const char* kMotionKeys[6] = {"xMotion",        "yMotion",        "zMotion",
                                        "angularXMotion", "angularYMotion", "angularZMotion"};
// The position is the index into both driveModes and drives. The writer uses these numbers
// literally, with 0 to 2 for the linear drives, 3 and 4 for the angular ones and 5 for slerp.
constexpr const char* kDriveKeys[6] = {"xDrive", "yDrive", "zDrive", "angularXDrive", "angularYZDrive", "slerpDrive"};

// The index of key among keys, or -1.
template<size_t N> int KeyIndex(const char* const (&keys)[N], const std::string& key)
{
    for (size_t i = 0; i < N; ++i)
        if (key == keys[i])
            return int(i);
    return -1;
}

// A key of a joint's table without a member: a record, a motion, a drive, or a value checked
// against another key.
void ReadJointKey(const json& component, const Place& place, const std::string& key, JointDescription& joint)
{
    // The limit keys are tried first, and a match returns at once, so the chain of comparisons
    // below sees only the remaining keys.
    for (const LimitKey& limit : kLimitKeys)
    {
        if (key != limit.key)
            continue;
        // Record 2 is the high limit of either class and record 1 its low one. The spring test in
        // the check below is needed because springs have a row 2 as well. For a character joint
        // whose low limit is still -20, a high limit of -30 fails, while one of -20 passes. The
        // message builds the other key's name by dropping "high": "highTwistLimit" becomes
        // "lowTwistLimit".
        ReadRecord(component, limit.key, place, limit.spring ? KeyTables::kJointLimitSpring : KeyTables::kJointLimit,
                   limit.spring ? joint.limitSprings[limit.row] : joint.limitRecords[limit.row], limit.minimum,
                   limit.maximum);
        // The high limit (read after the low one) may not lie below it.
        if (limit.row == 2 && !limit.spring && joint.limitRecords[1][0] > joint.limitRecords[2][0])
            place.FailField(key, "must not be below \"" + ("low" + key.substr(4)) + "\"");
        return;
    }
    // KeyIndex gives -1 for a key that is no motion, and the chain then goes on to the drives. A
    // motion that is not given falls back on the value the joint already has.
    if (const int motion = KeyIndex(kMotionKeys, key); motion >= 0)
        joint.motions[motion] = ReadNamedChoice(component, kMotionKeys[motion], place, joint.motions[motion],
                                                std::begin(kMotions), std::end(kMotions));
    else if (const int drive = KeyIndex(kDriveKeys, key); drive >= 0)
        ReadDrive(component, kDriveKeys[drive], place, joint.driveModes[drive], joint.drives[drive]);
    else if (key == "limits")
    {
        // Slots 0 and 1 are "min" and "max", after the order of kJointLimitsList. The comparison
        // uses what the joint holds after reading, so when only one of them is named it is
        // measured against the other's existing value. Equal angles are accepted: 30 and 30 pass,
        // 31 and 30 do not.
        ReadRecord(component, "limits", place, KeyTables::kJointLimits, joint.limits, -180, 180);
        if (joint.limits[0] > joint.limits[1])
            place.FailField("limits", "needs \"min\" at most \"max\"");
    }
    else if (key == "useSpring")
    {
        // The comparison needs useMotor to hold its final value by now. The fault is reported on
        // "useSpring" even if "useMotor" was the mistaken one, since this is the later of the two.
        joint.useSpring = ReadBool(component, "useSpring", place, false);
        if (joint.useMotor && joint.useSpring)
            place.FailField("useSpring", "cannot be true while \"useMotor\" is: a hinge has a motor or a spring");
    }
    else if (key == "maxDistance")
    {
        // Relies on minDistance having been read. Equal lengths pass, so 0 and 0 is valid, while a
        // minimum of 2 with a maximum of 1 fails.
        joint.maxDistance = ReadFloat(component, "maxDistance", place, joint.maxDistance, 0, kLargest);
        if (joint.minDistance > joint.maxDistance)
            place.FailField("maxDistance", "must not be less than \"minDistance\"");
    }
    else if (const json* motor = key == "motor" ? Find(component, "motor") : nullptr)
    {
        // Reached only if the key is "motor" and the object is present; otherwise the pointer is
        // null and the motor members stay untouched.
        RequireObject(*motor, place, "field 'motor'");
        const Place inside = place.Inside("field 'motor'");
        CheckKeys(*motor, inside, KeyTables::kJointMotor);
        // Unlike the limit records, a motor that is given starts afresh: a name left out becomes 0
        // or false instead of keeping the joint's value. {"force": 10} therefore means a target
        // velocity of 0 and no free spin.
        joint.motor[0] = ReadFloat(*motor, "targetVelocity", inside, 0, -kLargest, kLargest);
        joint.motor[1] = ReadFloat(*motor, "force", inside, 0, 0, kLargest);
        joint.freeSpin = ReadBool(*motor, "freeSpin", inside, false);
    }
    else if (const json* spring = key == "spring" ? Find(component, "spring") : nullptr)
    {
        // This is the hinge's spring object. The spring joint's "spring" is a number with a member
        // in its row, kept in joint.spring and not in hingeSpring.
        RequireObject(*spring, place, "field 'spring'");
        const Place inside = place.Inside("field 'spring'");
        CheckKeys(*spring, inside, KeyTables::kJointSpring);
        // Numbers left out become 0, as with the motor. The slots are spring, damper and target
        // position, the order in which WriteJointComponent takes them.
        joint.hingeSpring[0] = ReadFloat(*spring, "spring", inside, 0, 0, kLargest);
        joint.hingeSpring[1] = ReadFloat(*spring, "damper", inside, 0, 0, kLargest);
        joint.hingeSpring[2] = ReadFloat(*spring, "targetPosition", inside, 0, -180, 180);
    }
}
// Takes three floats in the slot order ReadRecord gives them through kJointLimitList. Reordering
// that list without changing these lines would swap the stored numbers.
void WriteLimit(ObjectDataBuilder& out, const char* name, const float* record)
{
    out.Begin("SoftJointLimit", name);
    out.Float("limit", record[0]);
    out.Float("bounciness", record[1]);
    out.Float("contactDistance", record[2]);
    out.End();
}

// The slots follow kJointLimitSpringList, so record needs two floats, the spring before the
// damper.
void WriteLimitSpring(ObjectDataBuilder& out, const char* name, const float* record)
{
    out.Begin("SoftJointLimitSpring", name);
    out.Float("spring", record[0]);
    out.Float("damper", record[1]);
    out.End();
}

// The counterpart of ReadDrive, with the same three slots in values. Unlike the two limit
// structures, a drive states a version, and does so before its first field.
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

// The key tables are derived from the field tables, so a row added to one of those is enough to
// change both what is read and what is listed. The field tables are constexpr and so already
// initialized when Keys() is called here.
const KeyTable KeyTables::kFixedJoint = kFixedJointFields.Keys();
const KeyTable KeyTables::kHingeJoint = kHingeJointFields.Keys();
const KeyTable KeyTables::kSpringJoint = kSpringJointFields.Keys();
const KeyTable KeyTables::kCharacterJoint = kCharacterJointFields.Keys();
const KeyTable KeyTables::kConfigurableJoint = kConfigurableJointFields.Keys();

// Fills a joint from one component. The caller passes the class id that fits the component's
// "type": 138 fixed, 59 hinge, 145 spring, 144 character, 153 configurable. Another id would be
// read as a configurable joint, but WriteJointComponent tests for 153 itself, so a new class needs
// a case in both functions.
void ReadJointComponent(const json& component, const Place& place, int classID, JointDescription& joint)
{
    joint.classID = classID;
    // Kept so that CheckJointBodies, which runs after reading is over, can still say where in the
    // description a faulty joint stands.
    joint.place = place;
    // These have to be set before ReadFields, because ReadRecord leaves unnamed numbers alone:
    // "swing1Limit": {"bounciness": 0.5} still has its limit of 40. The configurable joint shares
    // these rows and must not receive the values, hence the test.
    if (classID == 144)
    {
        // The character joint's reset values: twist -20 to 70, swings of 40.
        joint.limitRecords[1][0] = -20;
        joint.limitRecords[2][0] = 70;
        joint.limitRecords[3][0] = joint.limitRecords[4][0] = 40;
    }
    // Gives ReadFields a way to handle rows without a member. It captures by reference, which is
    // enough because it is used only during the calls below.
    const auto own = [&](const std::string& key) { ReadJointKey(component, place, key, joint); };
    switch (classID)
    {
        case 138: ReadFields(component, place, kFixedJointFields, joint, own); break;
        case 59: ReadFields(component, place, kHingeJointFields, joint, own); break;
        case 145: ReadFields(component, place, kSpringJointFields, joint, own); break;
        case 144: ReadFields(component, place, kCharacterJointFields, joint, own); break;
        default: ReadFields(component, place, kConfigurableJointFields, joint, own);
    }
}

// The index of the scene's object with the name, or the object count.
size_t FindObjectNamed(const SceneDescription& scene, const std::string& name)
{
    // The first match wins, so if objects 0 and 3 are both called "Door", the name stands for
    // object 0. The check and the writer both resolve names here and thus arrive at the same
    // object.
    for (size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].name == name)
            return i;
    return scene.objects.size();
}

void CheckJointBodies(const SceneDescription& scene)
{
    // Runs over the finished scene because a joint may name an object listed after its own. One
    // object can carry several joints, and each is checked by itself.
    for (size_t object = 0; object < scene.objects.size(); ++object)
        for (const JointDescription* each : FindComponents<JointDescription>(scene.objects[object]))
        {
            const JointDescription& joint = *each;
            if (FindComponent<RigidbodyDescription>(scene.objects[object]) == nullptr)
                joint.place.Fail("a joint needs a Rigidbody on its own game object");
            // No name means the joint holds to the world, so there is nothing to look up; the
            // joint's own Rigidbody has been required by this point.
            if (joint.connectedBody.empty())
                continue;
            // The count of objects stands for "not found". The last check indexes scene.objects
            // with found, so it depends on the first fault ending the function.
            const size_t found = FindObjectNamed(scene, joint.connectedBody);
            if (found == scene.objects.size())
                joint.place.FailField("connectedBody",
                                      "names '" + joint.connectedBody + "', which is no game object of the scene");
            // Compares indices, not names. With two objects called "Door", a joint on the second
            // that names "Door" connects to the first and passes, while the same joint on the
            // first fails.
            if (found == object)
                joint.place.FailField("connectedBody", "names the joint's own game object: it is illegal for a "
                                                       "joint to connect a rigid body to itself");
            if (FindComponent<RigidbodyDescription>(scene.objects[found]) == nullptr)
                joint.place.FailField("connectedBody", "names '" + joint.connectedBody + "', which has no Rigidbody");
        }
}

// Writes one joint: the links, the anchor part, the block of its class and the shared ending. The
// order of the calls is the order of the stored fields, so a line can't be moved without changing
// the layout. A Bool, or a run of them, is followed by Align before other data.
void WriteJointComponent(const JointDescription& joint, const SceneDescription& scene, const SceneLayout& layout,
                         size_t object, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    (void)object;
    // Path id 0 is the null reference and stands for the world. Otherwise the link goes to the
    // named object's Rigidbody component, not to the object. CheckJointBodies has ensured that
    // both exist; without it an unknown name would pass the object count on as an index.
    const int64_t connected = joint.connectedBody.empty()
                                  ? 0
                                  : layout.FirstComponent(FindObjectNamed(scene, joint.connectedBody), "Rigidbody");
    // Only the configurable and character joints state a version, and they do it ahead of the
    // first field.
    if (joint.classID == 153 || joint.classID == 144)
        out.Version(2);
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kJointOwnerLinkFlags);
    out.PPtr("Rigidbody", "m_ConnectedBody", 0, connected, kMetaStoredHint);
    // The fixed joint has no anchor fields at all, and the spring joint has anchors but no axis,
    // so these two go from one shared field to the next without a gap.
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
        // The stored order is spring, motor, limits, the reverse of the order in
        // kHingeJointFields. The three structures are written even when their switches are false.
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
        // Written as an integer of 1 or 0 and not as a Bool, so no Align follows it.
        out.Int("freeSpin", joint.freeSpin ? 1 : 0, 256);
        out.End();
        out.Bool("m_UseLimits", joint.useLimits);
        out.Align();
        out.Begin("JointLimits", "m_Limits");
        // The five slots are those ReadRecord filled in the order of kJointLimitsList.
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
        // The limit springs are interleaved with the limits they serve: spring 0 precedes record
        // 0, spring 1 precedes records 1 and 2, and spring 2 precedes records 3 and 4.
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
        // The drives are stored in two groups. The linear ones, 0 to 2, come here, and the angular
        // ones, 3 to 5, only after the target rotation, angular velocity and drive mode, so one
        // loop over the six would give the wrong order.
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
        // The character joint's swing axis comes from secondaryAxis. The block then uses spring
        // rows 1 and 2 and record rows 1 to 4; row 0 is left out because this class has no linear
        // limit.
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
    // The ending common to the five classes, placed after the class's own block.
    out.Float("m_BreakForce", joint.breakForce);
    out.Float("m_BreakTorque", joint.breakTorque);
    out.Bool("m_EnableCollision", joint.enableCollision);
    out.Bool("m_EnablePreprocessing", joint.enablePreprocessing);
    out.Align();
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// These names are only checked against, as ReadJointKey reads each value by name, so their order
// doesn't affect the slots. The same holds for the motor and drive lists, but not for the three
// limit lists.
constexpr KeyInfo kJointSpringList[] = {
    {"spring", "number", "spring force"},
    {"damper", "number", "damping"},
    {"targetPosition", "number", "rest position"},
};
constexpr KeyInfo kJointMotorList[] = {
    {"targetVelocity", "number", "target speed in degrees per second"},
    {"force", "number", "maximum force"},
    {"freeSpin", "boolean", "never brakes"},
};
// The order is binding: ReadRecord stores by position, the min and max check uses slots 0 and 1,
// and the writer takes slots 0 to 4. A new key belongs at the end and needs another slot in
// joint.limits.
constexpr KeyInfo kJointLimitsList[] = {
    {"min", "number", "lowest angle"},
    {"max", "number", "highest angle"},
    {"minBounce", "number", "bounce at the lowest angle"},
    {"maxBounce", "number", "bounce at the highest angle"},
    {"contactDistance", "number", "distance the limit starts acting"},
};
// Position again decides the slot. Slot 0 has to remain "limit", since the reset values of the
// character joint and the comparison of high with low both use it.
constexpr KeyInfo kJointLimitList[] = {
    {"limit", "number", "the limit"},
    {"bounciness", "number", "bounce at the limit"},
    {"contactDistance", "number", "distance the limit starts acting"},
};
constexpr KeyInfo kJointLimitSpringList[] = {
    {"spring", "number", "spring force"},
    {"damper", "number", "damping"},
};
constexpr KeyInfo kJointDriveList[] = {
    {"mode", "integer", "0-3: what the drive drives"},
    {"positionSpring", "number", "spring toward the target position"},
    {"positionDamper", "number", "damping"},
    {"maximumForce", "number", "largest force"},
};
} // namespace
// By its description this table also covers a WheelCollider's "suspensionSpring", so a key added
// for the hinge would be listed for that one too.
const KeyTable KeyTables::kJointSpring = {"joint spring",
                                          "\"spring\" of a HingeJoint, \"suspensionSpring\" of a WheelCollider",
                                          kJointSpringList, std::size(kJointSpringList)};
const KeyTable KeyTables::kJointMotor = {"joint motor", "\"motor\" of a HingeJoint", kJointMotorList,
                                         std::size(kJointMotorList)};
const KeyTable KeyTables::kJointLimits = {"joint limits", "\"limits\" of a HingeJoint", kJointLimitsList,
                                          std::size(kJointLimitsList)};
const KeyTable KeyTables::kJointLimit = {"joint limit", "a ConfigurableJoint or CharacterJoint limit", kJointLimitList,
                                         std::size(kJointLimitList)};
const KeyTable KeyTables::kJointLimitSpring = {"joint limit spring", "a spring of a joint's limit",
                                               kJointLimitSpringList, std::size(kJointLimitSpringList)};
const KeyTable KeyTables::kJointDrive = {"joint drive", "a drive of a ConfigurableJoint", kJointDriveList,
                                         std::size(kJointDriveList)};
