#include "Tools/GameBuilder/ComponentWriters.h"

#include <array>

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

int32_t ComponentWriteContext::ExternalFileIndex(const char* name) const
{
    const int32_t found = file.FindExternal(name);
    return found != 0 ? found : file.AddExternal(name);
}

namespace
{
size_t One(bool present) { return present ? 1 : 0; }

// The row of one built-in audio filter kind (or the reverb zone, stored alike): at most one an
// object, in the object's member at Filter.
template<class Record, bool GameObjectDescription::*Present, Record GameObjectDescription::*Filter>
ComponentWriter AudioFilterRow(const char* type, int classID, int16_t version)
{
    return {type,
            classID,
            version,
            true,
            [](const GameObjectDescription& o) { return One(o.*Present); },
            [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
                object.*Present = true;
                ReadAudioFilterComponent(component, place, object.*Filter);
            },
            [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
                WriteAudioFilterComponent(context.Object().*Filter, context.gameObject, out);
            }};
}

// The file a mesh filter's mesh lies in: the engine's built-in resources or the game's resources.
void WriteMeshFilterRow(const ComponentWriteContext& context, size_t, ObjectDataBuilder& out)
{
    const StoredMeshReference& mesh = context.Object().meshFilterTarget;
    const int32_t meshFile =
        mesh.pathID == 0 ? 0 : context.ExternalFileIndex(mesh.builtin ? kBuiltinResourcePath : kResourcesFileName);
    WriteMeshFilterComponent(mesh, meshFile, context.gameObject, out);
}

// Each material's file: the game's resources or one of the engine's built-in files.
std::vector<int32_t> MaterialFileIndices(const ComponentWriteContext& context,
                                         const std::vector<MaterialReference>& materials)
{
    std::vector<int32_t> files;
    for (const MaterialReference& material : materials)
        files.push_back(material.pathID == 0 ? 0 : context.ExternalFileIndex(MaterialFileName(material)));
    return files;
}

void WriteMeshRendererRow(const ComponentWriteContext& context, size_t, ObjectDataBuilder& out)
{
    const MeshRendererDescription& renderer = context.Object().meshRenderer;
    WriteMeshRendererComponent(renderer, MaterialFileIndices(context, renderer.materialTargets), context.gameObject,
                               out);
}

// Each level's renderers: the first renderer component of each named object of the scene.
void WriteLODGroupRow(const ComponentWriteContext& context, size_t, ObjectDataBuilder& out)
{
    const LODGroupDescription& group = context.Object().lodGroup;
    std::vector<std::vector<int64_t>> renderers;
    for (const LODLevelDescription& level : group.lods)
    {
        std::vector<int64_t>& pathIDs = renderers.emplace_back();
        for (const std::string& name : level.renderers)
        {
            for (size_t o = 0; o < context.scene.objects.size(); ++o)
            {
                if (context.scene.objects[o].name != name)
                    continue;
                if (const int64_t found = context.layout.FirstRenderer(o))
                {
                    pathIDs.push_back(found);
                    break;
                }
            }
        }
    }
    WriteLODGroupComponent(group, renderers, context.gameObject, out);
}

void WriteLensFlareRow(const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out)
{
    const LensFlareDescription& lensFlare = context.Object().lensFlares[element];
    int64_t flare = 0;
    for (size_t f = 0; f < context.scene.flares.size(); ++f)
        if (context.scene.flares[f].name == lensFlare.flare)
            flare = context.layout.flares[f];
    WriteLensFlareComponent(lensFlare, context.gameObject, flare, out);
}

// The colliders of one primitive kind (0 box, 1 sphere, 2 capsule) of a game object.
template<int Kind> std::vector<PrimitiveColliderDescription>& CollidersOf(GameObjectDescription& object)
{
    return Kind == 0 ? object.boxColliders : Kind == 1 ? object.sphereColliders : object.capsuleColliders;
}

template<int Kind> const std::vector<PrimitiveColliderDescription>& CollidersOf(const GameObjectDescription& object)
{
    return Kind == 0 ? object.boxColliders : Kind == 1 ? object.sphereColliders : object.capsuleColliders;
}

// The joints of one class on an object, in the order they were read.
std::vector<const JointDescription*> JointsOf(const GameObjectDescription& object, int classID)
{
    std::vector<const JointDescription*> joints;
    for (const JointDescription& joint : object.joints)
        if (joint.classID == classID)
            joints.push_back(&joint);
    return joints;
}

template<int ClassID> ComponentWriter JointRow(const char* type, int16_t version)
{
    return {type,
            ClassID,
            version,
            false,
            [](const GameObjectDescription& o) { return JointsOf(o, ClassID).size(); },
            [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
                ReadJointComponent(component, place, ClassID, object.joints.emplace_back());
            },
            [](const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out) {
                WriteJointComponent(*JointsOf(context.Object(), ClassID)[element], context.scene, context.layout,
                                    context.object, context.gameObject, out);
            }};
}

// The 2D joints of one class on an object, in the order they were read.
std::vector<const Joint2DDescription*> Joints2DOf(const GameObjectDescription& object, int classID)
{
    std::vector<const Joint2DDescription*> joints;
    for (const Joint2DDescription& joint : object.joints2D)
        if (joint.classID == classID)
            joints.push_back(&joint);
    return joints;
}

template<int ClassID> ComponentWriter Joint2DRow(const char* type, int16_t version)
{
    return {type,
            ClassID,
            version,
            false,
            [](const GameObjectDescription& o) { return Joints2DOf(o, ClassID).size(); },
            [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
                ReadJoint2DComponent(component, place, ClassID, object.joints2D.emplace_back());
            },
            [](const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out) {
                WriteJoint2DComponent(*Joints2DOf(context.Object(), ClassID)[element], context.scene, context.layout,
                                      context.gameObject, out);
            }};
}

// A game object has at most one 2D effector, of any kind: its colliders use that one.
template<int ClassID> ComponentWriter Effector2DRow(const char* type)
{
    return {type,
            ClassID,
            1,
            true,
            [](const GameObjectDescription& o) {
                return size_t(!o.effectors2D.empty() && o.effectors2D.front().classID == ClassID ? 1 : 0);
            },
            [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
                if (!object.effectors2D.empty())
                    place.Fail("a game object has at most one 2D effector");
                ReadEffector2DComponent(component, place, ClassID, object.effectors2D.emplace_back());
            },
            [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
                WriteEffector2DComponent(context.Object().effectors2D.front(), context.gameObject, out);
            }};
}

template<int Kind> std::vector<Collider2DDescription>& Colliders2DOf(GameObjectDescription& object)
{
    return Kind == 0   ? object.boxColliders2D
           : Kind == 1 ? object.circleColliders2D
           : Kind == 2 ? object.edgeColliders2D
                       : object.polygonColliders2D;
}
template<int Kind> const std::vector<Collider2DDescription>& Colliders2DOf(const GameObjectDescription& object)
{
    return Kind == 0   ? object.boxColliders2D
           : Kind == 1 ? object.circleColliders2D
           : Kind == 2 ? object.edgeColliders2D
                       : object.polygonColliders2D;
}

// The box, circle (stored version 2), edge and polygon colliders of 2D physics; an object may have
// several.
template<int Kind> ComponentWriter Collider2DRow(const char* type, int classID)
{
    return {type,
            classID,
            Kind >= 2 ? int16_t(1) : int16_t(2),
            false,
            [](const GameObjectDescription& o) { return Colliders2DOf<Kind>(o).size(); },
            [](const json& component, const Place& place, const ComponentReadContext& context,
               GameObjectDescription& object) {
                ReadCollider2DComponent(component, place, context.game, Kind,
                                        Colliders2DOf<Kind>(object).emplace_back());
            },
            [](const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out) {
                WriteCollider2DComponent(context.game, context.Object(), Colliders2DOf<Kind>(context.Object())[element],
                                         context.resourcesFileIndex, context.gameObject, out);
            }};
}

template<int Kind> ComponentWriter PrimitiveColliderRow(const char* type, int classID, int16_t version)
{
    return {type,
            classID,
            version,
            false,
            [](const GameObjectDescription& o) { return CollidersOf<Kind>(o).size(); },
            [](const json& component, const Place& place, const ComponentReadContext& context,
               GameObjectDescription& object) {
                ReadPrimitiveColliderComponent(component, place, context.game, Kind,
                                               CollidersOf<Kind>(object).emplace_back());
            },
            [](const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out) {
                WritePrimitiveColliderComponent(context.game, CollidersOf<Kind>(context.Object())[element],
                                                context.resourcesFileIndex, context.gameObject, out);
            }};
}

// A light's cookie lies among the game's textures in the resources file.
void WriteLightRow(const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out)
{
    const LightComponentDescription& light = context.Object().lights[element];
    const bool cookie = light.cookieIndex >= 0 && context.resourcesFileIndex != 0;
    WriteLightComponent(light, context.gameObject, cookie ? context.resourcesFileIndex : 0,
                        cookie ? TextureAssetPathID(context.game, size_t(light.cookieIndex)) : 0, out);
}

const std::vector<ComponentWriter> kComponentWriters = {
    {"Light", kClassIDLight, 6, false, [](const GameObjectDescription& o) { return o.lights.size(); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         ReadLightComponent(component, place, context.game.textures, object.lights.emplace_back());
     },
     WriteLightRow},
    {"LightProbeGroup", kClassIDLightProbeGroup, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasLightProbeGroup); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasLightProbeGroup = true;
         object.lightProbeGroupEnabled = ReadLightProbeGroupComponent(component, place);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteLightProbeGroupComponent(context.Object().lightProbeGroupEnabled, context.gameObject, out);
     }},
    {"LensFlare", kClassIDLensFlare, 1, false, [](const GameObjectDescription& o) { return o.lensFlares.size(); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         ReadLensFlareComponent(component, place, context.scene.flares, object.lensFlares.emplace_back());
     },
     WriteLensFlareRow},
    {"Halo", kClassIDHalo, 1, false, [](const GameObjectDescription& o) { return o.halos.size(); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         ReadHaloComponent(component, place, object.halos.emplace_back());
     },
     [](const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out) {
         WriteHaloComponent(context.Object().halos[element], context.gameObject, out);
     }},
    {"FlareLayer", kClassIDFlareLayer, 1, true, [](const GameObjectDescription& o) { return One(o.hasFlareLayer); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasFlareLayer = true;
         object.flareLayerEnabled = ReadFlareLayerComponent(component, place);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteFlareLayerComponent(context.Object().flareLayerEnabled, context.gameObject, out);
     }},
    {"OcclusionPortal", kClassIDOcclusionPortal, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasOcclusionPortal); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasOcclusionPortal = true;
         ReadOcclusionPortalComponent(component, place, object.occlusionPortal);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteOcclusionPortal(context.Object().occlusionPortal, context.gameObject, out);
     }},
    {"Projector", kClassIDProjector, 1, false, [](const GameObjectDescription& o) { return o.projectors.size(); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         ReadProjectorComponent(component, place, context.game, object.projectors.emplace_back());
     },
     [](const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out) {
         const ProjectorComponentDescription& projector = context.Object().projectors[element];
         const MaterialReference& material = projector.materialTarget;
         const int32_t materialFile = material.pathID == 0 ? 0 : context.ExternalFileIndex(MaterialFileName(material));
         WriteProjectorComponent(projector, materialFile, context.gameObject, out);
     }},
    {"MeshFilter", kClassIDMeshFilter, 1, true, [](const GameObjectDescription& o) { return One(o.hasMeshFilter); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasMeshFilter = true;
         ReadMeshFilterComponent(component, place, object.meshFilter);
         object.meshFilterTarget = ResolveMeshReference(context.game, object.meshFilter, place);
     },
     WriteMeshFilterRow},
    {"MeshRenderer", kClassIDMeshRenderer, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasMeshRenderer); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasMeshRenderer = true;
         ReadMeshRendererComponent(component, place, object.meshRenderer);
         ResolveRendererReferences(context.game, object.meshRenderer, place);
     },
     WriteMeshRendererRow},
    {"SpriteRenderer", kClassIDSpriteRenderer, 1, false,
     [](const GameObjectDescription& o) { return o.spriteRenderers.size(); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         ReadSpriteRendererComponent(component, place, context.game, object.spriteRenderers.emplace_back());
     },
     [](const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out) {
         const SpriteRendererDescription& renderer = context.Object().spriteRenderers[element];
         WriteSpriteRenderer(context.game, renderer, context.gameObject, context.resourcesFileIndex,
                             MaterialFileIndices(context, renderer.materialTargets), out);
     }},
    {"SkinnedMeshRenderer", kClassIDSkinnedMeshRenderer, 2, false,
     [](const GameObjectDescription& o) { return o.skinnedMeshRenderers.size(); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         ReadSkinnedMeshRendererComponent(component, place, context.game, object.skinnedMeshRenderers.emplace_back());
     },
     [](const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out) {
         const SkinnedMeshRendererDescription& renderer = context.Object().skinnedMeshRenderers[element];
         WriteSkinnedMeshRenderer(context.game, renderer, context.gameObject, context.layout.gameObjects,
                                  context.resourcesFileIndex, MaterialFileIndices(context, renderer.materialTargets),
                                  out);
     }},
    {"ReflectionProbe", kClassIDReflectionProbe, 2, false,
     [](const GameObjectDescription& o) { return o.reflectionProbes.size(); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         ReadReflectionProbeComponent(component, place, object.reflectionProbes.emplace_back());
     },
     [](const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out) {
         WriteReflectionProbeComponent(context.Object().reflectionProbes[element], context.gameObject, out);
     }},
    {"LineRenderer", kClassIDLineRenderer, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasLineRenderer); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasLineRenderer = true;
         ReadLineRendererComponent(component, place, context.game, object.lineRenderer);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         const LineRendererDescription& line = context.Object().lineRenderer;
         WriteLineRendererComponent(line, MaterialFileIndices(context, line.materialTargets), context.gameObject, out);
     }},
    {"TrailRenderer", kClassIDTrailRenderer, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasTrailRenderer); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasTrailRenderer = true;
         ReadTrailRendererComponent(component, place, context.game, object.trailRenderer);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         const TrailRendererDescription& trail = context.Object().trailRenderer;
         WriteTrailRendererComponent(trail, MaterialFileIndices(context, trail.materialTargets), context.gameObject,
                                     out);
     }},
    {"LODGroup", kClassIDLODGroup, 1, true, [](const GameObjectDescription& o) { return One(o.hasLODGroup); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasLODGroup = true;
         ReadLODGroupComponent(component, place, object.lodGroup);
     },
     WriteLODGroupRow},
    {"BillboardRenderer", kClassIDBillboardRenderer, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasBillboardRenderer); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasBillboardRenderer = true;
         ReadBillboardRendererComponent(component, place, context.game, object.billboardRenderer);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         const BillboardRendererDescription& billboard = context.Object().billboardRenderer;
         WriteBillboardRendererComponent(context.game, billboard,
                                         MaterialFileIndices(context, billboard.materialTargets),
                                         context.resourcesFileIndex, context.gameObject, out);
     }},
    {"Rigidbody", kClassIDRigidbody, 2, true, [](const GameObjectDescription& o) { return One(o.hasRigidbody); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasRigidbody = true;
         ReadRigidbodyComponent(component, place, object.rigidbody);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteRigidbodyComponent(context.Object().rigidbody, context.gameObject, out);
     }},
    PrimitiveColliderRow<0>("BoxCollider", kClassIDBoxCollider, 2),
    PrimitiveColliderRow<1>("SphereCollider", kClassIDSphereCollider, 2),
    PrimitiveColliderRow<2>("CapsuleCollider", kClassIDCapsuleCollider, 1),
    {"MeshCollider", kClassIDMeshCollider, 2, false,
     [](const GameObjectDescription& o) { return o.meshColliders.size(); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         ReadMeshColliderComponent(component, place, context.game, object.meshColliders.emplace_back());
     },
     [](const ComponentWriteContext& context, size_t element, ObjectDataBuilder& out) {
         const MeshColliderDescription& collider = context.Object().meshColliders[element];
         const int32_t meshFile =
             collider.meshPathID == 0
                 ? 0
                 : context.ExternalFileIndex(collider.meshBuiltin ? kBuiltinResourcePath : kResourcesFileName);
         WriteMeshColliderComponent(context.game, collider, context.resourcesFileIndex, meshFile, context.gameObject,
                                    out);
     }},
    {"Terrain", kClassIDTerrain, 3, true, [](const GameObjectDescription& o) { return One(o.hasTerrain); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasTerrain = true;
         ReadTerrainComponent(component, place, context.game, object.terrain);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteTerrainComponent(context.game, context.Object().terrain, context.resourcesFileIndex, context.gameObject,
                               out);
     }},
    {"TerrainCollider", kClassIDTerrainCollider, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasTerrainCollider); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasTerrainCollider = true;
         ReadTerrainColliderComponent(component, place, context.game, object.terrainCollider);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteTerrainColliderComponent(context.game, context.Object().terrainCollider, context.resourcesFileIndex,
                                       context.gameObject, out);
     }},
    {"ConstantForce", kClassIDConstantForce, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasConstantForce); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasConstantForce = true;
         ReadConstantForceComponent(component, place, object.constantForce);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteConstantForceComponent(context.Object().constantForce, context.gameObject, out);
     }},
    {"Rigidbody2D", kClassIDRigidbody2D, 1, true, [](const GameObjectDescription& o) { return One(o.hasRigidbody2D); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasRigidbody2D = true;
         ReadRigidbody2DComponent(component, place, object.rigidbody2D);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteRigidbody2DComponent(context.Object().rigidbody2D, context.gameObject, out);
     }},
    Collider2DRow<0>("BoxCollider2D", kClassIDBoxCollider2D),
    Collider2DRow<1>("CircleCollider2D", kClassIDCircleCollider2D),
    Collider2DRow<2>("EdgeCollider2D", kClassIDEdgeCollider2D),
    Collider2DRow<3>("PolygonCollider2D", kClassIDPolygonCollider2D),
    {"ConstantForce2D", kClassIDConstantForce2D, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasConstantForce2D); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasConstantForce2D = true;
         ReadConstantForce2DComponent(component, place, object.constantForce2D);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteConstantForce2DComponent(context.Object().constantForce2D, context.gameObject, out);
     }},
    Joint2DRow<kClassIDSpringJoint2D>("SpringJoint2D", 1),
    Joint2DRow<kClassIDDistanceJoint2D>("DistanceJoint2D", 1),
    Joint2DRow<kClassIDHingeJoint2D>("HingeJoint2D", 1),
    Joint2DRow<kClassIDSliderJoint2D>("SliderJoint2D", 2),
    Joint2DRow<kClassIDWheelJoint2D>("WheelJoint2D", 1),
    Effector2DRow<kClassIDAreaEffector2D>("AreaEffector2D"),
    Effector2DRow<kClassIDPointEffector2D>("PointEffector2D"),
    Effector2DRow<kClassIDPlatformEffector2D>("PlatformEffector2D"),
    Effector2DRow<kClassIDSurfaceEffector2D>("SurfaceEffector2D"),
    {"NavMeshAgent", kClassIDNavMeshAgent, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasNavMeshAgent); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasNavMeshAgent = true;
         ReadNavMeshAgentComponent(component, place, object.navMeshAgent);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteNavMeshAgentComponent(context.Object().navMeshAgent, context.gameObject, out);
     }},
    {"NavMeshObstacle", kClassIDNavMeshObstacle, 3, true,
     [](const GameObjectDescription& o) { return One(o.hasNavMeshObstacle); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasNavMeshObstacle = true;
         ReadNavMeshObstacleComponent(component, place, object.navMeshObstacle);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteNavMeshObstacleComponent(context.Object().navMeshObstacle, context.gameObject, out);
     }},
    {"NetworkView", kClassIDNetworkView, 1, true, [](const GameObjectDescription& o) { return One(o.hasNetworkView); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasNetworkView = true;
         ReadNetworkViewComponent(component, place, object.networkView);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteNetworkViewComponent(context.scene, context.layout, context.object, context.gameObject, out);
     }},
    {"OffMeshLink", kClassIDOffMeshLink, 3, true, [](const GameObjectDescription& o) { return One(o.hasOffMeshLink); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasOffMeshLink = true;
         ReadOffMeshLinkComponent(component, place, object.offMeshLink);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteOffMeshLinkComponent(context.Object().offMeshLink, context.scene, context.layout, context.gameObject,
                                   out);
     }},
    {"ParticleSystem", kClassIDParticleSystem, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasParticleSystem); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasParticleSystem = true;
         ReadParticleSystemComponent(component, place, object.particleSystem);
         MeshFilterDescription shapeMesh;
         shapeMesh.mesh = object.particleSystem.shapeMesh;
         object.particleShapeMeshTarget = ResolveMeshReference(context.game, shapeMesh, place.Inside("'ShapeModule'"));
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         const StoredMeshReference& mesh = context.Object().particleShapeMeshTarget;
         const int32_t meshFile =
             mesh.pathID == 0 ? 0 : context.ExternalFileIndex(mesh.builtin ? kBuiltinResourcePath : kResourcesFileName);
         const ParticleSystemDescription& system = context.Object().particleSystem;
         ParticleSystemReferences references;
         for (size_t i = 0; i < 6; ++i)
         {
             for (size_t o = 0; o < context.scene.objects.size(); ++o)
             {
                 // A game object's transform follows it in the file.
                 if (context.scene.objects[o].name == system.planeObjects[i])
                     references.planes[i] = context.layout.gameObjects[o] + 1;
                 if (context.scene.objects[o].name == system.subEmitterObjects[i])
                     references.subEmitters[i] = context.layout.FirstComponent(o, "ParticleSystem");
             }
         }
         WriteParticleSystemComponent(system, mesh, meshFile, references, context.gameObject, out);
     }},
    {"ParticleSystemRenderer", kClassIDParticleSystemRenderer, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasParticleSystemRenderer); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasParticleSystemRenderer = true;
         ReadParticleSystemRendererComponent(component, place, context.game, object.particleSystemRenderer);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         const ParticleSystemRendererDescription& renderer = context.Object().particleSystemRenderer;
         std::array<int32_t, 4> meshFiles{};
         for (size_t i = 0; i < meshFiles.size(); ++i)
         {
             const StoredMeshReference& mesh = renderer.meshTargets[i];
             meshFiles[i] = mesh.pathID == 0
                                ? 0
                                : context.ExternalFileIndex(mesh.builtin ? kBuiltinResourcePath : kResourcesFileName);
         }
         WriteParticleSystemRendererComponent(renderer, MaterialFileIndices(context, renderer.materialTargets),
                                              meshFiles, context.gameObject, out);
     }},
    {"EllipsoidParticleEmitter", kClassIDEllipsoidParticleEmitter, 2, true,
     [](const GameObjectDescription& o) { return One(o.hasEllipsoidParticleEmitter); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         if (object.hasMeshParticleEmitter)
             place.Fail("a game object has one particle emitter: it has a MeshParticleEmitter already");
         object.hasEllipsoidParticleEmitter = true;
         ReadLegacyEmitterComponent(component, place, context.game, true, object.legacyEmitter);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteLegacyEmitterComponent(context.Object().legacyEmitter, true, 0, context.gameObject, out);
     }},
    {"MeshParticleEmitter", kClassIDMeshParticleEmitter, 2, true,
     [](const GameObjectDescription& o) { return One(o.hasMeshParticleEmitter); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         if (object.hasEllipsoidParticleEmitter)
             place.Fail("a game object has one particle emitter: it has an EllipsoidParticleEmitter already");
         object.hasMeshParticleEmitter = true;
         ReadLegacyEmitterComponent(component, place, context.game, false, object.legacyEmitter);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         const StoredMeshReference& mesh = context.Object().legacyEmitter.meshTarget;
         const int32_t meshFile =
             mesh.pathID == 0 ? 0 : context.ExternalFileIndex(mesh.builtin ? kBuiltinResourcePath : kResourcesFileName);
         WriteLegacyEmitterComponent(context.Object().legacyEmitter, false, meshFile, context.gameObject, out);
     }},
    {"ParticleAnimator", kClassIDParticleAnimator, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasParticleAnimator); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasParticleAnimator = true;
         ReadParticleAnimatorComponent(component, place, object.particleAnimator);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteParticleAnimatorComponent(context.Object().particleAnimator, context.gameObject, out);
     }},
    {"ParticleRenderer", kClassIDParticleRenderer, 2, true,
     [](const GameObjectDescription& o) { return One(o.hasLegacyParticleRenderer); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasLegacyParticleRenderer = true;
         ReadLegacyParticleRendererComponent(component, place, context.game, object.legacyParticleRenderer);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         const LegacyParticleRendererDescription& renderer = context.Object().legacyParticleRenderer;
         WriteLegacyParticleRendererComponent(renderer, MaterialFileIndices(context, renderer.materialTargets),
                                              context.gameObject, out);
     }},
    {"WorldParticleCollider", kClassIDWorldParticleCollider, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasWorldParticleCollider); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasWorldParticleCollider = true;
         ReadWorldParticleColliderComponent(component, place, object.worldParticleCollider);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteWorldParticleColliderComponent(context.Object().worldParticleCollider, context.gameObject, out);
     }},
    {"Canvas", kClassIDCanvas, 2, true, [](const GameObjectDescription& o) { return One(o.hasCanvas); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasCanvas = true;
         ReadCanvasComponent(component, place, context.game, object.canvas);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteCanvasComponent(context.Object().canvas, context.scene, context.layout, context.gameObject, out);
     }},
    {"CanvasGroup", kClassIDCanvasGroup, 1, true, [](const GameObjectDescription& o) { return One(o.hasCanvasGroup); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasCanvasGroup = true;
         ReadCanvasGroupComponent(component, place, object.canvasGroup);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteCanvasGroupComponent(context.Object().canvasGroup, context.gameObject, out);
     }},
    {"CanvasRenderer", kClassIDCanvasRenderer, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasCanvasRenderer); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasCanvasRenderer = true;
         ReadCanvasRendererComponent(component, place);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteCanvasRendererComponent(context.gameObject, out);
     }},
    {"WindZone", kClassIDWindZone, 1, true, [](const GameObjectDescription& o) { return One(o.hasWindZone); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasWindZone = true;
         ReadWindZoneComponent(component, place, object.windZone);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteWindZoneComponent(context.Object().windZone, context.gameObject, out);
     }},
    {"Tree", kClassIDTree, 1, true, [](const GameObjectDescription& o) { return One(o.hasTree); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasTree = true;
         object.treeWind = ReadTreeComponent(component, place, context.game);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteTreeComponent(context.game, context.Object().treeWind, context.resourcesFileIndex, context.gameObject,
                            out);
     }},
    {"AudioSource", kClassIDAudioSource, 4, true, [](const GameObjectDescription& o) { return One(o.hasAudioSource); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasAudioSource = true;
         ReadAudioSourceComponent(component, place, context.game, object.audioSource);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteAudioSourceComponent(context.game, context.Object().audioSource, context.resourcesFileIndex,
                                   context.gameObject, out);
     }},
    {"AudioListener", kClassIDAudioListener, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasAudioListener); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasAudioListener = true;
         object.audioListenerEnabled = ReadAudioListenerComponent(component, place);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteAudioListenerComponent(context.Object().audioListenerEnabled, context.gameObject, out);
     }},
    AudioFilterRow<AudioLowPassFilterDescription, &GameObjectDescription::hasAudioLowPassFilter,
                   &GameObjectDescription::audioLowPassFilter>("AudioLowPassFilter", kClassIDAudioLowPassFilter, 3),
    AudioFilterRow<AudioHighPassFilterDescription, &GameObjectDescription::hasAudioHighPassFilter,
                   &GameObjectDescription::audioHighPassFilter>("AudioHighPassFilter", kClassIDAudioHighPassFilter, 1),
    AudioFilterRow<AudioEchoFilterDescription, &GameObjectDescription::hasAudioEchoFilter,
                   &GameObjectDescription::audioEchoFilter>("AudioEchoFilter", kClassIDAudioEchoFilter, 1),
    AudioFilterRow<AudioDistortionFilterDescription, &GameObjectDescription::hasAudioDistortionFilter,
                   &GameObjectDescription::audioDistortionFilter>("AudioDistortionFilter",
                                                                  kClassIDAudioDistortionFilter, 1),
    AudioFilterRow<AudioChorusFilterDescription, &GameObjectDescription::hasAudioChorusFilter,
                   &GameObjectDescription::audioChorusFilter>("AudioChorusFilter", kClassIDAudioChorusFilter, 1),
    AudioFilterRow<AudioReverbFilterDescription, &GameObjectDescription::hasAudioReverbFilter,
                   &GameObjectDescription::audioReverbFilter>("AudioReverbFilter", kClassIDAudioReverbFilter, 1),
    {"TextMesh", kClassIDTextMesh, 3, true, [](const GameObjectDescription& o) { return One(o.hasTextMesh); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasTextMesh = true;
         ReadTextMeshComponent(component, place, context.game, object.textMesh);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteTextMeshComponent(context.game, context.Object().textMesh, context.gameObject, context.resourcesFileIndex,
                                out);
     }},
    {"Animation", kClassIDAnimation, 3, true, [](const GameObjectDescription& o) { return One(o.hasAnimation); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasAnimation = true;
         ReadAnimationComponent(component, place, context.game, object.animation);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteAnimationComponent(context.game, context.Object().animation, context.resourcesFileIndex,
                                 context.gameObject, out);
     }},
    {"Animator", kClassIDAnimator, 3, true, [](const GameObjectDescription& o) { return One(o.hasAnimator); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasAnimator = true;
         ReadAnimatorComponent(component, place, context.game, object.animator);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteAnimatorComponent(context.game, context.Object().animator, context.resourcesFileIndex, context.gameObject,
                                out);
     }},
    JointRow<kClassIDFixedJoint>("FixedJoint", 1),
    JointRow<kClassIDHingeJoint>("HingeJoint", 1),
    JointRow<kClassIDSpringJoint>("SpringJoint", 1),
    JointRow<kClassIDConfigurableJoint>("ConfigurableJoint", 2),
    JointRow<kClassIDCharacterJoint>("CharacterJoint", 2),
    {"CharacterController", kClassIDCharacterController, 2, true,
     [](const GameObjectDescription& o) { return One(o.hasCharacterController); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasCharacterController = true;
         ReadCharacterControllerComponent(component, place, context.game, object.characterController);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteCharacterControllerComponent(context.game, context.Object().characterController,
                                           context.resourcesFileIndex, context.gameObject, out);
     }},
    AudioFilterRow<AudioReverbZoneDescription, &GameObjectDescription::hasAudioReverbZone,
                   &GameObjectDescription::audioReverbZone>("AudioReverbZone", kClassIDAudioReverbZone, 1),
    {"GUILayer", kClassIDGUILayer, 1, true, [](const GameObjectDescription& o) { return One(o.hasGUILayer); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasGUILayer = true;
         object.guiLayerEnabled = ReadGUILayerComponent(component, place);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteGUILayerComponent(context.Object().guiLayerEnabled, context.gameObject, out);
     }},
    {"GUIText", kClassIDGUIText, 3, true, [](const GameObjectDescription& o) { return One(o.hasGUIText); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasGUIText = true;
         ReadGUITextComponent(component, place, context.game, object.guiText);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteGUITextComponent(context.game, context.Object().guiText, context.gameObject, context.resourcesFileIndex,
                               out);
     }},
    {"GUITexture", kClassIDGUITexture, 1, true, [](const GameObjectDescription& o) { return One(o.hasGUITexture); },
     [](const json& component, const Place& place, const ComponentReadContext& context, GameObjectDescription& object) {
         object.hasGUITexture = true;
         ReadGUITextureComponent(component, place, context.game, object.guiTexture);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteGUITextureComponent(context.game, context.Object().guiTexture, context.gameObject,
                                  context.resourcesFileIndex, out);
     }},
    {"WheelCollider", kClassIDWheelCollider, 1, true,
     [](const GameObjectDescription& o) { return One(o.hasWheelCollider); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasWheelCollider = true;
         ReadWheelColliderComponent(component, place, object.wheelCollider);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteWheelColliderComponent(context.Object().wheelCollider, context.gameObject, out);
     }},
    {"Cloth", kClassIDCloth, 1, true, [](const GameObjectDescription& o) { return One(o.hasCloth); },
     [](const json& component, const Place& place, const ComponentReadContext&, GameObjectDescription& object) {
         object.hasCloth = true;
         ReadClothComponent(component, place, object.cloth);
     },
     [](const ComponentWriteContext& context, size_t, ObjectDataBuilder& out) {
         WriteClothComponent(context.Object().cloth, context.scene, context.layout, context.gameObject, out);
     }},
};
} // namespace

const std::vector<ComponentWriter>& ComponentWriters() { return kComponentWriters; }

int FindComponentWriter(const std::string& type)
{
    for (size_t row = 0; row < kComponentWriters.size(); ++row)
        if (type == kComponentWriters[row].type)
            return int(row);
    return -1;
}
