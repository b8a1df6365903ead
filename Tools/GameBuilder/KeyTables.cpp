// The key tables of the game's own objects: the game, its settings, scenes and objects.
#include "Tools/GameBuilder/KeyTables.h"
#include <iterator>

namespace KeyTables
{
namespace
{
constexpr KeyInfo kGameList[] = {
    {"companyName", "string", "the company name the player shows and stores preferences under"},
    {"productName", "string", "the game's name (window title, preferences folder)"},
    {"settings", "object", "player settings (screen, time, log, batching)"},
    {"tags", "array of strings", "the game's own tags, numbered from 20000"},
    {"sortingLayers", "array of strings", "sorting layers in drawing order"},
    {"scripts", "object", "the C# sources and how they are compiled"},
    {"textAssets", "array", "text files placed among the resources"},
    {"textures", "array", "images stored as textures"},
    {"meshes", "array", "meshes given by their vertices or a primitive"},
    {"renderTextures", "array", "textures cameras draw into"},
    {"shaders", "array", "shaders from files or the engine's built-in ones"},
    {"sprites", "array", "rectangles of textures drawn by sprite renderers"},
    {"materials", "array", "materials: a shader and its properties"},
    {"billboards", "array", "billboard assets"},
    {"physicMaterials", "array", "friction and bounciness assets for colliders"},
    {"animationClips", "array", "animation clips of curves and events"},
    {"audioClips", "array", "sound files stored as audio clips"},
    {"physics", "object", "the physics manager's settings"},
    {"quality", "object", "quality levels and the current one"},
    {"input", "object", "the input manager's axes"},
    {"audio", "object", "the audio manager's settings"},
    {"scenes", "array", "the scenes, the first loaded at start"},
    {"fonts", "array", "TrueType fonts stored as font assets"},
    {"audioMixers", "array", "audio mixers and their groups"},
    {"movieTextures", "array", "Ogg Theora movies stored as movie textures"},
    {"physicsMaterials2D", "array", "friction and bounciness assets for 2D colliders"},
    {"physics2D", "object", "the 2D physics settings"},
    {"animatorControllers", "array", "animator controllers: parameters, layers, state machines"},
    {"animatorOverrideControllers", "array",
     "controllers that play another controller's state machines with clips replaced"},
    {"avatars", "array", "avatars: a character's skeleton and, for a humanoid, its human bone map"},
    {"assetBundles", "array", "asset bundles of text assets and textures, written to StreamingAssets"},
    {"treeWinds", "array", "tree wind assets: the wind behaviour of tree models, named by Tree components"},
    {"terrains", "array", "terrain assets: heightmaps and splat layers"},
    {"proceduralMaterials", "array", "materials whose textures a graph of generator nodes makes at run time"},
    {"treePrefabs", "array of game objects", "the prefabs terrains plant as trees: each root object is one"},
    {"networkPrefabs", "array of game objects",
     "the prefabs Network.Instantiate copies: each root object is one, loaded by its name"},
};
constexpr KeyInfo kSettingsList[] = {
    {"defaultScreenWidth", "integer", "window width in pixels"},
    {"defaultScreenHeight", "integer", "window height in pixels"},
    {"defaultIsFullScreen", "boolean", "start in full screen"},
    {"runInBackground", "boolean", "keep running without focus"},
    {"usePlayerLog", "boolean", "write the player log"},
    {"forceSingleInstance", "boolean", "allow one running copy only"},
    {"resizableWindow", "boolean", "the window may be resized"},
    {"displayResolutionDialog", "integer", "0-2: whether the start-up resolution dialog shows"},
    {"renderingPath", "integer", "0-3: the default rendering path"},
    {"colorSpace", "string", "\"gamma\" or \"linear\""},
    {"fixedTimestep", "number", "seconds per fixed update"},
    {"maximumAllowedTimestep", "number", "longest time step a frame may take"},
    {"timeScale", "number", "0-100: speed of game time"},
    {"networkSendRate", "number", "0-1000: network view state sends per second"},
    {"networkDebugLevel", "integer", "0-3: how much the networking logs"},
    {"isDebugBuild", "boolean", "mark the build as a debug build"},
    {"version", "string", "the game's version text"},
    {"preloadedPlugins", "array of strings", "native plug-ins loaded at start from \"Plugins\""},
    {"enableDynamicBatching", "boolean", "merge small meshes sharing a material into one draw"},
    {"gpuSkinning", "boolean", "skin meshes on the GPU where the device can"},
    {"defaultCursor", "texture path", "a texture of the game shown as the cursor (default: the system arrow)"},
    {"cursorHotspot", "[x, y]", "the default cursor's hotspot, pixels from its top-left corner"},
};
constexpr KeyInfo kScriptsList[] = {
    {"assembly", "string", "file name of the compiled assembly"},
    {"sources", "array of files", "C# source files, relative to the description"},
    {"executionOrder", "object", "class name to execution order (lower runs first)"},
};
constexpr KeyInfo kTextAssetList[] = {
    {"file", "file", "the text file, relative to the description"},
    {"path", "resource path", "the name scripts load it by"},
};
constexpr KeyInfo kQualityList[] = {
    {"levels", "array", "the quality levels"},
    {"current", "string", "name of the level in use"},
};
constexpr KeyInfo kQualityLevelList[] = {
    {"name", "string", "the level's name"},
    {"pixelLightCount", "integer", "lights drawn per pixel"},
    {"shadows", "integer", "0 none, 1 hard only, 2 all"},
    {"shadowResolution", "integer", "0-3: shadow map size"},
    {"shadowProjection", "integer", "0 close fit, 1 stable fit"},
    {"shadowCascades", "1, 2 or 4", "number of shadow cascades"},
    {"shadowDistance", "number", "distance shadows are drawn to"},
    {"shadowCascade2Split", "number", "split of two cascades"},
    {"shadowCascade4Split", "[x, y, z]", "splits of four cascades"},
    {"blendWeights", "1, 2 or 4", "bones per vertex in skinning"},
    {"textureQuality", "integer", "mip levels skipped"},
    {"anisotropicTextures", "integer", "0 off, 1 per texture, 2 forced on"},
    {"antiAliasing", "0, 2, 4 or 8", "multisample count"},
    {"softParticles", "boolean", "soft particles"},
    {"softVegetation", "boolean", "soft vegetation"},
    {"realtimeReflectionProbes", "boolean", "update real-time reflection probes"},
    {"billboardsFaceCameraPosition", "boolean", "billboards face the camera's position"},
    {"vSyncCount", "integer", "vertical blanks per frame (0 off)"},
    {"lodBias", "number", "scale of LOD distances"},
    {"maximumLODLevel", "integer", "highest LOD level used"},
    {"particleRaycastBudget", "integer", "particle collision rays per frame"},
};
constexpr KeyInfo kSceneList[] = {
    {"name", "string", "the scene's name"},
    {"objects", "array", "its game objects"},
    {"lightProbes", "object", "baked light probes"},
    {"lightmaps", "object", "baked lightmaps"},
    {"flares", "array", "lens flare assets of the scene"},
    {"occlusion", "object", "occlusion cells and portals"},
    {"renderSettings", "object", "ambient light, fog and skybox"},
    {"navMesh", "object", "walkable boxes baked into a navigation mesh"},
    {"realtimeGI", "object", "systems of objects whose bounced light is precomputed for realtime GI"},
};
constexpr KeyInfo kGameObjectList[] = {
    {"name", "string", "the object's name (parents are found by it)"},
    {"layer", "integer", "0-31: its layer"},
    {"tag", "string", "its tag"},
    {"active", "boolean", "starts active"},
    {"parent", "string", "name of the parent object"},
    {"components", "array", "its components, each with \"type\""},
};
} // namespace

extern const KeyTable kGame = {"game", "the description's top-level object", kGameList, std::size(kGameList)};
extern const KeyTable kSettings = {"settings", "\"settings\" of the game", kSettingsList, std::size(kSettingsList)};
extern const KeyTable kScripts = {"scripts", "\"scripts\" of the game", kScriptsList, std::size(kScriptsList)};
extern const KeyTable kTextAsset = {"text asset", "an entry of \"textAssets\"", kTextAssetList,
                                    std::size(kTextAssetList)};
extern const KeyTable kQuality = {"quality", "\"quality\" of the game", kQualityList, std::size(kQualityList)};
extern const KeyTable kQualityLevel = {"quality level", "an entry of \"levels\"", kQualityLevelList,
                                       std::size(kQualityLevelList)};
extern const KeyTable kScene = {"scene", "an entry of \"scenes\"", kSceneList, std::size(kSceneList)};
extern const KeyTable kGameObject = {"game object", "an entry of a scene's \"objects\"", kGameObjectList,
                                     std::size(kGameObjectList)};

} // namespace KeyTables
