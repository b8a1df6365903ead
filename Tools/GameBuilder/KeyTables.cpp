// The key tables' data and the list of them all, in the order the reference prints them.
#include "Tools/GameBuilder/KeyTables.h"
#include <iterator>

namespace KeyTables
{
namespace
{
// A record is filled by position: name, type, meaning. The three are all plain char pointers, so
// swapped texts compile and show up as wrong columns on the page. A record with a text left out
// also compiles, its last field null, and the page builder may not append a null pointer. Tags are
// numbered by their place: the third one listed gets 20002, so inserting a tag in the middle
// renumbers those after it.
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
// Ranges and defaults in these lists are plain text; the record has no field that could enforce
// them, so a limit changed in a reader has to be changed here as well. For scale, a fixedTimestep
// of 0.02 gives 50 fixed updates per second of game time, and a timeScale of 0 stops game time.
// The hotspot is measured in pixels of the cursor texture, so it has meaning together with
// defaultCursor.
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
// Execution order is an object from class name to number, not a list, so position in the JSON does
// not matter: with {"Loader": -10, "Hud": 5}, Loader runs before Hud.
constexpr KeyInfo kScriptsList[] = {
    {"assembly", "string", "file name of the compiled assembly"},
    {"sources", "array of files", "C# source files, relative to the description"},
    {"executionOrder", "object", "class name to execution order (lower runs first)"},
};
// The two keys name different things: "file" is where the text is read from on disk, "path" is the
// name it has in the game. Moving the file does not change what scripts ask for.
constexpr KeyInfo kTextAssetList[] = {
    {"file", "file", "the text file, relative to the description"},
    {"path", "resource path", "the name scripts load it by"},
};
// The current level is chosen by name, so levels may be reordered freely, but renaming one has to
// be matched in "current".
constexpr KeyInfo kQualityList[] = {
    {"levels", "array", "the quality levels"},
    {"current", "string", "name of the level in use"},
};
// The two split keys differ in shape because n cascades have n - 1 boundaries: one number for two
// cascades, three numbers for four. A textureQuality of 1 skips the largest mip level, so a
// 1024-pixel texture is used at 512. The counts given as "1, 2 or 4" and the like are sets of
// choices, not ranges.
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
// Apart from the name, the values here are arrays or nested objects with key tables of their own,
// so a key of fog or of a navigation box belongs in that table and not in this one.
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
// Parents are given by name and not by index, so an object used as a parent needs a name that
// tells it apart. The layer stops at 31 because layer masks are 32-bit numbers with one bit per
// layer. The "type" of a component entry selects which component table applies to its other keys.
constexpr KeyInfo kGameObjectList[] = {
    {"name", "string", "the object's name (parents are found by it)"},
    {"layer", "integer", "0-31: its layer"},
    {"tag", "string", "its tag"},
    {"active", "boolean", "starts active"},
    {"parent", "string", "name of the parent object"},
    {"components", "array", "its components, each with \"type\""},
};
// The type is written beside the value because JSON alone cannot tell it: [1, 0, 0, 1] could be a
// colour or a vector of four numbers.
constexpr KeyInfo kScriptFieldValueList[] = {
    {"type", "string", "the value's type (e.g. \"Color\", \"script Game.Leader\")"},
    {"value", "any", "the value"},
};
// The states come in two sets of four, the "on" set for controls that are switched on. The
// four-sided values run left, right, top, bottom, which is not the order a sprite's border uses,
// so numbers cannot be copied from one to the other. In the fixed sizes and the font size, 0 means
// that nothing is forced.
constexpr KeyInfo kGUIStyleList[] = {
    {"name", "string", "the style's name"},
    {"normal", "object", "state when idle"},
    {"hover", "object", "state under the mouse"},
    {"active", "object", "state while pressed"},
    {"focused", "object", "state with keyboard focus"},
    {"onNormal", "object", "idle state when on"},
    {"onHover", "object", "under the mouse when on"},
    {"onActive", "object", "pressed when on"},
    {"onFocused", "object", "focused when on"},
    {"border", "[left, right, top, bottom]", "background border not stretched"},
    {"margin", "[left, right, top, bottom]", "space outside"},
    {"padding", "[left, right, top, bottom]", "space inside"},
    {"overflow", "[left, right, top, bottom]", "background drawn beyond the rectangle"},
    {"fontSize", "integer", "font size (0: the font's)"},
    {"fontStyle", "integer", "0 normal, 1 bold, 2 italic, 3 both"},
    {"alignment", "integer", "0-8: text anchor"},
    {"wordWrap", "boolean", "wrap long text"},
    {"richText", "boolean", "read markup in the text"},
    {"clipping", "integer", "0 overflow, 1 clip"},
    {"imagePosition", "integer", "0-3: image and text placement"},
    {"contentOffset", "[x, y]", "offset of the content"},
    {"fixedWidth", "number", "fixed width (0: none)"},
    {"fixedHeight", "number", "fixed height (0: none)"},
    {"stretchWidth", "boolean", "stretch horizontally"},
    {"stretchHeight", "boolean", "stretch vertically"},
    {"font", "string", "the font's resource path"},
};
// The background is a resource path, so the texture has to be in the game under that path; the
// style does not hold the image itself.
constexpr KeyInfo kGUIStyleStateList[] = {
    {"textColor", "[r, g, b, a]", "text colour"},
    {"background", "string", "the background texture's resource path"},
};
// The wrap modes are integers here, while the curves of an animation clip give theirs by name
// under the shorter keys "preWrap" and "postWrap".
constexpr KeyInfo kCurveValueList[] = {
    {"keys", "array", "the keys"},
    {"preWrapMode", "integer", "wrap mode before the first key"},
    {"postWrapMode", "integer", "wrap mode after the last key"},
};
// Colour and alpha are keyed apart, so the two arrays may differ in length: a gradient can keep
// one colour throughout and still fade out through its alpha keys.
constexpr KeyInfo kGradientValueList[] = {
    {"colorKeys", "array", "colour keys"},
    {"alphaKeys", "array", "alpha keys"},
};
// The two arrays pair up by position: weights [0.7, 0.3] with bones [4, 9] let bone 4 carry 70
// percent of the vertex and bone 9 the rest.
constexpr KeyInfo kMeshSkinList[] = {
    {"weights", "array of numbers", "up to four weights"},
    {"bones", "array of integers", "the bones they apply to"},
};
// Coefficients belong to positions by index, so a probe removed from one array has to be removed
// from the other. The tetrahedra join probes too, and need renumbering when the order of the
// positions changes.
constexpr KeyInfo kLightProbesList[] = {
    {"positions", "array", "probe positions"},
    {"coefficients", "array", "each probe's lighting coefficients"},
    {"tetrahedra", "array", "tetrahedra joining the probes"},
};
// The mode applies to the whole set, not to single maps. An entry of "maps" can name two textures,
// as the lightmap table shows.
constexpr KeyInfo kLightmapsList[] = {
    {"mode", "one of \"single\", \"combined\", \"separate\"", "how lightmaps are used"},
    {"maps", "array", "the lightmaps"},
};
// Both keys are resource paths of textures. How shaders decode such a texture is set on the
// texture itself, by its "usage" key.
constexpr KeyInfo kLightmapList[] = {
    {"lightmap", "string", "the lightmap texture's resource path"},
    {"indirect", "string", "the indirect lightmap texture's resource path"},
};
// Fog uses its numbers by mode: density for the exponential modes, start and end for the linear
// one. With a start of 10 and an end of 30, linear fog at a distance of 20 is half thick. The
// skybox is a material's path, not a texture's.
constexpr KeyInfo kRenderSettingsList[] = {
    {"ambientMode", "one of \"skybox\", \"trilight\", \"flat\"", "where ambient light comes from"},
    {"ambientSkyColor", "[r, g, b, a]", "ambient sky colour"},
    {"ambientEquatorColor", "[r, g, b, a]", "ambient horizon colour"},
    {"ambientGroundColor", "[r, g, b, a]", "ambient ground colour"},
    {"ambientIntensity", "number", "ambient brightness"},
    {"fog", "boolean", "fog on"},
    {"fogMode", "one of \"linear\", \"exponential\", \"exponentialSquared\"", "how fog thickens with distance"},
    {"fogColor", "[r, g, b, a]", "fog colour"},
    {"fogDensity", "number", "density of exponential fog"},
    {"fogStart", "number", "start of linear fog"},
    {"fogEnd", "number", "end of linear fog"},
    {"skybox", "string", "skybox material's resource path"},
};
// "legacy" divides clips in two: a legacy clip is played by the Animation component, and "motion"
// is for the other sort. Keys and events are placed by time and not by frame number; at a frame
// rate of 30, frame 45 lies at 1.5 seconds.
constexpr KeyInfo kAnimationClipList[] = {
    {"path", "resource path", "the clip's resource path"},
    {"legacy", "boolean", "a clip the Animation component plays"},
    {"compressed", "boolean", "store compressed curves"},
    {"frameRate", "number", "frames per second"},
    {"wrapMode", "one of \"default\", \"once\", \"loop\", \"pingPong\", \"clampForever\"", "how the clip wraps"},
    {"curves", "array", "the clip's curves"},
    {"events", "array", "functions called at times"},
    {"motion", "object", "a non-legacy clip's root-motion settings (see clip motion)"},
};
// The three loopBlend keys for orientation, height and place say what stays in the pose, so
// setting one to true takes that movement out of the root motion. Each has a keepOriginal key
// beside it that says what the value is measured from. Of those three, the height alone is noted
// as true by default.
constexpr KeyInfo kClipMotionList[] = {
    {"loopBlend", "boolean", "a looping clip's pose meets its start at its stop"},
    {"loopBlendOrientation", "boolean", "the body's heading stays in the pose (no turning root motion)"},
    {"loopBlendPositionY", "boolean", "the body's height stays in the pose (no vertical root motion)"},
    {"loopBlendPositionXZ", "boolean", "the body's place stays in the pose (no horizontal root motion)"},
    {"keepOriginalOrientation", "boolean", "the heading is measured from the clip's start"},
    {"keepOriginalPositionY", "boolean", "the height is measured from the clip's start (default true)"},
    {"keepOriginalPositionXZ", "boolean", "the place is measured from the clip's start"},
    {"heightFromFeet", "boolean", "the root's height follows the lower foot"},
    {"level", "number", "height added to the root"},
    {"orientationOffsetY", "number", "degrees the root is turned about the vertical"},
    {"cycleOffset", "number", "part of a cycle the clip starts at"},
    {"mirror", "boolean", "play the clip mirrored left to right"},
};
// One key array serves two kinds of curve: [0.5, 2.0] sets a number at half a second, and [0.5,
// "Sprites/Run2"] switches an asset at that time. The meaning of "keys" is two adjacent literals
// that join into one text, so the first must end with its own space or punctuation and no comma
// may come between them. "class" matters when the type is "Script", which does not say which
// script is meant.
constexpr KeyInfo kClipCurveList[] = {
    {"path", "string", "path of the animated object below the root"},
    {"type", "string", "the animated component's type (\"Script\" for a script's field)"},
    {"property", "string", "the animated property"},
    {"keys", "array",
     "[time, value] keys; [time, asset path or null] for an object-reference curve (a SpriteRenderer's "
     "m_Sprite, a renderer's m_Materials.Array.data[<slot>], a script's object field)"},
    {"preWrap", "one of \"clamp\", \"loop\", \"pingPong\"", "wrap before the first key"},
    {"postWrap", "one of \"clamp\", \"loop\", \"pingPong\"", "wrap after the last key"},
    {"class", "string", "a Script curve's script class (with its namespace)"},
};
// Records stand two to a line here, but each pair of braces is still one key, and the page prints
// them left to right. The three argument keys differ by the type of value they pass to the method.
constexpr KeyInfo kClipEventList[] = {
    {"time", "number", "seconds into the clip"}, {"function", "string", "method called"},
    {"string", "string", "string argument"},     {"float", "number", "float argument"},
    {"int", "integer", "integer argument"},
};
// "file", "faces" and "slices" are three sources for three shapes of texture: one image, the six
// sides of a cube map, or the layers of an array. The colour space matters for textures that hold
// data: a normal map should be "linear", since an sRGB conversion would bend its vectors.
constexpr KeyInfo kTextureList[] = {
    {"file", "file", "PNG or JPEG file, relative to the description"},
    {"faces", "array of files", "six files of a cube map"},
    {"slices", "array of files", "files of a texture array's slices"},
    {"path", "resource path", "the name scripts load it by"},
    {"format", "name", "stored pixel format (\"RGBA32\", \"DXT5\", ...)"},
    {"colorSpace", "one of \"sRGB\", \"linear\"", "colours (\"sRGB\") or data (\"linear\")"},
    {"mipmaps", "boolean", "store the mipmap chain"},
    {"filter", "one of \"point\", \"bilinear\", \"trilinear\"", "texture filtering"},
    {"wrap", "one of \"repeat\", \"clamp\"", "how coordinates beyond 0-1 wrap"},
    {"aniso", "integer", "0-16: anisotropic filtering level"},
    {"readable", "boolean", "keep the pixels readable by scripts"},
    {"usage", "one of \"default\", \"lightmapDoubleLDR\", \"lightmapRGBM\"", "how shaders decode the texture"},
};
// No image file is named, since cameras fill the texture at run time. "volumeDepth" has a use when
// the dimension is "3D"; "depth" is something else, the bits of the depth buffer.
constexpr KeyInfo kRenderTextureList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"width", "integer", "width in pixels"},
    {"height", "integer", "height in pixels"},
    {"format", "name", "pixel format"},
    {"depth", "integer", "depth buffer bits (0, 16 or 24)"},
    {"antiAliasing", "integer", "samples per pixel"},
    {"mipmaps", "boolean", "has mipmaps"},
    {"sRGB", "boolean", "sRGB reads and writes"},
    {"filter", "one of \"point\", \"bilinear\", \"trilinear\"", "texture filtering"},
    {"wrap", "one of \"repeat\", \"clamp\"", "how coordinates beyond 0-1 wrap"},
    {"dimension", "one of \"2D\", \"3D\", \"cube\"", "the texture's shape"},
    {"volumeDepth", "integer", "depth of a 3D texture"},
};
// The vertex arrays run in parallel: normals[i], uv[i] and colors[i] belong to vertices[i].
// Indices count from 0, so a square of four vertices can be written as the six indices [0, 1, 2,
// 0, 2, 3]. "primitive" stands in place of vertices, and "subMeshes" carry indices of their own.
// "bonePaths" goes with "bindPoses" entry by entry, so the two must be reordered together.
constexpr KeyInfo kMeshList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"primitive", "one of \"Cube\", \"Sphere\", \"Capsule\", \"Cylinder\", \"Plane\", \"Quad\"",
     "a built-in shape instead of vertices"},
    {"vertices", "array of [x, y, z]", "positions"},
    {"normals", "array of [x, y, z]", "normals"},
    {"tangents", "array of [x, y, z, w]", "tangents"},
    {"uv", "array of [u, v]", "first texture coordinates"},
    {"uv2", "array of [u, v]", "second texture coordinates"},
    {"uv3", "array of [u, v]", "third texture coordinates"},
    {"uv4", "array of [u, v]", "fourth texture coordinates"},
    {"colors", "array of [r, g, b, a]", "vertex colours"},
    {"triangles", "array of integers", "vertex indices, three per triangle"},
    {"subMeshes", "array", "sub-meshes with their own indices"},
    {"compression", "one of \"off\", \"low\", \"medium\", \"high\"", "how the vertices are compressed"},
    {"bindPoses", "array", "inverse bind matrices of the bones"},
    {"boneWeights", "array", "per-vertex skin records"},
    {"bonePaths", "array of strings", "the bones' paths below the avatar root, one per bind pose"},
    {"rootBonePath", "string", "the root bone's path below the avatar root"},
    {"blendShapes", "array", "blend shapes"},
};
// The same indices mean different shapes by topology. Four indices make two separate "lines",
// three segments of a "linestrip", one of the "quads", or two triangles of a "strip".
constexpr KeyInfo kSubMeshList[] = {
    {"topology", "one of \"triangles\", \"strip\", \"quads\", \"lines\", \"linestrip\", \"points\"",
     "how the indices join"},
    {"indices", "array of integers", "vertex indices"},
};
// The frames are a list because one shape may pass through several steps as its weight grows; a
// simple shape needs a single frame.
constexpr KeyInfo kBlendShapeList[] = {
    {"name", "string", "the shape's name"},
    {"frames", "array", "its frames"},
};
// The vectors are differences from the base mesh, not positions, so a vertex that does not move
// has [0, 0, 0]. Tangents have three numbers here against four in the mesh, since the fourth is a
// sign and is not blended.
constexpr KeyInfo kBlendShapeFrameList[] = {
    {"weight", "number", "weight at which the frame applies"},
    {"vertices", "array of [x, y, z]", "position deltas"},
    {"normals", "array of [x, y, z]", "normal deltas"},
    {"tangents", "array of [x, y, z]", "tangent deltas"},
};
// A shader comes from a source file or from the engine by name; "file" and "builtin" are the two
// ways to give it. "path" is the resource path for either.
constexpr KeyInfo kShaderList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"file", "file", "shader source file, relative to the description"},
    {"builtin", "string", "name of one of the engine's built-in shaders"},
};
// The rectangle is in pixels, while the pivot is a fraction of that rectangle. With rect [0, 0,
// 64, 32], pivot [0.5, 0.5] and 32 pixels per unit, the pivot is at pixel (32, 16) and the sprite
// measures 2 by 1 world units. The border runs left, bottom, right, top.
constexpr KeyInfo kSpriteList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"texture", "string", "the texture's resource path"},
    {"rect", "[x, y, w, h]", "rectangle in the texture, in pixels"},
    {"pivot", "[x, y]", "pivot within the rectangle (0-1)"},
    {"pixelsPerUnit", "number", "pixels per world unit"},
    {"extrude", "integer", "pixels the mesh extends past the shape"},
    {"meshType", "one of \"fullRect\", \"tight\"", "full rectangle or tight outline"},
    {"border", "[left, bottom, right, top]", "border in pixels"},
};
// Properties are sorted into four objects by the type of their value, each from property name to
// value, so a number placed under "colors" is in the wrong object even if the name is right. A
// render queue of -1 leaves the choice to the shader.
constexpr KeyInfo kMaterialList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"shader", "string", "the shader's name"},
    {"colors", "object", "colour properties by name"},
    {"vectors", "object", "vector properties by name"},
    {"floats", "object", "number properties by name"},
    {"textures", "object", "texture properties by name"},
    {"keywords", "array of strings", "shader keywords on"},
    {"renderQueue", "integer", "render queue (-1: the shader's)"},
};
// Shaders commonly multiply by the scale and then add the offset: with scale [2, 2] and offset
// [0.5, 0], the coordinate (0.25, 0.5) becomes (1, 1).
constexpr KeyInfo kMaterialTextureList[] = {
    {"texture", "string", "the texture's resource path"},
    {"scale", "[x, y]", "texture coordinate scale"},
    {"offset", "[x, y]", "texture coordinate offset"},
};
// The graph is joined by names: bindings lead from inputs to nodes, sources from node to node, and
// outputs pick the nodes that become textures. The permitted sizes are the 13 powers of two from 1
// to 4096, and width and height may differ. The one seed is shared by the nodes, so changing it
// varies the whole material.
constexpr KeyInfo kProceduralMaterialList[] = {
    {"path", "resource path", "the name renderers and scripts find it by"},
    {"shader", "string", "the shader's name"},
    {"loadingBehavior", "string",
     "when it is generated: doNothing, generate, bakeAndKeep, bakeAndDiscard, cache, doNothingAndCache"},
    {"readable", "boolean", "keeps a copy of generated pixels for GetPixels32"},
    {"size", "[width, height]", "output size in pixels, powers of two from 1 to 4096 (default 256)"},
    {"seed", "integer", "the random seed every node uses"},
    {"inputs", "array", "the graph's inputs, which scripts change"},
    {"nodes", "array", "the graph's generator nodes"},
    {"outputs", "array", "the nodes shown as textures"},
};
// The type fixes how many numbers the value needs: one for float, three for float3. The two limits
// work as a pair, each naming the other in its meaning; between 0 and 1, a value of 1.4 is held at
// 1. "label" is for display, so it can change without touching scripts, which use "name".
constexpr KeyInfo kProceduralInputList[] = {
    {"name", "string", "the name scripts use"},
    {"label", "string", "the name shown to people (default: the name)"},
    {"type", "string", "float, float2, float3, float4, color, int, int2, int3, int4, boolean or image"},
    {"value", "number or array", "the default, one number per component"},
    {"minimum", "number", "values are clamped to at least this (with maximum)"},
    {"maximum", "number", "values are clamped to at most this (with minimum)"},
};
// Parameters and sources are taken by position, and the kind decides what a position means. null
// keeps a source slot empty: [null, "Noise"] feeds the second slot and leaves the first without an
// image. The long meaning of "kind" is two joined literals, with the space between them inside the
// first.
constexpr KeyInfo kProceduralNodeList[] = {
    {"name", "string", "the name sources and outputs use"},
    {"kind", "string",
     "the generator: constant, gradient, valueNoise, perlinNoise, cellularNoise, shape, tile, "
     "blend, levels, blur, warp, heightToNormal, channelShuffle or imageInput"},
    {"params", "array of numbers", "up to 12 parameters, as the kind defines them"},
    {"sources", "array of strings", "up to 4 nodes whose images it reads (null for none)"},
    {"bindings", "array", "parameters taken from inputs"},
    {"image", "string", "an imageInput node's image input"},
};
// The range 0 to 11 follows from the 12 parameters a node may have. {"param": 3, "input": "Tint",
// "component": 2} feeds the node's fourth parameter from the third component of Tint, the blue one
// if it is a colour.
constexpr KeyInfo kProceduralBindingList[] = {
    {"param", "integer", "the parameter, 0 to 11"},
    {"input", "string", "the input it takes its value from"},
    {"component", "integer", "the input's component (0 for the first)"},
};
// Three names meet here and are easy to confuse: "name" is the new texture's, "node" is a node of
// the same graph, and "property" is one that the material's shader reads.
constexpr KeyInfo kProceduralOutputList[] = {
    {"name", "string", "the generated texture's name"},
    {"node", "string", "the node whose image it shows"},
    {"property", "string", "the material's texture property it fills"},
    {"format", "string", "rawAlpha (default), raw, compressedAlpha or compressed"},
};
// The resolution rule gives 33 for L = 1 and 4097 for L = 8. At 33, "heights" holds 33 rows of 33
// numbers, 1089 in all. Alphamaps pack four layers to an image, so five layers need two files, and
// layer 5 is the green channel of the second one (4 x 1 + 1). A detailResolution of 1024 with 16
// samples per patch makes 64 patches a side; 1000 would not divide evenly.
constexpr KeyInfo kTerrainList[] = {
    {"path", "resource path", "the name the terrain components use"},
    {"resolution", "integer", "heightmap samples a side: 16 x 2^L + 1 (33 to 4097)"},
    {"size", "[x, y, z]", "width, height range and length in world units, each above 0"},
    {"heights", "array of rows", "resolution rows along z of resolution heights from 0 to 1 along x"},
    {"heightsFile", "file",
     "a greyscale PNG (8 or 16 bits; bottom row z = 0) or 16-bit little-endian samples in the order of \"heights\""},
    {"layers", "array", "splat layers, each a readable texture"},
    {"alphamapResolution", "integer", "16-2048: the alphamaps' size"},
    {"alphamaps", "array of files", "PNG weights, one per four layers (red layer 4i .. alpha 4i + 3)"},
    {"baseMapResolution", "integer", "16-2048: the size of the texture drawn at distance"},
    {"treePrototypes", "array", "kinds of tree, each a root object of \"treePrefabs\""},
    {"trees", "array", "trees planted on the terrain"},
    {"detailResolution", "integer", "0-4096: detail samples a side, a multiple of detailResolutionPerPatch"},
    {"detailResolutionPerPatch", "integer", "8-128: detail samples a side of one detail patch"},
    {"details", "array", "detail layers (grass), each a readable texture with a density image"},
    {"wavingGrass", "object", "strength, amount, speed and tint of the waving grass"},
};
// Planted trees refer to these entries by index, so inserting a prototype before others shifts
// what the existing trees show. The prefab is named, and the name must be that of a root object,
// not of a child.
constexpr KeyInfo kTreePrototypeList[] = {
    {"prefab", "string", "the name of a root object of \"treePrefabs\" (a mesh renderer or a LODGroup)"},
    {"bendFactor", "number", "how strongly the wind zones bend the tree (default 1)"},
};
// The position is a fraction of the terrain's size, not world units: on a terrain of size [200,
// 50, 100], [0.5, 0.2, 0.25] is 100 along x, 10 up and 25 along z. The rotation is in radians, so
// a quarter turn is about 1.57. The colours run from 0 to 255, unlike the 0 to 1 of the detail
// layers.
constexpr KeyInfo kTreeInstanceList[] = {
    {"position", "[x, y, z]", "the foot: x and z from 0 to 1 across the terrain, y over the height range"},
    {"prototype", "integer", "the index of the tree's kind in \"treePrototypes\""},
    {"widthScale", "number", "the kind's scale across (default 1)"},
    {"heightScale", "number", "the kind's scale along y (default 1)"},
    {"rotation", "number", "radians about the vertical axis (trees with levels of detail)"},
    {"color", "[r, g, b, a]", "the tint, each 0-255"},
    {"lightmapColor", "[r, g, b, a]", "the baked light factor, each 0-255"},
};
// A layer is grass from a texture or a mesh from a prefab, and the render mode follows that
// choice. Sizes are drawn between the minimum and maximum by the same noise that blends the two
// colours. The density image must match the terrain's detailResolution: at 512 samples a side the
// PNG is 512 by 512 pixels.
constexpr KeyInfo kTerrainDetailList[] = {
    {"texture", "texture path", "grass: a readable texture of the game, packed into the detail atlas"},
    {"prefab", "string", "or a mesh: a root object of \"treePrefabs\" (mesh filter, renderer of one material)"},
    {"renderMode", "string",
     "\"billboard\" (turned to the camera), \"grass\" (waving) or \"vertexLit\" (a mesh's default)"},
    {"minWidth", "number", "the narrowest object"},
    {"maxWidth", "number", "the widest object"},
    {"minHeight", "number", "the lowest object"},
    {"maxHeight", "number", "the tallest object"},
    {"noiseSpread", "number", "the frequency of the noise that picks size and colour"},
    {"healthyColor", "[r, g, b, a]", "one end of the colour range, each 0-1"},
    {"dryColor", "[r, g, b, a]", "the other end of the colour range, each 0-1"},
    {"density", "file", "PNG of detailResolution pixels a side: red is the count per sample"},
};
// These values are shared by the whole terrain and not set per detail layer. "strength" and
// "speed" both concern how the wave moves, while "amount" is the one that sets how far the blades
// lean.
constexpr KeyInfo kTerrainWavingGrassList[] = {
    {"strength", "number", "how fast the wave moves on"},
    {"amount", "number", "how far the grass sways"},
    {"speed", "number", "the wave's speed"},
    {"tint", "[r, g, b, a]", "the waving grass's tint"},
};
// The curves are given as 10 numbers over wind strengths from 0 to 1, the first for still air and
// the last for full wind. "oscillation" is an array of such rows, so at its largest it holds 10
// rows of 10, or 100 numbers. "branch1" spells out the keys of a branch level in its meaning, and
// these have to agree with the branch table below.
constexpr KeyInfo kTreeWindList[] = {
    {"path", "string", "the resource path (its last part names the asset)"},
    {"strengthResponse", "number", "how fast the tree follows the wind's strength (default 5)"},
    {"directionResponse", "number", "how fast the tree follows the wind's direction (default 2.5)"},
    {"anchorOffset", "number", "the sway's anchor offset (default 0)"},
    {"anchorDistanceScale", "number", "the sway's anchor distance scale (default 1)"},
    {"globalHeight", "number", "the height over which the whole tree sways (default 50)"},
    {"globalHeightExponent", "number", "the sway's growth with height (default 2)"},
    {"globalDistance", "10 numbers", "the whole tree's sway over the wind strength 0 .. 1"},
    {"globalDirectionAdherence", "10 numbers", "how closely the sway follows the wind's direction"},
    {"oscillation", "array of 10-number curves", "the oscillators' speeds over the wind strength, at most 10 rows"},
    {"branch1", "object",
     "the first branch level's motion (distance, directionAdherence, whip, turbulence, twitch, "
     "twitchFreqScale)"},
    {"branch2", "object", "the second branch level's motion"},
    {"branchAnchor", "[x, y, z]", "the branch anchor in the tree's space"},
    {"maxBranchLevel1Length", "number", "the longest first-level branch"},
    {"options", "array of strings", "the wind switches set, by name (\"GLOBAL_WIND\", \"BRANCH_DIRECTIONAL_1\", ...)"},
};
// The first three keys are curves over the wind strength, the last three single numbers that hold
// at any strength. Both branch levels share this table, so a default noted here applies to the two
// alike.
constexpr KeyInfo kTreeWindBranchList[] = {
    {"distance", "10 numbers", "how far the branches move over the wind strength 0 .. 1"},
    {"directionAdherence", "10 numbers", "how closely they follow the wind's direction"},
    {"whip", "10 numbers", "how much they whip"},
    {"turbulence", "number", "their turbulence (default 0.3)"},
    {"twitch", "number", "their twitch (default 0.75)"},
    {"twitchFreqScale", "number", "the twitch's frequency scale (default 0.3)"},
};
// The pairs are x and z because a layer lies across the ground; height has no part in it. On a
// terrain 200 units wide, a tileSize of [10, 10] repeats the texture 20 times along x. Zero is
// ruled out since the repeats are counted by dividing by the size.
constexpr KeyInfo kTerrainLayerList[] = {
    {"texture", "texture path", "a readable texture of the game"},
    {"tileSize", "[x, z]", "world size of one repeat, each above 0"},
    {"tileOffset", "[x, z]", "world offset of the repeats"},
};
// "rotated" answers "imageTexCoords" entry by entry, so both need the same length. "vertices" and
// "indices" describe the outline shape, which is shared by the images.
constexpr KeyInfo kBillboardList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"width", "number", "width"},
    {"bottom", "number", "bottom offset"},
    {"height", "number", "height"},
    {"imageTexCoords", "array of [x, y, w, h]", "images in the atlas"},
    {"rotated", "array of booleans", "which images are rotated"},
    {"vertices", "array of [x, y]", "outline vertices"},
    {"indices", "array of integers", "outline triangles"},
    {"material", "string", "the material's resource path"},
};
constexpr KeyInfo kLODList[] = {
    {"screenRelativeHeight", "number", "screen height below which the next level is used"},
    {"fadeMode", "string", "how levels fade"},
    {"fadeTransitionWidth", "number", "width of the fade"},
    {"renderers", "array of strings", "names of the level's renderer objects"},
};
// A flare is one texture cut up by "textureLayout", and its elements pick their images from it by
// index. A different layout therefore changes which picture an element's index means.
constexpr KeyInfo kFlareList[] = {
    {"name", "string", "the flare's name"},
    {"texture", "string", "the texture's resource path"},
    {"textureLayout", "integer", "how images are laid out in the texture"},
    {"useFog", "boolean", "fades with fog"},
    {"elements", "array", "the flare's elements"},
};
// "position" is a place along a line and not a screen coordinate, so one number is enough.
// "rotate", "zoom" and "fade" each tie an element to the light independently, and may be combined.
constexpr KeyInfo kFlareElementList[] = {
    {"image", "integer", "image index in the texture"},
    {"position", "number", "place along the line through the centre"},
    {"size", "number", "size"},
    {"color", "[r, g, b, a]", "colour"},
    {"useLightColor", "boolean", "tinted by the light"},
    {"rotate", "boolean", "rotates with the light"},
    {"zoom", "boolean", "grows with brightness"},
    {"fade", "boolean", "fades with brightness"},
};
// World sizes turn into cells by division, so the defaults fit together: a tile of 48 cells of 1/6
// is 8 units wide, a radius of 0.5 is 3 cells, and with cells 0.1 high the agent's height of 2 is
// 20 cells and its climb of 0.4 is 4. Larger cells make the bake coarser: a radius smaller than
// one cell cannot be measured well.
constexpr KeyInfo kNavMeshList[] = {
    {"agentRadius", "number", "0-100: the agent's radius (default 0.5)"},
    {"agentHeight", "number", "0.01-1000: the agent's height (default 2)"},
    {"agentClimb", "number", "0-1000: the highest step the agent climbs (default 0.4)"},
    {"agentSlope", "number", "0-89.9: the steepest walkable slope in degrees (default 45)"},
    {"cellSize", "number", "0.01-10: the bake's cell width (default 1/6)"},
    {"cellHeight", "number", "0.01-10: the bake's cell height (default 0.1)"},
    {"tileSize", "integer", "16-1024: cells per tile side (default 48)"},
    {"boxes", "array", "walkable or blocking boxes"},
    {"objects", "array", "the scene's objects whose terrain, collider or mesh is baked"},
    {"heightMesh", "boolean", "stores the walkable meshes' triangles for agents' heights (default false)"},
    {"links", "array", "baked off-mesh links"},
};
// The object is looked up by its name in the scene. With "walkable" false it still takes part in
// the bake, as an obstacle; leaving the entry out altogether would let agents walk through it.
constexpr KeyInfo kNavMeshObjectList[] = {
    {"object", "string", "the scene object's name (required)"},
    {"area", "integer", "0-31: the navigation area of its walkable surface (default 0)"},
    {"walkable", "boolean", "whether its surface is walkable; false only blocks (default true)"},
};
// The walkable surface is the box's top, so its height is the y of "max": from [0, 0, 0] to [10,
// 1, 10] gives a floor of 10 by 10 at height 1. The two corners are required, as a box has no
// sensible default size.
constexpr KeyInfo kNavMeshBoxList[] = {
    {"min", "[x, y, z]", "the box's lowest corner (required)"},
    {"max", "[x, y, z]", "the box's highest corner (required)"},
    {"area", "integer", "0-31: the navigation area of its top (default 0)"},
    {"walkable", "boolean", "whether its top is walkable (default true)"},
};
// The default area is 2 here and 0 for boxes and objects, so agents can weigh links apart from
// plain ground without any key being set. A drop that cannot be climbed back needs "bidirectional"
// set to false.
constexpr KeyInfo kNavMeshLinkList[] = {
    {"start", "[x, y, z]", "where the link starts (required)"},
    {"end", "[x, y, z]", "where it ends (required)"},
    {"bidirectional", "boolean", "whether it may be taken from its end too (default true)"},
    {"area", "integer", "0-31: its navigation area (default 2)"},
};
// Cells can come from a regular grid or be listed singly. Portals and renderers refer to cells by
// number, so changing the grid's shape or the list's order changes what those numbers mean.
constexpr KeyInfo kOcclusionList[] = {
    {"grid", "object", "a grid of cells"},
    {"cells", "array", "cells given one by one"},
    {"portals", "array", "portals joining cells"},
    {"renderers", "array", "renderers placed in cells"},
};
// Cells are square seen from above, as one "cellSize" serves x and z. With 4 columns, 3 rows and a
// cellSize of 10, the grid has 12 cells and covers 40 by 30 units from its origin. A reach of 1
// lets a cell see its neighbours one step away in each direction.
constexpr KeyInfo kOcclusionGridList[] = {
    {"columns", "integer", "cells along x"},       {"rows", "integer", "cells along z"},
    {"cellSize", "number", "a cell's width"},      {"height", "number", "a cell's height"},
    {"origin", "[x, y, z]", "corner of the grid"}, {"reach", "integer", "cells a cell sees in each direction"},
};
// One record is one line of sight: a cell that is seen, and the portals that lie on the way.
// Closing such a portal can then hide the cell.
constexpr KeyInfo kOcclusionSightList[] = {
    {"cell", "integer", "the cell seen"},
    {"through", "array of integers", "the portals it is seen through"},
};
// "sees" is an array of objects and not of plain numbers, because each sight may also name the
// portals it passes through.
constexpr KeyInfo kOcclusionCellList[] = {
    {"min", "[x, y, z]", "lower corner"},
    {"max", "[x, y, z]", "upper corner"},
    {"sees", "array", "the cells it sees"},
};
// The portal is tied to its component through the object's name, while the cells are numbers. Here
// "cells" holds integers; in the occlusion object the same key holds whole cell records.
constexpr KeyInfo kOcclusionPortalRecordList[] = {
    {"object", "string", "the OcclusionPortal's object"},
    {"cells", "array of integers", "the cells it joins"},
};
// The bounds are given by two corners next to the cell number, so moving the object calls for new
// bounds here, and for a new cell if it crosses into another one.
constexpr KeyInfo kOcclusionRendererList[] = {
    {"cell", "integer", "the cell it is in"},
    {"min", "[x, y, z]", "lower corner of its bounds"},
    {"max", "[x, y, z]", "upper corner of its bounds"},
    {"object", "string", "the renderer's object"},
};
// The two thresholds are in different units, a speed and an energy, and cannot be compared. A pair
// in "ignoreLayerCollisions" is two layer numbers: [8, 9] lets layers 8 and 9 pass through each
// other, and [8, 8] does so for objects within layer 8.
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
// Combining matters when two colliders touch. For frictions of 0.2 and 0.6, "average" gives 0.4,
// "minimum" 0.2, "multiply" 0.12 and "maximum" 0.6. Friction and bounce each have their own rule.
constexpr KeyInfo kPhysicMaterialList[] = {
    {"path", "resource path", "the name colliders use"},
    {"dynamicFriction", "number", "friction while moving"},
    {"staticFriction", "number", "friction at rest"},
    {"bounciness", "number", "0-1: bounciness"},
    {"frictionCombine", "one of \"average\", \"minimum\", \"multiply\", \"maximum\"", "how two frictions combine"},
    {"bounceCombine", "one of \"average\", \"minimum\", \"multiply\", \"maximum\"", "how two bouncinesses combine"},
};
// The curve is set by two points, its peak and the place where it levels out, with a stiffness
// that multiplies the force: an extremumValue of 1 with a stiffness of 2 peaks at 2. For a usual
// tyre the asymptote's slip is larger than the extremum's.
constexpr KeyInfo kFrictionCurveList[] = {
    {"extremumSlip", "number", "slip at the curve's peak"},     {"extremumValue", "number", "force at the peak"},
    {"asymptoteSlip", "number", "slip where the curve levels"}, {"asymptoteValue", "number", "force where it levels"},
    {"stiffness", "number", "multiplier of the force"},
};
// The spring pulls toward the target position and the damper slows the movement; with a damper of
// 0 the joint would swing about its target for a long time.
constexpr KeyInfo kJointSpringList[] = {
    {"spring", "number", "spring force"},
    {"damper", "number", "damping"},
    {"targetPosition", "number", "rest position"},
};
// The speed is in degrees, so 360 is one turn per second. The force is an upper bound: a motor too
// weak for its load does not reach the target speed.
constexpr KeyInfo kJointMotorList[] = {
    {"targetVelocity", "number", "target speed in degrees per second"},
    {"force", "number", "maximum force"},
    {"freeSpin", "boolean", "never brakes"},
};
// Both ends have their own bounce, so a door can rebound from its frame and stop softly at its
// other end. The angles are a pair, with "min" not above "max".
constexpr KeyInfo kJointLimitsList[] = {
    {"min", "number", "lowest angle"},
    {"max", "number", "highest angle"},
    {"minBounce", "number", "bounce at the lowest angle"},
    {"maxBounce", "number", "bounce at the highest angle"},
    {"contactDistance", "number", "distance the limit starts acting"},
};
// One number gives the limit here, where a hinge has a lowest and a highest angle; a joint with
// several limits uses several of these objects. The bounce is also called "bounciness" here, not
// "minBounce" or "maxBounce".
constexpr KeyInfo kJointLimitList[] = {
    {"limit", "number", "the limit"},
    {"bounciness", "number", "bounce at the limit"},
    {"contactDistance", "number", "distance the limit starts acting"},
};
// Unlike the joint spring there is no target position, because the spring acts against the limit
// it belongs to.
constexpr KeyInfo kJointLimitSpringList[] = {
    {"spring", "number", "spring force"},
    {"damper", "number", "damping"},
};
// The spring and damper pull toward a target that belongs to the joint and not to the drive.
// "maximumForce" caps the result, so a value of 0 would leave even a stiff spring without effect.
constexpr KeyInfo kJointDriveList[] = {
    {"mode", "integer", "0-3: what the drive drives"},
    {"positionSpring", "number", "spring toward the target position"},
    {"positionDamper", "number", "damping"},
    {"maximumForce", "number", "largest force"},
};
// A maxDistance of 0 pins the vertex to its skinned place, which is how a cape is held at the
// shoulders; larger values toward the hem let it move.
constexpr KeyInfo kClothCoefficientList[] = {
    {"maxDistance", "number", "farthest a vertex moves from its skinned place"},
    {"collisionSphereDistance", "number", "collision sphere distance"},
};
// A 0 for the buffer or the rate means no choice of its own. The buffer sets delay: 1024 samples
// at 48000 per second last about 21 milliseconds. There can be far more tracked voices than heard
// ones, up to 4095 against 255, so that quiet sounds keep their place until they become audible.
constexpr KeyInfo kAudioSettingsList[] = {
    {"volume", "number", "0-1: global volume"},
    {"speakerMode", "string", "\"mono\", \"stereo\", \"quad\", \"surround\", \"5.1\", \"7.1\" or \"matrix\""},
    {"dspBufferSize", "integer", "0-8192: samples per mixing block (0: the kit's)"},
    {"sampleRate", "integer", "0-96000: output rate (0: the device's)"},
    {"rolloffScale", "number", "0-10: distance attenuation scale"},
    {"dopplerFactor", "number", "0-10: Doppler effect scale"},
    {"virtualVoices", "integer", "1-4095: voices tracked"},
    {"realVoices", "integer", "1-255: voices heard"},
    {"disableAudio", "boolean", "no sound at all"},
};
// "3D" is a valid key because JSON names are strings and may begin with a digit. The load type
// trades memory for work: decompressing on load costs memory, the compressed and streamed forms
// cost processor or disk time while playing.
constexpr KeyInfo kAudioClipList[] = {
    {"file", "file", "the sound file, relative to the description"},
    {"path", "resource path", "the name scripts load it by"},
    {"loadType", "one of \"decompressOnLoad\", \"compressedInMemory\", \"streaming\"",
     "how the sound is held in memory"},
    {"preload", "boolean", "load with the scene"},
    {"loadInBackground", "boolean", "load on a background thread"},
    {"3D", "boolean", "a 3D sound"},
};
// Groups, snapshots and exposed parameters refer to one another by name inside the mixer, and
// "startSnapshot" must be the name of an entry in "snapshots". The suspend threshold has a purpose
// when suspending is enabled.
constexpr KeyInfo kAudioMixerList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"suspendThreshold", "number", "level below which the mixer suspends"},
    {"enableSuspend", "boolean", "may suspend"},
    {"groups", "array", "its groups"},
    {"snapshots", "array", "its snapshots"},
    {"startSnapshot", "string", "snapshot at start"},
    {"exposed", "array", "parameters scripts may set"},
};
// The volume range reads from -80 to 20 decibels, not as a subtraction: 0 leaves the sound
// unchanged, and -20 cuts its amplitude to a tenth. This differs from the global volume, which
// runs from 0 to 1. "parent" builds the tree of groups by name.
constexpr KeyInfo kAudioMixerGroupList[] = {
    {"name", "string", "the group's name"},
    {"parent", "string", "parent group"},
    {"volume", "number", "-80-20: volume in decibels"},
    {"pitch", "number", "pitch"},
    {"mute", "boolean", "muted"},
    {"solo", "boolean", "soloed"},
    {"bypassEffects", "boolean", "skip its effects"},
    {"effects", "array", "its effects"},
};
// Which keys apply depends on the kind: "plugin" goes with a plug-in effect, "sendTo" and
// "wetLevel" with a send. "bypass" switches off this one effect, while the group's "bypassEffects"
// covers its whole chain.
constexpr KeyInfo kAudioMixerEffectList[] = {
    {"kind", "string", "the effect kind"},
    {"plugin", "string", "a plug-in effect's name"},
    {"sendTo", "string", "group a send effect feeds"},
    {"wetLevel", "number", "send level"},
    {"bypass", "boolean", "bypassed"},
    {"parameters", "object", "effect parameters by name"},
};
// Both objects are keyed by parameter: one holds the value a parameter has in the snapshot, the
// other the way it moves there.
constexpr KeyInfo kAudioMixerSnapshotList[] = {
    {"name", "string", "the snapshot's name"},
    {"values", "object", "parameter values"},
    {"transitions", "object", "how parameters move to it"},
};
// The record maps a name for scripts to a parameter inside the mixer, so groups can be rearranged
// without changing the scripts as long as the name stays.
constexpr KeyInfo kAudioMixerExposedList[] = {
    {"name", "string", "name scripts use"},
    {"parameter", "string", "the parameter it stands for"},
};
// "characters" lists a single choice and is still written as "one of", the form used for named
// values elsewhere. The fallback names are tried for characters the font itself lacks.
constexpr KeyInfo kFontList[] = {
    {"file", "file", "TrueType file, relative to the description"},
    {"path", "resource path", "the name scripts and components use"},
    {"size", "integer", "size in points"},
    {"style", "one of \"normal\", \"bold\", \"italic\", \"boldAndItalic\"", "font style"},
    {"lineSpacing", "number", "line spacing"},
    {"fallbackNames", "array of strings", "fonts used for missing characters"},
    {"characters", "one of \"dynamic\"", "which characters are rendered"},
};
// A list of one record is still an array, so that the table below can take its length with
// std::size like the others.
constexpr KeyInfo kInputList[] = {
    {"axes", "array", "the input axes"},
};
// The type decides which keys count: the button keys for "keyOrMouseButton", "axis" for the mouse
// or a joystick, "joyNum" for a joystick. For keys, sensitivity and gravity are speeds per second:
// a sensitivity of 4 takes the value from 0 to 1 in a quarter of a second, and a gravity of 2
// brings it back in half a second.
constexpr KeyInfo kInputAxisList[] = {
    {"name", "string", "name scripts read it by"},
    {"descriptiveName", "string", "positive name shown to players"},
    {"descriptiveNegativeName", "string", "negative name shown to players"},
    {"positiveButton", "key name", "key for positive"},
    {"negativeButton", "key name", "key for negative"},
    {"altPositiveButton", "key name", "second key for positive"},
    {"altNegativeButton", "key name", "second key for negative"},
    {"gravity", "number", "speed back to 0"},
    {"dead", "number", "dead zone"},
    {"sensitivity", "number", "speed toward the target"},
    {"snap", "boolean", "jump to 0 on reversal"},
    {"invert", "boolean", "invert"},
    {"type", "one of \"keyOrMouseButton\", \"mouseMovement\", \"joystickAxis\"", "what drives the axis"},
    {"axis", "integer", "the mouse or joystick axis"},
    {"joyNum", "integer", "joystick number (0: all)"},
};
// The order of the layers matters, as each is blended over those before it; the parameters are
// found by name from transitions and blend trees.
constexpr KeyInfo kAnimatorControllerList[] = {
    {"path", "resource path", "the controller's resource path"},
    {"parameters", "array", "the parameters transitions and blend trees read"},
    {"layers", "array", "the layers, blended in order over the first"},
};
// The controller may itself be an override, but an earlier one, so a chain of overrides has to be
// listed from the base outward. In "clips" the left side is the clip in the original controller
// and the right side the one played; null keeps the original.
constexpr KeyInfo kAnimatorOverrideControllerList[] = {
    {"path", "resource path", "the override controller's resource path"},
    {"controller", "string", "path of the animator controller (or an earlier override controller) it plays"},
    {"clips", "object", "clip paths of the controller mapped to the clip paths played instead (null: the original)"},
};
// The default has to suit the type: 0.5 for a float, true for a bool. A trigger is not named among
// the defaults, since it is set by scripts at the moment it is needed.
constexpr KeyInfo kAnimatorParameterList[] = {
    {"name", "string", "the parameter's name"},
    {"type", "one of \"float\", \"int\", \"bool\", \"trigger\"", "what it holds"},
    {"default", "number or boolean", "its value at start (a number for float and int, a boolean for bool)"},
};
// A layer either has its own "stateMachine" or follows another through "syncedLayer" and supplies
// "motions" by state path. The followed layer must come earlier in the list. A weight on the first
// layer has no effect, and an empty mask means the whole body and not an empty one.
constexpr KeyInfo kAnimatorLayerList[] = {
    {"name", "string", "the layer's name"},
    {"weight", "number", "how much the layer weighs, 0 to 1 (the first layer always weighs 1)"},
    {"blending", "one of \"override\", \"additive\"", "how the layer blends over the ones before it"},
    {"mask", "array", "transforms the layer animates: entries {\"path\", \"weight\"}; empty: all"},
    {"ikPass", "boolean", "the layer runs the inverse kinematics pass"},
    {"syncedLayer", "string", "an earlier layer whose state machine this layer plays with its own motions"},
    {"syncedLayerAffectsTiming", "boolean", "a synchronised layer's motions count in the states' timing"},
    {"stateMachine", "object", "the layer's state machine (not for a synchronised layer)"},
    {"motions", "object", "a synchronised layer's motion per state path of the followed layer"},
};
// The empty path stands for the animated object itself, so it is a real entry and not a missing
// value. A weight of 0 excludes the transform.
constexpr KeyInfo kAnimatorMaskEntryList[] = {
    {"path", "string", "a transform's path below the animated object (\"\" for the object itself)"},
    {"weight", "number", "0 leaves the transform out"},
};
// Machines nest through "stateMachines", and some keys suit one level alone: any-state transitions
// belong to the layer's machine, exit transitions and behaviours to a sub-state machine. Without
// "defaultState" the first state is entered, so reordering the states can change where the machine
// starts.
constexpr KeyInfo kAnimatorStateMachineList[] = {
    {"name", "string", "a sub-state machine's name (the layer's machine has the layer's)"},
    {"states", "array", "the machine's states"},
    {"stateMachines", "array", "sub-state machines"},
    {"defaultState", "string", "the state or sub-state machine entered first (default: the first state)"},
    {"entryTransitions", "array", "conditional ways in from the entry, tried before the default"},
    {"anyStateTransitions", "array", "transitions from any state (the layer's machine only)"},
    {"exitTransitions", "array", "a sub-state machine's ways out, tried when a state goes to its \"Exit\""},
    {"behaviours", "array of strings",
     "a sub-state machine's StateMachineBehaviour classes, told when it is entered or left"},
};
// The transitions are tried in order, so when two could be taken at once the earlier one wins. The
// motion is a string for a clip and an object for a blend tree. The cycle offset is in normalized
// time: 0.5 begins halfway through the motion.
constexpr KeyInfo kAnimatorStateList[] = {
    {"name", "string", "the state's name"},
    {"motion", "clip path or blend tree", "what the state plays"},
    {"speed", "number", "playback speed"},
    {"cycleOffset", "number", "start offset in normalized time"},
    {"mirror", "boolean", "play mirrored"},
    {"footIK", "boolean", "feet inverse kinematics"},
    {"writeDefaults", "boolean", "values the state does not animate return to their defaults"},
    {"tag", "string", "a tag scripts can test"},
    {"transitions", "array", "transitions out of the state, tried in order"},
    {"behaviours", "array of strings", "StateMachineBehaviour classes (with their namespaces) told of the state"},
};
// Times are fractions of a state's length, not seconds: in a source state of 2 seconds, an
// exitTime of 0.75 is reached after 1.5 seconds, and a duration of 0.25 blends for half a second.
// Conditions are joined by "and"; an "or" needs a second transition. "interruptionSource" is one
// text made of two literals, followed by its meaning.
constexpr KeyInfo kAnimatorTransitionList[] = {
    {"destination", "string", "a state or sub-state machine path below the layer (\"Air.Fall\"), or \"Exit\""},
    {"conditions", "array", "every condition must hold"},
    {"hasExitTime", "boolean", "the transition waits for the exit time"},
    {"exitTime", "number", "normalized time the transition may start at"},
    {"duration", "number", "blend time in normalized time of the source state"},
    {"offset", "number", "normalized time the destination starts at"},
    {"interruptionSource",
     "one of \"none\", \"source\", \"destination\", \"sourceThenDestination\", "
     "\"destinationThenSource\"",
     "whose transitions may interrupt it"},
    {"orderedInterruption", "boolean", "only transitions before it in the source's list may interrupt it"},
    {"canTransitionToSelf", "boolean", "an any-state transition may restart its destination"},
};
// Entry and exit transitions pick a destination without playing a blend, so they have none of the
// exit time, duration or interruption keys of a full transition.
constexpr KeyInfo kAnimatorSelectorTransitionList[] = {
    {"destination", "string", "a state or sub-state machine path below the layer, or \"Exit\""},
    {"conditions", "array", "every condition must hold"},
};
// "if" and "ifNot" test a truth value and need no threshold; the other four compare the parameter
// with it. "greater" and "less" leave out the threshold itself: at a threshold of 1, a value of
// exactly 1 satisfies neither.
constexpr KeyInfo kAnimatorConditionList[] = {
    {"parameter", "string", "the parameter tested"},
    {"mode", "one of \"if\", \"ifNot\", \"greater\", \"less\", \"equals\", \"notEqual\"",
     "the test (if and ifNot for bool and trigger parameters)"},
    {"threshold", "number", "what greater, less, equals and notEqual compare with"},
};
// The type decides which parameters are read: one for 1D, two for the 2D kinds, and one per child
// for "direct". With "normalizeBlendValues", direct weights 1 and 1 become 0.5 each, while 0.3 and
// 0.4 stay as they are because their sum is below 1.
constexpr KeyInfo kAnimatorBlendTreeList[] = {
    {"type",
     "one of \"1D\", \"2DSimpleDirectional\", \"2DFreeformDirectional\", \"2DFreeformCartesian\", "
     "\"direct\"",
     "how the children are weighed"},
    {"parameter", "string", "float parameter giving x (1D and 2D)"},
    {"parameterY", "string", "float parameter giving y (2D)"},
    {"normalizeBlendValues", "boolean", "a direct tree divides the weights by their sum when it exceeds 1"},
    {"children", "array", "the children, each a clip or a blend tree"},
};
// A child is placed by one of three keys, following the tree's type: "threshold" in 1D, "position"
// in 2D, "directParameter" in a direct tree. Thresholds must rise from child to child. Since
// "motion" may itself be a blend tree, trees can nest.
constexpr KeyInfo kAnimatorBlendChildList[] = {
    {"motion", "clip path or blend tree", "what the child plays"},
    {"threshold", "number", "a 1D child's parameter value (increasing from child to child)"},
    {"position", "[x, y]", "a 2D child's position"},
    {"directParameter", "string", "a direct child's weight parameter (float)"},
    {"timeScale", "number", "playback speed of the child (not 0)"},
    {"cycleOffset", "number", "start offset in normalized time"},
    {"mirror", "boolean", "play mirrored"},
};
// The types are plain "string" here where other assets say "resource path" and "file"; the
// meanings carry the difference between the game's name and the file on disk.
constexpr KeyInfo kMovieTextureList[] = {
    {"path", "string", "resource path of the movie texture"},
    {"file", "string", "the Ogg Theora file, relative to the description"},
    {"loop", "boolean", "plays again from the start at the end"},
};
} // namespace

// Fields are filled by position: kind, where, keys, count. The list's name turns into a pointer to
// its first record, and std::size takes the length from the array itself, so adding a key needs no
// count changed. The list has to be defined above its table for that. "extern" is needed because a
// const at namespace scope is otherwise local to its source file. The values are all constants, so
// the tables are ready before start-up code runs.
extern const KeyTable kGame = {"game", "the description's top-level object", kGameList, std::size(kGameList)};
extern const KeyTable kSettings = {"settings", "\"settings\" of the game", kSettingsList, std::size(kSettingsList)};
extern const KeyTable kScripts = {"scripts", "\"scripts\" of the game", kScriptsList, std::size(kScriptsList)};
// The place is a phrase without a full stop, since the page adds one: "Where: an entry of
// "textAssets"." The quotes are escaped because they belong to the text.
extern const KeyTable kTextAsset = {"text asset", "an entry of \"textAssets\"", kTextAssetList,
                                    std::size(kTextAssetList)};
extern const KeyTable kQuality = {"quality", "\"quality\" of the game", kQualityList, std::size(kQualityList)};
// The kind is shown as the heading and also gives the link target, here #quality-level; renaming
// it breaks links to the section.
extern const KeyTable kQualityLevel = {"quality level", "an entry of \"levels\"", kQualityLevelList,
                                       std::size(kQualityLevelList)};
extern const KeyTable kScene = {"scene", "an entry of \"scenes\"", kSceneList, std::size(kSceneList)};
extern const KeyTable kGameObject = {"game object", "an entry of a scene's \"objects\"", kGameObjectList,
                                     std::size(kGameObjectList)};
// This table covers the long form of a script's field. A plain value needs no keys of its own and
// so no table.
extern const KeyTable kScriptFieldValue = {"typed script field value", "a field given as {\"type\", \"value\"}",
                                           kScriptFieldValueList, std::size(kScriptFieldValueList)};
extern const KeyTable kGUIStyle = {"GUI style value", "a GUIStyle field of a script", kGUIStyleList,
                                   std::size(kGUIStyleList)};
// One table serves the eight state keys of a style, from "normal" to "onFocused"; the dots in the
// place stand for those not spelt out.
extern const KeyTable kGUIStyleState = {"GUI style state", "\"normal\", \"hover\", ... of a GUI style",
                                        kGUIStyleStateList, std::size(kGUIStyleStateList)};
// Describes the script-field form of a curve. The curves of a clip have a table of their own, with
// other key names.
extern const KeyTable kCurveValue = {"animation curve value", "an AnimationCurve field of a script", kCurveValueList,
                                     std::size(kCurveValueList)};
extern const KeyTable kGradientValue = {"gradient value", "a Gradient field of a script", kGradientValueList,
                                        std::size(kGradientValueList)};
// The heading "skin record" names a single vertex's weights, not the whole skin: a mesh has an
// array of these.
extern const KeyTable kMeshSkin = {"skin record", "an entry of a mesh's \"boneWeights\"", kMeshSkinList,
                                   std::size(kMeshSkinList)};
extern const KeyTable kLightProbes = {"light probes", "a scene's \"lightProbes\"", kLightProbesList,
                                      std::size(kLightProbesList)};
extern const KeyTable kLightmaps = {"lightmaps", "a scene's \"lightmaps\"", kLightmapsList, std::size(kLightmapsList)};
// This list and the next two stand outside the unnamed namespace but are still local to this file,
// because constexpr at namespace scope implies internal linkage. At the top of its range,
// "cpuUsage" is a share of the processors in percent, whereas the two scales are plain factors,
// with 1 as the neutral value.
constexpr KeyInfo kRealtimeGIList[] = {
    {"systems", "array", "the GI systems, each a set of objects that bounce light among each other"},
    {"terrains", "array", "terrains, each split into chunks that are GI systems of their own"},
    {"indirectScale", "number", "0-100: scale of the bounced light"},
    {"bounceScale", "number", "0-100: scale of each bounce"},
    {"cpuUsage", "integer", "0-100: percentage of the processors the GI workers use"},
};
// "texels" is the side of a square, so 16 means 256 texels for one object, and doubling it makes
// four times as many. The objects are given by name and need a mesh with a second set of texture
// coordinates to map onto the atlas.
constexpr KeyInfo kRealtimeGISystemList[] = {
    {"objects", "array", "names of the scene's objects in the system (each a MeshRenderer of a mesh with \"uv2\")"},
    {"texels", "integer", "1-64: texels along each side of an object's square of the atlas"},
};
// Chunks multiply: [2, 3] splits the terrain into 6 GI systems, and [8, 8] into 64, the largest
// number. The texels are counted per chunk, so more chunks also give a finer result over the same
// ground.
constexpr KeyInfo kRealtimeGITerrainList[] = {
    {"object", "string", "name of the scene's object with the Terrain (its asset's \"heights\")"},
    {"chunks", "array", "two integers 1-8: chunks along x and z, each a GI system (1, 1 by default)"},
    {"texels", "integer", "1-64: texels along each side of a chunk"},
};
extern const KeyTable kRealtimeGI = {"realtime GI", "a scene's \"realtimeGI\"", kRealtimeGIList,
                                     std::size(kRealtimeGIList)};
extern const KeyTable kRealtimeGISystem = {"realtime GI system", "an entry of \"systems\"", kRealtimeGISystemList,
                                           std::size(kRealtimeGISystemList)};
// The place reads the same as the terrain asset's, since both arrays are called "terrains": this
// one belongs to a scene's "realtimeGI", the other to the game. The kind in the heading keeps the
// two apart.
extern const KeyTable kRealtimeGITerrain = {"realtime GI terrain", "an entry of \"terrains\"", kRealtimeGITerrainList,
                                            std::size(kRealtimeGITerrainList)};
// The order in which tables are defined here does not affect the page, which follows the list of
// pointers; this one stands apart from its parent "lightmaps" for no effect on the output.
extern const KeyTable kLightmap = {"lightmap", "an entry of \"maps\"", kLightmapList, std::size(kLightmapList)};
extern const KeyTable kRenderSettings = {"render settings", "a scene's \"renderSettings\"", kRenderSettingsList,
                                         std::size(kRenderSettingsList)};
extern const KeyTable kAnimationClip = {"animation clip", "an entry of \"animationClips\"", kAnimationClipList,
                                        std::size(kAnimationClipList)};
extern const KeyTable kClipMotion = {"clip motion", "a clip's \"motion\"", kClipMotionList, std::size(kClipMotionList)};
extern const KeyTable kClipCurve = {"clip curve", "an entry of a clip's \"curves\"", kClipCurveList,
                                    std::size(kClipCurveList)};
extern const KeyTable kClipEvent = {"clip event", "an entry of a clip's \"events\"", kClipEventList,
                                    std::size(kClipEventList)};
extern const KeyTable kTexture = {"texture", "an entry of \"textures\"", kTextureList, std::size(kTextureList)};
extern const KeyTable kRenderTexture = {"render texture", "an entry of \"renderTextures\"", kRenderTextureList,
                                        std::size(kRenderTextureList)};
extern const KeyTable kMesh = {"mesh", "an entry of \"meshes\"", kMeshList, std::size(kMeshList)};
// The kind already has a dash, which the link target keeps: #sub-mesh.
extern const KeyTable kSubMesh = {"sub-mesh", "an entry of \"subMeshes\"", kSubMeshList, std::size(kSubMeshList)};
extern const KeyTable kBlendShape = {"blend shape", "an entry of \"blendShapes\"", kBlendShapeList,
                                     std::size(kBlendShapeList)};
// Frames nest three deep: a mesh has blend shapes, a shape has frames, and a frame has the deltas
// of this table.
extern const KeyTable kBlendShapeFrame = {"blend shape frame", "an entry of \"frames\"", kBlendShapeFrameList,
                                          std::size(kBlendShapeFrameList)};
extern const KeyTable kShader = {"shader", "an entry of \"shaders\"", kShaderList, std::size(kShaderList)};
extern const KeyTable kSprite = {"sprite", "an entry of \"sprites\"", kSpriteList, std::size(kSpriteList)};
extern const KeyTable kMaterial = {"material", "an entry of \"materials\"", kMaterialList, std::size(kMaterialList)};
// The entries of a material's "textures" are values in an object keyed by property name, not items
// of an array, so an entry has no name key of its own.
extern const KeyTable kMaterialTexture = {"material texture", "an entry of a material's \"textures\"",
                                          kMaterialTextureList, std::size(kMaterialTextureList)};
extern const KeyTable kBillboard = {"billboard", "an entry of \"billboards\"", kBillboardList,
                                    std::size(kBillboardList)};
// Describes the terrain asset of the game. The component that shows it is placed on a game object
// and finds the asset by "path".
extern const KeyTable kTerrain = {"terrain", "an entry of \"terrains\"", kTerrainList, std::size(kTerrainList)};
extern const KeyTable kTerrainLayer = {"terrain layer", "an entry of a terrain's \"layers\"", kTerrainLayerList,
                                       std::size(kTerrainLayerList)};
extern const KeyTable kTreePrototype = {"tree prototype", "an entry of a terrain's \"treePrototypes\"",
                                        kTreePrototypeList, std::size(kTreePrototypeList)};
// The kind is just "tree", for one planted tree; what it looks like comes from the prototype its
// index points to.
extern const KeyTable kTreeInstance = {"tree", "an entry of a terrain's \"trees\"", kTreeInstanceList,
                                       std::size(kTreeInstanceList)};
// One table covers both grass and mesh details; which keys apply follows from whether "texture" or
// "prefab" is given.
extern const KeyTable kTerrainDetail = {"terrain detail layer", "an entry of a terrain's \"details\"",
                                        kTerrainDetailList, std::size(kTerrainDetailList)};
extern const KeyTable kProceduralMaterial = {"procedural material", "an entry of \"proceduralMaterials\"",
                                             kProceduralMaterialList, std::size(kProceduralMaterialList)};
extern const KeyTable kProceduralInput = {"procedural input", "an entry of a procedural material's \"inputs\"",
                                          kProceduralInputList, std::size(kProceduralInputList)};
extern const KeyTable kProceduralNode = {"procedural node", "an entry of a procedural material's \"nodes\"",
                                         kProceduralNodeList, std::size(kProceduralNodeList)};
// Bindings belong to a node and not to the material, so the same input can drive parameters of
// several nodes, one binding for each.
extern const KeyTable kProceduralBinding = {"procedural binding", "an entry of a procedural node's \"bindings\"",
                                            kProceduralBindingList, std::size(kProceduralBindingList)};
extern const KeyTable kProceduralOutput = {"procedural output", "an entry of a procedural material's \"outputs\"",
                                           kProceduralOutputList, std::size(kProceduralOutputList)};
extern const KeyTable kTreeWind = {"tree wind", "an entry of \"treeWinds\"", kTreeWindList, std::size(kTreeWindList)};
// Shared by "branch1" and "branch2", which take the same keys; a key added for one level is
// therefore listed for both.
extern const KeyTable kTreeWindBranch = {"tree wind branch level", "a tree wind's \"branch1\" or \"branch2\"",
                                         kTreeWindBranchList, std::size(kTreeWindBranchList)};
extern const KeyTable kTerrainWavingGrass = {"waving grass", "a terrain's \"wavingGrass\"", kTerrainWavingGrassList,
                                             std::size(kTerrainWavingGrassList)};
// The kind is spelt out as "level of detail", giving the link target #level-of-detail, although
// the variable and the JSON key use the short form.
extern const KeyTable kLOD = {"level of detail", "an entry of \"lods\"", kLODList, std::size(kLODList)};
extern const KeyTable kFlare = {"flare", "an entry of a scene's \"flares\"", kFlareList, std::size(kFlareList)};
extern const KeyTable kFlareElement = {"flare element", "an entry of \"elements\"", kFlareElementList,
                                       std::size(kFlareElementList)};
extern const KeyTable kNavMesh = {"navigation mesh", "a scene's \"navMesh\"", kNavMeshList, std::size(kNavMeshList)};
extern const KeyTable kNavMeshBox = {"navigation box", "an entry of \"boxes\"", kNavMeshBoxList,
                                     std::size(kNavMeshBoxList)};
// The place names "navMesh" as well, because a scene has another "objects" array that holds its
// game objects.
extern const KeyTable kNavMeshObject = {"navigation object", "an entry of \"objects\" of \"navMesh\"",
                                        kNavMeshObjectList, std::size(kNavMeshObjectList)};
extern const KeyTable kNavMeshLink = {"navigation link", "an entry of \"links\"", kNavMeshLinkList,
                                      std::size(kNavMeshLinkList)};
extern const KeyTable kOcclusion = {"occlusion", "a scene's \"occlusion\"", kOcclusionList, std::size(kOcclusionList)};
extern const KeyTable kOcclusionGrid = {"occlusion grid", "\"grid\" of \"occlusion\"", kOcclusionGridList,
                                        std::size(kOcclusionGridList)};
extern const KeyTable kOcclusionSight = {"occlusion sight", "an entry of a cell's \"sees\"", kOcclusionSightList,
                                         std::size(kOcclusionSightList)};
// Covers the cells listed one by one in "occlusion"; the "cells" of a portal are plain integers
// and have no table.
extern const KeyTable kOcclusionCell = {"occlusion cell", "an entry of \"cells\"", kOcclusionCellList,
                                        std::size(kOcclusionCellList)};
extern const KeyTable kOcclusionPortalRecord = {"occlusion portal", "an entry of \"portals\"",
                                                kOcclusionPortalRecordList, std::size(kOcclusionPortalRecordList)};
extern const KeyTable kOcclusionRenderer = {"occlusion renderer", "an entry of \"renderers\"", kOcclusionRendererList,
                                            std::size(kOcclusionRendererList)};
extern const KeyTable kPhysics = {"physics", "\"physics\" of the game", kPhysicsList, std::size(kPhysicsList)};
extern const KeyTable kPhysicMaterial = {"physic material", "an entry of \"physicMaterials\"", kPhysicMaterialList,
                                         std::size(kPhysicMaterialList)};
// One table for two keys of a wheel: the forward and sideways curves have the same shape and
// usually different numbers.
extern const KeyTable kFrictionCurve = {"friction curve", "\"forwardFriction\" or \"sidewaysFriction\"",
                                        kFrictionCurveList, std::size(kFrictionCurveList)};
// Two components share this object under different key names, so a change to its keys concerns
// both the hinge and the wheel.
extern const KeyTable kJointSpring = {"joint spring",
                                      "\"spring\" of a HingeJoint, \"suspensionSpring\" of a WheelCollider",
                                      kJointSpringList, std::size(kJointSpringList)};
extern const KeyTable kJointMotor = {"joint motor", "\"motor\" of a HingeJoint", kJointMotorList,
                                     std::size(kJointMotorList)};
extern const KeyTable kJointLimits = {"joint limits", "\"limits\" of a HingeJoint", kJointLimitsList,
                                      std::size(kJointLimitsList)};
// Shared by two joint types; its softness is set separately, through the limit spring described
// next.
extern const KeyTable kJointLimit = {"joint limit", "a ConfigurableJoint or CharacterJoint limit", kJointLimitList,
                                     std::size(kJointLimitList)};
extern const KeyTable kJointLimitSpring = {"joint limit spring", "a spring of a joint's limit", kJointLimitSpringList,
                                           std::size(kJointLimitSpringList)};
extern const KeyTable kJointDrive = {"joint drive", "a drive of a ConfigurableJoint", kJointDriveList,
                                     std::size(kJointDriveList)};
// The place gives just the key, and light probes have "coefficients" as well; those are lighting
// numbers and not objects of this kind.
extern const KeyTable kClothCoefficient = {"cloth coefficient", "an entry of \"coefficients\"", kClothCoefficientList,
                                           std::size(kClothCoefficientList)};
// The heading follows the JSON key "audio", not the variable's name, so that a reader of the page
// finds it under the word used in the description.
extern const KeyTable kAudioSettings = {"audio", "\"audio\" of the game", kAudioSettingsList,
                                        std::size(kAudioSettingsList)};
extern const KeyTable kAudioClip = {"audio clip", "an entry of \"audioClips\"", kAudioClipList,
                                    std::size(kAudioClipList)};
extern const KeyTable kAudioMixer = {"audio mixer", "an entry of \"audioMixers\"", kAudioMixerList,
                                     std::size(kAudioMixerList)};
// Groups are one flat array; their tree comes from the "parent" key and not from nesting, so this
// table is not recursive.
extern const KeyTable kAudioMixerGroup = {"mixer group", "an entry of \"groups\"", kAudioMixerGroupList,
                                          std::size(kAudioMixerGroupList)};
extern const KeyTable kAudioMixerEffect = {"mixer effect", "an entry of a group's \"effects\"", kAudioMixerEffectList,
                                           std::size(kAudioMixerEffectList)};
extern const KeyTable kAudioMixerSnapshot = {"mixer snapshot", "an entry of \"snapshots\"", kAudioMixerSnapshotList,
                                             std::size(kAudioMixerSnapshotList)};
extern const KeyTable kAudioMixerExposed = {"exposed mixer parameter", "an entry of \"exposed\"",
                                            kAudioMixerExposedList, std::size(kAudioMixerExposedList)};
extern const KeyTable kFont = {"font", "an entry of \"fonts\"", kFontList, std::size(kFontList)};
extern const KeyTable kInput = {"input", "\"input\" of the game", kInputList, std::size(kInputList)};
extern const KeyTable kInputAxis = {"input axis", "an entry of \"axes\"", kInputAxisList, std::size(kInputAxisList)};
extern const KeyTable kAnimatorController = {"animator controller", "an entry of \"animatorControllers\"",
                                             kAnimatorControllerList, std::size(kAnimatorControllerList)};
// Broken after the brace because of its long names; the four fields keep the usual order.
extern const KeyTable kAnimatorOverrideController = {
    "animator override controller", "an entry of \"animatorOverrideControllers\"", kAnimatorOverrideControllerList,
    std::size(kAnimatorOverrideControllerList)};
extern const KeyTable kAnimatorParameter = {"animator parameter", "an entry of a controller's \"parameters\"",
                                            kAnimatorParameterList, std::size(kAnimatorParameterList)};
extern const KeyTable kAnimatorLayer = {"animator layer", "an entry of a controller's \"layers\"", kAnimatorLayerList,
                                        std::size(kAnimatorLayerList)};
extern const KeyTable kAnimatorMaskEntry = {"animator layer mask entry", "an entry of a layer's \"mask\"",
                                            kAnimatorMaskEntryList, std::size(kAnimatorMaskEntryList)};
// The table is recursive: an entry of its own "stateMachines" is described by the same keys, which
// is why the place names two spots.
extern const KeyTable kAnimatorStateMachine = {"animator state machine",
                                               "a layer's \"stateMachine\" or an entry of \"stateMachines\"",
                                               kAnimatorStateMachineList, std::size(kAnimatorStateMachineList)};
extern const KeyTable kAnimatorState = {"animator state", "an entry of a state machine's \"states\"",
                                        kAnimatorStateList, std::size(kAnimatorStateList)};
// Serves both a state's own transitions and the any-state ones. "canTransitionToSelf" has a
// meaning for the second sort, where the current state may be the destination.
extern const KeyTable kAnimatorTransition = {"animator transition",
                                             "an entry of \"transitions\" or \"anyStateTransitions\"",
                                             kAnimatorTransitionList, std::size(kAnimatorTransitionList)};
// Kept apart from the full transition so that timing keys are not offered where there is no blend
// to time.
extern const KeyTable kAnimatorSelectorTransition = {
    "animator entry or exit transition", "an entry of \"entryTransitions\" or \"exitTransitions\"",
    kAnimatorSelectorTransitionList, std::size(kAnimatorSelectorTransitionList)};
extern const KeyTable kAnimatorCondition = {"animator condition", "an entry of a transition's \"conditions\"",
                                            kAnimatorConditionList, std::size(kAnimatorConditionList)};
// A motion given as a string is a clip path and has no keys; the object form is what this table
// describes, for a state and for a child alike.
extern const KeyTable kAnimatorBlendTree = {"animator blend tree", "a \"motion\" that is an object",
                                            kAnimatorBlendTreeList, std::size(kAnimatorBlendTreeList)};
// Together with the table above this makes nesting possible: a child's "motion" may be an object,
// which is a blend tree with children of its own.
extern const KeyTable kAnimatorBlendChild = {"animator blend tree child", "an entry of a blend tree's \"children\"",
                                             kAnimatorBlendChildList, std::size(kAnimatorBlendChildList)};
extern const KeyTable kMovieTexture = {"movie texture", "an entry of \"movieTextures\"", kMovieTextureList,
                                       std::size(kMovieTextureList)};

const KeyTable* const* AllKeyTables(size_t& count)
{
    // A static array of addresses, fixed at build time, so there is nothing to construct or free.
    // Storing addresses also means that it does not matter in which order the tables themselves
    // are set up. Tables stand near related ones, a component beside the objects nested in it, and
    // the position in the array is the position a caller meets while walking it.
    static const KeyTable* const kAll[] = {
        &kGame,
        &kSettings,
        &kScripts,
        &kTextAsset,
        &kQuality,
        &kQualityLevel,
        &kScene,
        &kGameObject,
        &kTransform,
        &kScriptComponent,
        &kScriptFieldValue,
        &kGUIStyle,
        &kGUIStyleState,
        &kCurveValue,
        &kGradientValue,
        &kCamera,
        &kAudioListener,
        &kMeshFilter,
        &kMeshRenderer,
        &kSkinnedMeshRenderer,
        &kSpriteRenderer,
        &kMeshSkin,
        &kLight,
        &kLightProbes,
        &kLightProbeGroup,
        &kLightmaps,
        &kLightmap,
        &kRenderSettings,
        &kProjector,
        &kReflectionProbe,
        &kTextMesh,
        &kGUILayer,
        &kGUIText,
        &kGUITexture,
        &kAnimation,
        &kAnimator,
        &kAnimationClip,
        &kClipMotion,
        &kClipCurve,
        &kClipEvent,
        &kTexture,
        &kRenderTexture,
        &kMesh,
        &kSubMesh,
        &kBlendShape,
        &kBlendShapeFrame,
        &kShader,
        &kSprite,
        &kMaterial,
        &kMaterialTexture,
        &kBillboard,
        &kBillboardRenderer,
        &kLineRenderer,
        &kTrailRenderer,
        &kLODGroup,
        &kLOD,
        &kFlare,
        &kFlareElement,
        &kLensFlare,
        &kHalo,
        &kFlareLayer,
        &kOcclusionPortal,
        &kOcclusion,
        &kOcclusionGrid,
        &kOcclusionSight,
        &kOcclusionCell,
        &kOcclusionPortalRecord,
        &kOcclusionRenderer,
        &kNavMesh,
        &kNavMeshBox,
        &kNavMeshObject,
        &kNavMeshLink,
        &kNavMeshAgent,
        &kNavMeshObstacle,
        &kOffMeshLink,
        &kNetworkView,
        &kPhysics,
        &kPhysicMaterial,
        &kRigidbody,
        &kBoxCollider,
        &kSphereCollider,
        &kCapsuleCollider,
        &kMeshCollider,
        &kConstantForce,
        &kCharacterController,
        &kWheelCollider,
        &kPhysics2D,
        &kPhysicsMaterial2D,
        &kRigidbody2D,
        &kBoxCollider2D,
        &kCircleCollider2D,
        &kEdgeCollider2D,
        &kPolygonCollider2D,
        &kConstantForce2D,
        &kDistanceJoint2D,
        &kSpringJoint2D,
        &kHingeJoint2D,
        &kSliderJoint2D,
        &kWheelJoint2D,
        &kJointMotor2D,
        &kJointLimits2D,
        &kJointSuspension2D,
        &kAreaEffector2D,
        &kPointEffector2D,
        &kPlatformEffector2D,
        &kSurfaceEffector2D,
        &kRectTransform,
        &kCanvas,
        &kCanvasGroup,
        &kCanvasRenderer,
        &kWindZone,
        &kTreeComponent,
        &kFrictionCurve,
        &kJointSpring,
        &kJointMotor,
        &kJointLimits,
        &kJointLimit,
        &kJointLimitSpring,
        &kJointDrive,
        &kCloth,
        &kClothCoefficient,
        &kAudioSettings,
        &kAudioClip,
        &kAudioSource,
        &kAudioMixer,
        &kAudioMixerGroup,
        &kAudioMixerEffect,
        &kAudioMixerSnapshot,
        &kAudioMixerExposed,
        &kFont,
        &kInput,
        &kInputAxis,
        &kFixedJoint,
        &kHingeJoint,
        &kSpringJoint,
        &kCharacterJoint,
        &kConfigurableJoint,
        &kAudioLowPassFilter,
        &kAudioHighPassFilter,
        &kAudioEchoFilter,
        &kAudioDistortionFilter,
        &kAudioChorusFilter,
        &kAudioReverbFilter,
        &kAudioReverbZone,
        &kMovieTexture,
        &kAnimatorController,
        &kAnimatorOverrideController,
        &kAvatar,
        &kAvatarSkeletonBone,
        &kAvatarHumanBone,
        &kAnimatorParameter,
        &kAnimatorLayer,
        &kAnimatorMaskEntry,
        &kAnimatorStateMachine,
        &kAnimatorState,
        &kAnimatorTransition,
        &kAnimatorSelectorTransition,
        &kAnimatorCondition,
        &kAnimatorBlendTree,
        &kAnimatorBlendChild,
        &kAssetBundle,
        &kParticleSystem,
        &kParticleSystemRenderer,
        &kEllipsoidParticleEmitter,
        &kMeshParticleEmitter,
        &kParticleAnimator,
        &kLegacyParticleRenderer,
        &kWorldParticleCollider,
        &kParticleInitialModule,
        &kParticleShapeModule,
        &kParticleEmissionModule,
        &kParticleCurveModule,
        &kParticleBySpeedModule,
        &kParticleColorModule,
        &kParticleColorBySpeedModule,
        &kParticleUVModule,
        &kParticleVelocityModule,
        &kParticleForceModule,
        &kParticleExternalForcesModule,
        &kParticleClampVelocityModule,
        &kParticleCollisionModule,
        &kParticleSubEmitterModule,
        &kParticleCurveValue,
        &kParticleColorValue,
        &kRealtimeGI,
        &kRealtimeGISystem,
        &kRealtimeGITerrain,
        &kTerrain,
        &kTerrainLayer,
        &kTreePrototype,
        &kTreeInstance,
        &kTerrainComponent,
        &kTerrainCollider,
        &kTerrainDetail,
        &kTerrainWavingGrass,
        &kTreeWind,
        &kTreeWindBranch,
        &kProceduralMaterial,
        &kProceduralInput,
        &kProceduralNode,
        &kProceduralBinding,
        &kProceduralOutput,
    };
    // Taken from the array, so an added entry is counted without further change.
    count = std::size(kAll);
    // The array turns into a pointer to its first element and loses its length, which is why the
    // count goes back through the parameter. Being static, the array outlives the call.
    return kAll;
}
} // namespace KeyTables
