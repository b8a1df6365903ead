/*
 * Turns the 2D physics parts of a game description from JSON into plain records, and those records
 * into the player's stored layout. Field tables give each key its help text and, for most, its
 * target member and range; ReadFields works through them, and a callback handles OwnField rows
 * that need a rule of their own. Materials are named by path in the description and become path
 * IDs when written, derived from their position in game.physicsMaterials2D. That list must be
 * filled before a path is checked against it and keep its order until the last reference is
 * written.
 */
#include "Tools/GameBuilder/Physics2DWriters.h"
#include <algorithm>

#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/PhysicsWriters.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// The flags of the link from a component to its game object, used for m_GameObject of the 2D body.
constexpr uint32_t kBody2DOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
// The lower bound keeps the solver's tuning values and a body's mass above zero. Where zero is
// allowed, as for drags, friction and bounciness, the row passes 0 instead, and gravityScale uses
// the maximum with both signs.
constexpr double kTuning2DMinimum = 0.0001, kTuning2DMaximum = 1000000;
constexpr double kSurface2DMaximum = 100000;

using Settings2D = Physics2DSettingsDescription;
// A MemberField row carries the member it fills and, for numbers, the range allowed. The two
// OwnField rows have no member because one is looked up among the materials and the other is
// folded into a bit matrix. minPenetrationForPenalty is the one tuning value capped at 1 instead
// of kTuning2DMaximum.
constexpr FieldTable kPhysics2DFields(
    "physics2D", "\"physics2D\" of the game",
    {
        MemberField("gravity", "[x, y]", "gravity in units per second squared", &Settings2D::gravity),
        OwnField<Settings2D>("defaultMaterial", "string", "the 2D physics material colliders use when they name none"),
        MemberField("velocityIterations", "integer", "velocity passes of the solver per step",
                    &Settings2D::velocityIterations, 1, 1000),
        MemberField("positionIterations", "integer", "position passes of the solver per step",
                    &Settings2D::positionIterations, 1, 1000),
        MemberField("velocityThreshold", "number", "contacts closing slower do not bounce",
                    &Settings2D::velocityThreshold, kTuning2DMinimum, kTuning2DMaximum),
        MemberField("maxLinearCorrection", "number", "largest position correction of a step",
                    &Settings2D::maxLinearCorrection, kTuning2DMinimum, kTuning2DMaximum),
        MemberField("maxAngularCorrection", "number", "largest angle correction of a step, in degrees",
                    &Settings2D::maxAngularCorrection, kTuning2DMinimum, kTuning2DMaximum),
        MemberField("maxTranslationSpeed", "number", "largest move of a body in a step",
                    &Settings2D::maxTranslationSpeed, kTuning2DMinimum, kTuning2DMaximum),
        MemberField("maxRotationSpeed", "number", "largest turn of a body in a step, in degrees",
                    &Settings2D::maxRotationSpeed, kTuning2DMinimum, kTuning2DMaximum),
        MemberField("minPenetrationForPenalty", "number", "skin around polygon and edge shapes (at most 1)",
                    &Settings2D::minPenetrationForPenalty, kTuning2DMinimum, 1),
        MemberField("baumgarteScale", "number", "how fast overlaps are resolved", &Settings2D::baumgarteScale,
                    kTuning2DMinimum, kTuning2DMaximum),
        MemberField("baumgarteTimeOfImpactScale", "number", "how fast overlaps are resolved at impacts",
                    &Settings2D::baumgarteTimeOfImpactScale, kTuning2DMinimum, kTuning2DMaximum),
        MemberField("timeToSleep", "number", "seconds a body rests before it sleeps", &Settings2D::timeToSleep,
                    kTuning2DMinimum, kTuning2DMaximum),
        MemberField("linearSleepTolerance", "number", "bodies slower than this may sleep",
                    &Settings2D::linearSleepTolerance, kTuning2DMinimum, kTuning2DMaximum),
        MemberField("angularSleepTolerance", "number", "bodies turning slower (degrees a second) may sleep",
                    &Settings2D::angularSleepTolerance, kTuning2DMinimum, kTuning2DMaximum),
        MemberField("raycastsHitTriggers", "boolean", "queries hit triggers", &Settings2D::raycastsHitTriggers),
        MemberField("raycastsStartInColliders", "boolean", "queries starting inside a collider hit it",
                    &Settings2D::raycastsStartInColliders),
        MemberField("changeStopsCallbacks", "boolean", "a collider changed in a message gets no more of the pair's",
                    &Settings2D::changeStopsCallbacks),
        OwnField<Settings2D>("ignoreLayerCollisions", "array of [a, b]", "layer pairs that do not collide"),
    });

using Material2D = PhysicsMaterial2DAssetDescription;
// The path is an OwnField because the reader needs it before the other rows, to name the material
// in their faults. Bounciness may go above 1 here, while the 3D material's stops at 1.
constexpr FieldTable kPhysicsMaterial2DFields(
    "2D physics material", "an entry of \"physicsMaterials2D\"",
    {
        OwnField<Material2D>("path", "resource path", "the name colliders and scripts use"),
        MemberField("friction", "number", "friction of the surface", &Material2D::friction, 0, kSurface2DMaximum),
        MemberField("bounciness", "number", "how much of the closing speed a contact gives back",
                    &Material2D::bounciness, 0, kSurface2DMaximum),
    });

using Body2D = Rigidbody2DDescription;
// The numbers are stored as they stand: WriteRigidbody2DComponent writes the chosen value as a
// byte, so "extrapolate" ends as 2 in m_Interpolate. Renumbering a choice in these three lists
// changes the stored data.
constexpr FieldChoice kBody2DInterpolations[] = {{"none", 0}, {"interpolate", 1}, {"extrapolate", 2}};
constexpr FieldChoice kBody2DSleepModes[] = {{"neverSleep", 0}, {"startAwake", 1}, {"startAsleep", 2}};
constexpr FieldChoice kBody2DCollisionDetections[] = {{"discrete", 0}, {"continuous", 1}};
// The defaults live in Rigidbody2DDescription's initialisers, not in this table. The JSON key and
// the member can differ in name, as "drag" fills linearDrag. A negative gravityScale is accepted
// and makes the body rise under downward gravity.
constexpr FieldTable kRigidbody2DFields(
    "Rigidbody2D component", "\"type\": \"Rigidbody2D\"",
    {
        OwnField<Body2D>("type", "string", "\"Rigidbody2D\""),
        MemberField("mass", "number", "mass", &Body2D::mass, kTuning2DMinimum, kTuning2DMaximum),
        MemberField("drag", "number", "linear drag", &Body2D::linearDrag, 0, kTuning2DMaximum),
        MemberField("angularDrag", "number", "angular drag", &Body2D::angularDrag, 0, kTuning2DMaximum),
        MemberField("gravityScale", "number", "how much of the 2D gravity pulls it", &Body2D::gravityScale,
                    -kTuning2DMaximum, kTuning2DMaximum),
        MemberField("fixedAngle", "boolean", "never turns", &Body2D::fixedAngle),
        MemberField("isKinematic", "boolean", "moved by scripts only", &Body2D::isKinematic),
        ChoiceField("interpolation", "one of \"none\", \"interpolate\", \"extrapolate\"",
                    "smoothing of the drawn pose between physics steps", &Body2D::interpolation, kBody2DInterpolations),
        ChoiceField("sleepMode", "one of \"neverSleep\", \"startAwake\", \"startAsleep\"", "when it may sleep",
                    &Body2D::sleepMode, kBody2DSleepModes),
        ChoiceField("collisionDetection", "one of \"discrete\", \"continuous\"",
                    "collision detection against fast movement", &Body2D::collisionDetection,
                    kBody2DCollisionDetections),
    });

// Keeps the materials' order, so a position in the result is also an index into
// game.physicsMaterials2D. WritePhysicsMaterial2DReference depends on this: sorting or filtering
// here would point references at the wrong material.
std::vector<std::string> Material2DPaths(const GameDescription& game)
{
    std::vector<std::string> paths;
    for (const PhysicsMaterial2DAssetDescription& material : game.physicsMaterials2D)
        paths.push_back(material.path);
    return paths;
}
} // namespace

// These members of KeyTables cannot be defined inside the unnamed namespace, which does not
// enclose their declaration. Each list is taken from the table its reader uses, so a new row
// reaches both at once.
const KeyTable KeyTables::kPhysics2D = kPhysics2DFields.Keys();
const KeyTable KeyTables::kPhysicsMaterial2D = kPhysicsMaterial2DFields.Keys();
const KeyTable KeyTables::kRigidbody2D = kRigidbody2DFields.Keys();

// The materials must have been read into the game before this runs, since the default material's
// path is checked against them. The layer matrix starts with all bits set, so every pair of layers
// collides until it is listed as ignored.
void ReadPhysics2DSettings(const json& given, GameDescription& game)
{
    const Place place("'physics2D'");
    RequireObject(given, Place(), "'physics2D'");
    Settings2D& settings = game.physics2D;
    // With two OwnField rows in the table, a key other than defaultMaterial is taken for
    // ignoreLayerCollisions. A third such row needs its own branch here.
    ReadFields(given, place, kPhysics2DFields, settings, [&](const std::string& key) {
        if (key == "defaultMaterial")
        {
            settings.defaultMaterial = ReadString(given, "defaultMaterial", place, false);
            CheckPhysicsMaterial2DPath(game, settings.defaultMaterial, place, "defaultMaterial");
        }
        else
            ReadIgnoredLayerPairs(given, "ignoreLayerCollisions", place, settings.layerCollisionMatrix);
    });
}

// Appends to the game's list in the order of the JSON array; that position later decides each
// material's path ID.
void ReadPhysicsMaterial2DAssets(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("physicsMaterials2D", "must be an array of 2D physics materials");
    for (const json& entry : given)
    {
        // One material is appended per entry, so the size plus one is the entry's number counted
        // from 1: with two already read, the next is "2D physics material #3".
        const std::string number = "2D physics material #" + std::to_string(game.physicsMaterials2D.size() + 1);
        const Place numbered(number);
        RequireObject(entry, numbered, "every entry of 'physicsMaterials2D'");
        Material2D material;
        // Read ahead of the table's rows, so that a fault in friction or bounciness can give the
        // path as well as the number. Faults in the path itself have the number alone.
        material.path = ReadString(entry, "path", numbered, true);
        CheckResourcePath(game, material.path, "2D physics material", numbered);
        ReadFields(entry, Place(number + " ('" + material.path + "')"), kPhysicsMaterial2DFields, material);
        game.physicsMaterials2D.push_back(material);
    }
}

// Writes one object per material under the path ID made from its index. References use the same
// function with the same index, which is what makes the two meet.
void WritePhysicsMaterial2DAssets(const GameDescription& game, SerializedFileWriter& file)
{
    for (size_t i = 0; i < game.physicsMaterials2D.size(); ++i)
    {
        const Material2D& material = game.physicsMaterials2D[i];
        ObjectDataBuilder out("PhysicsMaterial2D");
        out.String("m_Name", ResourceAssetName(material.path), kMetaInnerField);
        out.Float("friction", material.friction, kMetaStoredHint);
        out.Float("bounciness", material.bounciness, kMetaStoredHint);
        AddBuiltObject(file, PhysicsMaterial2DAssetPathID(game, i), kClassIDPhysicsMaterial2D, out,
                       kClassIDPhysicsMaterial2D);
    }
}

// The order of the calls is the stored order, so a field moved here no longer matches the layout
// the player reads. The ranges were checked on reading and are not checked again.
void WritePhysics2DSettings(const GameDescription& game, int32_t resourcesFileIndex, ObjectDataBuilder& out)
{
    const Settings2D& settings = game.physics2D;
    out.Vector2("m_Gravity", settings.gravity);
    WritePhysicsMaterial2DReference(game, settings.defaultMaterial, resourcesFileIndex, "m_DefaultMaterial", out);
    out.Int("m_VelocityIterations", settings.velocityIterations);
    out.Int("m_PositionIterations", settings.positionIterations);
    out.Float("m_VelocityThreshold", settings.velocityThreshold);
    out.Float("m_MaxLinearCorrection", settings.maxLinearCorrection);
    out.Float("m_MaxAngularCorrection", settings.maxAngularCorrection);
    out.Float("m_MaxTranslationSpeed", settings.maxTranslationSpeed);
    out.Float("m_MaxRotationSpeed", settings.maxRotationSpeed);
    out.Float("m_MinPenetrationForPenalty", settings.minPenetrationForPenalty);
    out.Float("m_BaumgarteScale", settings.baumgarteScale);
    out.Float("m_BaumgarteTimeOfImpactScale", settings.baumgarteTimeOfImpactScale);
    out.Float("m_TimeToSleep", settings.timeToSleep);
    out.Float("m_LinearSleepTolerance", settings.linearSleepTolerance);
    out.Float("m_AngularSleepTolerance", settings.angularSleepTolerance);
    out.Bool("m_RaycastsHitTriggers", settings.raycastsHitTriggers);
    out.Bool("m_RaycastsStartInColliders", settings.raycastsStartInColliders);
    out.Bool("m_ChangeStopsCallbacks", settings.changeStopsCallbacks);
    // Closes the run of three flags before the wider values of the matrix.
    out.Align();
    out.Array(
        "vector", "m_LayerCollisionMatrix", settings.layerCollisionMatrix.size(),
        [&](size_t i) {
            // One 32-bit mask per layer, in which a cleared bit stands for an ignored layer. An
            // index past the 32 rows yields 0 instead of reading beyond the array.
            out.UInt("data", i < settings.layerCollisionMatrix.size() ? settings.layerCollisionMatrix[i] : 0);
        },
        1);
}

// Looks only at the materials already in the game, so it has to run after they are read. An empty
// path means no material and passes.
void CheckPhysicsMaterial2DPath(const GameDescription& game, const std::string& path, const Place& place,
                                const char* key)
{
    const std::vector<std::string> paths = Material2DPaths(game);
    if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end())
        place.FailField(key, "names '" + path + "', which is not the path of one of the game's 2D physics materials" +
                                 DidYouMean(path, paths));
}

// Gives a null reference, file index 0 and path ID 0, for an empty path and also for one that is
// not found. Nothing is reported here, so a mistyped name has to be caught earlier by
// CheckPhysicsMaterial2DPath.
void WritePhysicsMaterial2DReference(const GameDescription& game, const std::string& path, int32_t resourcesFileIndex,
                                     const char* name, ObjectDataBuilder& out)
{
    const std::vector<std::string> paths = Material2DPaths(game);
    const auto material = std::find(paths.begin(), paths.end(), path);
    // The distance from the start of the list is the material's index: with paths A, B and C, the
    // path B gives 1, and the reference gets the path ID of material 1.
    if (path.empty() || material == paths.end())
        out.PPtr("PhysicsMaterial2D", name, 0, 0);
    else
        out.PPtr("PhysicsMaterial2D", name, resourcesFileIndex,
                 PhysicsMaterial2DAssetPathID(game, size_t(material - paths.begin())));
}

// No callback is passed: "type" is the table's only OwnField row, and the record has no member for
// it.
void ReadRigidbody2DComponent(const json& component, const Place& place, Rigidbody2DDescription& body)
{
    ReadFields(component, place, kRigidbody2DFields, body);
}

// Writes the fields in stored order, the link to the owning game object first. That link has file
// index 0, as the object lies in the same file as the body.
void WriteRigidbody2DComponent(const Rigidbody2DDescription& body, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kBody2DOwnerLinkFlags);
    out.Float("m_Mass", body.mass);
    out.Float("m_LinearDrag", body.linearDrag);
    out.Float("m_AngularDrag", body.angularDrag);
    out.Float("m_GravityScale", body.gravityScale);
    // The two flags and the three byte-sized choices form one run, closed by the single Align at
    // the end. An Align between them would shift the bytes that follow.
    out.Bool("m_FixedAngle", body.fixedAngle);
    out.Bool("m_IsKinematic", body.isKinematic);
    out.UInt8("m_Interpolate", body.interpolation);
    out.UInt8("m_SleepingMode", body.sleepMode);
    out.UInt8("m_CollisionDetection", body.collisionDetection);
    out.Align();
}
