/*
 * Fixes which classes belong to the core and which to each optional module, and walks those lists
 * to register them. RegisterAllCoreClasses drives the whole sequence: the object model fills its
 * rows, the core list is walked, then the module manager invokes the callbacks that modules have
 * added to it. Each walk calls the registration functions found in the class table, which file
 * callbacks by class ID. The type records appear later, when Object::InitializeAllClasses runs, so
 * that call must come after this sequence.
 */
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Modules/ModuleManager.h"

namespace
{
// The 79 core classes in their fixed order.
const ClassIDType kCoreClassIDs[] = {kClassIDGameObject,
                                     kClassIDComponent,
                                     kClassIDLevelGameManager,
                                     kClassIDTransform,
                                     kClassIDTimeManager,
                                     kClassIDGlobalGameManager,
                                     kClassIDBehaviour,
                                     kClassIDGameManager,
                                     kClassIDInputManager,
                                     kClassIDEditorExtension,
                                     kClassIDCamera,
                                     kClassIDMaterial,
                                     kClassIDMeshRenderer,
                                     kClassIDRenderer,
                                     kClassIDTexture,
                                     kClassIDTexture2D,
                                     kClassIDGraphicsSettings,
                                     kClassIDMeshFilter,
                                     kClassIDOcclusionPortal,
                                     kClassIDMesh,
                                     kClassIDSkybox,
                                     kClassIDQualitySettings,
                                     kClassIDShader,
                                     kClassIDTextAsset,
                                     kClassIDComputeShader,
                                     kClassIDTagManager,
                                     kClassIDRenderTexture,
                                     kClassIDCubemap,
                                     kClassIDGUILayer,
                                     kClassIDScriptMapper,
                                     kClassIDTrailRenderer,
                                     kClassIDDelayedCallManager,
                                     kClassIDRenderSettings,
                                     kClassIDLight,
                                     kClassIDCGProgram,
                                     kClassIDMonoBehaviour,
                                     kClassIDMonoScript,
                                     kClassIDMonoManager,
                                     kClassIDTexture3D,
                                     kClassIDProjector,
                                     kClassIDLineRenderer,
                                     kClassIDFlare,
                                     kClassIDHalo,
                                     kClassIDLensFlare,
                                     kClassIDFlareLayer,
                                     kClassIDHaloLayer,
                                     kClassIDHaloManager,
                                     kClassIDPlayerSettings,
                                     kClassIDNamedObject,
                                     kClassIDGUITexture,
                                     kClassIDGUIElement,
                                     kClassIDSkinnedMeshRenderer,
                                     kClassIDBuildSettings,
                                     kClassIDAssetBundle,
                                     kClassIDResourceManager,
                                     kClassIDNetworkView,
                                     kClassIDNetworkManager,
                                     kClassIDPreloadData,
                                     kClassIDMasterServerInterface,
                                     kClassIDLightmapSettings,
                                     kClassIDSparseTexture,
                                     kClassIDWindZone,
                                     kClassIDSubstanceArchive,
                                     kClassIDProceduralMaterial,
                                     kClassIDProceduralTexture,
                                     kClassIDOcclusionArea,
                                     kClassIDShaderVariantCollection,
                                     kClassIDLODGroup,
                                     kClassIDSpriteRenderer,
                                     kClassIDSprite,
                                     kClassIDReflectionProbe,
                                     kClassIDLightProbeGroup,
                                     kClassIDRectTransform,
                                     kClassIDBillboardAsset,
                                     kClassIDBillboardRenderer,
                                     kClassIDSpeedTreeWindAsset,
                                     kClassIDLightProbes,
                                     kClassIDAssetBundleManifest,
                                     kClassIDRuntimeInitializeOnLoadManager};
// A class added to the core list needs a row in ClassList.h, or its kClassID name does not exist,
// and a new count here. The core list and the 95 module entries name 174 different classes; with
// Object, which is in none of the lists, that makes the table's 175 rows. A class must stay in one
// list: listed twice, its registration function runs twice and the second run is reported as a
// duplicate ID.
static_assert(sizeof(kCoreClassIDs) / sizeof(kCoreClassIDs[0]) == 79, "79 core classes");

// The classes of each optional module, in the order the module registers them.
const ClassIDType kUIModuleClassIDs[] = {kClassIDCanvasRenderer, kClassIDCanvas, kClassIDCanvasGroup};
// The module lists have no count check. Their length is taken from the array when it converts to a
// span, so adding an entry needs no other change in this file.
const ClassIDType kNScreenModuleClassIDs[] = {kClassIDNScreenBridge};
// The order inside a list sets when callbacks are handed in, not when they run: they are stored by
// class ID, and each later pass goes through the IDs in ascending order.
const ClassIDType kAnimationModuleClassIDs[] = {kClassIDAnimationClip,
                                                kClassIDAvatar,
                                                kClassIDAnimatorController,
                                                kClassIDRuntimeAnimatorController,
                                                kClassIDAnimator,
                                                kClassIDAnimation,
                                                kClassIDMotion,
                                                kClassIDAnimatorOverrideController};
// Kept apart from the legacy particle classes below, so a program can have either set without the
// other.
const ClassIDType kParticleSystemModuleClassIDs[] = {kClassIDParticleSystem, kClassIDParticleSystemRenderer};
// These six are registered through their own module callback and share no entry with the newer
// particle list.
const ClassIDType kParticlesLegacyModuleClassIDs[] = {kClassIDParticleAnimator,    kClassIDEllipsoidParticleEmitter,
                                                      kClassIDParticleRenderer,    kClassIDWorldParticleCollider,
                                                      kClassIDMeshParticleEmitter, kClassIDParticleEmitter};
// TerrainCollider is not here but in its own list further down, so terrain without the collider is
// possible. WindZone is a core class.
const ClassIDType kTerrainModuleClassIDs[] = {kClassIDTerrainData, kClassIDTree, kClassIDTerrain};
// NavMeshObsolete holds a table row like the others, so it stays listed with the module's current
// classes.
const ClassIDType kAIModuleClassIDs[] = {kClassIDNavMeshAreas, kClassIDOffMeshLink,     kClassIDNavMeshObsolete,
                                         kClassIDNavMeshAgent, kClassIDNavMeshSettings, kClassIDNavMeshObstacle,
                                         kClassIDNavMeshData};
// A separate list for the one class that joins terrain and physics; neither of those two modules
// registers it.
const ClassIDType kTerrainPhysicsModuleClassIDs[] = {kClassIDTerrainCollider};
// Covers the 3D classes, Cloth among them. The 2D counterparts have IDs and a list of their own,
// so neither list depends on the other being registered.
const ClassIDType kPhysicsModuleClassIDs[] = {
    kClassIDRigidbody,           kClassIDPhysicsManager, kClassIDCollider,        kClassIDJoint,
    kClassIDHingeJoint,          kClassIDMeshCollider,   kClassIDBoxCollider,     kClassIDConstantForce,
    kClassIDPhysicMaterial,      kClassIDSphereCollider, kClassIDCapsuleCollider, kClassIDFixedJoint,
    kClassIDCharacterController, kClassIDCharacterJoint, kClassIDSpringJoint,     kClassIDWheelCollider,
    kClassIDConfigurableJoint,   kClassIDCloth};
// The shared kinds such as Collider2D, Joint2D and Effector2D have rows of their own and must be
// listed beside the concrete classes. Leaving one out would leave it without a record, and a class
// naming it as base would get a null base.
const ClassIDType kPhysics2DModuleClassIDs[] = {
    kClassIDPhysics2DSettings,  kClassIDRigidbody2D,      kClassIDCollider2D,        kClassIDCircleCollider2D,
    kClassIDPolygonCollider2D,  kClassIDBoxCollider2D,    kClassIDPhysicsMaterial2D, kClassIDEdgeCollider2D,
    kClassIDAnchoredJoint2D,    kClassIDJoint2D,          kClassIDSpringJoint2D,     kClassIDDistanceJoint2D,
    kClassIDHingeJoint2D,       kClassIDSliderJoint2D,    kClassIDWheelJoint2D,      kClassIDPhysicsUpdateBehaviour2D,
    kClassIDConstantForce2D,    kClassIDEffector2D,       kClassIDAreaEffector2D,    kClassIDPointEffector2D,
    kClassIDPlatformEffector2D, kClassIDSurfaceEffector2D};
// The video classes MovieTexture, WebCamTexture and BaseVideoTexture are registered here as well,
// so a program that does not run the audio callback has no records for them from these lists.
const ClassIDType kAudioModuleClassIDs[] = {kClassIDAudioManager,
                                            kClassIDAudioListener,
                                            kClassIDAudioSource,
                                            kClassIDAudioClip,
                                            kClassIDMovieTexture,
                                            kClassIDWebCamTexture,
                                            kClassIDAudioReverbFilter,
                                            kClassIDAudioHighPassFilter,
                                            kClassIDAudioChorusFilter,
                                            kClassIDAudioReverbZone,
                                            kClassIDAudioEchoFilter,
                                            kClassIDAudioLowPassFilter,
                                            kClassIDAudioDistortionFilter,
                                            kClassIDAudioBehaviour,
                                            kClassIDAudioFilter,
                                            kClassIDBaseVideoTexture,
                                            kClassIDAudioMixer,
                                            kClassIDSampleClip,
                                            kClassIDAudioMixerSnapshot,
                                            kClassIDAudioMixerGroup};
// GUIText comes with the text module, while GUITexture and GUIElement are core classes.
const ClassIDType kTextRenderingModuleClassIDs[] = {kClassIDTextMesh, kClassIDFont, kClassIDGUIText};
// OcclusionArea and OcclusionPortal are in the core list, so they are registered even when this
// module is not.
const ClassIDType kUmbraModuleClassIDs[] = {kClassIDSceneSettings};
} // namespace

// Calls whatever functions the rows hold at this moment; a library that fills its rows later is
// passed over without an error.
void RegisterCoreClasses() { RegisterClassesFromTable(kCoreClassIDs); }

// Meant to run once per start-up: a second run hands in the same callbacks again, and each class
// that has any is reported as already registered.
void RegisterAllCoreClasses()
{
    // Must come first, because the core walk reads the rows this step fills.
    RegisterObjectModelClasses();
    RegisterCoreClasses();
    // The context lives only for the duration of the call below, so a module callback must not
    // keep a reference to it.
    ClassRegistrationContext context;
    // Modules come after the core classes. One whose entry function has not added its callback by
    // the time the manager invokes them contributes no classes.
    ModuleManager::Get().InvokeRegisterClasses(context);
}

// Like the callbacks below, it leaves the context unused: the parameter is there to fit the
// signature the module manager calls, and the fixed list supplies all the IDs.
void RegisterModuleClasses_UI(ClassRegistrationContext& /*context*/) { RegisterClassesFromTable(kUIModuleClassIDs); }

// Registers a single class, yet goes through the table like the others, so an unfilled row is
// simply skipped.
void RegisterModuleClasses_NScreen(ClassRegistrationContext& /*context*/)
{
    RegisterClassesFromTable(kNScreenModuleClassIDs);
}

// The module decides only which rows are called. The functions come from the library that filled
// them, so this file needs none of the animation class definitions.
void RegisterModuleClasses_Animation(ClassRegistrationContext& /*context*/)
{
    RegisterClassesFromTable(kAnimationModuleClassIDs);
}

void RegisterModuleClasses_ParticleSystem(ClassRegistrationContext& /*context*/)
{
    RegisterClassesFromTable(kParticleSystemModuleClassIDs);
}

// Independent of RegisterModuleClasses_ParticleSystem; the two may run in either order.
void RegisterModuleClasses_ParticlesLegacy(ClassRegistrationContext& /*context*/)
{
    RegisterClassesFromTable(kParticlesLegacyModuleClassIDs);
}

void RegisterModuleClasses_Terrain(ClassRegistrationContext& /*context*/)
{
    RegisterClassesFromTable(kTerrainModuleClassIDs);
}

void RegisterModuleClasses_AI(ClassRegistrationContext& /*context*/) { RegisterClassesFromTable(kAIModuleClassIDs); }

// Does not call the terrain or physics callbacks; those modules have to add their own.
void RegisterModuleClasses_TerrainPhysics(ClassRegistrationContext& /*context*/)
{
    RegisterClassesFromTable(kTerrainPhysicsModuleClassIDs);
}

void RegisterModuleClasses_Physics(ClassRegistrationContext& /*context*/)
{
    RegisterClassesFromTable(kPhysicsModuleClassIDs);
}

void RegisterModuleClasses_Physics2D(ClassRegistrationContext& /*context*/)
{
    RegisterClassesFromTable(kPhysics2DModuleClassIDs);
}

// Twenty classes are handed in here, in list order; their initialize callbacks run later, mixed
// with those of other modules by class ID.
void RegisterModuleClasses_Audio(ClassRegistrationContext& /*context*/)
{
    RegisterClassesFromTable(kAudioModuleClassIDs);
}

void RegisterModuleClasses_TextRendering(ClassRegistrationContext& /*context*/)
{
    RegisterClassesFromTable(kTextRenderingModuleClassIDs);
}

// Has no result to report: if the row for SceneSettings is empty, the class stays unregistered and
// start-up goes on.
void RegisterModuleClasses_Umbra(ClassRegistrationContext& /*context*/)
{
    RegisterClassesFromTable(kUmbraModuleClassIDs);
}
