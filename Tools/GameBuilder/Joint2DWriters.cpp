/*
 * Reads 2D joints and 2D effectors from a game description's JSON into plain records, checks the
 * joints' bodies, and writes the records out field by field in the engine's stored layout. One
 * constexpr field table per kind drives both the reading and the key lists handed to KeyTables. A
 * class ID picks the table when reading and the field sequence when writing, so both switches have
 * to agree on it. Joints pass through three steps: reading keeps the connected body as a name,
 * CheckJoint2DBodies proves that name once the whole scene is read, and writing turns it into a
 * path ID without testing it again. Effectors refer to no other object of the scene, so they are
 * only read and written.
 */
#include "Tools/GameBuilder/Joint2DWriters.h"

#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/SceneLayout.h"

using namespace DescriptionReading;

namespace
{
// Joints and effectors alike put these flags on the pointer back to their own game object; the
// connected body's pointer is written without them.
constexpr uint32_t kJoint2DOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
// The outer bound for most numbers here, used as plus or minus this value for speeds, angles and
// magnitudes, and as an upper bound alone where negative values are refused. It is a double, like
// the other bounds given to the tables.
constexpr double kJoint2DLimit = 1000000;

// These values must equal the class IDs the records carry. The wheel has no case of its own in the
// switches below: it takes the default branch, so a new kind of joint needs its own case in both
// the reading and the writing, or it would be handled as a wheel.
enum Joint2DClass
{
    kSpring2D = 231,
    kDistance2D = 232,
    kHinge2D = 233,
    kSlider2D = 234,
    kWheel2D = 235
};
// As with the joints, the last kind, the surface effector, is reached through the default branch
// when reading and when writing.
enum Effector2DClass
{
    kArea2D = 249,
    kPoint2D = 250,
    kPlatform2D = 251,
    kSurface2D = 252
};

using Joint2D = Joint2DDescription;
// The type has no member in the record, since the class ID already carries it. It is listed so
// that the key belongs to the table, and ReadJoint2DKey does nothing for it. This is a function
// because the quoted type name differs for each kind.
constexpr Field<Joint2D> kJoint2DType(const char* name) { return OwnField<Joint2D>("type", "string", name); }
constexpr Field<Joint2D> kJoint2DEnabled = MemberField("enabled", "boolean", "starts enabled", &Joint2D::enabled);
// Only the name is stored here, because the object it names may come later in the scene.
// CheckJoint2DBodies looks it up once the scene is complete.
constexpr Field<Joint2D> kJoint2DConnectedBody = MemberField(
    "connectedBody", "string", "object of the Rigidbody2D it holds to (none: the world)", &Joint2D::connectedBody);
constexpr Field<Joint2D> kJoint2DCollideConnected = MemberField(
    "collideConnected", "boolean", "the joined bodies' colliders touch each other", &Joint2D::collideConnected);
constexpr Field<Joint2D> kJoint2DAnchor =
    MemberField("anchor", "[x, y]", "the joint's point on its own body", &Joint2D::anchor);
constexpr Field<Joint2D> kJoint2DConnectedAnchor =
    MemberField("connectedAnchor", "[x, y]", "the point on the connected body (a world point without one)",
                &Joint2D::connectedAnchor);
constexpr Field<Joint2D> kJoint2DUseMotor =
    MemberField("useMotor", "boolean", "drive it with the motor", &Joint2D::useMotor);
// A nested object cannot be bound to a single member, so the key is marked as the joint's own and
// ReadJoint2DKey reads it through kJointMotor2DFields.
constexpr Field<Joint2D> kJoint2DMotor = OwnField<Joint2D>("motor", "object", "motorSpeed, maxMotorTorque");

// The range given with a number is what reading accepts: a distance of 0 is refused, 0.005 is the
// smallest. Defaults are not in the table; they are the initial values in Joint2DDescription, so a
// joint without "distance" keeps 1.
constexpr FieldTable kDistanceJoint2DFields(
    "DistanceJoint2D component", "\"type\": \"DistanceJoint2D\"",
    {
        kJoint2DType("\"DistanceJoint2D\""),
        kJoint2DEnabled,
        kJoint2DConnectedBody,
        kJoint2DCollideConnected,
        kJoint2DAnchor,
        kJoint2DConnectedAnchor,
        MemberField("distance", "number", "the distance held", &Joint2D::distance, 0.005, kJoint2DLimit),
        MemberField("maxDistanceOnly", "boolean", "the points may come closer (a rope)", &Joint2D::maxDistanceOnly),
    });
// Shares the distance member and its range with the distance joint, but adds damping and frequency
// in place of "maxDistanceOnly".
constexpr FieldTable kSpringJoint2DFields(
    "SpringJoint2D component", "\"type\": \"SpringJoint2D\"",
    {
        kJoint2DType("\"SpringJoint2D\""),
        kJoint2DEnabled,
        kJoint2DConnectedBody,
        kJoint2DCollideConnected,
        kJoint2DAnchor,
        kJoint2DConnectedAnchor,
        MemberField("distance", "number", "the rest distance", &Joint2D::distance, 0.005, kJoint2DLimit),
        MemberField("dampingRatio", "number", "damping of the oscillation, 0 to 1", &Joint2D::dampingRatio, 0, 1),
        MemberField("frequency", "number", "hertz; 0 holds the distance rigidly", &Joint2D::frequency, 0,
                    kJoint2DLimit),
    });
// The hinge's limits may come in either order: nothing compares them, so {"min": 30, "max": -30}
// is accepted and stored as given.
constexpr FieldTable kHingeJoint2DFields(
    "HingeJoint2D component", "\"type\": \"HingeJoint2D\"",
    {
        kJoint2DType("\"HingeJoint2D\""),
        kJoint2DEnabled,
        kJoint2DConnectedBody,
        kJoint2DCollideConnected,
        kJoint2DAnchor,
        kJoint2DConnectedAnchor,
        kJoint2DUseMotor,
        kJoint2DMotor,
        MemberField("useLimits", "boolean", "limit the angle", &Joint2D::useLimits),
        OwnField<Joint2D>("limits", "object", "min, max: angles in degrees, either order"),
    });
// Unlike the hinge's, these limits must be in order. A table can only test each number alone, so
// ReadJoint2DKey compares the two.
constexpr FieldTable kSliderJoint2DFields(
    "SliderJoint2D component", "\"type\": \"SliderJoint2D\"",
    {
        kJoint2DType("\"SliderJoint2D\""),
        kJoint2DEnabled,
        kJoint2DConnectedBody,
        kJoint2DCollideConnected,
        kJoint2DAnchor,
        kJoint2DConnectedAnchor,
        MemberField("angle", "number", "the axis' angle in degrees from the body's x axis", &Joint2D::angle,
                    -kJoint2DLimit, kJoint2DLimit),
        kJoint2DUseMotor,
        kJoint2DMotor,
        MemberField("useLimits", "boolean", "limit the translation", &Joint2D::useLimits),
        OwnField<Joint2D>("limits", "object", "min, max: translations, min at most max"),
    });
// The wheel takes no limits; its suspension is a nested object read by ReadJoint2DKey, as the
// motor is.
constexpr FieldTable kWheelJoint2DFields("WheelJoint2D component", "\"type\": \"WheelJoint2D\"",
                                         {
                                             kJoint2DType("\"WheelJoint2D\""),
                                             kJoint2DEnabled,
                                             kJoint2DConnectedBody,
                                             kJoint2DCollideConnected,
                                             kJoint2DAnchor,
                                             kJoint2DConnectedAnchor,
                                             OwnField<Joint2D>("suspension", "object",
                                                               "dampingRatio, frequency, angle"),
                                             kJoint2DUseMotor,
                                             kJoint2DMotor,
                                         });

// One table serves three joints, and the speed is stored as given for all of them. For a slider
// the unit differs: by the rule in the description text, 90 means 90 * pi / 180, about 1.57 units
// a second.
constexpr FieldTable kJointMotor2DFields(
    "2D joint motor", "\"motor\" of a HingeJoint2D, SliderJoint2D or WheelJoint2D",
    {
        MemberField("motorSpeed", "number", "degrees a second (a slider: times pi/180 units a second)",
                    &JointMotor2DRecord::motorSpeed, -kJoint2DLimit, kJoint2DLimit),
        MemberField("maxMotorTorque", "number", "the most torque (a slider: force) it uses",
                    &JointMotor2DRecord::maxMotorTorque, 0, kJoint2DLimit),
    });
// Shared by hinge angles and slider translations, so the table checks only each value's range. The
// order of the two depends on the kind of joint and is checked by the caller.
constexpr FieldTable kJointLimits2DFields(
    "2D joint limits", "\"limits\" of a HingeJoint2D or SliderJoint2D",
    {
        MemberField("min", "number", "the lower limit", &JointLimits2DRecord::min, -kJoint2DLimit, kJoint2DLimit),
        MemberField("max", "number", "the upper limit", &JointLimits2DRecord::max, -kJoint2DLimit, kJoint2DLimit),
    });
// The frequency and damping here belong to JointSuspension2DRecord and are separate from the
// spring joint's members of the same names, with other defaults.
constexpr FieldTable kJointSuspension2DFields(
    "2D wheel suspension", "\"suspension\" of a WheelJoint2D",
    {
        MemberField("dampingRatio", "number", "damping of the oscillation, 0 to 1",
                    &JointSuspension2DRecord::dampingRatio, 0, 1),
        MemberField("frequency", "number", "hertz", &JointSuspension2DRecord::frequency, 0, kJoint2DLimit),
        MemberField("angle", "number", "the axis' angle in degrees (90: up)", &JointSuspension2DRecord::angle,
                    -kJoint2DLimit, kJoint2DLimit),
    });

using Effector2D = Effector2DDescription;
// The numbers are the values stored for these names. The force source and the force target share
// this list.
constexpr FieldChoice kEffectorSelections[] = {{"rigidbody", 0}, {"collider", 1}};
constexpr FieldChoice kEffectorForceModes[] = {{"constant", 0}, {"inverseLinear", 1}, {"inverseSquared", 2}};
constexpr Field<Effector2D> kEffector2DEnabled =
    MemberField("enabled", "boolean", "starts enabled", &Effector2D::enabled);
// The upper bound is 2^32 - 1, every bit of the mask set. It is written as a double because a
// float cannot hold it exactly and would round it up to 4294967296, one past what the uint32_t
// member takes.
constexpr Field<Effector2D> kEffector2DMask =
    MemberField("colliderMask", "whole number", "the layers' bits it touches (default: all)", &Effector2D::colliderMask,
                0, 4294967295.0);
// Negative variations are accepted as well, down to the same size as positive ones.
constexpr Field<Effector2D> kEffector2DVariation =
    MemberField("forceVariation", "number", "the most random variation added to the magnitude",
                &Effector2D::forceVariation, -kJoint2DLimit, kJoint2DLimit);
constexpr Field<Effector2D> kEffector2DDrag =
    MemberField("drag", "number", "linear drag on bodies inside", &Effector2D::drag, 0, kJoint2DLimit);
constexpr Field<Effector2D> kEffector2DAngularDrag =
    MemberField("angularDrag", "number", "angular drag on bodies inside", &Effector2D::angularDrag, 0, kJoint2DLimit);
constexpr Field<Effector2D> kEffector2DTarget =
    ChoiceField("forceTarget", "string", "where the force acts: \"rigidbody\" or \"collider\"",
                &Effector2D::forceTarget, kEffectorSelections);

// The direction stays just short of a full turn either way: 359.9999 is accepted and 360 is
// refused.
constexpr FieldTable kAreaEffector2DFields("AreaEffector2D component", "\"type\": \"AreaEffector2D\"",
                                           {
                                               OwnField<Effector2D>("type", "string", "\"AreaEffector2D\""),
                                               kEffector2DEnabled,
                                               kEffector2DMask,
                                               MemberField("forceDirection", "number", "degrees, world axes",
                                                           &Effector2D::forceDirection, -359.9999, 359.9999),
                                               MemberField("forceMagnitude", "number", "the force's size",
                                                           &Effector2D::forceMagnitude, -kJoint2DLimit, kJoint2DLimit),
                                               kEffector2DVariation,
                                               kEffector2DDrag,
                                               kEffector2DAngularDrag,
                                               kEffector2DTarget,
                                           });
// The default of -10 named here is not the record's, which is 10; ReadEffector2DComponent sets it
// before it reads through this table. The distance scale starts at 0.0001, so zero is refused.
constexpr FieldTable kPointEffector2DFields(
    "PointEffector2D component", "\"type\": \"PointEffector2D\"",
    {
        OwnField<Effector2D>("type", "string", "\"PointEffector2D\""),
        kEffector2DEnabled,
        kEffector2DMask,
        MemberField("forceMagnitude", "number", "the force's size; negative pulls (default -10)",
                    &Effector2D::forceMagnitude, -kJoint2DLimit, kJoint2DLimit),
        kEffector2DVariation,
        MemberField("distanceScale", "number", "the scale of the distance the force falls off with",
                    &Effector2D::distanceScale, 0.0001, kJoint2DLimit),
        kEffector2DDrag,
        kEffector2DAngularDrag,
        ChoiceField("forceSource", "string", "where the force comes from: \"rigidbody\" or \"collider\"",
                    &Effector2D::forceSource, kEffectorSelections),
        kEffector2DTarget,
        ChoiceField("forceMode", "string", "\"constant\", \"inverseLinear\" or \"inverseSquared\"",
                    &Effector2D::forceMode, kEffectorForceModes),
    });
// The variance stays just below a right angle, so 90 itself is refused.
constexpr FieldTable kPlatformEffector2DFields(
    "PlatformEffector2D component", "\"type\": \"PlatformEffector2D\"",
    {
        OwnField<Effector2D>("type", "string", "\"PlatformEffector2D\""),
        kEffector2DEnabled,
        kEffector2DMask,
        MemberField("oneWay", "boolean", "bodies pass through from below", &Effector2D::oneWay),
        MemberField("sideFriction", "boolean", "the sides keep their friction", &Effector2D::sideFriction),
        MemberField("sideBounce", "boolean", "the sides keep their bounce", &Effector2D::sideBounce),
        MemberField("sideAngleVariance", "number", "degrees from perpendicular a side contact may be",
                    &Effector2D::sideAngleVariance, 0, 89.9999),
    });
constexpr FieldTable kSurfaceEffector2DFields(
    "SurfaceEffector2D component", "\"type\": \"SurfaceEffector2D\"",
    {
        OwnField<Effector2D>("type", "string", "\"SurfaceEffector2D\""),
        kEffector2DEnabled,
        kEffector2DMask,
        MemberField("speed", "number", "the speed along the surface", &Effector2D::speed, -kJoint2DLimit,
                    kJoint2DLimit),
        MemberField("speedVariation", "number", "the most random variation added to the speed",
                    &Effector2D::speedVariation, -kJoint2DLimit, kJoint2DLimit),
    });

// A nested record of the joint, read through its own table.
template<class Record, size_t N>
void ReadJointRecord(const json& component, const char* key, const Place& place, const FieldTable<Record, N>& table,
                     Record& record)
{
    // Without the key the record keeps the values it already has, so any default must be set
    // before this is called.
    const json* given = Find(component, key);
    if (given == nullptr)
        return;
    // The kind of value is checked first, so that a number or a list given for "motor" is reported
    // as a fault of that field before its keys are looked up.
    RequireObject(*given, place, std::string("field '") + key + "'");
    // The place is extended by the outer field's name, so a fault in "motorSpeed" is reported
    // inside field 'motor' of the component and not as a key of the joint itself.
    ReadFields(*given, place.Inside(std::string("field '") + key + "'"), table, record);
}

// Handles the keys that the tables list as the joint's own, which ReadFields cannot store in a
// member by itself. A key without a branch here, such as "type", is passed over.
void ReadJoint2DKey(const json& component, const Place& place, const std::string& key, Joint2D& joint)
{
    if (key == "motor")
        ReadJointRecord(component, "motor", place, kJointMotor2DFields, joint.motor);
    else if (key == "suspension")
        ReadJointRecord(component, "suspension", place, kJointSuspension2DFields, joint.suspension);
    else if (key == "limits")
    {
        // Values left out keep what the record held. For a hinge, {"min": -30} alone gives -30 to
        // 359; for a slider the other end is 0.
        ReadJointRecord(component, "limits", place, kJointLimits2DFields, joint.limits);
        // Needs the class ID and the slider's 0 to 0 default in place before reading starts. Equal
        // limits pass. A slider given only {"min": 5} fails, because 5 is compared with the
        // default maximum of 0.
        if (joint.classID == kSlider2D && joint.limits.min > joint.limits.max)
            place.FailField("limits", "needs \"min\" at most \"max\"");
    }
}

// Returns the index of the first object with this name, so when names repeat the later ones are
// not reached. The check and the writing both use it and therefore settle on the same object.
size_t FindObjectNamed2D(const SceneDescription& scene, const std::string& name)
{
    for (size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].name == name)
            return i;
    // The object count stands for "not found"; a caller must test for it before using the result
    // as an index.
    return scene.objects.size();
}

// Writes the motor record shared by the hinge, slider and wheel. It starts with a float, so
// callers align after the "m_UseMotor" byte before they call it.
void WriteMotor(ObjectDataBuilder& out, const JointMotor2DRecord& motor)
{
    out.Begin("JointMotor2D", "m_Motor");
    out.Float("m_MotorSpeed", motor.motorSpeed);
    // The stored name speaks of force while the record speaks of torque; the same number serves as
    // either, depending on the joint.
    out.Float("m_MaximumMotorForce", motor.maxMotorTorque);
    out.End();
}
} // namespace

// The key lists are made from the same tables the reading uses, so a field added to a table shows
// up in both without a second list to keep in step.
const KeyTable KeyTables::kDistanceJoint2D = kDistanceJoint2DFields.Keys();
const KeyTable KeyTables::kSpringJoint2D = kSpringJoint2DFields.Keys();
const KeyTable KeyTables::kHingeJoint2D = kHingeJoint2DFields.Keys();
const KeyTable KeyTables::kSliderJoint2D = kSliderJoint2DFields.Keys();
const KeyTable KeyTables::kWheelJoint2D = kWheelJoint2DFields.Keys();
const KeyTable KeyTables::kJointMotor2D = kJointMotor2DFields.Keys();
const KeyTable KeyTables::kJointLimits2D = kJointLimits2DFields.Keys();
const KeyTable KeyTables::kJointSuspension2D = kJointSuspension2DFields.Keys();
const KeyTable KeyTables::kAreaEffector2D = kAreaEffector2DFields.Keys();
const KeyTable KeyTables::kPointEffector2D = kPointEffector2DFields.Keys();
const KeyTable KeyTables::kPlatformEffector2D = kPlatformEffector2DFields.Keys();
const KeyTable KeyTables::kSurfaceEffector2D = kSurfaceEffector2DFields.Keys();

// Fills one joint from its JSON component. The three settings before the switch must come first,
// because the reading of the fields depends on them or builds on them.
void ReadJoint2DComponent(const json& component, const Place& place, int classID, Joint2DDescription& joint)
{
    // Set before any field is read, since the order check on the limits asks whether this is a
    // slider.
    joint.classID = classID;
    // Kept because the body checks run after the JSON has been read, and their faults still have
    // to name this component.
    joint.place = place;
    // The record's own default is the hinge's 0 to 359, which would be wrong as a slider's
    // translations. Setting it before reading also means that a slider giving one limit gets 0 for
    // the other.
    if (classID == kSlider2D)
        joint.limits = {0, 0};
    // Captures by reference, which holds because the callback is only used during the ReadFields
    // calls below.
    const auto own = [&](const std::string& key) { ReadJoint2DKey(component, place, key, joint); };
    switch (classID)
    {
        case kDistance2D: ReadFields(component, place, kDistanceJoint2DFields, joint, own); break;
        case kSpring2D: ReadFields(component, place, kSpringJoint2DFields, joint, own); break;
        case kHinge2D: ReadFields(component, place, kHingeJoint2DFields, joint, own); break;
        case kSlider2D: ReadFields(component, place, kSliderJoint2DFields, joint, own); break;
        // The wheel, and any class ID without a case above.
        default: ReadFields(component, place, kWheelJoint2DFields, joint, own);
    }
}

// Must run after every object of the scene has been read, since a joint may connect to an object
// listed after its own, and before writing, which relies on its result. Each check builds on the
// one before it and counts on a reported fault ending the check.
void CheckJoint2DBodies(const SceneDescription& scene)
{
    for (size_t object = 0; object < scene.objects.size(); ++object)
        for (const Joint2DDescription* each : FindComponents<Joint2DDescription>(scene.objects[object]))
        {
            const Joint2DDescription& joint = *each;
            // Comes before the test for an empty name, because a joint held to the world needs a
            // body of its own too.
            if (FindComponent<Rigidbody2DDescription>(scene.objects[object]) == nullptr)
                joint.place.Fail("a 2D joint needs a Rigidbody2D on its own game object");
            // An empty name means the world, so there is nothing to look up.
            if (joint.connectedBody.empty())
                continue;
            const size_t found = FindObjectNamed2D(scene, joint.connectedBody);
            // Has to precede the checks below, which use the result as an index into the objects.
            if (found == scene.objects.size())
                joint.place.FailField("connectedBody",
                                      "names '" + joint.connectedBody + "', which is no game object of the scene");
            // Compares indexes and not names. If two objects share a name, a joint on the second
            // that names it finds the first, and so passes this check.
            if (found == object)
                joint.place.FailField("connectedBody", "names the joint's own game object: a 2D joint cannot "
                                                       "connect a body to itself");
            if (FindComponent<Rigidbody2DDescription>(scene.objects[found]) == nullptr)
                joint.place.FailField("connectedBody", "names '" + joint.connectedBody + "', which has no Rigidbody2D");
        }
}

// Writes the fields in the order the engine stores them: the common joint fields first, then those
// of the kind. Moving a call or dropping an alignment shifts all data after it. The scene must
// have passed CheckJoint2DBodies.
void WriteJoint2DComponent(const Joint2DDescription& joint, const SceneDescription& scene, const SceneLayout& layout,
                           int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    // A path ID of 0 is the null pointer, which stands for the world. Otherwise the name is looked
    // up again and the layout gives the path ID of the first Rigidbody2D on that object; the
    // lookup is not tested here because the check has already found the object and its body.
    const int64_t connected = joint.connectedBody.empty()
                                  ? 0
                                  : layout.FirstComponent(FindObjectNamed2D(scene, joint.connectedBody), "Rigidbody2D");
    // Only the slider's layout carries version 2 among the joints. It describes the object as a
    // whole, so it is set before the first field.
    if (joint.classID == kSlider2D)
        out.Version(2);
    // File index 0 means the object lies in the same file.
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kJoint2DOwnerLinkFlags);
    // Stored as a byte flagged as a boolean, not through Bool as the other switches are. The
    // alignment after it pads the single byte, so that the next field starts on a four-byte
    // boundary.
    out.UInt8("m_Enabled", joint.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.Bool("m_CollideConnected", joint.collideConnected);
    out.Align();
    out.PPtr("Rigidbody2D", "m_ConnectedRigidBody", 0, connected);
    out.Vector2("m_Anchor", joint.anchor);
    out.Vector2("m_ConnectedAnchor", joint.connectedAnchor);
    switch (joint.classID)
    {
        // Four bytes of distance, one byte for the switch and three of padding make eight.
        case kDistance2D:
            out.Float("m_Distance", joint.distance);
            out.Bool("m_MaxDistanceOnly", joint.maxDistanceOnly);
            out.Align();
            break;
        // Floats only, so no alignment is needed.
        case kSpring2D:
            out.Float("m_Distance", joint.distance);
            out.Float("m_DampingRatio", joint.dampingRatio);
            out.Float("m_Frequency", joint.frequency);
            break;
        // The two switches are aligned separately because each is followed by floats; they cannot
        // share one padded word.
        case kHinge2D:
            out.Bool("m_UseMotor", joint.useMotor);
            out.Align();
            WriteMotor(out, joint.motor);
            out.Bool("m_UseLimits", joint.useLimits);
            out.Align();
            // The limits are stored as given, even when the lower one is the larger.
            out.Begin("JointAngleLimits2D", "m_AngleLimits");
            out.Float("m_LowerAngle", joint.limits.min);
            out.Float("m_UpperAngle", joint.limits.max);
            out.End();
            break;
        // Follows the hinge's sequence with the axis angle in front, and the limits go out under
        // their translation names.
        case kSlider2D:
            out.Float("m_Angle", joint.angle);
            out.Bool("m_UseMotor", joint.useMotor);
            out.Align();
            WriteMotor(out, joint.motor);
            out.Bool("m_UseLimits", joint.useLimits);
            out.Align();
            out.Begin("JointTranslationLimits2D", "m_TranslationLimits");
            out.Float("m_LowerTranslation", joint.limits.min);
            out.Float("m_UpperTranslation", joint.limits.max);
            out.End();
            break;
        // The wheel stores its suspension ahead of the motor and has no limits.
        default:
            out.Begin("JointSuspension2D", "m_Suspension");
            // Called between Begin and End, so this version belongs to the suspension record and
            // not to the joint.
            out.Version(2);
            out.Float("m_DampingRatio", joint.suspension.dampingRatio);
            out.Float("m_Frequency", joint.suspension.frequency);
            out.Float("m_Angle", joint.suspension.angle);
            out.End();
            out.Bool("m_UseMotor", joint.useMotor);
            out.Align();
            WriteMotor(out, joint.motor);
    }
}

// Fills one effector. No place is kept, unlike for a joint, because no later check reports faults
// on it.
void ReadEffector2DComponent(const json& component, const Place& place, int classID, Effector2DDescription& effector)
{
    effector.classID = classID;
    switch (classID)
    {
        case kArea2D: ReadFields(component, place, kAreaEffector2DFields, effector); break;
        case kPoint2D:
            // Replaces the record's default of 10 before reading, so a given "forceMagnitude"
            // still wins and a missing one leaves the effector pulling.
            effector.forceMagnitude = -10;
            ReadFields(component, place, kPointEffector2DFields, effector);
            break;
        case kPlatform2D: ReadFields(component, place, kPlatformEffector2DFields, effector); break;
        default: ReadFields(component, place, kSurfaceEffector2DFields, effector);
    }
}

// Writes the common head, then the fields of the kind in stored order. Reading has already limited
// the choices to 0, 1 or 2, so narrowing them to a byte loses nothing.
void WriteEffector2DComponent(const Effector2DDescription& effector, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kJoint2DOwnerLinkFlags);
    out.UInt8("m_Enabled", effector.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    // The mask is a record of its own with its own version, wrapping a single 32-bit value. With
    // the default mask, the bits written are 4294967295.
    out.Begin("BitField", "m_ColliderMask");
    out.Version(2);
    out.UInt("m_Bits", effector.colliderMask, kMetaBitField | kMetaInnerField);
    out.End();
    switch (effector.classID)
    {
        case kArea2D:
            out.Float("m_ForceDirection", effector.forceDirection);
            out.Float("m_ForceMagnitude", effector.forceMagnitude);
            out.Float("m_ForceVariation", effector.forceVariation);
            out.Float("m_Drag", effector.drag);
            out.Float("m_AngularDrag", effector.angularDrag);
            out.UInt8("m_ForceTarget", uint8_t(effector.forceTarget));
            out.Align();
            break;
        // The three choice bytes follow one another without padding and are aligned once at the
        // end: five floats and three bytes are 23 bytes, padded to 24.
        case kPoint2D:
            out.Float("m_ForceMagnitude", effector.forceMagnitude);
            out.Float("m_ForceVariation", effector.forceVariation);
            out.Float("m_DistanceScale", effector.distanceScale);
            out.Float("m_Drag", effector.drag);
            out.Float("m_AngularDrag", effector.angularDrag);
            out.UInt8("m_ForceSource", uint8_t(effector.forceSource));
            out.UInt8("m_ForceTarget", uint8_t(effector.forceTarget));
            out.UInt8("m_ForceMode", uint8_t(effector.forceMode));
            out.Align();
            break;
        // The three switches share one padded word, so the alignment comes after the last of them
        // and before the float.
        case kPlatform2D:
            out.Bool("m_OneWay", effector.oneWay);
            out.Bool("m_SideFriction", effector.sideFriction);
            out.Bool("m_SideBounce", effector.sideBounce);
            out.Align();
            out.Float("m_SideAngleVariance", effector.sideAngleVariance);
            break;
        // The surface effector: two floats, which need no alignment.
        default: out.Float("m_Speed", effector.speed); out.Float("m_SpeedVariation", effector.speedVariation);
    }
}
