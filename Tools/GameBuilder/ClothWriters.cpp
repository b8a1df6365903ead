/*
 * Takes a cloth component from JSON to its stored form in three steps that must run in order.
 * ReadClothComponent fills a ClothDescription, mostly through the field table, and keeps colliders
 * as plain object names. CheckClothReferences then holds those names and the coefficient count
 * against the scene and the mesh, once both are known. WriteClothComponent turns the names into
 * path IDs and writes the fields in stored order; it does not test its lookups again, so it relies
 * on the check having passed.
 */
#include "Tools/GameBuilder/ClothWriters.h"
#include <iterator>

#include <limits>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/SceneLayout.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kClothOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
// Stands for "no limit" in a coefficient: used when a record leaves out a key, and by the writer
// for an element the list does not hold.
constexpr float kUnconstrained = std::numeric_limits<float>::max();

// Linear search where the first of several objects with the same name wins. A missing name gives
// scene.objects.size(), which is not a valid index, so a caller must compare before indexing.
// CheckCollider and WriteClothComponent share this lookup, so the object checked is the object
// written.
size_t ObjectNamed(const SceneDescription& scene, const std::string& name)
{
    for (size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].name == name)
            return i;
    return scene.objects.size();
}

// The named object, which must carry a collider of the kind.
void CheckCollider(const SceneDescription& scene, const std::string& name, const Place& place, const char* field,
                   const char* kind, bool sphere)
{
    const size_t found = ObjectNamed(scene, name);
    if (found == scene.objects.size())
    {
        // Gathered only on failure, to offer the closest existing name. FailField must not return
        // here, because found is past the end and is used as an index just below.
        std::vector<std::string> names;
        for (const GameObjectDescription& object : scene.objects)
            names.push_back(object.name);
        place.FailField(field, "names '" + name + "', which is no game object of the scene" + DidYouMean(name, names));
    }
    const GameObjectDescription& object = scene.objects[found];
    if (!HasComponent(object, kind))
        place.FailField(field, "names '" + name + "', which has no " + kind);
}

// Reads an array of strings whose length must lie from minimum to maximum, both included. It
// serves a whole capsule list as well as a single sphere entry; the names are not looked up here.
std::vector<std::string> ReadNames(const json& value, const Place& place, const char* field, size_t minimum,
                                   size_t maximum)
{
    const std::string rule =
        minimum == maximum ? "must hold object names" : "must hold arrays of one or two object names";
    std::vector<std::string> names;
    if (!value.is_array() || value.size() < minimum || value.size() > maximum)
        place.FailField(field, rule);
    for (const json& name : value)
    {
        if (!name.is_string())
            place.FailField(field, rule);
        names.push_back(name.get<std::string>());
    }
    return names;
}

using ClothRecord = ClothDescription;
// A double, so that a number can be compared before it is narrowed: 1e39 fits a double but lies
// beyond this bound, and would not fit the float it is meant for.
constexpr double kLargestFloat = std::numeric_limits<float>::max();
// A MemberField ties a key to a member, with its range where one is given; the list-valued
// OwnField keys are read by the callback in ReadClothComponent. Two lower bounds exclude zero:
// stretchingStiffness starts at 1e-6 and solverFrequency at 1. A new list key needs both an entry
// here and a branch in that callback.
constexpr FieldTable kClothFields(
    "Cloth component", "\"type\": \"Cloth\"",
    {
        OwnField<ClothRecord>("type", "string", "\"Cloth\""),
        MemberField("enabled", "boolean", "starts enabled", &ClothRecord::enabled),
        MemberField("stretchingStiffness", "number", "resistance to stretching", &ClothRecord::stretchingStiffness,
                    1e-6, 1),
        MemberField("bendingStiffness", "number", "resistance to bending", &ClothRecord::bendingStiffness, 0, 1),
        MemberField("useTethers", "boolean", "keep vertices near fixed ones", &ClothRecord::useTethers),
        MemberField("useGravity", "boolean", "gravity applies", &ClothRecord::useGravity),
        MemberField("damping", "number", "damping", &ClothRecord::damping, 0, 1),
        MemberField("externalAcceleration", "[x, y, z]", "constant acceleration", &ClothRecord::externalAcceleration),
        MemberField("randomAcceleration", "[x, y, z]", "random acceleration", &ClothRecord::randomAcceleration),
        MemberField("worldVelocityScale", "number", "share of the object's speed felt",
                    &ClothRecord::worldVelocityScale, -kLargestFloat, kLargestFloat),
        MemberField("worldAccelerationScale", "number", "share of the object's acceleration felt",
                    &ClothRecord::worldAccelerationScale, -kLargestFloat, kLargestFloat),
        MemberField("friction", "number", "friction against colliders", &ClothRecord::friction, 0, 1),
        MemberField("collisionMassScale", "number", "mass increase of colliding particles",
                    &ClothRecord::collisionMassScale, 0, kLargestFloat),
        MemberField("useContinuousCollision", "boolean", "continuous collision", &ClothRecord::useContinuousCollision),
        MemberField("useVirtualParticles", "boolean", "virtual particles", &ClothRecord::useVirtualParticles),
        MemberField("solverFrequency", "integer", "solver steps per second", &ClothRecord::solverFrequency, 1,
                    std::numeric_limits<uint32_t>::max()),
        MemberField("sleepThreshold", "number", "speed below which it sleeps", &ClothRecord::sleepThreshold, 0,
                    kLargestFloat),
        OwnField<ClothRecord>("coefficients", "array", "per-vertex constraints"),
        OwnField<ClothRecord>("capsuleColliders", "array of strings", "capsule colliders it hits"),
        OwnField<ClothRecord>("sphereColliders", "array of [name] or [name, name]",
                              "objects of sphere colliders it hits (a pair: the capsule between them)"),
    });
} // namespace

// Derived from the field table, so the published keys and the keys that are read cannot drift
// apart.
const KeyTable KeyTables::kCloth = kClothFields.Keys();

// Expects a fresh ClothDescription: coefficients and sphere pairs are appended to what is there,
// while the capsule list is replaced.
void ReadClothComponent(const json& component, const Place& place, ClothDescription& cloth)
{
    // Kept because CheckClothReferences runs without the JSON and still has to say which component
    // is at fault.
    cloth.place = place;
    ReadFields(component, place, kClothFields, cloth, [&](const std::string& key) {
        if (key == "coefficients")
        {
            const json* coefficients = Find(component, "coefficients");
            // Without the key the list stays empty, which the later check accepts for a mesh of
            // any size.
            if (coefficients == nullptr)
                return;
            if (!coefficients->is_array())
                place.FailField("coefficients", "must be an array of {\"maxDistance\", \"collisionSphereDistance\"}");
            for (size_t i = 0; i < coefficients->size(); ++i)
            {
                const json& record = (*coefficients)[i];
                // Faults within a record carry its index, such as "coefficients[2]"; a record that
                // is no object is reported against the list itself.
                const Place recordPlace = place.Inside("coefficients[" + std::to_string(i) + "]");
                if (!record.is_object())
                    place.FailField("coefficients",
                                    "must be an array of {\"maxDistance\", \"collisionSphereDistance\"}");
                CheckKeys(record, recordPlace, KeyTables::kClothCoefficient);
                // The order is fixed: element 0 is maxDistance and element 1
                // collisionSphereDistance, as the writer reads them by index. A record
                // {"maxDistance": 0.2} becomes {0.2, kUnconstrained}. Negative values are within
                // the range.
                cloth.coefficients.push_back(
                    {ReadFloat(record, "maxDistance", recordPlace, kUnconstrained, -kLargestFloat, kLargestFloat),
                     ReadFloat(record, "collisionSphereDistance", recordPlace, kUnconstrained, -kLargestFloat,
                               kLargestFloat)});
            }
        }
        else if (key == "capsuleColliders")
        {
            // The bounds 0 and SIZE_MAX accept an empty list and set no upper limit.
            if (const json* capsules = Find(component, "capsuleColliders"))
                cloth.capsuleColliders = ReadNames(*capsules, place, "capsuleColliders", 0, SIZE_MAX);
        }
        else if (const json* spheres = Find(component, "sphereColliders"))
        {
            if (!spheres->is_array())
                place.FailField("sphereColliders", "must hold arrays of one or two object names");
            for (const json& pair : *spheres)
            {
                // ["A"] is stored as {"A", ""} and ["A", "B"] as {"A", "B"}. The minimum of 1
                // refuses [], which makes names[0] valid.
                const std::vector<std::string> names = ReadNames(pair, place, "sphereColliders", 1, 2);
                cloth.sphereColliders.emplace_back(names[0], names.size() > 1 ? names[1] : std::string());
            }
        }
    });
}

// Needs every object of the scene and the game's meshes to be read already, since a cloth may name
// an object that comes after its own. Names are looked up in this scene only.
void CheckClothReferences(const GameDescription& game, const SceneDescription& scene)
{
    for (const GameObjectDescription& object : scene.objects)
    {
        const ClothDescription* found = FindComponent<ClothDescription>(object);
        if (found == nullptr)
            continue;
        const ClothDescription& cloth = *found;
        const SkinnedMeshRendererDescription* renderer = FindComponent<SkinnedMeshRendererDescription>(object);
        if (renderer == nullptr)
            cloth.place.Fail("a cloth needs a SkinnedMeshRenderer on its own game object");
        const int mesh = renderer->mesh;
        // A negative index means no mesh. It has to be refused before the cast to size_t, which
        // would turn -1 into a huge index.
        if (mesh < 0)
            cloth.place.Fail("a cloth needs its SkinnedMeshRenderer to have a mesh");
        const size_t vertices = game.meshes[size_t(mesh)].vertices.size();
        // Fewer records than vertices are accepted: a mesh of 4 vertices takes 0 to 4 records, and
        // a fifth is refused.
        if (cloth.coefficients.size() > vertices)
            cloth.place.FailField("coefficients", "holds " + std::to_string(cloth.coefficients.size()) +
                                                      " records, but the mesh has " + std::to_string(vertices) +
                                                      " vertices");
        for (const std::string& name : cloth.capsuleColliders)
            CheckCollider(scene, name, cloth.place, "capsuleColliders", "CapsuleCollider", false);
        for (const auto& pair : cloth.sphereColliders)
        {
            CheckCollider(scene, pair.first, cloth.place, "sphereColliders", "SphereCollider", true);
            // An empty second name marks a single sphere, so there is nothing to look up.
            if (!pair.second.empty())
                CheckCollider(scene, pair.second, cloth.place, "sphereColliders", "SphereCollider", true);
        }
    }
}

// The order of the calls, the Align calls included, is the stored layout; moving one shifts the
// fields behind it.
void WriteClothComponent(const ClothDescription& cloth, const SceneDescription& scene, const SceneLayout& layout,
                         int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    // Goes from name to object index to the path ID of that object's collider. An empty name gives
    // 0, a reference to nothing. The layout must already have its path IDs for this scene.
    auto colliderPathID = [&](const std::string& name, const char* kind) -> int64_t {
        return name.empty() ? 0 : layout.FirstComponent(ObjectNamed(scene, name), kind);
    };
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kClothOwnerLinkFlags);
    out.UInt8("m_Enabled", cloth.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.Float("m_StretchingStiffness", cloth.stretchingStiffness);
    out.Float("m_BendingStiffness", cloth.bendingStiffness);
    out.Bool("m_UseTethers", cloth.useTethers);
    out.Bool("m_UseGravity", cloth.useGravity);
    // The two flags are written back to back and padded once, so that the float behind them starts
    // aligned.
    out.Align();
    out.Float("m_Damping", cloth.damping);
    out.Vector3("m_ExternalAcceleration", cloth.externalAcceleration);
    out.Vector3("m_RandomAcceleration", cloth.randomAcceleration);
    out.Float("m_WorldVelocityScale", cloth.worldVelocityScale);
    out.Float("m_WorldAccelerationScale", cloth.worldAccelerationScale);
    out.Float("m_Friction", cloth.friction);
    out.Float("m_CollisionMassScale", cloth.collisionMassScale);
    out.Bool("m_UseContinuousCollision", cloth.useContinuousCollision);
    out.Bool("m_UseVirtualParticles", cloth.useVirtualParticles);
    out.Align();
    out.UInt("m_SolverFrequency", cloth.solverFrequency);
    out.Float("m_SleepThreshold", cloth.sleepThreshold);
    out.Array(
        "vector", "m_Coefficients", cloth.coefficients.size(),
        [&](size_t i) {
            // An index past the end, such as 0 for an empty list, still writes an element with the
            // same fields, filled with kUnconstrained, instead of reading outside the vector. Both
            // collider arrays below guard their index likewise, with path ID 0.
            const bool given = i < cloth.coefficients.size();
            out.Begin("ClothConstrainCoefficients", "data");
            out.Float("maxDistance", given ? cloth.coefficients[i][0] : kUnconstrained);
            out.Float("collisionSphereDistance", given ? cloth.coefficients[i][1] : kUnconstrained);
            out.End();
        },
        kMetaInnerField);
    out.Align();
    out.Array("vector", "m_CapsuleColliders", cloth.capsuleColliders.size(), [&](size_t i) {
        out.PPtr("CapsuleCollider", "data", 0,
                 i < cloth.capsuleColliders.size() ? colliderPathID(cloth.capsuleColliders[i], "CapsuleCollider") : 0);
    });
    out.Array("vector", "m_SphereColliders", cloth.sphereColliders.size(), [&](size_t i) {
        const bool given = i < cloth.sphereColliders.size();
        out.Begin("pair", "data");
        out.PPtr("SphereCollider", "first", 0,
                 given ? colliderPathID(cloth.sphereColliders[i].first, "SphereCollider") : 0);
        // A single sphere {"A", ""} is written with the collider of A as first and 0 as second.
        out.PPtr("SphereCollider", "second", 0,
                 given ? colliderPathID(cloth.sphereColliders[i].second, "SphereCollider") : 0);
        out.End();
    });
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// These keys must match the strings ReadClothComponent passes to ReadFloat, as CheckKeys holds
// each record against this list. A key added here also needs to be read there.
constexpr KeyInfo kClothCoefficientList[] = {
    {"maxDistance", "number", "farthest a vertex moves from its skinned place"},
    {"collisionSphereDistance", "number", "collision sphere distance"},
};
} // namespace
const KeyTable KeyTables::kClothCoefficient = {"cloth coefficient", "an entry of \"coefficients\"",
                                               kClothCoefficientList, std::size(kClothCoefficientList)};
