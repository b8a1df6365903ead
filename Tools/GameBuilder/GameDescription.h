#pragma once
// GameDescription: what kavri-game-builder reads from a game's JSON description and writes into a
// data folder. Plain data; GameDescriptionReader fills it (checked), the writers read it.
//
// Each family of components and assets keeps its records in its own records header
// (LightRecords.h, MaterialRecords.h, ...), which includes no reader or writer: the description
// includes those, and the readers and writers include the description, never the other way.
//
// Scene 0 is written into "mainData" beside the global managers, scene N (N >= 1) into
// "level<N-1>". Objects are referred to by their index in their scene's object list; a parent
// always comes before its children (the reader checks it).
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Tools/GameBuilder/BillboardRecords.h"
#include "Tools/GameBuilder/ComponentRecords.h"
#include "Tools/GameBuilder/RealtimeGIRecords.h"
#include "Tools/GameBuilder/TerrainRecords.h"
#include "Tools/GameBuilder/AudioRecords.h"
#include "Tools/GameBuilder/AudioMixerRecords.h"
#include "Tools/GameBuilder/MovieTextureRecords.h"
#include "Tools/GameBuilder/FontRecords.h"
#include "Tools/GameBuilder/TextRecords.h"
#include "Tools/GameBuilder/GUIElementRecords.h"
#include "Tools/GameBuilder/Joint2DRecords.h"
#include "Tools/GameBuilder/JointRecords.h"
#include "Tools/GameBuilder/Physics2DRecords.h"
#include "Tools/GameBuilder/PhysicsRecords.h"
#include "Tools/GameBuilder/FlareRecords.h"
#include "Tools/GameBuilder/LightRecords.h"
#include "Tools/GameBuilder/LineTrailAndLODRecords.h"
#include "Tools/GameBuilder/OcclusionRecords.h"
#include "Tools/GameBuilder/NavMeshRecords.h"
#include "Tools/GameBuilder/NetworkRecords.h"
#include "Tools/GameBuilder/ParticleSystemRecords.h"
#include "Tools/GameBuilder/ReflectionProbeRecords.h"
#include "Tools/GameBuilder/LightmapRecords.h"
#include "Tools/GameBuilder/RenderSettingsRecords.h"
#include "Tools/GameBuilder/RendererRecords.h"
#include "Tools/GameBuilder/SkinAndSpriteRecords.h"
#include "Tools/GameBuilder/MeshRecords.h"
#include "Tools/GameBuilder/MaterialRecords.h"
#include "Tools/GameBuilder/ProceduralMaterialRecords.h"
#include "Tools/GameBuilder/ShaderRecords.h"
#include "Tools/GameBuilder/SpriteRecords.h"
#include "Tools/GameBuilder/AnimationComponentRecords.h"
#include "Tools/GameBuilder/AnimatorControllerRecords.h"
#include "Tools/GameBuilder/AvatarRecords.h"
#include "Tools/GameBuilder/ClothRecords.h"
#include "Tools/GameBuilder/UIRecords.h"
#include "Tools/GameBuilder/WindZoneRecords.h"
#include "Tools/GameBuilder/LegacyParticleRecords.h"
#include "Runtime/Input/InputAxis.h"

struct ScriptFieldValue;

// The GUI style a "GUIStyle" value gives: the members a script's style stores, with the
// engine's defaults.
struct ScriptStyleValue
{
    std::string name;
    float textColors[8][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                              {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    int32_t offsets[4][4] = {}; // border, margin, padding, overflow: left, right, top, bottom
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    int32_t alignment = 0;
    bool wordWrap = false;
    bool richText = true;
    int32_t clipping = 0;
    int32_t imagePosition = 0;
    float contentOffset[2] = {0, 0};
    float fixedWidth = 0;
    float fixedHeight = 0;
    bool stretchWidth = true;
    bool stretchHeight = false;
    std::string backgrounds[8]; // each state's Texture2D resource path, "" for none
    std::string font;           // a Font resource path, "" for none
};

// One stored value of a script field, checked against its kind by the reader. Each kind is
// stored as the player stores a field of the matching C# type.
struct ScriptValue
{
    enum Kind
    {
        kBool,
        kSByte,
        kByte,
        kShort,
        kUShort,
        kChar,
        kInt, // int and enums over int
        kUInt,
        kLong,
        kULong,
        kFloat,
        kDouble,
        kString,
        kVector2,
        kVector3,
        kVector4,
        kQuaternion,
        kRect,
        kColor,
        kColor32,
        kMatrix4x4, // 16 numbers, row by row
        kBounds,    // centre, then extents
        kLayerMask,
        kGameObject,      // a reference to a game object of the scene, by name (empty: null)
        kTransform,       // the same object's transform
        kScriptReference, // a script component of an object of the scene, by the object's name (empty:
                          // null); elementClass names the script's class ("Namespace.Class")
        kAssetReference,  // an asset of the game's resources, by its resource path (empty: null);
                          // elementClass names its class ("Material")
        kAnimationCurve,
        kGradient,
        kRectOffset,
        kGUIStyle,
        kClass, // a nested serializable class or struct
        kArray  // an array or List<T>
    };
    Kind kind = kInt;
    int64_t integer = 0;           // integers, bools, chars; unsigned 64-bit ones wrapped
    double number = 0;             // float, double
    std::string text;              // string, the referenced object's name, a class's name
    std::vector<double> numbers;   // math values; curve keys (4 a key); rect offsets (4)
    int32_t wrapModes[2] = {2, 2}; // curves: before the first and after the last key
    std::vector<double> colorKeys; // gradients: r, g, b, time a key
    std::vector<double> alphaKeys; // gradients: alpha, time a key
    ScriptStyleValue style;
    std::vector<ScriptFieldValue> fields; // classes: their fields in stored order
    Kind elementKind = kInt;              // arrays: the elements' kind
    std::string elementClass;             // arrays of classes: the class name; script references: the
                                          // script's class
    std::vector<ScriptValue> elements;    // arrays
};

struct ScriptFieldValue
{
    std::string name;
    ScriptValue value;
};

// A script component: the C# class it runs ("Namespace.Class" or "Class") and its field values.
struct ScriptComponentDescription
{
    std::string className; // without namespace
    std::string nameSpace; // empty for the global namespace
    bool enabled = true;
    std::vector<ScriptFieldValue> fields;

    std::string FullClassName() const { return nameSpace.empty() ? className : nameSpace + "." + className; }
};

// A camera component, with the values a new camera has.
struct CameraDescription
{
    bool enabled = true;
    uint32_t clearFlags = 1; // 1 skybox, 2 solid colour, 3 depth only, 4 nothing
    float backgroundColor[4] = {49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f};
    float viewport[4] = {0, 0, 1, 1}; // x, y, width, height in 0..1 of the target
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float fieldOfView = 60.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float depth = 0.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t renderingPath = -1; // -1 the player's, 0 to 3
    uint32_t targetDisplay = 0;
    bool hdr = false;
    bool occlusionCulling = true;
    float stereoConvergence = 10.0f;
    float stereoSeparation = 0.022f;
};

struct GameObjectDescription
{
    std::string name;
    uint32_t layer = 0; // 0 to 31
    std::string tag = "Untagged";
    bool active = true;
    int parent = -1; // index of the parent in the scene's object list, -1 for a root
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1}; // quaternion x, y, z, w
    float scale[3] = {1, 1, 1};
    // A "RectTransform" in place of the "Transform": the pose above and a layout in the parent's
    // rectangle.
    bool hasRectTransform = false;
    RectLayoutDescription rectLayout;
    std::vector<ScriptComponentDescription> scripts;
    bool hasCamera = false; // stored after the transform, before the scripts
    CameraDescription camera;
    // The other kinds of component, each a record of its row of the component table
    // (ComponentRecords.h), in their stored order.
    std::vector<ComponentRecord> components;
};

// The object's first component whose record is a T (nullptr for none), and all of them.
template<class T> const T* FindComponent(const GameObjectDescription& object)
{
    return FindComponentIn<T>(object.components);
}
template<class T> T* FindComponent(GameObjectDescription& object) { return FindComponentIn<T>(object.components); }
template<class T> std::vector<const T*> FindComponents(const GameObjectDescription& object)
{
    return FindComponentsIn<T>(object.components);
}
template<class T> std::vector<T*> FindComponents(GameObjectDescription& object)
{
    return FindComponentsIn<T>(object.components);
}
// Whether the object has a component of the row of the given type ("SphereCollider"), and how many.
inline size_t CountComponents(const GameObjectDescription& object, const char* type)
{
    return CountComponentsIn(object.components, type);
}
inline bool HasComponent(const GameObjectDescription& object, const char* type)
{
    return CountComponents(object, type) != 0;
}

struct SceneDescription
{
    std::string name; // the scene's name; stored in the build settings as "Assets/<name>.scene"
    // The asset bundle that holds the scene instead of the game's build (empty: a scene of the
    // build). Such scenes follow every scene of the build in the game's list.
    std::string bundle;
    bool prefabs = false; // the bundle's prefabs: each root object with its children is one
    std::vector<GameObjectDescription> objects;
    bool hasLightProbes = false;
    LightProbesDescription lightProbes;        // stored after the objects' components
    std::vector<FlareAssetDescription> flares; // stored after the light probes
    bool hasOcclusion = false;                 // scene settings stored after the flares
    SceneOcclusionDescription occlusion;
    std::vector<uint8_t> occlusionData;       // the image, built once the objects are read
    bool hasRenderSettings = false;           // without: the player makes default render settings
    RenderSettingsDescription renderSettings; // stored after the scene settings
    MaterialReference skyboxTarget;           // the render settings' sky material, resolved
    bool hasLightmaps = false;
    SceneLightmapsDescription lightmaps; // with the light probes: the lightmap settings
    bool hasNavMesh = false;             // the navigation settings and their data, stored last
    SceneNavMeshDescription navMesh;
    bool hasRealtimeGI = false; // its scene mapping in the lightmap settings, its files in "Lightmaps"
    SceneRealtimeGIDescription realtimeGI;
    // A terrain of the scene bakes probes for its trees (TreeProbeSets.h): they join the light
    // probes, and the terrain the scene mapping.
    bool hasTreeProbeSets = false;
    bool HasLightProbesAsset() const { return hasLightProbes || hasTreeProbeSets; }
    bool HasLightmapSettings() const { return hasLightmaps || HasLightProbesAsset() || hasRealtimeGI; }
};

// The values the player reads from its settings managers.
struct GameSettings
{
    // Player settings.
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    bool defaultIsFullScreen = false;
    bool runInBackground = true;
    bool usePlayerLog = true;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool gpuSkinning = false;
    int displayResolutionDialog = 0; // 0 never, 1 enabled, 2 hidden by default
    int renderingPath = 1;           // 0 to 3
    int colorSpace = 0;              // 0 gamma, 1 linear
    std::string defaultCursor;       // a texture of the game shown as the cursor; empty: the system arrow
    float cursorHotspot[2] = {0, 0}; // its hotspot, pixels from the top-left corner
    // Time manager.
    float fixedTimestep = 0.02f;
    float maximumAllowedTimestep = 1.0f / 3.0f;
    float timeScale = 1.0f;
    // Build settings.
    bool isDebugBuild = true;
    bool enableDynamicBatching = true;         // small meshes sharing a material merged into one draw
    std::vector<std::string> preloadedPlugins; // native plug-in names, loaded at start-up in order
    std::string version = "5.0.0f4";
    // Network manager.
    float networkSendRate = 15.0f; // state sends per second
    int networkDebugLevel = 0;     // 0 errors and warnings, 1 also information, 2 and up everything
};

// A text file placed among the game's resources, loaded by scripts with Resources.Load(path).
struct TextAssetDescription
{
    std::string file; // the source file, relative to the description's folder
    std::string path; // the resource path ("Lore/Greeting"), parts joined by "/"; its last part names the asset
    std::string text; // the file's bytes, read when the data folder is written
};

// One texture of the description and, once its file is read, its pixels.
struct TextureAssetDescription
{
    std::string file; // the PNG or JPEG file, relative to the description's folder
    // Or the six faces of a cubemap (+x, -x, +y, -y, +z, -z) or the slices of a volume texture,
    // bottom slice first, each a PNG or JPEG file of one size.
    std::vector<std::string> faces, slices;
    std::string path; // the resource path, as for text assets
    // RGBA32 (4), ARGB32 (5), RGB24 (3), Alpha8 (1); compressed DXT1 (10), DXT5 (12) or
    // ETC2_RGB (45); half RHalf (15) or RGBAHalf (17); float RFloat (18) or RGBAFloat (20);
    // ASTC_RGB_4x4 to ASTC_RGB_12x12 (48-53) and ASTC_RGBA_4x4 to ASTC_RGBA_12x12 (54-59).
    int format = 4;
    bool linear = false; // the texels are data (normal maps, masks), not sRGB colours
    // How shaders decode the texels: 0 as they are, 1 a lightmap at double range, 2 an RGBM
    // lightmap (colour times alpha times 5).
    int usage = 0;
    bool mipmaps = false;
    int filterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int wrapMode = 0;   // 0 repeat, 1 clamp
    int anisoLevel = 1;
    bool readable = true;
    // Filled from the files: the size and every level of the chain in the format, bottom row
    // first, image after image (a cubemap's faces) or slice after slice (a volume's, one level).
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// A render texture among the game's resources: settings only (the device makes its surfaces
// when the game first draws into it).
struct RenderTextureAssetDescription
{
    std::string path;     // the resource path, as for text assets
    int width = 256;      // 1 to 8192
    int height = 256;     // 1 to 8192
    int colorFormat = 0;  // the colour format's number (UNorm8x4 by default)
    int depthFormat = 2;  // 0 none, 1 16-bit, 2 24-bit with stencil (from "depth": 0, 16 or 24 bits)
    int antiAliasing = 1; // samples: 1, 2, 4 or 8
    bool mipmaps = false;
    bool sRGB = false;  // sRGB reads and writes (kept only while the player renders in linear space)
    int filterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int wrapMode = 1;   // 0 repeat, 1 clamp
    int dimension = 2;  // 2 2D, 3 3D (volumeDepth slices), 4 cube (square, a power of two)
    int volumeDepth = 1;
};

// One quality level, in the stored order of its fields.
struct QualityLevelDescription
{
    std::string name;
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    float shadowCascade4Split[3] = {0.06666667f, 0.2f, 0.46666667f};
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    int32_t vSyncCount = 0;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
};

// The quality levels and the one the game starts on; without a "quality" entry, the six
// default levels ("Fastest" to "Fantastic") starting on the last.
struct QualityDescription
{
    std::vector<QualityLevelDescription> levels;
    int32_t current = 0;
};

// The audio manager's settings (see AudioSettingsWriter.h).
struct AudioSettingsDescription
{
    float volume = 1.0f;
    int32_t speakerMode = 2; // stereo
    int32_t dspBufferSize = 0;
    int32_t sampleRate = 0;
    float rolloffScale = 1.0f;
    float dopplerFactor = 1.0f;
    int32_t virtualVoices = 512;
    int32_t realVoices = 32;
    bool disableAudio = false;
};

// An animation clip stored among the game's resources (AnimationClipAssets.h).
// A key of a sprite-swap curve: from `time` on the renderer draws game.sprites[sprite] (none
// when -1).
// A key of an object-reference curve: the resource path of the asset it shows from its time on
// ("" for none).
struct AnimationClipReferenceKey
{
    float time = 0.0f;
    std::string asset;
};

struct AnimationClipCurveDescription
{
    std::string path; // the transform path below the animated object ("" for itself)
    int32_t classID = 0;
    std::string scriptClass; // a script field's curve: the script's full class name
    std::string property;
    std::vector<float> keys; // four floats a key: time, value, inSlope, outSlope
    // An object-reference curve (a sprite renderer's "m_Sprite", a renderer's material slot, a
    // script's object field): its keys, in increasing time (`keys` stays empty).
    std::vector<AnimationClipReferenceKey> referenceKeys;
    int32_t preWrap = 8; // the scripting numbering: 2 loop, 4 ping-pong, 8 clamp
    int32_t postWrap = 8;
};

struct AnimationClipEventDescription
{
    float time = 0.0f;
    std::string function;
    std::string text;
    float floatValue = 0.0f;
    int32_t intValue = 0;
};

// How a non-legacy clip's root motion is taken from its body and how its pose loops (the clip
// constant's switches; the defaults are the constant's).
struct ClipMotionDescription
{
    bool loopBlend = false;
    bool loopBlendOrientation = false;
    bool loopBlendPositionY = false;
    bool loopBlendPositionXZ = false;
    bool keepOriginalOrientation = false;
    bool keepOriginalPositionY = true;
    bool keepOriginalPositionXZ = false;
    bool heightFromFeet = false;
    float level = 0.0f;
    float orientationOffsetY = 0.0f; // degrees
    float cycleOffset = 0.0f;
    bool mirror = false;
};

struct AnimationClipAssetDescription
{
    std::string path;
    bool legacy = true;
    bool compressed = false;
    float frameRate = 60.0f;
    int32_t wrapMode = 0;
    std::vector<AnimationClipCurveDescription> curves; // as given
    // Transform curves the builder adds once the scenes are read (ClipTransformCurves.h): the
    // components a clip leaves unkeyed, held at the animated object's values, and the rotations
    // sampled from "localEulerAngles" curves (which are not written themselves).
    std::vector<AnimationClipCurveDescription> addedCurves;
    std::vector<AnimationClipEventDescription> events;
    ClipMotionDescription motion;
};

// An asset bundle written beside the game (AssetBundleWriter.h).
struct AssetBundleDescription
{
    std::string name;
    std::string file; // its file name in the data folder's StreamingAssets
    bool compressed = true;
    std::vector<std::string> assets;       // resource paths of text assets and 2D textures; the first is the main asset
    std::vector<std::string> dependencies; // names of other bundles of the game
    int sceneIndex = -1;                   // the scene it holds (a streamed-scene bundle), in the game's list
    int prefabsIndex = -1;                 // the holder of its prefabs, in the game's list
};

struct GameDescription
{
    std::string companyName;
    std::string productName;
    GameSettings settings;
    std::vector<std::string> tags; // the game's own tags, numbered from 20000
    // The game's sorting layers in drawing order ("Default" among them, first when not named);
    // unique IDs: "Default" 0, the others 1, 2, ... in the order given.
    std::vector<std::string> sortingLayers;
    std::string assemblyName = "Assembly-CSharp.dll";
    std::vector<std::string> scriptSources; // C# files, resolved against the description's folder
    // The execution order of script classes by full class name (the others run at 0): lower
    // orders wake, start and update first.
    std::map<std::string, int32_t> executionOrder;
    std::vector<SceneDescription> scenes; // at least one
    // The prefabs terrains plant as trees ("treePrefabs"): game objects stored in the resources
    // after the terrains, each root object with its children one prefab.
    bool hasTreePrefabs = false;
    SceneDescription treePrefabs;
    // The prefabs scripts make copies of on every peer with Network.Instantiate
    // ("networkPrefabs"): game objects stored in the resources after the tree prefabs, each root
    // object with its children one prefab, loaded by its name with Resources.Load.
    bool hasNetworkPrefabs = false;
    SceneDescription networkPrefabs;
    std::vector<TextAssetDescription> textAssets;
    std::vector<TextureAssetDescription> textures;                       // stored after the text assets
    std::vector<MeshDescription> meshes;                                 // after the text assets in the resources file
    std::vector<RenderTextureAssetDescription> renderTextures;           // after the meshes
    std::vector<ShaderAssetDescription> shaders;                         // after the render textures
    std::vector<SpriteAssetDescription> sprites;                         // after the shaders
    std::vector<MaterialAssetDescription> materials;                     // after the sprites
    std::vector<BillboardAssetDescription> billboards;                   // after the materials
    std::vector<PhysicMaterialAssetDescription> physicMaterials;         // after the billboards
    std::vector<AnimationClipAssetDescription> animationClips;           // after the physic materials
    std::vector<AudioClipAssetDescription> audioClips;                   // after the animation clips
    std::vector<FontAssetDescription> fonts;                             // after the audio clips
    std::vector<AudioMixerAssetDescription> audioMixers;                 // after the fonts
    std::vector<MovieTextureAssetDescription> movieTextures;             // after the audio mixers
    std::vector<PhysicsMaterial2DAssetDescription> physicsMaterials2D;   // after the movies' sound clips
    std::vector<AnimatorControllerAssetDescription> animatorControllers; // after the 2D physics materials
    // After the controllers' behaviours.
    std::vector<AnimatorOverrideControllerAssetDescription> animatorOverrideControllers;
    std::vector<AvatarAssetDescription> avatars;     // after the override controllers
    std::vector<TreeWindAssetDescription> treeWinds; // after the avatars
    // After the tree winds: each its package, material and textures.
    std::vector<ProceduralMaterialAssetDescription> proceduralMaterials;
    std::vector<TerrainAssetDescription> terrains;    // after the procedural materials
    std::vector<AssetBundleDescription> assetBundles; // files of their own
    PhysicsSettingsDescription physics;
    Physics2DSettingsDescription physics2D;
    QualityDescription quality;
    std::vector<InputAxis> inputAxes = MakeDefaultInputAxes(); // the game's own, or the 18 defaults
    AudioSettingsDescription audio;
};
