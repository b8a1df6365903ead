/*
 * Turns the JSON of particle emitters, animators, renderers and world colliders into records, and
 * the records into serialised object data. A constexpr field table per component kind ties each
 * key to its help text and, for plain values, to a record member and its bounds. The readers hand
 * the table to ReadFields and supply a callback where a key needs more than a plain copy; the same
 * table also yields the public KeyTables entry. The writers run afterwards on the filled record
 * and pass fields to an ObjectDataBuilder in a fixed order, with file indices and path IDs from
 * the caller.
 */
#include "Tools/GameBuilder/LegacyParticleWriters.h"
#include <string>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/EngineValueWriters.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/RendererFields.h"
#include "Tools/GameBuilder/RendererWriters.h"

using namespace DescriptionReading;

namespace
{
// One mask for the m_GameObject link that the emitter, animator and collider writers emit first;
// the renderer's link is left to WriteRendererBaseFields.
constexpr uint32_t kOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
// Passed as the flags of some fields and left off others: minSize has it, emitterVelocityScale
// does not. Copy the choice field by field, because adding or dropping it changes what is recorded
// about the field.
constexpr uint32_t kShown = 0x800;
// Speeds, sizes, lifetimes and rates as large as a game could mean.
constexpr double kLimit = 1e6;

using Emitter = LegacyEmitterDescription;

// The entries both emitter tables share, kept in a macro so that they expand inside each table's
// braces and a key added here reaches both. TYPE_TEXT is the only part that differs. The last
// entry has no trailing comma, so the user of the macro writes it. MemberField names the record
// member to fill; OwnField names none, which leaves the key to the reader's callback. Where two
// numbers end an entry they are its lowest and highest value: angularVelocity may be negative, its
// random part may not.
#define LEGACY_EMITTER_FIELDS(TYPE_TEXT) \
    OwnField<Emitter>("type", "string", TYPE_TEXT), \
        MemberField("enabled", "boolean", "updates at all", &Emitter::enabled), \
        MemberField("emit", "boolean", "emits by its rate (or its burst)", &Emitter::emit), \
        MemberField("minSize", "number", "smallest size of a new particle", &Emitter::minSize, 0, kLimit), \
        MemberField("maxSize", "number", "largest size of a new particle", &Emitter::maxSize, 0, kLimit), \
        MemberField("minEnergy", "number", "shortest life of a new particle in seconds", &Emitter::minEnergy, 0, \
                    kLimit), \
        MemberField("maxEnergy", "number", "longest life of a new particle in seconds", &Emitter::maxEnergy, 0, \
                    kLimit), \
        MemberField("minEmission", "number", "fewest particles a second (a burst's size when oneShot)", \
                    &Emitter::minEmission, 0, kLimit), \
        MemberField("maxEmission", "number", "most particles a second (a burst's size when oneShot)", \
                    &Emitter::maxEmission, 0, kLimit), \
        MemberField("worldVelocity", "[x, y, z]", "start velocity in world axes", &Emitter::worldVelocity), \
        MemberField("localVelocity", "[x, y, z]", "start velocity in the emitter's axes", &Emitter::localVelocity), \
        MemberField("rndVelocity", "[x, y, z]", "random start velocity along each axis", &Emitter::rndVelocity), \
        MemberField("emitterVelocityScale", "number", "share of the emitter's own motion new particles take", \
                    &Emitter::emitterVelocityScale, -kLimit, kLimit), \
        MemberField("tangentVelocity", "[x, y, z]", "start velocity around and away from the shape", \
                    &Emitter::tangentVelocity), \
        MemberField("angularVelocity", "number", "start rotation speed in degrees per second", \
                    &Emitter::angularVelocity, -kLimit, kLimit), \
        MemberField("rndAngularVelocity", "number", "random part of the rotation speed", &Emitter::rndAngularVelocity, \
                    0, kLimit), \
        MemberField("rndRotation", "boolean", "new particles start at a random rotation", &Emitter::rndRotation), \
        MemberField("useWorldSpace", "boolean", "particles move in world space, not with the emitter", \
                    &Emitter::useWorldSpace), \
        MemberField("oneShot", "boolean", "one burst whenever no particle is left", &Emitter::oneShot)

// "type" is the only OwnField here, so this table's reader needs no work of its own in the
// callback. minEmitterRange is a fraction, hence the bounds 0 and 1.
constexpr FieldTable kEllipsoidEmitterFields(
    "EllipsoidParticleEmitter component", "\"type\": \"EllipsoidParticleEmitter\"",
    {
        LEGACY_EMITTER_FIELDS("\"EllipsoidParticleEmitter\""),
        MemberField("ellipsoid", "[x, y, z]", "half-axes of the emitting ellipsoid", &Emitter::ellipsoid),
        MemberField("minEmitterRange", "number", "hollow inner part: 0 fills the ellipsoid, 1 only its surface",
                    &Emitter::minEmitterRange, 0, 1),
    });

// "mesh" is an OwnField because storing the name is not enough: the reader must also resolve it to
// a stored mesh. The normal velocities may be negative, which points them against the surface
// normal.
constexpr FieldTable kMeshEmitterFields(
    "MeshParticleEmitter component", "\"type\": \"MeshParticleEmitter\"",
    {
        LEGACY_EMITTER_FIELDS("\"MeshParticleEmitter\""),
        OwnField<Emitter>("mesh", "string", "the emitting mesh: a primitive or one of the game's meshes"),
        MemberField("interpolateTriangles", "boolean", "anywhere on the triangles, not on the vertices",
                    &Emitter::interpolateTriangles),
        MemberField("systematic", "boolean", "the vertices in order, not at random", &Emitter::systematic),
        MemberField("minNormalVelocity", "number", "lowest speed along the surface normal", &Emitter::minNormalVelocity,
                    -kLimit, kLimit),
        MemberField("maxNormalVelocity", "number", "highest speed along the surface normal",
                    &Emitter::maxNormalVelocity, -kLimit, kLimit),
    });
#undef LEGACY_EMITTER_FIELDS

using Animator = ParticleAnimatorDescription;
// "colorAnimation" is an OwnField because its five rows of four bytes need a length check and a
// loop. sizeGrow goes down to -1 so that particles can shrink, and damping is a share: 0.5 keeps
// half the velocity after a second.
constexpr FieldTable kParticleAnimatorFields(
    "ParticleAnimator component", "\"type\": \"ParticleAnimator\"",
    {
        OwnField<Animator>("type", "string", "\"ParticleAnimator\""),
        MemberField("doesAnimateColor", "boolean", "colours run through the keys", &Animator::doesAnimateColor),
        OwnField<Animator>("colorAnimation", "array of five [r, g, b, a] (0 to 255)",
                           "colour keys from birth to death"),
        MemberField("worldRotationAxis", "[x, y, z]", "world axis the velocities turn about",
                    &Animator::worldRotationAxis),
        MemberField("localRotationAxis", "[x, y, z]", "local axis the velocities turn about",
                    &Animator::localRotationAxis),
        MemberField("sizeGrow", "number", "relative size growth per second", &Animator::sizeGrow, -1, kLimit),
        MemberField("rndForce", "[x, y, z]", "bound of a random acceleration along each axis", &Animator::rndForce),
        MemberField("force", "[x, y, z]", "constant acceleration", &Animator::force),
        MemberField("damping", "number", "share of the velocity kept per second", &Animator::damping, 0, 1),
        MemberField("stopSimulation", "boolean", "particles frozen", &Animator::stopSimulation),
        MemberField("autodestruct", "boolean", "the game object goes once its particles are gone",
                    &Animator::autodestruct),
    });

using Renderer = LegacyParticleRendererDescription;
// These numbers go unchanged into renderMode and from there into the object data, so they are part
// of the format and must not be renumbered. The help text below lists the names in another order:
// "stretched" is 3 and "stretchedAhead" is 1.
constexpr FieldChoice kLegacyRenderModes[] = {{"billboard", 0}, {"stretchedAhead", 1},      {"sortedBillboard", 2},
                                              {"stretched", 3}, {"horizontalBillboard", 4}, {"verticalBillboard", 5}};
// The kRenderer entries are templates shared with other renderer records and instantiated here for
// this one, so their keys are changed in RendererFields.h. "materials" is finished by the reader's
// callback. The tile counts start at 1, which rules out a sheet with no tiles.
constexpr FieldTable kLegacyParticleRendererFields(
    "ParticleRenderer component", "\"type\": \"ParticleRenderer\"",
    {
        OwnField<Renderer>("type", "string", "\"ParticleRenderer\""),
        kRendererEnabled<Renderer>,
        kRendererCastShadows<Renderer>,
        kRendererReceiveShadows<Renderer>,
        kRendererUseLightProbes<Renderer>,
        kRendererReflectionProbes<Renderer>,
        kRendererSortingLayer<Renderer>,
        kRendererSortingOrder<Renderer>,
        kRendererMaterials<Renderer>,
        ChoiceField("renderMode",
                    "one of \"billboard\", \"stretched\", \"sortedBillboard\", \"horizontalBillboard\", "
                    "\"verticalBillboard\", \"stretchedAhead\"",
                    "each particle's quad", &Renderer::renderMode, kLegacyRenderModes),
        MemberField("lengthScale", "number", "stretch in particle sizes", &Renderer::lengthScale, -kLimit, kLimit),
        MemberField("velocityScale", "number", "stretch per unit of speed", &Renderer::velocityScale, -kLimit, kLimit),
        MemberField("maxParticleSize", "number", "largest particle as a fraction of the viewport width",
                    &Renderer::maxParticleSize, 0, kLimit),
        MemberField("cameraVelocityScale", "number", "share of the camera's velocity in the stretch",
                    &Renderer::cameraVelocityScale, -kLimit, kLimit),
        MemberField("xTile", "integer", "the sheet's tiles across", &Renderer::xTile, 1, 256),
        MemberField("yTile", "integer", "the sheet's tiles down", &Renderer::yTile, 1, 256),
        MemberField("cycles", "number", "times the sheet plays over a particle's life", &Renderer::cycles, 0, kLimit),
    });

using Collider = WorldParticleColliderDescription;
// The upper bound of collidesWith is 2^32 - 1, the largest uint32_t. It is written as a double,
// which holds it exactly; a float would round it up to 4294967296, one past the member's range.
constexpr FieldTable kWorldParticleColliderFields(
    "WorldParticleCollider component", "\"type\": \"WorldParticleCollider\"",
    {
        OwnField<Collider>("type", "string", "\"WorldParticleCollider\""),
        MemberField("bounceFactor", "number", "factor on the velocity before it is reflected", &Collider::bounceFactor,
                    -kLimit, kLimit),
        MemberField("collisionEnergyLoss", "number", "seconds of life a bounce takes", &Collider::collisionEnergyLoss,
                    -kLimit, kLimit),
        MemberField("collidesWith", "integer", "layer mask of the colliders hit", &Collider::collidesWith, 0,
                    4294967295.0),
        MemberField("sendCollisionMessage", "boolean", "\"OnParticleCollision\" to both game objects on a bounce",
                    &Collider::sendCollisionMessage),
        MemberField("minKillVelocity", "number", "a particle slower after a bounce is removed",
                    &Collider::minKillVelocity, 0, kLimit),
    });
} // namespace

// Derived from the field tables, so a key added to a table above is accepted by the reader and
// listed in the reference without a second edit. The field tables are constexpr and thus already
// hold their values when Keys() runs. The qualified names compile only if the namespace has
// declared them before this point.
const KeyTable KeyTables::kEllipsoidParticleEmitter = kEllipsoidEmitterFields.Keys();
const KeyTable KeyTables::kMeshParticleEmitter = kMeshEmitterFields.Keys();
const KeyTable KeyTables::kParticleAnimator = kParticleAnimatorFields.Keys();
const KeyTable KeyTables::kLegacyParticleRenderer = kLegacyParticleRendererFields.Keys();
const KeyTable KeyTables::kWorldParticleCollider = kWorldParticleColliderFields.Keys();

// The caller decides the shape: "type" is not examined here, so ellipsoid must agree with the
// component's type or its keys are matched against the wrong table. Both branches fill the same
// record, and the other shape's members keep the values they came in with.
void ReadLegacyEmitterComponent(const json& component, const Place& place, const GameDescription& game, bool ellipsoid,
                                LegacyEmitterDescription& emitter)
{
    if (ellipsoid)
    {
        // The callback is empty because the table ties every key but "type" to a member.
        ReadFields(component, place, kEllipsoidEmitterFields, emitter, [](const std::string&) {});
        return;
    }
    ReadFields(component, place, kMeshEmitterFields, emitter, [&](const std::string& key) {
        // A component without the key leaves both mesh and meshTarget as they were, so no lookup
        // is made for a mesh nobody named.
        if (key != "mesh" || Find(component, "mesh") == nullptr)
            return;
        emitter.mesh = ReadString(component, "mesh", place, false, emitter.mesh);
        // ResolveMeshReference takes a mesh filter's record, so the name travels in a temporary
        // one. Emitter meshes are thereby looked up by the same routine as mesh filters, and place
        // says where a failure belongs.
        MeshFilterDescription filter;
        filter.mesh = emitter.mesh;
        emitter.meshTarget = ResolveMeshReference(game, filter, place);
    });
}

// The order of the calls and the field name strings make up the stored layout; reordering or
// renaming them changes the data even though it still compiles. meshFileIndex is used for mesh
// emitters only, and ellipsoid must be the value the record was read with.
void WriteLegacyEmitterComponent(const LegacyEmitterDescription& emitter, bool ellipsoid, int32_t meshFileIndex,
                                 int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kOwnerLinkFlags);
    out.Bool("m_Enabled", emitter.enabled, 1);
    out.Bool("m_Emit", emitter.emit, kShown);
    // Closes the run of two bools before the first float; a bool added to the run belongs above
    // this call.
    out.Align();
    out.Float("minSize", emitter.minSize, kShown);
    out.Float("maxSize", emitter.maxSize, kShown);
    out.Float("minEnergy", emitter.minEnergy, kShown);
    out.Float("maxEnergy", emitter.maxEnergy, kShown);
    out.Float("minEmission", emitter.minEmission, kShown);
    out.Float("maxEmission", emitter.maxEmission, kShown);
    out.Vector3("worldVelocity", emitter.worldVelocity, kShown);
    out.Vector3("localVelocity", emitter.localVelocity, kShown);
    out.Vector3("rndVelocity", emitter.rndVelocity, kShown);
    out.Float("emitterVelocityScale", emitter.emitterVelocityScale);
    out.Vector3("tangentVelocity", emitter.tangentVelocity);
    out.Float("angularVelocity", emitter.angularVelocity, kShown);
    out.Float("rndAngularVelocity", emitter.rndAngularVelocity, kShown);
    out.Bool("rndRotation", emitter.rndRotation, kShown);
    // The stored name, with its spaces and question mark, is deliberately unlike the member name
    // useWorldSpace and must stay as it is.
    out.Bool("Simulate in Worldspace?", emitter.useWorldSpace);
    out.Bool("m_OneShot", emitter.oneShot);
    // The run of bools is still open here. An ellipsoid emitter aligns after three of them, a mesh
    // emitter after five, so the two Align calls cannot be merged into one above the branch.
    if (ellipsoid)
    {
        out.Align();
        out.Vector3("m_Ellipsoid", emitter.ellipsoid, kShown);
        out.Float("m_MinEmitterRange", emitter.minEmitterRange);
        return;
    }
    out.Bool("m_InterpolateTriangles", emitter.interpolateTriangles);
    out.Bool("m_Systematic", emitter.systematic);
    out.Align();
    out.Float("m_MinNormalVelocity", emitter.minNormalVelocity);
    out.Float("m_MaxNormalVelocity", emitter.maxNormalVelocity);
    // The reference has two sources: the file index comes from the caller, the path ID from the
    // lookup made while reading.
    out.PPtr("Mesh", "m_Mesh", meshFileIndex, emitter.meshTarget.pathID);
}

// Plain keys are copied by the table; the callback handles the colours alone. Without
// "colorAnimation" the record keeps its default fade.
void ReadParticleAnimatorComponent(const json& component, const Place& place, ParticleAnimatorDescription& animator)
{
    ReadFields(component, place, kParticleAnimatorFields, animator, [&](const std::string& key) {
        const json* keys = Find(component, "colorAnimation");
        if (key != "colorAnimation" || keys == nullptr)
            return;
        // The loop below indexes five entries with no test of its own, so it relies on FailField
        // not returning. There is no filling up or cutting off: four colours fail just as six do.
        if (!keys->is_array() || keys->size() != 5)
            place.FailField("colorAnimation", "must be an array of exactly five colours [r, g, b, a]");
        // Messages count from 1, the array from 0. A third colour of [255, 0, 0, 128] lands in
        // colorAnimation[2], is reported as "entry #3" if it is bad, and is later written under
        // the name "colorAnimation[2]".
        for (size_t i = 0; i < 5; ++i)
            ReadBytes((*keys)[i], "colorAnimation", place.Inside("entry #" + std::to_string(i + 1)),
                      animator.colorAnimation[i]);
    });
}

// Expects a record whose values were checked on reading; nothing is tested again here.
void WriteParticleAnimatorComponent(const ParticleAnimatorDescription& animator, int64_t gameObjectPathID,
                                    ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kOwnerLinkFlags);
    out.Bool("Does Animate Color?", animator.doesAnimateColor);
    out.Align();
    // The keys are stored as five separately named fields, not as an array with a length, so their
    // number is part of the layout.
    for (int k = 0; k < 5; ++k)
    {
        const uint8_t* c = animator.colorAnimation[k];
        const std::string name = "colorAnimation[" + std::to_string(k) + "]";
        WriteColorRGBA32(ColorRGBA32(c[0], c[1], c[2], c[3]), name.c_str(), out);
    }
    out.Vector3("worldRotationAxis", animator.worldRotationAxis);
    out.Vector3("localRotationAxis", animator.localRotationAxis);
    out.Float("sizeGrow", animator.sizeGrow, kShown);
    out.Vector3("rndForce", animator.rndForce, kShown);
    out.Vector3("force", animator.force, kShown);
    out.Float("damping", animator.damping, kShown);
    out.Bool("stopSimulation", animator.stopSimulation, 1);
    // The object ends with two bools and no Align. A field of another type appended here would
    // need one first, as after the first bool above.
    out.Bool("autodestruct", animator.autodestruct);
}

void ReadLegacyParticleRendererComponent(const json& component, const Place& place, const GameDescription& game,
                                         LegacyParticleRendererDescription& renderer)
{
    // Names must be read before references are resolved, since the lookup works on the record.
    // There is no Find test as in the emitter's callback, so a call for an absent key still
    // reaches both helpers.
    ReadFields(component, place, kLegacyParticleRendererFields, renderer, [&](const std::string& key) {
        if (key != "materials")
            return;
        ReadMaterialNames(component, place, renderer.materials);
        ResolveRendererReferences(game, renderer, place);
    });
}

// The base fields come first and include what gameObjectPathID is needed for, which is why this
// writer emits no m_GameObject itself. The fields below are the particle renderer's own.
void WriteLegacyParticleRendererComponent(const LegacyParticleRendererDescription& renderer,
                                          const std::vector<int32_t>& materialFileIndices, int64_t gameObjectPathID,
                                          ObjectDataBuilder& out)
{
    WriteRendererBaseFields(renderer, materialFileIndices, gameObjectPathID, out);
    out.Float("m_CameraVelocityScale", renderer.cameraVelocityScale);
    // renderMode is stored under a name that sounds like a switch but holds the mode number:
    // "verticalBillboard" gives 5.
    out.Int("m_StretchParticles", renderer.renderMode, kShown);
    out.Float("m_LengthScale", renderer.lengthScale, kShown);
    out.Float("m_VelocityScale", renderer.velocityScale);
    out.Float("m_MaxParticleSize", renderer.maxParticleSize);
    // Begin takes the type name and then the field name. The tile fields belong inside this group,
    // so they must stay between Begin and End.
    out.Begin("UVAnimation", "UV Animation");
    out.Int("x Tile", renderer.xTile, kShown);
    out.Int("y Tile", renderer.yTile, kShown);
    out.Float("cycles", renderer.cycles, kShown);
    out.End();
}

void ReadWorldParticleColliderComponent(const json& component, const Place& place,
                                        WorldParticleColliderDescription& collider)
{
    // No callback is passed: apart from "type", each key of this table is tied to a member.
    ReadFields(component, place, kWorldParticleColliderFields, collider);
}

void WriteWorldParticleColliderComponent(const WorldParticleColliderDescription& collider, int64_t gameObjectPathID,
                                         ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kOwnerLinkFlags);
    out.Float("m_BounceFactor", collider.bounceFactor);
    out.Float("m_CollisionEnergyLoss", collider.collisionEnergyLoss);
    // The mask is not a bare integer but a nested BitField with its own version, so Version must
    // be called inside the group, ahead of the bits. The default mask is written as 4294967295.
    out.Begin("BitField", "m_CollidesWith");
    out.Version(2);
    out.UInt("m_Bits", collider.collidesWith, 0x400001);
    out.End();
    out.Bool("m_SendCollisionMessage", collider.sendCollisionMessage);
    // Needed because a float follows a single bool.
    out.Align();
    out.Float("m_MinKillVelocity", collider.minKillVelocity);
}
