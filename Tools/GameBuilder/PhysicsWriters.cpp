/*
 * Reads the 3D physics settings, physic materials, rigidbodies, colliders, constant forces and
 * character controllers of a game description, and writes each in the player's stored layout.
 * Components go through field tables with ReadFields, where a callback applies the rules a plain
 * range cannot express; the settings, the materials and the nested friction curves are read by
 * hand against key lists near the end. Readers check material paths against game.physicMaterials,
 * so that list must be filled first. Writers turn the same paths into path IDs by list position
 * and trust the values the readers checked.
 */
#include "Tools/GameBuilder/PhysicsWriters.h"
#include <iterator>

#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/RendererWriters.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// The flags of the link from a component to its game object, shared by the component writers
// below.
constexpr uint32_t kPhysicsOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

// Serves both frictionCombine and bounceCombine, so a name has the same number in either. The
// number is stored unchanged: "multiply" is written as 2 and "maximum" as 3.
int32_t ReadCombineMode(const json& given, const char* key, const Place& place)
{
    // Stored in the kit's numbering, which orders minimum before multiply.
    return ReadNamedChoice(given, key, place, 0, {{"average", 0}, {"minimum", 1}, {"multiply", 2}, {"maximum", 3}});
}

// Gathers the paths only for the suggestion in FindPhysicMaterial's fault message.
std::vector<std::string> PhysicMaterialPaths(const GameDescription& game)
{
    std::vector<std::string> paths;
    for (const PhysicMaterialAssetDescription& material : game.physicMaterials)
        paths.push_back(material.path);
    return paths;
}

// The index of the physic material at the path, or a fault naming the field.
size_t FindPhysicMaterial(const GameDescription& game, const std::string& path, const Place& place, const char* key)
{
    // The comparison is exact, so a difference in case counts as another path. Callers test for an
    // empty path first, because here it would be reported as an unknown material.
    for (size_t i = 0; i < game.physicMaterials.size(); ++i)
        if (game.physicMaterials[i].path == path)
            return i;
    place.FailField(key, "names '" + path + "', which is not the path of one of the game's physic materials" +
                             DidYouMean(path, PhysicMaterialPaths(game)));
    // Gives the function a value on every path; it is not a found index. Callers use this function
    // as a check and ignore what it returns.
    return 0;
}

// Writes a reference to the material at the path, or a null one (file index 0, path ID 0) when the
// path is empty or unknown. It raises no fault, so readers must have checked the path with
// FindPhysicMaterial.
void WriteMaterialReference(const GameDescription& game, const std::string& path, int32_t resourcesFileIndex,
                            const char* name, ObjectDataBuilder& out)
{
    // The position in the list gives the path ID, as in WritePhysicMaterialAssets. The list must
    // not be reordered between writing the materials and writing the references to them.
    for (size_t i = 0; i < game.physicMaterials.size(); ++i)
        if (!path.empty() && game.physicMaterials[i].path == path)
            return out.PPtr("PhysicMaterial", name, resourcesFileIndex, PhysicMaterialAssetPathID(game, i),
                            kMetaStoredHint);
    out.PPtr("PhysicMaterial", name, 0, 0, kMetaStoredHint);
}
} // namespace

// Run this after ReadPhysicMaterialAssets: the default material is looked up among the materials
// already in the game. Most numbers pass the record's current value as the fallback, so the
// defaults stay in PhysicsSettingsDescription.
void ReadPhysicsSettings(const json& given, GameDescription& game)
{
    const Place place("'physics'");
    RequireObject(given, Place(), "'physics'");
    CheckKeys(given, place, KeyTables::kPhysics);
    PhysicsSettingsDescription& physics = game.physics;
    if (const json* gravity = Find(given, "gravity"))
        ReadNumbers(*gravity, "gravity", place, physics.gravity, 3);
    physics.defaultMaterial = ReadString(given, "defaultMaterial", place, false);
    if (!physics.defaultMaterial.empty())
        FindPhysicMaterial(game, physics.defaultMaterial, place, "defaultMaterial");
    physics.bounceThreshold = ReadFloat(given, "bounceThreshold", place, physics.bounceThreshold, 0, 1e9);
    physics.sleepThreshold = ReadFloat(given, "sleepThreshold", place, physics.sleepThreshold, 0, 1e9);
    // The minimum is just above zero, so an offset of 0 is refused, while the two thresholds above
    // accept 0.
    physics.defaultContactOffset =
        ReadFloat(given, "defaultContactOffset", place, physics.defaultContactOffset, 1e-6, 1e9);
    physics.solverIterationCount =
        int32_t(ReadInteger(given, "solverIterationCount", place, physics.solverIterationCount, 1, 100));
    physics.raycastsHitTriggers = ReadBool(given, "raycastsHitTriggers", place, true);
    physics.enableAdaptiveForce = ReadBool(given, "enableAdaptiveForce", place, false);
    ReadIgnoredLayerPairs(given, "ignoreLayerCollisions", place, physics.layerCollisionMatrix);
}

// Clears bits in a matrix the caller has filled, and leaves it as it is when the key is absent. It
// is shared by the 3D and 2D settings, whose matrices have the same shape: one 32-bit mask per
// layer.
void ReadIgnoredLayerPairs(const json& given, const char* key, const Place& place, std::array<uint32_t, 32>& matrix)
{
    const json* pairs = Find(given, key);
    if (pairs == nullptr)
        return;
    if (!pairs->is_array())
        place.FailField(key, "must be an array of [layer, layer] pairs");
    for (const json& pair : *pairs)
    {
        float layers[2];
        ReadNumbers(pair, key, place, layers, 2);
        // The range is tested before the conversion to int, so the cast sees only values from 0 to
        // 31. The cast then exposes fractions: 8.5 becomes 8, which differs from 8.5 and is
        // refused. The shifts and indexes below rely on both tests.
        for (float layer : layers)
            if (layer < 0 || layer > 31 || layer != float(int(layer)))
                place.FailField(key, "must name layers 0 to 31");
        const int a = int(layers[0]), b = int(layers[1]);
        // Both directions are cleared to keep the matrix symmetric. For [8, 9], row 8 loses bit 9
        // and goes from 0xFFFFFFFF to 0xFFFFFDFF, and row 9 loses bit 8 and becomes 0xFFFFFEFF. A
        // pair such as [8, 8] clears one bit and stops the layer colliding with itself; a repeated
        // pair changes nothing more.
        matrix[a] &= ~(1u << b);
        matrix[b] &= ~(1u << a);
    }
}

// Appends one record per array entry, in array order. Components and settings that name a material
// can be read only after this.
void ReadPhysicMaterialAssets(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("physicMaterials", "must be an array of physic materials");
    for (const json& entry : given)
    {
        // Counts from 1: with no material read yet, the first entry is "physic material #1".
        const std::string number = "physic material #" + std::to_string(game.physicMaterials.size() + 1);
        const Place numbered(number);
        RequireObject(entry, numbered, "every entry of 'physicMaterials'");
        CheckKeys(entry, numbered, KeyTables::kPhysicMaterial);
        PhysicMaterialAssetDescription material;
        material.path = ReadString(entry, "path", numbered, true);
        CheckResourcePath(game, material.path, "physic material", numbered);
        // From here on faults give the path beside the number, which was not possible until the
        // path had been read and checked.
        const Place place(number + " ('" + material.path + "')");
        material.dynamicFriction = ReadFloat(entry, "dynamicFriction", place, material.dynamicFriction, 0, 1e9);
        material.staticFriction = ReadFloat(entry, "staticFriction", place, material.staticFriction, 0, 1e9);
        // Limited to 1, unlike the frictions, which may go up to 1e9.
        material.bounciness = ReadFloat(entry, "bounciness", place, material.bounciness, 0, 1);
        material.frictionCombine = ReadCombineMode(entry, "frictionCombine", place);
        material.bounceCombine = ReadCombineMode(entry, "bounceCombine", place);
        // Appended last, so CheckResourcePath above is given a game that does not yet hold this
        // material.
        game.physicMaterials.push_back(material);
    }
}

// Writes one object per material, with the file name part of the layout coming from its path and
// the path ID from its index.
void WritePhysicMaterialAssets(const GameDescription& game, SerializedFileWriter& file)
{
    for (size_t i = 0; i < game.physicMaterials.size(); ++i)
    {
        const PhysicMaterialAssetDescription& material = game.physicMaterials[i];
        ObjectDataBuilder out("PhysicMaterial");
        out.String("m_Name", ResourceAssetName(material.path), kMetaInnerField);
        out.Float("dynamicFriction", material.dynamicFriction, kMetaStoredHint);
        out.Float("staticFriction", material.staticFriction, kMetaStoredHint);
        out.Float("bounciness", material.bounciness, kMetaStoredHint);
        out.Int("frictionCombine", material.frictionCombine);
        out.Int("bounceCombine", material.bounceCombine);
        // The description has no settings for a second friction direction, but the stored layout
        // has the fields, so they are written as zeros. Leaving them out would shorten the object.
        const float none[3] = {0, 0, 0};
        out.Vector3("frictionDirection2", none);
        out.Float("dynamicFriction2", 0);
        out.Float("staticFriction2", 0);
        AddBuiltObject(file, PhysicMaterialAssetPathID(game, i), kClassIDPhysicMaterial, out, kClassIDPhysicMaterial);
    }
}

// The calls follow the stored order and must stay in it. resourcesFileIndex is used only when a
// default material is found; without one the reference is null.
void WritePhysicsManager(const GameDescription& game, int32_t resourcesFileIndex, ObjectDataBuilder& out)
{
    const PhysicsSettingsDescription& physics = game.physics;
    out.Vector3("m_Gravity", physics.gravity, kMetaStoredHint);
    WriteMaterialReference(game, physics.defaultMaterial, resourcesFileIndex, "m_DefaultMaterial", out);
    out.Float("m_BounceThreshold", physics.bounceThreshold, kMetaStoredHint);
    out.Float("m_SleepThreshold", physics.sleepThreshold);
    out.Float("m_DefaultContactOffset", physics.defaultContactOffset);
    out.Int("m_SolverIterationCount", physics.solverIterationCount);
    out.Bool("m_RaycastsHitTriggers", physics.raycastsHitTriggers);
    out.Bool("m_EnableAdaptiveForce", physics.enableAdaptiveForce);
    // Closes the two flags before the wider values of the matrix.
    out.Align();
    // Row i holds the layers that layer i collides with, one bit each. The test on the index makes
    // the callback give 0 past the last row instead of reading outside the array.
    out.Array("vector", "m_LayerCollisionMatrix", physics.layerCollisionMatrix.size(), [&](size_t i) {
        out.UInt("data", i < physics.layerCollisionMatrix.size() ? physics.layerCollisionMatrix[i] : 0);
    });
}

namespace
{
using Rigidbody = RigidbodyDescription;
// The value beside each name is stored without translation, as a byte for the interpolation and as
// an Int for the collision detection.
constexpr FieldChoice kInterpolations[] = {{"none", 0}, {"interpolate", 1}, {"extrapolate", 2}};
constexpr FieldChoice kCollisionDetections[] = {{"discrete", 0}, {"continuous", 1}, {"continuousDynamic", 2}};
// The mass has a minimum above zero, while both drags may be 0. "constraints" is an OwnField
// because its range alone does not describe the valid masks; ReadRigidbodyComponent adds the
// missing test.
constexpr FieldTable kRigidbodyFields(
    "Rigidbody component", "\"type\": \"Rigidbody\"",
    {
        OwnField<Rigidbody>("type", "string", "\"Rigidbody\""),
        MemberField("mass", "number", "mass", &Rigidbody::mass, 1e-7, 1e9),
        MemberField("drag", "number", "linear drag", &Rigidbody::drag, 0, 1e9),
        MemberField("angularDrag", "number", "angular drag", &Rigidbody::angularDrag, 0, 1e9),
        MemberField("useGravity", "boolean", "gravity applies", &Rigidbody::useGravity),
        MemberField("isKinematic", "boolean", "moved by scripts only", &Rigidbody::isKinematic),
        ChoiceField("interpolation", "one of \"none\", \"interpolate\", \"extrapolate\"",
                    "smoothing of the drawn pose between physics steps", &Rigidbody::interpolation, kInterpolations),
        OwnField<Rigidbody>("constraints", "integer", "frozen axes (bit mask)"),
        ChoiceField("collisionDetection", "one of \"discrete\", \"continuous\", \"continuousDynamic\"",
                    "collision detection against fast movement", &Rigidbody::collisionDetection, kCollisionDetections),
    });

using ConstantForce = ConstantForceDescription;
// The four vectors have no range and go straight into the record, so "type" is the one row without
// a member.
constexpr FieldTable kConstantForceFields(
    "ConstantForce component", "\"type\": \"ConstantForce\"",
    {
        OwnField<ConstantForce>("type", "string", "\"ConstantForce\""),
        MemberField("enabled", "boolean", "starts enabled", &ConstantForce::enabled),
        MemberField("force", "[x, y, z]", "world force", &ConstantForce::force),
        MemberField("relativeForce", "[x, y, z]", "local force", &ConstantForce::relativeForce),
        MemberField("torque", "[x, y, z]", "world torque", &ConstantForce::torque),
        MemberField("relativeTorque", "[x, y, z]", "local torque", &ConstantForce::relativeTorque),
    });

using Controller = CharacterControllerDescription;
// The OwnField rows carry rules beyond a range: isTrigger may only be false, the material must
// exist, and stepOffset is compared with the height. The height row stands before stepOffset
// because that comparison needs the height already read.
constexpr FieldTable kCharacterControllerFields(
    "CharacterController component", "\"type\": \"CharacterController\"",
    {
        OwnField<Controller>("type", "string", "\"CharacterController\""),
        MemberField("enabled", "boolean", "starts enabled", &Controller::enabled),
        OwnField<Controller>("isTrigger", "boolean", "a trigger, not a solid"),
        OwnField<Controller>("material", "string", "the physic material's path"),
        MemberField("height", "number", "capsule height", &Controller::height, 1e-5, 1e6),
        MemberField("radius", "number", "capsule radius", &Controller::radius, 1e-5, 1e6),
        MemberField("slopeLimit", "number", "steepest slope climbed, in degrees", &Controller::slopeLimit, 0, 180),
        OwnField<Controller>("stepOffset", "number", "highest step climbed"),
        MemberField("skinWidth", "number", "contact skin", &Controller::skinWidth, 1e-5, 1e6),
        MemberField("minMoveDistance", "number", "shortest move made", &Controller::minMoveDistance, 0, 1e6),
        MemberField("center", "[x, y, z]", "capsule centre", &Controller::center),
    });

using MeshCollider = MeshColliderDescription;
// isTrigger stands before material because the check of the two flags is made in the material's
// branch of the reader. "convex" has a row so that it is a known key, though that branch is what
// reads it.
constexpr FieldTable kMeshColliderFields(
    "MeshCollider component", "\"type\": \"MeshCollider\"",
    {
        OwnField<MeshCollider>("type", "string", "\"MeshCollider\""),
        MemberField("enabled", "boolean", "starts enabled", &MeshCollider::enabled),
        MemberField("isTrigger", "boolean", "a trigger, not a solid", &MeshCollider::isTrigger),
        OwnField<MeshCollider>("material", "string", "the physic material's path"),
        OwnField<MeshCollider>("convex", "boolean", "use the mesh's convex hull"),
        OwnField<MeshCollider>("mesh", "string", "the mesh's resource path"),
    });

// The three primitive colliders share their first rows; "size" and "material" are read by the
// reader ("size" holds each extent in its range).
using Collider = PrimitiveColliderDescription;
// Shared as constants so that the box, sphere and capsule tables accept the same keys with the
// same text and ranges. The radius row is used by the sphere and the capsule but not the box.
constexpr Field<Collider> kColliderEnabled = MemberField("enabled", "boolean", "starts enabled", &Collider::enabled);
constexpr Field<Collider> kColliderIsTrigger =
    MemberField("isTrigger", "boolean", "a trigger, not a solid", &Collider::isTrigger);
constexpr Field<Collider> kColliderMaterial = OwnField<Collider>("material", "string", "the physic material's path");
constexpr Field<Collider> kColliderCenter = MemberField("center", "[x, y, z]", "centre", &Collider::center);
constexpr Field<Collider> kColliderRadius = MemberField("radius", "number", "radius", &Collider::radius, 0, 1e6);
// The numbers are the axis indexes stored in m_Direction; the record's default of 1 is "y".
constexpr FieldChoice kColliderDirections[] = {{"x", 0}, {"y", 1}, {"z", 2}};

// "size" is an OwnField because each of its three extents has to be checked against the range,
// which the reader does after reading them.
constexpr FieldTable kBoxColliderFields("BoxCollider component", "\"type\": \"BoxCollider\"",
                                        {
                                            OwnField<Collider>("type", "string", "\"BoxCollider\""),
                                            kColliderEnabled,
                                            kColliderIsTrigger,
                                            kColliderMaterial,
                                            kColliderCenter,
                                            OwnField<Collider>("size", "[x, y, z]", "size"),
                                        });
constexpr FieldTable kSphereColliderFields("SphereCollider component", "\"type\": \"SphereCollider\"",
                                           {
                                               OwnField<Collider>("type", "string", "\"SphereCollider\""),
                                               kColliderEnabled,
                                               kColliderIsTrigger,
                                               kColliderMaterial,
                                               kColliderCenter,
                                               kColliderRadius,
                                           });
// The height may be smaller than twice the radius: each is checked against its own range only, and
// the two are not compared.
constexpr FieldTable kCapsuleColliderFields("CapsuleCollider component", "\"type\": \"CapsuleCollider\"",
                                            {
                                                OwnField<Collider>("type", "string", "\"CapsuleCollider\""),
                                                kColliderEnabled,
                                                kColliderIsTrigger,
                                                kColliderMaterial,
                                                kColliderCenter,
                                                kColliderRadius,
                                                MemberField("height", "number", "height", &Collider::height, 0, 1e6),
                                                ChoiceField("direction", "one of \"x\", \"y\", \"z\"",
                                                            "the axis it lies along", &Collider::direction,
                                                            kColliderDirections),
                                            });
} // namespace

// Defined outside the unnamed namespace, since KeyTables is declared outside it. The lists come
// from the field tables above, so the keys they describe follow the rows the readers use.
const KeyTable KeyTables::kRigidbody = kRigidbodyFields.Keys();
const KeyTable KeyTables::kConstantForce = kConstantForceFields.Keys();
const KeyTable KeyTables::kCharacterController = kCharacterControllerFields.Keys();
const KeyTable KeyTables::kMeshCollider = kMeshColliderFields.Keys();
const KeyTable KeyTables::kBoxCollider = kBoxColliderFields.Keys();
const KeyTable KeyTables::kSphereCollider = kSphereColliderFields.Keys();
const KeyTable KeyTables::kCapsuleCollider = kCapsuleColliderFields.Keys();

// Reads the plain rows through the table and the constraint mask in the callback, which checks it
// bit by bit where the range is not enough.
void ReadRigidbodyComponent(const json& component, const Place& place, RigidbodyDescription& body)
{
    // The callback ignores the key it is given, because "constraints" is the only OwnField row
    // besides "type". Another such row would need a test on the key.
    ReadFields(component, place, kRigidbodyFields, body, [&](const std::string&) {
        // 126 is 2 + 4 + 8 + 16 + 32 + 64, the sum of all six bits, so the range shuts out higher
        // bits. It still lets odd numbers through, which the next test refuses: 112 (16 + 32 + 64,
        // all rotations frozen) passes, and 5 (4 + 1) fails.
        body.constraints = int32_t(ReadInteger(component, "constraints", place, 0, 0, 126));
        if ((body.constraints & 1) != 0)
            place.FailField("constraints", "is a sum of 2, 4, 8 (frozen positions) and 16, 32, 64 (frozen rotations)");
    });
}

// Writes the version first, then the link to the owner and the settings in stored order.
void WriteRigidbodyComponent(const RigidbodyDescription& body, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.Version(2);
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kPhysicsOwnerLinkFlags);
    out.Float("m_Mass", body.mass, kMetaStoredHint);
    out.Float("m_Drag", body.drag, kMetaStoredHint);
    out.Float("m_AngularDrag", body.angularDrag, kMetaStoredHint);
    out.Bool("m_UseGravity", body.useGravity, kMetaStoredHint);
    out.Bool("m_IsKinematic", body.isKinematic);
    out.UInt8("m_Interpolate", body.interpolation);
    // Ends the run of two flags and one byte, so that the Int after it starts aligned.
    out.Align();
    out.Int("m_Constraints", body.constraints, 0x400001u);
    out.Int("m_CollisionDetection", body.collisionDetection);
}

// Reads a box (0), sphere (1) or capsule (2), with the kind chosen by the caller. All three share
// one record, so the members of the other kinds keep their defaults and are not written.
void ReadPrimitiveColliderComponent(const json& component, const Place& place, const GameDescription& game, int kind,
                                    PrimitiveColliderDescription& collider)
{
    collider.kind = kind;
    // A generic lambda, so that one set of rules serves the three tables whatever their types. The
    // branch after "material" does nothing when the component has no size.
    const auto read = [&](const auto& table) {
        ReadFields(component, place, table, collider, [&](const std::string& key) {
            if (key == "material")
            {
                collider.material = ReadString(component, "material", place, false);
                if (!collider.material.empty())
                    FindPhysicMaterial(game, collider.material, place, "material");
            }
            else if (const json* size = Find(component, "size"))
            {
                ReadNumbers(*size, "size", place, collider.size, 3);
                // ReadNumbers is given no range, so each extent is checked here. Zero is allowed,
                // which permits a flat box; a negative extent is refused.
                for (float extent : collider.size)
                    if (extent < 0 || extent > 1e6f)
                        place.FailField("size", "must hold numbers from 0 to 1000000");
            }
        });
    };
    switch (kind)
    {
        case 0: read(kBoxColliderFields); break;
        case 1: read(kSphereColliderFields); break;
        default: read(kCapsuleColliderFields);
    }
}

// The common part comes first and is the same for the three kinds: owner, material and flags. The
// shape's own fields follow, with the centre last in each.
void WritePrimitiveColliderComponent(const GameDescription& game, const PrimitiveColliderDescription& collider,
                                     int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    // The capsule is stored as version 1, the box and the sphere as version 2. A new kind needs
    // its own case here and in the switch, as it would otherwise get the capsule's fields under
    // version 2.
    out.Version(collider.kind == 2 ? 1 : 2);
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kPhysicsOwnerLinkFlags);
    WriteMaterialReference(game, collider.material, resourcesFileIndex, "m_Material", out);
    out.Bool("m_IsTrigger", collider.isTrigger, kMetaStoredHint);
    out.Bool("m_Enabled", collider.enabled, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    switch (collider.kind)
    {
        case 0:
            out.Vector3("m_Size", collider.size, kMetaStoredHint);
            out.Vector3("m_Center", collider.center);
            break;
        case 1:
            out.Float("m_Radius", collider.radius, kMetaStoredHint);
            out.Vector3("m_Center", collider.center);
            break;
        default:
            out.Float("m_Radius", collider.radius, kMetaStoredHint);
            out.Float("m_Height", collider.height, kMetaStoredHint);
            out.Int("m_Direction", collider.direction);
            out.Vector3("m_Center", collider.center);
    }
}

// Resolves the mesh name while reading, so the record holds what the writer needs: whether the
// mesh is built in, and its path ID.
void ReadMeshColliderComponent(const json& component, const Place& place, const GameDescription& game,
                               MeshColliderDescription& collider)
{
    // The convex flag is read before the material, as a trigger needs it.
    ReadFields(component, place, kMeshColliderFields, collider, [&](const std::string& key) {
        // The trigger check sits in this branch and uses isTrigger, whose row comes earlier in the
        // table. With "isTrigger": true and no "convex", convex is false and the fault is raised;
        // with both true the component passes.
        if (key == "material")
        {
            collider.convex = ReadBool(component, "convex", place, false);
            if (collider.isTrigger && !collider.convex)
                place.FailField("isTrigger", "only a convex mesh collider can be a trigger (set \"convex\": true)");
            collider.material = ReadString(component, "material", place, false);
            if (!collider.material.empty())
                FindPhysicMaterial(game, collider.material, place, "material");
        }
        else if (key == "mesh")
        {
            // A temporary mesh filter record carries the name, because ResolveMeshReference takes
            // one. This way a collider's mesh is resolved by the same function as a mesh filter's.
            MeshFilterDescription mesh;
            mesh.mesh = ReadString(component, "mesh", place, false);
            collider.mesh = mesh.mesh;
            const StoredMeshReference target = ResolveMeshReference(game, mesh, place);
            collider.meshBuiltin = target.builtin;
            collider.meshPathID = target.pathID;
        }
    });
}

// meshFileIndex must be the index of the file the collider's mesh lies in; the caller picks it,
// and this function does not look at meshBuiltin.
void WriteMeshColliderComponent(const GameDescription& game, const MeshColliderDescription& collider,
                                int32_t resourcesFileIndex, int32_t meshFileIndex, int64_t gameObjectPathID,
                                ObjectDataBuilder& out)
{
    out.Version(2);
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kPhysicsOwnerLinkFlags);
    WriteMaterialReference(game, collider.material, resourcesFileIndex, "m_Material", out);
    out.Bool("m_IsTrigger", collider.isTrigger, kMetaStoredHint);
    out.Bool("m_Enabled", collider.enabled, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    // The convex flag has its own Align and does not share the one above. Joining the three flags
    // in one run would change the size of the record and move m_Mesh.
    out.Bool("m_Convex", collider.convex);
    out.Align();
    // A path ID of 0 means no mesh, and then the file index is forced to 0 too, so the reference
    // is fully null whatever index was passed in.
    out.PPtr("Mesh", "m_Mesh", collider.meshPathID != 0 ? meshFileIndex : 0, collider.meshPathID);
}

// Needs no callback, as no row has a rule beyond its type.
void ReadConstantForceComponent(const json& component, const Place& place, ConstantForceDescription& push)
{
    ReadFields(component, place, kConstantForceFields, push);
}

// Stores the enabled flag ahead of the vectors and aligns after it, since a lone byte would leave
// them misaligned.
void WriteConstantForceComponent(const ConstantForceDescription& push, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kPhysicsOwnerLinkFlags);
    out.UInt8("m_Enabled", push.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.Vector3("m_Force", push.force);
    out.Vector3("m_RelativeForce", push.relativeForce);
    out.Vector3("m_Torque", push.torque);
    out.Vector3("m_RelativeTorque", push.relativeTorque);
}

// Reads the capsule and movement settings, with the callback covering the trigger, the material
// and the step height.
void ReadCharacterControllerComponent(const json& component, const Place& place, const GameDescription& game,
                                      CharacterControllerDescription& controller)
{
    ReadFields(component, place, kCharacterControllerFields, controller, [&](const std::string& key) {
        if (key == "isTrigger")
        {
            // The key is accepted so that a description may state it, but only as false. Nothing
            // is kept in the record, and the writer stores a constant false.
            if (ReadBool(component, "isTrigger", place, false))
                place.FailField("isTrigger", "must be false: a character controller cannot be a trigger");
        }
        else if (key == "material")
        {
            controller.material = ReadString(component, "material", place, false);
            if (!controller.material.empty())
                FindPhysicMaterial(game, controller.material, place, "material");
        }
        else
        {
            // The branch for stepOffset, the remaining OwnField row with a rule. It compares with
            // controller.height, so the height must be in the record by now. With the default
            // height of 2, a step of 2 passes and 2.5 is refused.
            controller.stepOffset = ReadFloat(component, "stepOffset", place, controller.stepOffset, 0, 1e6);
            if (controller.stepOffset > controller.height)
                place.FailField("stepOffset", "must not be greater than the height");
        }
    });
}

// Starts like the primitive colliders, with owner, material and flags, and then adds the
// controller's own numbers in stored order.
void WriteCharacterControllerComponent(const GameDescription& game, const CharacterControllerDescription& controller,
                                       int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.Version(2);
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kPhysicsOwnerLinkFlags);
    WriteMaterialReference(game, controller.material, resourcesFileIndex, "m_Material", out);
    out.Bool("m_IsTrigger", false, kMetaStoredHint);
    out.Bool("m_Enabled", controller.enabled, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.Float("m_Height", controller.height, kMetaStoredHint);
    out.Float("m_Radius", controller.radius, kMetaStoredHint);
    out.Float("m_SlopeLimit", controller.slopeLimit, kMetaStoredHint);
    out.Float("m_StepOffset", controller.stepOffset, kMetaStoredHint);
    out.Float("m_SkinWidth", controller.skinWidth, kMetaStoredHint);
    out.Float("m_MinMoveDistance", controller.minMoveDistance);
    out.Vector3("m_Center", controller.center);
}

namespace
{
// Overwrites the five floats at curve, which must already hold the wheel's defaults: an absent
// object leaves them all, and an absent key leaves its own. The order is extremum slip and value,
// asymptote slip and value, stiffness.
void ReadFrictionCurve(const json& component, const char* key, const Place& place, float* curve)
{
    const json* given = Find(component, key);
    if (given == nullptr)
        return;
    RequireObject(*given, place, std::string("field '") + key + "'");
    const Place inside = place.Inside(std::string("field '") + key + "'");
    CheckKeys(*given, inside, KeyTables::kFrictionCurve);
    // The names are in the order of the array's slots, and WriteFrictionCurve uses the same slots.
    // Changing the order here alone would store values under the wrong names.
    const char* names[5] = {"extremumSlip", "extremumValue", "asymptoteSlip", "asymptoteValue", "stiffness"};
    for (int i = 0; i < 5; ++i)
        curve[i] = ReadFloat(*given, names[i], inside, curve[i], 0, 1e9);
    // Checked after all five are read, so defaults count as well. For the forward curve, whose
    // defaults are 0.4 and 0.8, giving only "extremumSlip": 1 fails because 0.8 is below 1, and
    // the asymptote has to be raised too. Equal slips pass.
    if (curve[2] < curve[0])
        inside.FailField("asymptoteSlip", "must not be below \"extremumSlip\"");
}

// Writes the curve as a nested structure; Begin and End must stay paired, or the fields after it
// would fall inside the curve.
void WriteFrictionCurve(ObjectDataBuilder& out, const char* name, const float* curve)
{
    out.Begin("WheelFrictionCurve", name);
    out.Float("m_ExtremumSlip", curve[0]);
    out.Float("m_ExtremumValue", curve[1]);
    out.Float("m_AsymptoteSlip", curve[2]);
    out.Float("m_AsymptoteValue", curve[3]);
    out.Float("m_Stiffness", curve[4]);
    out.End();
}

using WheelRecord = WheelColliderDescription;
// The spring and the two curves are objects with keys of their own, so they are OwnField rows and
// the reader opens them itself. The radius and the mass must be above zero; the travel and the
// damping may be 0.
constexpr FieldTable kWheelColliderFields(
    "WheelCollider component", "\"type\": \"WheelCollider\"",
    {
        OwnField<WheelRecord>("type", "string", "\"WheelCollider\""),
        MemberField("enabled", "boolean", "starts enabled", &WheelRecord::enabled),
        MemberField("center", "[x, y, z]", "centre", &WheelRecord::center),
        MemberField("radius", "number", "wheel radius", &WheelRecord::radius, 1e-5, 1e6),
        OwnField<WheelRecord>("suspensionSpring", "object", "spring, damper, targetPosition"),
        MemberField("suspensionDistance", "number", "suspension travel", &WheelRecord::suspensionDistance, 0, 1e6),
        MemberField("forceAppPointDistance", "number", "where forces apply", &WheelRecord::forceAppPointDistance, 0,
                    1e6),
        MemberField("mass", "number", "wheel mass", &WheelRecord::mass, 1e-5, 1e9),
        MemberField("wheelDampingRate", "number", "wheel damping", &WheelRecord::wheelDampingRate, 0, 1e9),
        OwnField<WheelRecord>("forwardFriction", "object", "friction curve along the wheel"),
        OwnField<WheelRecord>("sidewaysFriction", "object", "friction curve across the wheel"),
    });
} // namespace

// Follows the wheel's table, which is defined only here, after the curve helpers.
const KeyTable KeyTables::kWheelCollider = kWheelColliderFields.Keys();

// Fills the plain settings from the table and hands each nested object to its own reading step.
void ReadWheelColliderComponent(const json& component, const Place& place, WheelColliderDescription& wheel)
{
    ReadFields(component, place, kWheelColliderFields, wheel, [&](const std::string& key) {
        // Each curve goes to its own array, as the two have different defaults: slips of 0.4 and
        // 0.8 forward, 0.2 and 0.5 sideways.
        if (key == "forwardFriction")
            ReadFrictionCurve(component, "forwardFriction", place, wheel.forwardFriction);
        else if (key == "sidewaysFriction")
            ReadFrictionCurve(component, "sidewaysFriction", place, wheel.sidewaysFriction);
        else if (const json* spring = Find(component, "suspensionSpring"))
        {
            RequireObject(*spring, place, "field 'suspensionSpring'");
            // Faults inside the spring are reported against a nested place, so that they name the
            // spring as well as the component.
            const Place inside = place.Inside("field 'suspensionSpring'");
            CheckKeys(*spring, inside, KeyTables::kJointSpring);
            // The three slots are spring, damper and target position, in the order the writer
            // stores them. Keys left out keep 35000, 4500 and 0.5. The target position is limited
            // to the range 0 to 1, unlike the other two.
            wheel.suspensionSpring[0] = ReadFloat(*spring, "spring", inside, wheel.suspensionSpring[0], 0, 1e12);
            wheel.suspensionSpring[1] = ReadFloat(*spring, "damper", inside, wheel.suspensionSpring[1], 0, 1e12);
            wheel.suspensionSpring[2] = ReadFloat(*spring, "targetPosition", inside, wheel.suspensionSpring[2], 0, 1);
        }
    });
}

// Takes neither the game nor a file index, as the only reference written is the owner.
void WriteWheelColliderComponent(const WheelColliderDescription& wheel, int64_t gameObjectPathID,
                                 ObjectDataBuilder& out)
{
    // The component part only: a wheel stores neither a material nor a trigger switch.
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kPhysicsOwnerLinkFlags);
    out.Vector3("m_Center", wheel.center);
    out.Float("m_Radius", wheel.radius, kMetaStoredHint);
    out.Begin("JointSpring", "m_SuspensionSpring", kMetaStoredHint);
    out.Float("spring", wheel.suspensionSpring[0], kMetaStoredHint);
    out.Float("damper", wheel.suspensionSpring[1], kMetaStoredHint);
    out.Float("targetPosition", wheel.suspensionSpring[2], kMetaStoredHint);
    out.End();
    out.Float("m_SuspensionDistance", wheel.suspensionDistance, kMetaStoredHint);
    out.Float("m_ForceAppPointDistance", wheel.forceAppPointDistance, kMetaStoredHint);
    out.Float("m_Mass", wheel.mass, kMetaStoredHint);
    out.Float("m_WheelDampingRate", wheel.wheelDampingRate, kMetaStoredHint);
    WriteFrictionCurve(out, "m_ForwardFriction", wheel.forwardFriction);
    WriteFrictionCurve(out, "m_SidewaysFriction", wheel.sidewaysFriction);
    // The enabled flag comes last here, after the curves, while the other colliders store it
    // before their shape. Moving it up to match them would break the layout.
    out.Bool("m_Enabled", wheel.enabled, kMetaBooleanByte | kMetaInnerField);
    out.Align();
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// ReadPhysicsSettings reads its keys by hand, so this list is kept apart from the code that reads
// them. A key added to that reader must be added here too, because CheckKeys is given this list.
constexpr KeyInfo kPhysicsList[] = {
    {"gravity", "[x, y, z]", "gravity"},
    {"defaultMaterial", "string", "the physic material colliders use when they name none"},
    {"bounceThreshold", "number", "speed below which bodies do not bounce"},
    {"sleepThreshold", "number", "energy below which bodies sleep"},
    {"defaultContactOffset", "number", "contact offset"},
    {"solverIterationCount", "integer", "solver iterations"},
    {"raycastsHitTriggers", "boolean", "ray casts hit triggers"},
    {"enableAdaptiveForce", "boolean", "adaptive force"},
    {"ignoreLayerCollisions", "array of [a, b]", "layer pairs that do not collide"},
};
// Goes with ReadPhysicMaterialAssets in the same way. The four combine names repeat those in
// ReadCombineMode, and the two must be changed together.
constexpr KeyInfo kPhysicMaterialList[] = {
    {"path", "resource path", "the name colliders use"},
    {"dynamicFriction", "number", "friction while moving"},
    {"staticFriction", "number", "friction at rest"},
    {"bounciness", "number", "0-1: bounciness"},
    {"frictionCombine", "one of \"average\", \"minimum\", \"multiply\", \"maximum\"", "how two frictions combine"},
    {"bounceCombine", "one of \"average\", \"minimum\", \"multiply\", \"maximum\"", "how two bouncinesses combine"},
};
// Describes one curve and serves both the forward and the sideways one. The names must match those
// ReadFrictionCurve looks up.
constexpr KeyInfo kFrictionCurveList[] = {
    {"extremumSlip", "number", "slip at the curve's peak"},     {"extremumValue", "number", "force at the peak"},
    {"asymptoteSlip", "number", "slip where the curve levels"}, {"asymptoteValue", "number", "force where it levels"},
    {"stiffness", "number", "multiplier of the force"},
};
} // namespace
// std::size takes the number of rows from each list, so adding a row needs no count changed here.
const KeyTable KeyTables::kPhysics = {"physics", "\"physics\" of the game", kPhysicsList, std::size(kPhysicsList)};
const KeyTable KeyTables::kPhysicMaterial = {"physic material", "an entry of \"physicMaterials\"", kPhysicMaterialList,
                                             std::size(kPhysicMaterialList)};
const KeyTable KeyTables::kFrictionCurve = {"friction curve", "\"forwardFriction\" or \"sidewaysFriction\"",
                                            kFrictionCurveList, std::size(kFrictionCurveList)};
