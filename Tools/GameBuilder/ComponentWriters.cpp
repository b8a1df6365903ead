/*
 * Holds the table that ties each component type's name to its keys, class ID, stored version,
 * reader and writer, together with the lookups into it. On reading, a row's reader adds a fresh
 * record to the game object and fills it. On writing, the row's writer gets the record back out of
 * its std::any, along with a context giving the game, scene, layout and output file. The small row
 * functions turn names and references into path IDs and file indices for the writers proper. The
 * table's order is also the order in which an object keeps its records, so rows cannot be moved
 * freely.
 */
#include "Tools/GameBuilder/ComponentWriters.h"

#include <array>
#include <stdexcept>
#include <type_traits>

#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourceWriter.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/AnimationComponentWriter.h"
#include "Tools/GameBuilder/AnimatorComponentWriter.h"
#include "Tools/GameBuilder/AudioWriters.h"
#include "Tools/GameBuilder/BillboardAssets.h"
#include "Tools/GameBuilder/TerrainAssets.h"
#include "Tools/GameBuilder/ClothWriters.h"
#include "Tools/GameBuilder/FlareWriters.h"
#include "Tools/GameBuilder/GUIElementWriters.h"
#include "Tools/GameBuilder/Joint2DWriters.h"
#include "Tools/GameBuilder/JointWriters.h"
#include "Tools/GameBuilder/LightWriters.h"
#include "Tools/GameBuilder/LineTrailAndLODWriters.h"
#include "Tools/GameBuilder/NavMeshComponentWriters.h"
#include "Tools/GameBuilder/NetworkComponentWriters.h"
#include "Tools/GameBuilder/OcclusionWriters.h"
#include "Tools/GameBuilder/Collider2DWriters.h"
#include "Tools/GameBuilder/ParticleRendererWriters.h"
#include "Tools/GameBuilder/ParticleSystemWriters.h"
#include "Tools/GameBuilder/Physics2DWriters.h"
#include "Tools/GameBuilder/PhysicsWriters.h"
#include "Tools/GameBuilder/ReflectionProbeWriters.h"
#include "Tools/GameBuilder/RenderSettingsWriters.h"
#include "Tools/GameBuilder/RendererWriters.h"
#include "Tools/GameBuilder/SkinAndSpriteWriters.h"
#include "Tools/GameBuilder/TextWriters.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/UIWriters.h"
#include "Tools/GameBuilder/TreeComponentWriter.h"
#include "Tools/GameBuilder/WindZoneWriter.h"
#include "Tools/GameBuilder/LegacyParticleWriters.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using DescriptionReading::json;
using DescriptionReading::Place;

// Returns the index of a file that the written file refers to, adding it at the first request.
// FindExternal answering 0 means it is not listed yet. Asking for an index therefore changes the
// file, although the method is const, and the indices depend on which writer asks first.
int32_t ComponentWriteContext::ExternalFileIndex(const char* name) const
{
    const int32_t found = file.FindExternal(name);
    return found != 0 ? found : file.AddExternal(name);
}

namespace
{
// A row of the table. Its reader fills a fresh record of the object and may take the component
// and its place, then the game or the whole read context, then the record; its writer may take
// the record, the game object's path ID and the builder, or the game, the record, the resources
// file's index, the game object's path ID and the builder, or the write context, the record and
// the builder.
template<class Record, class Read, class Write>
ComponentWriter Row(const char* type, const KeyTable& keys, int classID, int16_t version, bool single, Read read,
                    Write write)
{
    // The row keeps the address of the key table and does not read it here. This matters because
    // the key tables are defined in other source files, whose static initialisation may run after
    // this one's; it also means the keys must outlive the row.
    return {
        type,
        &keys,
        classID,
        version,
        single,
        [type, read](const json& component, const Place& place, const ComponentReadContext& context,
                     GameObjectDescription& object) {
            // The record is added before it is read, so during reading the object already contains
            // it. A check for earlier components of the same kind must therefore run before this
            // function, as Checked arranges.
            Record& record = AddComponent<Record>(object, type);
            // The reader's signature is matched at compile time. ReadConstantForce2DComponent
            // takes component, place and record and uses the first form; the Collider2DRow reader
            // also takes the game and uses the second; the LensFlare reader takes the context and
            // falls to the last. A reader that fits none of them does not compile.
            if constexpr (std::is_invocable_v<Read, const json&, const Place&, Record&>)
                read(component, place, record);
            else if constexpr (std::is_invocable_v<Read, const json&, const Place&, const GameDescription&, Record&>)
                read(component, place, context.game, record);
            else
                read(component, place, context, record);
        },
        [write](const ComponentWriteContext& context, const std::any& payload, ObjectDataBuilder& out) {
            // Throws std::bad_any_cast if the payload is of another type, so a record has to be
            // written through its own row. Rows sharing a record type, such as the four 2D
            // colliders, would not be told apart by this cast.
            const Record& record = std::any_cast<const Record&>(payload);
            // Matched like the reader. WriteConstantForce2DComponent takes the record, the
            // object's path ID and the builder and uses the first form, while WriteLODGroupRow
            // takes the context and falls to the last. The context form is for writers that need
            // the scene, the layout or external files.
            if constexpr (std::is_invocable_v<Write, const Record&, int64_t, ObjectDataBuilder&>)
                write(record, context.gameObject, out);
            else if constexpr (std::is_invocable_v<Write, const GameDescription&, const Record&, int32_t, int64_t,
                                                   ObjectDataBuilder&>)
                write(context.game, record, context.resourcesFileIndex, context.gameObject, out);
            else
                write(context, record, out);
        }};
}

// A row whose reader first checks the object's components read so far.
ComponentWriter Checked(ComponentWriter row, void (*check)(const GameObjectDescription& object, const Place& place))
{
    // The old reader is copied into the lambda before row.read is replaced, so the call below
    // reaches the original and not this wrapper again.
    row.read = [check, read = row.read](const json& component, const Place& place, const ComponentReadContext& context,
                                        GameObjectDescription& object) {
        // Must stay ahead of the read: the read adds the new record, and a check run afterwards
        // would find that record and refuse the first component of its kind.
        check(object, place);
        read(component, place, context, object);
    };
    return row;
}

// The kinds that store only their enabled flag.
template<bool (*Read)(const json&, const Place&), void (*Write)(bool, int64_t, ObjectDataBuilder&)>
ComponentWriter EnabledRow(const char* type, const KeyTable& keys, int classID)
{
    // The record is a bare bool, shared with the other rows built here and with CanvasRenderer.
    // FindComponent<bool> cannot tell these kinds apart, so code looking for one of them must ask
    // by type name, as CountComponentsIn does.
    return Row<bool>(
        type, keys, classID, 1, true,
        [](const json& component, const Place& place, bool& enabled) { enabled = Read(component, place); }, Write);
}

// The built-in audio filter kinds and the reverb zone, stored alike.
template<class Record>
ComponentWriter AudioFilterRow(const char* type, const KeyTable& keys, int classID, int16_t version)
{
    // Each filter kind comes with its own record type, so FindComponent can tell the filters
    // apart. The lambdas fix that type, which lets the shared read and write names resolve for it.
    return Row<Record>(
        type, keys, classID, version, true,
        [](const json& component, const Place& place, Record& filter) {
            ReadAudioFilterComponent(component, place, filter);
        },
        [](const Record& filter, int64_t gameObject, ObjectDataBuilder& out) {
            WriteAudioFilterComponent(filter, gameObject, out);
        });
}

// The file a mesh lies in: the engine's built-in resources or the game's resources.
int32_t MeshFileIndex(const ComponentWriteContext& context, const StoredMeshReference& mesh)
{
    // A path ID of 0 means no mesh. It returns before ExternalFileIndex is called, so a missing
    // mesh does not add a file entry that nothing refers to.
    return mesh.pathID == 0 ? 0 : context.ExternalFileIndex(mesh.builtin ? kBuiltinResourcePath : kResourcesFileName);
}

// Each material's file: the game's resources or one of the engine's built-in files.
std::vector<int32_t> MaterialFileIndices(const ComponentWriteContext& context,
                                         const std::vector<MaterialReference>& materials)
{
    // The result runs parallel to the materials: an empty slot still gets an entry, 0, because the
    // writers pair file and material by position. For a game material, none, and a built-in one
    // the list holds the resources file's index, 0, and the built-in file's index.
    std::vector<int32_t> files;
    for (const MaterialReference& material : materials)
        files.push_back(material.pathID == 0 ? 0 : context.ExternalFileIndex(MaterialFileName(material)));
    return files;
}

// Each level's renderers: the first renderer component of each named object of the scene.
void WriteLODGroupRow(const ComponentWriteContext& context, const LODGroupDescription& group, ObjectDataBuilder& out)
{
    std::vector<std::vector<int64_t>> renderers;
    for (const LODLevelDescription& level : group.lods)
    {
        // Adds a list for the level before looking up names, so a level without renderers still
        // has its empty list and renderers[i] keeps belonging to group.lods[i].
        std::vector<int64_t>& pathIDs = renderers.emplace_back();
        for (const std::string& name : level.renderers)
        {
            for (size_t o = 0; o < context.scene.objects.size(); ++o)
            {
                if (context.scene.objects[o].name != name)
                    continue;
                // A path ID of 0 means that this object has no renderer, and the search goes on to
                // the next object of the same name. With two objects called Body, the first
                // without a renderer and the second with renderer 42, the level gets 42.
                if (const int64_t found = context.layout.FirstRenderer(o))
                {
                    pathIDs.push_back(found);
                    // One name yields at most one renderer. A name that matches no object with a
                    // renderer adds nothing, so the list may be shorter than the level's names.
                    break;
                }
            }
        }
    }
    WriteLODGroupComponent(group, renderers, context.gameObject, out);
}

// Finds the flare by name and takes its path ID from the layout, whose flares run parallel to the
// scene's. If several share the name the last one counts; without a match the path ID stays 0,
// which stands for no flare.
void WriteLensFlareRow(const ComponentWriteContext& context, const LensFlareDescription& lensFlare,
                       ObjectDataBuilder& out)
{
    int64_t flare = 0;
    for (size_t f = 0; f < context.scene.flares.size(); ++f)
        if (context.scene.flares[f].name == lensFlare.flare)
            flare = context.layout.flares[f];
    WriteLensFlareComponent(lensFlare, context.gameObject, flare, out);
}

// The 3D joint kinds share one record type and one reader and differ by class ID. Being a template
// argument, the ID can be used in the lambdas without a capture. FindComponent<JointDescription>
// consequently finds a joint of whatever kind comes first. The version is that of the kind's
// stored layout and is passed in by the table.
template<int ClassID> ComponentWriter JointRow(const char* type, const KeyTable& keys, int16_t version)
{
    return Row<JointDescription>(
        type, keys, ClassID, version, false,
        [](const json& component, const Place& place, JointDescription& joint) {
            ReadJointComponent(component, place, ClassID, joint);
        },
        [](const ComponentWriteContext& context, const JointDescription& joint, ObjectDataBuilder& out) {
            // The scene and the layout go along because a joint may refer to another object;
            // context.object is the index of the joint's own object in the scene, not a path ID.
            WriteJointComponent(joint, context.scene, context.layout, context.object, context.gameObject, out);
        });
}

// Same arrangement as JointRow, with a record type of its own, so a search for 3D joints does not
// find 2D ones and the reverse.
template<int ClassID> ComponentWriter Joint2DRow(const char* type, const KeyTable& keys, int16_t version)
{
    return Row<Joint2DDescription>(
        type, keys, ClassID, version, false,
        [](const json& component, const Place& place, Joint2DDescription& joint) {
            ReadJoint2DComponent(component, place, ClassID, joint);
        },
        [](const ComponentWriteContext& context, const Joint2DDescription& joint, ObjectDataBuilder& out) {
            WriteJoint2DComponent(joint, context.scene, context.layout, context.gameObject, out);
        });
}

// A game object has at most one 2D effector, of any kind: its colliders use that one.
template<int ClassID> ComponentWriter Effector2DRow(const char* type, const KeyTable& keys)
{
    // The four effector kinds are separate rows, and a row's single flag speaks for its own type.
    // The rule across kinds therefore needs this extra check on the record type they share.
    return Checked(Row<Effector2DDescription>(
                       type, keys, ClassID, 1, true,
                       [](const json& component, const Place& place, Effector2DDescription& effector) {
                           ReadEffector2DComponent(component, place, ClassID, effector);
                       },
                       WriteEffector2DComponent),
                   [](const GameObjectDescription& object, const Place& place) {
                       // Looks at the components read so far: with an AreaEffector2D already on
                       // the object, a PointEffector2D is refused when its turn comes.
                       if (FindComponent<Effector2DDescription>(object) != nullptr)
                           place.Fail("a game object has at most one 2D effector");
                   });
}

// The box, circle (stored version 2), edge and polygon colliders of 2D physics; an object may have
// several.
template<int Kind> ComponentWriter Collider2DRow(const char* type, const KeyTable& keys, int classID)
{
    // Kinds 0 and 1 get version 2, kinds 2 and 3 version 1, matching the version
    // WriteCollider2DComponent puts into the stored data.
    return Row<Collider2DDescription>(
        type, keys, classID, Kind >= 2 ? int16_t(1) : int16_t(2), false,
        [](const json& component, const Place& place, const GameDescription& game, Collider2DDescription& collider) {
            ReadCollider2DComponent(component, place, game, Kind, collider);
        },
        [](const ComponentWriteContext& context, const Collider2DDescription& collider, ObjectDataBuilder& out) {
            // The writer needs the game object itself, not just its path ID, because a collider
            // without a given shape is fitted to the object's sprite renderer.
            WriteCollider2DComponent(context.game, context.Object(), collider, context.resourcesFileIndex,
                                     context.gameObject, out);
        });
}

// The box, sphere and capsule colliders; an object may have several.
template<int Kind>
ComponentWriter PrimitiveColliderRow(const char* type, const KeyTable& keys, int classID, int16_t version)
{
    // The kind is passed to the reader alone; the writer has to learn it from the record. The
    // version comes from the table, since the capsule is stored as 1 while box and sphere are 2.
    return Row<PrimitiveColliderDescription>(
        type, keys, classID, version, false,
        [](const json& component, const Place& place, const GameDescription& game,
           PrimitiveColliderDescription& collider) {
            ReadPrimitiveColliderComponent(component, place, game, Kind, collider);
        },
        WritePrimitiveColliderComponent);
}

// The ellipsoid and the mesh emitter share their record; an object has one of them.
template<bool Ellipsoid> ComponentWriter LegacyEmitterRow(const char* type, const KeyTable& keys, int classID)
{
    // Both emitters are kept in the same record type, which is what lets the check below see an
    // emitter of the other kind. An ellipsoid emitter is thus refused on an object that already
    // has a mesh emitter.
    return Checked(
        Row<LegacyEmitterDescription>(
            type, keys, classID, 2, true,
            [](const json& component, const Place& place, const GameDescription& game,
               LegacyEmitterDescription& emitter) {
                ReadLegacyEmitterComponent(component, place, game, Ellipsoid, emitter);
            },
            [](const ComponentWriteContext& context, const LegacyEmitterDescription& emitter, ObjectDataBuilder& out) {
                // An ellipsoid emitter has no mesh, so its mesh target is not looked at and no
                // external file is added on its account.
                const int32_t meshFile = Ellipsoid ? 0 : MeshFileIndex(context, emitter.meshTarget);
                WriteLegacyEmitterComponent(emitter, Ellipsoid, meshFile, context.gameObject, out);
            }),
        [](const GameObjectDescription& object, const Place& place) {
            if (FindComponent<LegacyEmitterDescription>(object) != nullptr)
                place.Fail(Ellipsoid ? "a game object has one particle emitter: it has a "
                                       "MeshParticleEmitter already"
                                     : "a game object has one particle emitter: it has an "
                                       "EllipsoidParticleEmitter already");
        });
}

// A light's cookie lies among the game's textures in the resources file.
void WriteLightRow(const ComponentWriteContext& context, const LightComponentDescription& light, ObjectDataBuilder& out)
{
    // File index and path ID are dropped together. A path ID kept with file index 0 would point
    // into the written file itself instead of the resources. With no cookie, or no resources file,
    // the light gets the empty reference 0, 0.
    const bool cookie = light.cookieIndex >= 0 && context.resourcesFileIndex != 0;
    WriteLightComponent(light, context.gameObject, cookie ? context.resourcesFileIndex : 0,
                        cookie ? TextureAssetPathID(context.game, size_t(light.cookieIndex)) : 0, out);
}

// Turns the names of up to six planes and six sub-emitters into path IDs by going through the
// scene's objects for each slot. The search does not stop at a match, so of several objects with
// the same name the last one counts, unlike in WriteLODGroupRow, where the first suitable one
// does.
void WriteParticleSystemRow(const ComponentWriteContext& context, const ParticleSystemDescription& system,
                            ObjectDataBuilder& out)
{
    ParticleSystemReferences references;
    for (size_t i = 0; i < 6; ++i)
    {
        for (size_t o = 0; o < context.scene.objects.size(); ++o)
        {
            // A game object's transform follows it in the file.
            if (context.scene.objects[o].name == system.planeObjects[i])
                references.planes[i] = context.layout.gameObjects[o] + 1;
            // A sub-emitter refers to the particle system component of the named object, found by
            // the row's type name, so that string must match the table.
            if (context.scene.objects[o].name == system.subEmitterObjects[i])
                references.subEmitters[i] = context.layout.FirstComponent(o, "ParticleSystem");
        }
    }
    WriteParticleSystemComponent(system, system.shapeMeshTarget, MeshFileIndex(context, system.shapeMeshTarget),
                                 references, context.gameObject, out);
}

void WriteParticleSystemRendererRow(const ComponentWriteContext& context,
                                    const ParticleSystemRendererDescription& renderer, ObjectDataBuilder& out)
{
    // One file index per mesh slot, in the same order as the targets; slots without a mesh stay 0.
    // These are fetched before the material files, so a mesh file not yet listed enters the
    // external files ahead of the materials'.
    std::array<int32_t, 4> meshFiles{};
    for (size_t i = 0; i < meshFiles.size(); ++i)
        meshFiles[i] = MeshFileIndex(context, renderer.meshTargets[i]);
    WriteParticleSystemRendererComponent(renderer, MaterialFileIndices(context, renderer.materialTargets), meshFiles,
                                         context.gameObject, out);
}

// InsertComponentRecord sorts an object's records by position in this table, so moving a row
// changes the order in which components are stored. Records point at these rows, which is why the
// vector is const and must not be copied for lookups. The fourth argument is the stored version
// and the fifth the single flag. The table is built during static initialisation, so initialisers
// in other source files must not rely on it.
const std::vector<ComponentWriter> kComponentWriters = {
    Row<LightComponentDescription>(
        "Light", KeyTables::kLight, kClassIDLight, 6, false,
        [](const json& component, const Place& place, const GameDescription& game, LightComponentDescription& light) {
            // Needs just the game's textures, against which the cookie is resolved; WriteLightRow
            // later uses the resulting index.
            ReadLightComponent(component, place, game.textures, light);
        },
        WriteLightRow),
    EnabledRow<ReadLightProbeGroupComponent, WriteLightProbeGroupComponent>(
        "LightProbeGroup", KeyTables::kLightProbeGroup, kClassIDLightProbeGroup),
    Row<LensFlareDescription>(
        "LensFlare", KeyTables::kLensFlare, kClassIDLensFlare, 1, false,
        [](const json& component, const Place& place, const ComponentReadContext& context,
           LensFlareDescription& lensFlare) {
            // Uses the context form because flares belong to the scene, not to the game.
            ReadLensFlareComponent(component, place, context.scene.flares, lensFlare);
        },
        WriteLensFlareRow),
    Row<HaloDescription>("Halo", KeyTables::kHalo, kClassIDHalo, 1, false, ReadHaloComponent, WriteHaloComponent),
    EnabledRow<ReadFlareLayerComponent, WriteFlareLayerComponent>("FlareLayer", KeyTables::kFlareLayer,
                                                                  kClassIDFlareLayer),
    Row<OcclusionPortalDescription>("OcclusionPortal", KeyTables::kOcclusionPortal, kClassIDOcclusionPortal, 1, true,
                                    ReadOcclusionPortalComponent, WriteOcclusionPortal),
    Row<ProjectorComponentDescription>(
        "Projector", KeyTables::kProjector, kClassIDProjector, 1, false, ReadProjectorComponent,
        [](const ComponentWriteContext& context, const ProjectorComponentDescription& projector,
           ObjectDataBuilder& out) {
            const MaterialReference& material = projector.materialTarget;
            // The single-material counterpart of MaterialFileIndices: no material gives 0 and adds
            // no external file.
            const int32_t materialFile =
                material.pathID == 0 ? 0 : context.ExternalFileIndex(MaterialFileName(material));
            WriteProjectorComponent(projector, materialFile, context.gameObject, out);
        }),
    Row<MeshFilterDescription>(
        "MeshFilter", KeyTables::kMeshFilter, kClassIDMeshFilter, 1, true,
        [](const json& component, const Place& place, const GameDescription& game, MeshFilterDescription& filter) {
            // Reading has to come first, as it fills in the mesh that the next line resolves.
            // Resolving here and not in the writer means that an unknown mesh is reported with its
            // place in the description.
            ReadMeshFilterComponent(component, place, filter);
            filter.target = ResolveMeshReference(game, filter, place);
        },
        [](const ComponentWriteContext& context, const MeshFilterDescription& filter, ObjectDataBuilder& out) {
            WriteMeshFilterComponent(filter.target, MeshFileIndex(context, filter.target), context.gameObject, out);
        }),
    Row<MeshRendererDescription>(
        "MeshRenderer", KeyTables::kMeshRenderer, kClassIDMeshRenderer, 1, true,
        [](const json& component, const Place& place, const GameDescription& game, MeshRendererDescription& renderer) {
            ReadMeshRendererComponent(component, place, renderer);
            // Fills materialTargets from what was just read; the writer builds its file indices
            // from those targets, so without this step it would have no materials to refer to.
            ResolveRendererReferences(game, renderer, place);
        },
        [](const ComponentWriteContext& context, const MeshRendererDescription& renderer, ObjectDataBuilder& out) {
            WriteMeshRendererComponent(renderer, MaterialFileIndices(context, renderer.materialTargets),
                                       context.gameObject, out);
        }),
    Row<SpriteRendererDescription>(
        "SpriteRenderer", KeyTables::kSpriteRenderer, kClassIDSpriteRenderer, 1, false, ReadSpriteRendererComponent,
        [](const ComponentWriteContext& context, const SpriteRendererDescription& renderer, ObjectDataBuilder& out) {
            WriteSpriteRenderer(context.game, renderer, context.gameObject, context.resourcesFileIndex,
                                MaterialFileIndices(context, renderer.materialTargets), out);
        }),
    Row<SkinnedMeshRendererDescription>("SkinnedMeshRenderer", KeyTables::kSkinnedMeshRenderer,
                                        kClassIDSkinnedMeshRenderer, 2, false, ReadSkinnedMeshRendererComponent,
                                        [](const ComponentWriteContext& context,
                                           const SkinnedMeshRendererDescription& renderer, ObjectDataBuilder& out) {
                                            // Passes the path IDs of the scene's game objects as a
                                            // whole, in addition to its own, so that the writer
                                            // can refer to other objects.
                                            WriteSkinnedMeshRenderer(
                                                context.game, renderer, context.gameObject, context.layout.gameObjects,
                                                context.resourcesFileIndex,
                                                MaterialFileIndices(context, renderer.materialTargets), out);
                                        }),
    Row<ReflectionProbeDescription>("ReflectionProbe", KeyTables::kReflectionProbe, kClassIDReflectionProbe, 2, false,
                                    ReadReflectionProbeComponent, WriteReflectionProbeComponent),
    Row<LineRendererDescription>(
        "LineRenderer", KeyTables::kLineRenderer, kClassIDLineRenderer, 1, true, ReadLineRendererComponent,
        [](const ComponentWriteContext& context, const LineRendererDescription& line, ObjectDataBuilder& out) {
            WriteLineRendererComponent(line, MaterialFileIndices(context, line.materialTargets), context.gameObject,
                                       out);
        }),
    Row<TrailRendererDescription>(
        "TrailRenderer", KeyTables::kTrailRenderer, kClassIDTrailRenderer, 1, true, ReadTrailRendererComponent,
        [](const ComponentWriteContext& context, const TrailRendererDescription& trail, ObjectDataBuilder& out) {
            WriteTrailRendererComponent(trail, MaterialFileIndices(context, trail.materialTargets), context.gameObject,
                                        out);
        }),
    Row<LODGroupDescription>("LODGroup", KeyTables::kLODGroup, kClassIDLODGroup, 1, true, ReadLODGroupComponent,
                             WriteLODGroupRow),
    Row<BillboardRendererDescription>("BillboardRenderer", KeyTables::kBillboardRenderer, kClassIDBillboardRenderer, 1,
                                      true, ReadBillboardRendererComponent,
                                      [](const ComponentWriteContext& context,
                                         const BillboardRendererDescription& billboard, ObjectDataBuilder& out) {
                                          WriteBillboardRendererComponent(
                                              context.game, billboard,
                                              MaterialFileIndices(context, billboard.materialTargets),
                                              context.resourcesFileIndex, context.gameObject, out);
                                      }),
    Row<RigidbodyDescription>("Rigidbody", KeyTables::kRigidbody, kClassIDRigidbody, 2, true, ReadRigidbodyComponent,
                              WriteRigidbodyComponent),
    PrimitiveColliderRow<0>("BoxCollider", KeyTables::kBoxCollider, kClassIDBoxCollider, 2),
    PrimitiveColliderRow<1>("SphereCollider", KeyTables::kSphereCollider, kClassIDSphereCollider, 2),
    PrimitiveColliderRow<2>("CapsuleCollider", KeyTables::kCapsuleCollider, kClassIDCapsuleCollider, 1),
    Row<MeshColliderDescription>(
        "MeshCollider", KeyTables::kMeshCollider, kClassIDMeshCollider, 2, false, ReadMeshColliderComponent,
        [](const ComponentWriteContext& context, const MeshColliderDescription& collider, ObjectDataBuilder& out) {
            // The collider keeps its mesh as two separate members. They are put together here,
            // built-in flag first, so that the common rule applies: path ID 0 gives file 0,
            // otherwise the built-in or the game's resources file.
            const int32_t meshFile = MeshFileIndex(context, {collider.meshBuiltin, collider.meshPathID});
            WriteMeshColliderComponent(context.game, collider, context.resourcesFileIndex, meshFile, context.gameObject,
                                       out);
        }),
    Row<TerrainComponentDescription>("Terrain", KeyTables::kTerrainComponent, kClassIDTerrain, 3, true,
                                     ReadTerrainComponent, WriteTerrainComponent),
    Row<TerrainColliderDescription>("TerrainCollider", KeyTables::kTerrainCollider, kClassIDTerrainCollider, 1, true,
                                    ReadTerrainColliderComponent, WriteTerrainColliderComponent),
    Row<ConstantForceDescription>("ConstantForce", KeyTables::kConstantForce, kClassIDConstantForce, 1, true,
                                  ReadConstantForceComponent, WriteConstantForceComponent),
    Row<Rigidbody2DDescription>("Rigidbody2D", KeyTables::kRigidbody2D, kClassIDRigidbody2D, 1, true,
                                ReadRigidbody2DComponent, WriteRigidbody2DComponent),
    Collider2DRow<0>("BoxCollider2D", KeyTables::kBoxCollider2D, kClassIDBoxCollider2D),
    Collider2DRow<1>("CircleCollider2D", KeyTables::kCircleCollider2D, kClassIDCircleCollider2D),
    Collider2DRow<2>("EdgeCollider2D", KeyTables::kEdgeCollider2D, kClassIDEdgeCollider2D),
    Collider2DRow<3>("PolygonCollider2D", KeyTables::kPolygonCollider2D, kClassIDPolygonCollider2D),
    Row<ConstantForce2DDescription>("ConstantForce2D", KeyTables::kConstantForce2D, kClassIDConstantForce2D, 1, true,
                                    ReadConstantForce2DComponent, WriteConstantForce2DComponent),
    Joint2DRow<kClassIDSpringJoint2D>("SpringJoint2D", KeyTables::kSpringJoint2D, 1),
    Joint2DRow<kClassIDDistanceJoint2D>("DistanceJoint2D", KeyTables::kDistanceJoint2D, 1),
    Joint2DRow<kClassIDHingeJoint2D>("HingeJoint2D", KeyTables::kHingeJoint2D, 1),
    Joint2DRow<kClassIDSliderJoint2D>("SliderJoint2D", KeyTables::kSliderJoint2D, 2),
    Joint2DRow<kClassIDWheelJoint2D>("WheelJoint2D", KeyTables::kWheelJoint2D, 1),
    Effector2DRow<kClassIDAreaEffector2D>("AreaEffector2D", KeyTables::kAreaEffector2D),
    Effector2DRow<kClassIDPointEffector2D>("PointEffector2D", KeyTables::kPointEffector2D),
    Effector2DRow<kClassIDPlatformEffector2D>("PlatformEffector2D", KeyTables::kPlatformEffector2D),
    Effector2DRow<kClassIDSurfaceEffector2D>("SurfaceEffector2D", KeyTables::kSurfaceEffector2D),
    Row<NavMeshAgentDescription>("NavMeshAgent", KeyTables::kNavMeshAgent, kClassIDNavMeshAgent, 1, true,
                                 ReadNavMeshAgentComponent, WriteNavMeshAgentComponent),
    Row<NavMeshObstacleDescription>("NavMeshObstacle", KeyTables::kNavMeshObstacle, kClassIDNavMeshObstacle, 3, true,
                                    ReadNavMeshObstacleComponent, WriteNavMeshObstacleComponent),
    Row<NetworkViewDescription>(
        "NetworkView", KeyTables::kNetworkView, kClassIDNetworkView, 1, true, ReadNetworkViewComponent,
        [](const ComponentWriteContext& context, const NetworkViewDescription&, ObjectDataBuilder& out) {
            // The record goes unused here: the writer works from the scene, the layout and the
            // index of the object in the scene.
            WriteNetworkViewComponent(context.scene, context.layout, context.object, context.gameObject, out);
        }),
    Row<OffMeshLinkDescription>(
        "OffMeshLink", KeyTables::kOffMeshLink, kClassIDOffMeshLink, 3, true, ReadOffMeshLinkComponent,
        [](const ComponentWriteContext& context, const OffMeshLinkDescription& link, ObjectDataBuilder& out) {
            // The scene and layout are passed so that the link can be stored with path IDs of
            // other objects, which are known only once the scene is laid out.
            WriteOffMeshLinkComponent(link, context.scene, context.layout, context.gameObject, out);
        }),
    Row<ParticleSystemDescription>(
        "ParticleSystem", KeyTables::kParticleSystem, kClassIDParticleSystem, 1, true,
        [](const json& component, const Place& place, const GameDescription& game, ParticleSystemDescription& system) {
            ReadParticleSystemComponent(component, place, system);
            // ResolveMeshReference takes a mesh filter's record, so the shape's mesh is put into a
            // temporary one. This has to follow the read above, which fills shapeMesh. The inner
            // place makes a fault point at the shape module instead of the component as a whole.
            MeshFilterDescription shapeMesh;
            shapeMesh.mesh = system.shapeMesh;
            system.shapeMeshTarget = ResolveMeshReference(game, shapeMesh, place.Inside("'ShapeModule'"));
        },
        WriteParticleSystemRow),
    Row<ParticleSystemRendererDescription>("ParticleSystemRenderer", KeyTables::kParticleSystemRenderer,
                                           kClassIDParticleSystemRenderer, 1, true, ReadParticleSystemRendererComponent,
                                           WriteParticleSystemRendererRow),
    LegacyEmitterRow<true>("EllipsoidParticleEmitter", KeyTables::kEllipsoidParticleEmitter,
                           kClassIDEllipsoidParticleEmitter),
    LegacyEmitterRow<false>("MeshParticleEmitter", KeyTables::kMeshParticleEmitter, kClassIDMeshParticleEmitter),
    Row<ParticleAnimatorDescription>("ParticleAnimator", KeyTables::kParticleAnimator, kClassIDParticleAnimator, 1,
                                     true, ReadParticleAnimatorComponent, WriteParticleAnimatorComponent),
    Row<LegacyParticleRendererDescription>(
        "ParticleRenderer", KeyTables::kLegacyParticleRenderer, kClassIDParticleRenderer, 2, true,
        ReadLegacyParticleRendererComponent,
        [](const ComponentWriteContext& context, const LegacyParticleRendererDescription& renderer,
           ObjectDataBuilder& out) {
            WriteLegacyParticleRendererComponent(renderer, MaterialFileIndices(context, renderer.materialTargets),
                                                 context.gameObject, out);
        }),
    Row<WorldParticleColliderDescription>("WorldParticleCollider", KeyTables::kWorldParticleCollider,
                                          kClassIDWorldParticleCollider, 1, true, ReadWorldParticleColliderComponent,
                                          WriteWorldParticleColliderComponent),
    Row<CanvasDescription>(
        "Canvas", KeyTables::kCanvas, kClassIDCanvas, 2, true, ReadCanvasComponent,
        [](const ComponentWriteContext& context, const CanvasDescription& canvas, ObjectDataBuilder& out) {
            WriteCanvasComponent(canvas, context.scene, context.layout, context.gameObject, out);
        }),
    Row<CanvasGroupDescription>("CanvasGroup", KeyTables::kCanvasGroup, kClassIDCanvasGroup, 1, true,
                                ReadCanvasGroupComponent, WriteCanvasGroupComponent),
    Row<bool>(
        "CanvasRenderer", KeyTables::kCanvasRenderer, kClassIDCanvasRenderer, 1, true,
        [](const json& component, const Place& place, bool&) { ReadCanvasRendererComponent(component, place); },
        [](bool, int64_t gameObject, ObjectDataBuilder& out) { WriteCanvasRendererComponent(gameObject, out); }),
    Row<WindZoneDescription>("WindZone", KeyTables::kWindZone, kClassIDWindZone, 1, true, ReadWindZoneComponent,
                             WriteWindZoneComponent),
    // A tree prefab's wind: an index into the game's tree winds, -1 for none.
    Row<int>(
        "Tree", KeyTables::kTreeComponent, kClassIDTree, 1, true,
        [](const json& component, const Place& place, const GameDescription& game, int& wind) {
            // The record is a plain int, used by no other row, so FindComponent<int> finds a tree
            // and nothing else. A second row with an int record would break that.
            wind = ReadTreeComponent(component, place, game);
        },
        WriteTreeComponent),
    Row<AudioSourceDescription>("AudioSource", KeyTables::kAudioSource, kClassIDAudioSource, 4, true,
                                ReadAudioSourceComponent, WriteAudioSourceComponent),
    EnabledRow<ReadAudioListenerComponent, WriteAudioListenerComponent>("AudioListener", KeyTables::kAudioListener,
                                                                        kClassIDAudioListener),
    AudioFilterRow<AudioLowPassFilterDescription>("AudioLowPassFilter", KeyTables::kAudioLowPassFilter,
                                                  kClassIDAudioLowPassFilter, 3),
    AudioFilterRow<AudioHighPassFilterDescription>("AudioHighPassFilter", KeyTables::kAudioHighPassFilter,
                                                   kClassIDAudioHighPassFilter, 1),
    AudioFilterRow<AudioEchoFilterDescription>("AudioEchoFilter", KeyTables::kAudioEchoFilter, kClassIDAudioEchoFilter,
                                               1),
    AudioFilterRow<AudioDistortionFilterDescription>("AudioDistortionFilter", KeyTables::kAudioDistortionFilter,
                                                     kClassIDAudioDistortionFilter, 1),
    AudioFilterRow<AudioChorusFilterDescription>("AudioChorusFilter", KeyTables::kAudioChorusFilter,
                                                 kClassIDAudioChorusFilter, 1),
    AudioFilterRow<AudioReverbFilterDescription>("AudioReverbFilter", KeyTables::kAudioReverbFilter,
                                                 kClassIDAudioReverbFilter, 1),
    Row<TextMeshDescription>(
        "TextMesh", KeyTables::kTextMesh, kClassIDTextMesh, 3, true, ReadTextMeshComponent,
        [](const ComponentWriteContext& context, const TextMeshDescription& textMesh, ObjectDataBuilder& out) {
            WriteTextMeshComponent(context.game, textMesh, context.gameObject, context.resourcesFileIndex, out);
        }),
    Row<AnimationComponentDescription>("Animation", KeyTables::kAnimation, kClassIDAnimation, 3, true,
                                       ReadAnimationComponent, WriteAnimationComponent),
    Row<AnimatorComponentDescription>("Animator", KeyTables::kAnimator, kClassIDAnimator, 3, true,
                                      ReadAnimatorComponent, WriteAnimatorComponent),
    JointRow<kClassIDFixedJoint>("FixedJoint", KeyTables::kFixedJoint, 1),
    JointRow<kClassIDHingeJoint>("HingeJoint", KeyTables::kHingeJoint, 1),
    JointRow<kClassIDSpringJoint>("SpringJoint", KeyTables::kSpringJoint, 1),
    JointRow<kClassIDConfigurableJoint>("ConfigurableJoint", KeyTables::kConfigurableJoint, 2),
    JointRow<kClassIDCharacterJoint>("CharacterJoint", KeyTables::kCharacterJoint, 2),
    Row<CharacterControllerDescription>("CharacterController", KeyTables::kCharacterController,
                                        kClassIDCharacterController, 2, true, ReadCharacterControllerComponent,
                                        WriteCharacterControllerComponent),
    AudioFilterRow<AudioReverbZoneDescription>("AudioReverbZone", KeyTables::kAudioReverbZone, kClassIDAudioReverbZone,
                                               1),
    EnabledRow<ReadGUILayerComponent, WriteGUILayerComponent>("GUILayer", KeyTables::kGUILayer, kClassIDGUILayer),
    Row<GUITextDescription>(
        "GUIText", KeyTables::kGUIText, kClassIDGUIText, 3, true, ReadGUITextComponent,
        [](const ComponentWriteContext& context, const GUITextDescription& text, ObjectDataBuilder& out) {
            WriteGUITextComponent(context.game, text, context.gameObject, context.resourcesFileIndex, out);
        }),
    Row<GUITextureDescription>(
        "GUITexture", KeyTables::kGUITexture, kClassIDGUITexture, 1, true, ReadGUITextureComponent,
        [](const ComponentWriteContext& context, const GUITextureDescription& texture, ObjectDataBuilder& out) {
            WriteGUITextureComponent(context.game, texture, context.gameObject, context.resourcesFileIndex, out);
        }),
    Row<WheelColliderDescription>("WheelCollider", KeyTables::kWheelCollider, kClassIDWheelCollider, 1, true,
                                  ReadWheelColliderComponent, WriteWheelColliderComponent),
    Row<ClothDescription>(
        "Cloth", KeyTables::kCloth, kClassIDCloth, 1, true, ReadClothComponent,
        [](const ComponentWriteContext& context, const ClothDescription& cloth, ObjectDataBuilder& out) {
            // The reader sees just its own component, so colliders named by a cloth may stand
            // later in the scene. CheckClothReferences checks those names once the objects are
            // read, and scene and layout are passed here for the references to be written.
            WriteClothComponent(cloth, context.scene, context.layout, context.gameObject, out);
        }),
};
} // namespace

// Hands out the table itself. Callers should keep references or pointers to its rows; a copied row
// does not work with ComponentRowIndex.
const std::vector<ComponentWriter>& ComponentWriters() { return kComponentWriters; }

// Compares the text exactly, including case, and returns -1 for an unknown type, so the result
// must be checked before it is used as an index. The first match wins, so a second row with the
// same type would not be found.
int FindComponentWriter(const std::string& type)
{
    for (size_t row = 0; row < kComponentWriters.size(); ++row)
        if (type == kComponentWriters[row].type)
            return int(row);
    return -1;
}

// Works by pointer distance, so the row must be an element of the table, as ComponentRecord::row
// is, and not a copy. The LensFlare row, third in the table, gives 2.
size_t ComponentRowIndex(const ComponentWriter& row) { return size_t(&row - kComponentWriters.data()); }

// Adds a record with an empty payload at its place in the table's order; the caller must fill the
// payload, and until then a search by record type passes over it. The returned reference holds
// until the object's list changes again, since an insertion may move the records.
ComponentRecord& InsertComponentRecord(GameObjectDescription& object, const char* type)
{
    const int row = FindComponentWriter(type);
    // Type names passed here are expected to come from the table, so an unknown one is a
    // programming error and not a fault of the description.
    if (row < 0)
        throw std::logic_error(std::string("no component row is called ") + type);
    auto after = object.components.begin();
    // Skips records of earlier rows and of the same row, which keeps equal kinds in the order they
    // were read. With records of rows 0 and 3, a new one of row 2 goes between them, and a second
    // one of row 0 goes right behind the first; a plain less-than would put it in front.
    while (after != object.components.end() && ComponentRowIndex(*after->row) <= size_t(row))
        ++after;
    // The type pointer is taken from the table and not from the argument, so it stays valid after
    // the caller's string is gone.
    return *object.components.insert(
        after, ComponentRecord{&kComponentWriters[size_t(row)], kComponentWriters[size_t(row)].type, {}});
}
