/*
 * Turns the text of a JSON game description into a filled GameDescription, or into a single error
 * string that names the place of the fault. ReadGameDescription parses the text and runs ReadGame,
 * which reads settings, asset lists, quality, input and audio, then the scenes, and last completes
 * what needs every scene. The readers share the one GameDescription and look up names in what
 * earlier steps stored there, so their order matters. Faults inside ReadGame travel as a
 * DescriptionFault exception that ReadGameDescription turns into the error string.
 * ReadGameDescriptionFile adds the steps that need the description's path, which report through a
 * bool and the error string.
 */
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/GameObjectReader.h"
#include "Tools/GameBuilder/ParticleSystemWriters.h"
#include "Tools/GameBuilder/AssetBundleWriter.h"
#include "Tools/GameBuilder/Joint2DWriters.h"
#include "Tools/GameBuilder/JointWriters.h"
#include "Tools/GameBuilder/NetworkComponentWriters.h"
#include "Tools/GameBuilder/NetworkPrefabAssets.h"
#include "Tools/GameBuilder/NavMeshComponentWriters.h"
#include "Tools/GameBuilder/ClothWriters.h"
#include "Tools/GameBuilder/UIWriters.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Tools/GameBuilder/AnimationClipAssets.h"
#include "Tools/GameBuilder/AnimatorControllerAssets.h"
#include "Tools/GameBuilder/AnimatorOverrideControllerAssets.h"
#include "Tools/GameBuilder/AvatarAssets.h"
#include "Tools/GameBuilder/ClipTransformCurves.h"
#include "Tools/GameBuilder/DescriptionParser.h"
#include "Tools/GameBuilder/InputAxesReader.h"
#include "Tools/GameBuilder/AudioSettingsWriter.h"
#include "Tools/GameBuilder/FontAssets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <map>
#include <sstream>
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/ComponentWriters.h"
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/ScriptValueReader.h"
#include "Tools/GameBuilder/SkyAmbientProbe.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/RealtimeGIWriters.h"
#include "Tools/GameBuilder/AudioMixerAssets.h"
#include "Tools/GameBuilder/AudioWriters.h"
#include "Tools/GameBuilder/BillboardAssets.h"
#include "Tools/GameBuilder/TerrainAssets.h"
#include "Tools/GameBuilder/TreeWindAssets.h"
#include "Tools/GameBuilder/ProceduralMaterialAssets.h"
#include "Tools/GameBuilder/FlareWriters.h"
#include "Tools/GameBuilder/LightWriters.h"
#include "Tools/GameBuilder/LightmapWriters.h"
#include "Tools/GameBuilder/LineTrailAndLODWriters.h"
#include "Tools/GameBuilder/MaterialAssets.h"
#include "Tools/GameBuilder/MeshAssets.h"
#include "Tools/GameBuilder/MovieTextureAssets.h"
#include "Tools/GameBuilder/NavMeshWriters.h"
#include "Tools/GameBuilder/OcclusionWriters.h"
#include "Tools/GameBuilder/Physics2DWriters.h"
#include "Tools/GameBuilder/PhysicsWriters.h"
#include "Tools/GameBuilder/RenderSettingsWriters.h"
#include "Tools/GameBuilder/RendererWriters.h"
#include "Tools/GameBuilder/ShaderAssets.h"
#include "Tools/GameBuilder/SpriteAssets.h"
#include "Tools/GameBuilder/GameTagsAndLayers.h"
#include "Tools/GameBuilder/SkinAndSpriteWriters.h"
#include "Tools/GameBuilder/TreeProbeSets.h"

using namespace DescriptionReading;

namespace
{
// Plug-in names as the player looks them up in the data folder's "Plugins" folder.
void ReadPreloadedPlugins(const json& settings, const Place& place, GameSettings& out)
{
    // The key is optional: without it the list in out stays as it was, while an empty array is
    // accepted and adds nothing.
    const json* plugins = Find(settings, "preloadedPlugins");
    if (plugins == nullptr)
        return;
    // One message serves both the check of the array and the check of its entries, so the two
    // cannot drift apart.
    const char* const kWhat = "must be an array of plug-in names (no folders, no extension)";
    if (!plugins->is_array())
        place.FailField("preloadedPlugins", kWhat);
    for (const json& plugin : *plugins)
    {
        // The type test comes first because get<std::string>() throws the JSON library's own
        // exception on a non-string, which is not the DescriptionFault that ReadGameDescription
        // catches. A name such as "x64/Codec" fails for its slash, while "Codec" passes.
        if (!plugin.is_string() || plugin.get<std::string>().empty() ||
            plugin.get<std::string>().find_first_of("/\\") != std::string::npos)
            place.FailField("preloadedPlugins", kWhat);
        out.preloadedPlugins.push_back(plugin.get<std::string>());
    }
}

// Overwrites the player settings in out with the keys that are given. Nearly every read passes the
// field's present value as its fallback, so an omitted key keeps the default already held by
// GameSettings, and a new setting gets its default there and not here.
void ReadSettings(const json& settings, const Place& place, GameSettings& out)
{
    // The object check has to come before the key check and the reads, which look up members by
    // name. CheckKeys gets the table of names for this object, so a new setting needs an entry in
    // KeyTables::kSettings as well as a read here.
    RequireObject(settings, place, "'settings'");
    CheckKeys(settings, place, KeyTables::kSettings);
    // The bounds handed to ReadInteger, here 1 to 65535, keep the value well within int, so the
    // narrowing cast loses nothing.
    out.defaultScreenWidth = int(ReadInteger(settings, "defaultScreenWidth", place, out.defaultScreenWidth, 1, 65535));
    out.defaultScreenHeight =
        int(ReadInteger(settings, "defaultScreenHeight", place, out.defaultScreenHeight, 1, 65535));
    out.defaultIsFullScreen = ReadBool(settings, "defaultIsFullScreen", place, out.defaultIsFullScreen);
    out.runInBackground = ReadBool(settings, "runInBackground", place, out.runInBackground);
    out.usePlayerLog = ReadBool(settings, "usePlayerLog", place, out.usePlayerLog);
    out.forceSingleInstance = ReadBool(settings, "forceSingleInstance", place, out.forceSingleInstance);
    out.resizableWindow = ReadBool(settings, "resizableWindow", place, out.resizableWindow);
    out.gpuSkinning = ReadBool(settings, "gpuSkinning", place, out.gpuSkinning);
    out.displayResolutionDialog =
        int(ReadInteger(settings, "displayResolutionDialog", place, out.displayResolutionDialog, 0, 2));
    out.renderingPath = int(ReadInteger(settings, "renderingPath", place, out.renderingPath, 0, 3));
    // The setting is stored as a number but written as a word, so the fallback is turned into its
    // word first. With a stored 1 and no key, the fallback is "linear", which passes the check and
    // becomes 1 again.
    const std::string colorSpace =
        ReadString(settings, "colorSpace", place, false, out.colorSpace == 0 ? "gamma" : "linear");
    if (colorSpace != "gamma" && colorSpace != "linear")
        place.FailField("colorSpace", "must be \"gamma\" or \"linear\"");
    out.colorSpace = colorSpace == "linear" ? 1 : 0;
    // The lower bound of 0.0001 keeps both time steps above zero, whereas timeScale below may be
    // 0.
    out.fixedTimestep = ReadFloat(settings, "fixedTimestep", place, out.fixedTimestep, 0.0001, 10);
    out.maximumAllowedTimestep =
        ReadFloat(settings, "maximumAllowedTimestep", place, out.maximumAllowedTimestep, 0.0001, 10);
    out.timeScale = ReadFloat(settings, "timeScale", place, out.timeScale, 0, 100);
    out.networkSendRate = ReadFloat(settings, "networkSendRate", place, out.networkSendRate, 0, 1000);
    out.networkDebugLevel = int(ReadInteger(settings, "networkDebugLevel", place, out.networkDebugLevel, 0, 3));
    out.isDebugBuild = ReadBool(settings, "isDebugBuild", place, out.isDebugBuild);
    out.enableDynamicBatching = ReadBool(settings, "enableDynamicBatching", place, out.enableDynamicBatching);
    out.version = ReadString(settings, "version", place, false, out.version);
    ReadPreloadedPlugins(settings, place, out);
    // No present value is passed as fallback here, unlike the other strings. The name is only
    // stored at this point: ReadGame compares it with the game's textures once those are read, and
    // takes an empty name as no cursor.
    out.defaultCursor = ReadString(settings, "defaultCursor", place, false);
    if (const json* hotspot = Find(settings, "cursorHotspot"))
        ReadNumbers(*hotspot, "cursorHotspot", place, out.cursorHotspot, 2);
}

// A reference names exactly one object of its own scene (the objects of other scenes are not
// loaded with it).
void CheckReferences(const ScriptValue& value, const std::string& field, const GameDescription& game,
                     const SceneDescription& scene, const Place& place)
{
    // Walks one script value and the values nested in it, and fails on the first name that does
    // not resolve. An empty text is an unset reference and is accepted here and for the object
    // references further down.
    if (value.kind == ScriptValue::kAssetReference && !value.text.empty())
    {
        const ResourceAssetKind* kind = FindResourceAssetKind(value.elementClass);
        // A path ID of 0 means that no asset of this kind has the path. The known paths are
        // gathered only for the message, to suggest a near match.
        if (ResourceAssetPathID(game, *kind, value.text) == 0)
            place.FailField(field, "names '" + value.text + "', which is not the path of one of the game's " +
                                       value.elementClass + " assets" + DidYouMean(value.text, kind->paths(game)));
    }
    if (value.kind == ScriptValue::kGUIStyle)
    {
        // A style's backgrounds and font name the game's textures and fonts.
        static const char* const kStates[8] = {"normal",   "hover",   "active",   "focused",
                                               "onNormal", "onHover", "onActive", "onFocused"};
        // Used for the style's textures and its font alike. An empty path means the style sets
        // nothing there and passes; where is the part of the field path that the message adds
        // after the style's own field.
        auto check = [&](const char* type, const std::string& path, const std::string& where) {
            const ResourceAssetKind* kind = FindResourceAssetKind(type);
            if (!path.empty() && kind != nullptr && ResourceAssetPathID(game, *kind, path) == 0)
                place.FailField(field + "." + where, "names '" + path +
                                                         "', which is not the path of one of the game's " + type +
                                                         " assets" + DidYouMean(path, kind->paths(game)));
        };
        // The names in kStates run parallel to style.backgrounds, so the order of both must match.
        // Index 4, for example, reports a fault under "onNormal.background".
        for (int i = 0; i < 8; ++i)
            check("Texture2D", value.style.backgrounds[i], std::string(kStates[i]) + ".background");
        check("Font", value.style.font, "font");
    }
    // These three kinds store the name of a scene object in text, so they share the search below.
    // Script references need one more check on the object that is found.
    const bool isReference = value.kind == ScriptValue::kGameObject || value.kind == ScriptValue::kTransform ||
                             value.kind == ScriptValue::kScriptReference;
    if (isReference && !value.text.empty())
    {
        // Matches are counted instead of stopping at the first one, because a name shared by two
        // objects is as much a fault as an unknown one. The list of names is kept for the
        // suggestion in the message.
        size_t matches = 0;
        const GameObjectDescription* named = nullptr;
        std::vector<std::string> names;
        for (const GameObjectDescription& object : scene.objects)
        {
            names.push_back(object.name);
            if (object.name == value.text)
            {
                ++matches;
                named = &object;
            }
        }
        // Past this check matches is exactly 1, so named is set and points to the only object with
        // that name. The script check below dereferences it and relies on FailField not returning.
        if (matches != 1)
            place.FailField(field, "names '" + value.text + "', which " +
                                       (matches == 0 ? "is not an object of the scene" + DidYouMean(value.text, names)
                                                     : "more than one object of the scene is called"));
        if (value.kind == ScriptValue::kScriptReference)
        {
            // The object must carry a script whose full class name equals elementClass exactly.
            // The object's other components are not looked at.
            bool found = false;
            for (const ScriptComponentDescription& script : named->scripts)
                found = found || script.FullClassName() == value.elementClass;
            if (!found)
                place.FailField(field, "names '" + value.text + "', which has no " + value.elementClass + " component");
        }
    }
    // Nested values are checked the same way, and the field path grows on the way down. Element 2
    // of "waves" with a member "target" is reported as "waves[2].target". A value without members
    // or elements ends the recursion.
    for (const ScriptFieldValue& member : value.fields)
        CheckReferences(member.value, field + "." + member.name, game, scene, place);
    for (size_t i = 0; i < value.elements.size(); ++i)
        CheckReferences(value.elements[i], field + "[" + std::to_string(i) + "]", game, scene, place);
}

// Reads one scene, or a prefab holder dressed up as one, into scene. The caller appends it to
// game.scenes afterwards, so during the call that list holds only the scenes read before.
// Scene-level data comes first, then the objects, then the checks and bakes that need the complete
// object list.
void ReadScene(const json& given, GameDescription& game, SceneDescription& scene)
{
    // Until the name is known, faults are reported by position, counted from 1. With two scenes
    // already in the list this is "scene #3".
    const Place listPlace("scene #" + std::to_string(game.scenes.size() + 1));
    RequireObject(given, listPlace, "every entry of 'scenes'");
    scene.name = ReadString(given, "name", listPlace, true);
    const Place place("scene '" + scene.name + "'");
    if (scene.name.empty() || scene.name.find_first_of("/\\.") != std::string::npos)
        place.FailField("name", "must be a non-empty name without '/', '\\' or '.'");
    // Names must be unique across game.scenes, which also receives the scenes and prefab holders
    // of the asset bundles. The scene being read is not in the list yet, so it cannot collide with
    // itself.
    for (const SceneDescription& other : game.scenes)
    {
        if (other.name == scene.name)
            place.Fail("another scene has the same name");
    }
    CheckKeys(given, place, KeyTables::kScene);
    // Flares and lightmaps refer to textures by path, so both readers get the list of known paths.
    // This needs game.textures to be filled, which ReadGame does before it reads scenes.
    std::vector<std::string> texturePaths;
    for (const TextureAssetDescription& texture : game.textures)
        texturePaths.push_back(texture.path);
    if (const json* flares = Find(given, "flares"))
        ReadFlareAssets(*flares, place, texturePaths, scene.flares);
    if (const json* lightmaps = Find(given, "lightmaps"))
    {
        ReadSceneLightmaps(*lightmaps, place, texturePaths, scene.lightmaps);
        // The has flags record that the key was given, so that an absent block can be told from
        // one that holds only default values. The blocks below follow the same pattern, and later
        // steps such as the occlusion and realtime GI builds test the flag.
        scene.hasLightmaps = true;
    }
    if (const json* realtimeGI = Find(given, "realtimeGI"))
    {
        ReadSceneRealtimeGI(*realtimeGI, place, scene.realtimeGI);
        scene.hasRealtimeGI = true;
    }
    if (const json* navMesh = Find(given, "navMesh"))
    {
        ReadSceneNavMesh(*navMesh, place, scene.navMesh);
        scene.hasNavMesh = true;
    }
    if (const json* occlusion = Find(given, "occlusion"))
    {
        ReadSceneOcclusion(*occlusion, place, scene.occlusion);
        scene.hasOcclusion = true;
    }
    if (const json* renderSettings = Find(given, "renderSettings"))
    {
        ReadRenderSettings(*renderSettings, place, scene.renderSettings);
        scene.hasRenderSettings = true;
        const std::string& skybox = scene.renderSettings.skybox;
        // An empty name means that no skybox was set. ResolveMaterialReference both tests the name
        // and, through its last argument, sets scene.skyboxTarget. It searches the game's
        // materials, so the material list must be read before the scenes.
        if (!skybox.empty() && !ResolveMaterialReference(game, skybox, scene.skyboxTarget))
        {
            // The candidates are collected only once the lookup has failed. They hold the built-in
            // names and the game's material paths, so the suggestion can come from either group.
            std::vector<std::string> known;
            for (const BuiltinMaterial& builtin : BuiltinMaterials())
                known.emplace_back(builtin.name);
            for (const MaterialAssetDescription& material : game.materials)
                known.push_back(material.path);
            place.Inside("renderSettings")
                .FailField("skybox", "names '" + skybox +
                                         "', which is neither a built-in material nor the path of one of the game's "
                                         "materials" +
                                         DidYouMean(skybox, known));
        }
    }
    if (const json* lightProbes = Find(given, "lightProbes"))
    {
        ReadLightProbes(*lightProbes, place, scene.lightProbes);
        scene.hasLightProbes = true;
    }
    // This key is required, unlike the blocks above, but an empty array is accepted and gives a
    // scene without objects.
    const json* objects = Find(given, "objects");
    if (objects == nullptr || !objects->is_array())
        place.FailField("objects", "must be an array of game objects");
    for (const json& object : *objects)
    {
        GameObjectDescription description;
        // The object is appended only after it is read, so scene.objects holds just the earlier
        // entries during this call. References to objects further down the list therefore have to
        // wait for the checks after the loop.
        ReadGameObject(object, game, scene, place, description);
        scene.objects.push_back(description);
    }
    // These checks run on the finished object list, so that a component may refer to an object
    // that is described after it.
    CheckLODGroupRenderers(scene, place);
    CheckParticleSystemReferences(scene, place);
    CheckJointBodies(scene);
    CheckJoint2DBodies(scene);
    CheckOffMeshLinkEnds(scene);
    CheckCanvasCameras(scene);
    CheckClothReferences(game, scene);
    CheckNetworkViewsObserved(scene);
    for (const GameObjectDescription& object : scene.objects)
    {
        const MeshRendererDescription* renderer = FindComponent<MeshRendererDescription>(object);
        // An object without a MeshRenderer gets -1, which the test below lets pass, as it does
        // every negative index. With 2 lightmaps the indices 0 and 1 are accepted and 2 is a
        // fault. The sign test has to come before the cast, since a negative index would turn into
        // a huge size_t.
        const int32_t index = renderer != nullptr ? renderer->lightmapIndex : -1;
        if (index >= 0 && size_t(index) >= scene.lightmaps.maps.size())
            place.Inside("object '" + object.name + "'")
                .Inside("component MeshRenderer")
                .FailField("lightmapIndex", "is " + std::to_string(index) + ", but the scene has " +
                                                std::to_string(scene.lightmaps.maps.size()) + " lightmaps");
    }
    for (const GameObjectDescription& object : scene.objects)
    {
        for (const ScriptComponentDescription& script : object.scripts)
        {
            const Place componentPlace =
                place.Inside("object '" + object.name + "'").Inside("component " + script.FullClassName());
            // Script fields are checked here and not while each object is read, because
            // CheckReferences compares names with the whole scene. The place names object and
            // component, and the field path completes it.
            for (const ScriptFieldValue& field : script.fields)
                CheckReferences(field.value, field.name, game, scene, componentPlace);
        }
    }
    if (scene.hasOcclusion)
    {
        // Occlusion works on a reduced copy of the objects: name, position, portal and whether a
        // LOD renderer applies. The loop counts by index because HasLODRenderer takes the object's
        // position in the list.
        std::vector<OcclusionSceneObject> objects;
        for (size_t i = 0; i < scene.objects.size(); ++i)
        {
            const GameObjectDescription& object = scene.objects[i];
            const OcclusionPortalDescription* portal = FindComponent<OcclusionPortalDescription>(object);
            // An object without a portal still gets an entry, with a default portal as filler. The
            // flag before it tells whether the portal's values count.
            objects.push_back({object.name,
                               {object.position[0], object.position[1], object.position[2]},
                               portal != nullptr,
                               portal != nullptr ? *portal : OcclusionPortalDescription(),
                               HasLODRenderer(scene, i)});
        }
        scene.occlusionData = BuildSceneOcclusionData(scene.occlusion, objects, place);
    }
    // Runs after every object and check above, and ahead of the realtime GI bake, which receives
    // the scene in its finished state.
    ResolveRendererReferences(place, scene);
    if (scene.hasRealtimeGI)
        BakeSceneRealtimeGI(game, scene, place);
}

// Reads the game objects under the description's key, when given, as the objects of a holder of
// prefabs (each root object with its children one prefab); false when the key is absent.
bool ReadPrefabHolder(const json& root, const char* key, const char* holderName, const Place& place,
                      GameDescription& game, SceneDescription& holder)
{
    // An absent key is not a fault: the function returns false before touching holder, and the
    // caller leaves its has flag unset.
    const json* prefabs = Find(root, key);
    if (prefabs == nullptr)
        return false;
    if (!prefabs->is_array() || prefabs->empty())
        place.FailField(key, "must be a non-empty array of game objects");
    // The list is wrapped in a scene with nothing but a name and objects, so prefabs pass through
    // the same reading and checks as scene objects. The holder's name must obey the scene rules
    // too, so a game scene with the same name makes this fail.
    ReadScene(json{{"name", holderName}, {"objects", *prefabs}}, game, holder);
    holder.prefabs = true;
    return true;
}

// The prefabs and scenes of the asset bundles, read like the game's scenes after them: each goes
// to the end of the game's scene list, marked with its bundle.
void ReadAssetBundleScenes(const json& bundles, GameDescription& game)
{
    // bundles is the same array that the "assetBundles" reader has turned into game.assetBundles,
    // so an index means the same bundle in both. The double bound keeps the walk inside the
    // shorter of the two.
    for (size_t index = 0; index < game.assetBundles.size() && index < bundles.size(); ++index)
    {
        AssetBundleDescription& bundle = game.assetBundles[index];
        if (const json* prefabs = Find(bundles[index], "prefabs"))
        {
            std::string name = "Prefabs of " + bundle.name;
            // ReadScene refuses '/', '\\' and '.' in a scene name, but a bundle name may contain
            // them. A bundle "ui/menu.v2" gives the holder name "Prefabs of ui_menu_v2".
            std::replace_if(
                name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '.'; }, '_');
            const json holder = {{"name", name}, {"objects", *prefabs}};
            SceneDescription scene;
            ReadScene(holder, game, scene);
            scene.bundle = bundle.name;
            scene.prefabs = true;
            // The index is taken before the push, when the size equals the position the new entry
            // will get. With 3 scenes in the list, a bundle with both prefabs and a scene gets
            // prefabsIndex 3 and sceneIndex 4.
            bundle.prefabsIndex = int(game.scenes.size());
            game.scenes.push_back(scene);
        }
        if (const json* given = Find(bundles[index], "scene"))
        {
            SceneDescription scene;
            ReadScene(*given, game, scene);
            scene.bundle = bundle.name;
            bundle.sceneIndex = int(game.scenes.size());
            game.scenes.push_back(scene);
        }
    }
}

// Reads the assembly name, the C# source paths and the optional execution orders. The class names
// in the orders are only stored here, since no scene has been read yet; CheckExecutionOrders
// compares them with the components at the end.
void ReadScripts(const json& scripts, GameDescription& game)
{
    const Place place("'scripts'");
    RequireObject(scripts, Place(), "'scripts'");
    CheckKeys(scripts, place, KeyTables::kScripts);
    game.assemblyName = ReadString(scripts, "assembly", place, false, game.assemblyName);
    const std::string& assembly = game.assemblyName;
    // The length test rules out a bare ".dll" and also keeps the subtraction in compare from
    // wrapping around. The shortest accepted name has five characters, such as "a.dll".
    if (assembly.size() < 5 || assembly.compare(assembly.size() - 4, 4, ".dll") != 0 ||
        assembly.find_first_of("/\\") != std::string::npos || assembly == "KavriEngine.dll")
        place.FailField("assembly", "must be a file name ending in \".dll\" (not KavriEngine.dll)");
    const json* sources = Find(scripts, "sources");
    if (sources == nullptr || !sources->is_array() || sources->empty())
        place.FailField("sources", "must be a non-empty array of C# file paths");
    for (const json& source : *sources)
    {
        // An empty path counts as a wrong entry, just like one that is not a string. The paths are
        // stored as written and are not opened here.
        if (!source.is_string() || source.get<std::string>().empty())
            place.FailField("sources", "must be a non-empty array of C# file paths");
        game.scriptSources.push_back(source.get<std::string>());
    }
    if (const json* orders = Find(scripts, "executionOrder"))
    {
        if (!orders->is_object())
            place.FailField("executionOrder", "must be an object of script class names and orders");
        const Place inside = place.Inside("field 'executionOrder'");
        // The keys are class names chosen by the game, so there is no key table to check them
        // against. The full int32_t range is allowed, negative orders included, which makes the
        // cast lossless.
        for (auto it = orders->begin(); it != orders->end(); ++it)
            game.executionOrder[it.key()] =
                int32_t(ReadInteger(*orders, it.key().c_str(), inside, 0, INT32_MIN, INT32_MAX));
    }
}

// Each execution order names a script class that a component of the scenes runs (only those
// have script assets to store it in).
void CheckExecutionOrders(const GameDescription& game)
{
    // game.scenes includes the entries added for asset bundles, so classes used only there count
    // too. A class used by several components appears several times in the list, which does no
    // harm to the search.
    std::vector<std::string> used;
    for (const SceneDescription& scene : game.scenes)
    {
        for (const GameObjectDescription& object : scene.objects)
        {
            for (const ScriptComponentDescription& script : object.scripts)
                used.push_back(script.FullClassName());
        }
    }
    for (const auto& [name, order] : game.executionOrder)
    {
        if (std::find(used.begin(), used.end(), name) == used.end())
            Place("'scripts', field 'executionOrder'")
                .Fail("names '" + name + "', which no script component of the scenes runs" + DidYouMean(name, used));
    }
}

// Reads only the entries, not the files they name. ReadTextAssetFiles loads the bytes later,
// because only ReadGameDescriptionFile knows the folder that the paths are relative to.
void ReadTextAssets(const json& assets, GameDescription& game)
{
    if (!assets.is_array())
        Place().FailField("textAssets", "must be an array of text assets");
    for (const json& given : assets)
    {
        // The number counts from 1 and equals the entry's position in the array.
        // ReadTextAssetFiles numbers its messages the same way, so both point to the same entry.
        const Place place("text asset #" + std::to_string(game.textAssets.size() + 1));
        RequireObject(given, place, "every entry of 'textAssets'");
        CheckKeys(given, place, KeyTables::kTextAsset);
        TextAssetDescription asset;
        asset.file = ReadString(given, "file", place, true);
        asset.path = ReadString(given, "path", place, true);
        if (asset.file.empty())
            place.FailField("file", "must name the text file");
        CheckResourcePath(game, asset.path, "text asset", place);
        game.textAssets.push_back(asset);
    }
}

// Copies one of the engine's built-in levels field by field into the description's own type. A
// field added to both types must be added here too, or the default levels will silently keep the
// description type's initial value for it.
QualityLevelDescription DefaultQualityLevel(int level)
{
    const QualitySetting setting = QualitySettings::GetDefaultLevel(QualitySettings::DefaultLevel(level));
    QualityLevelDescription out;
    out.name = setting.name.c_str();
    out.pixelLightCount = setting.pixelLightCount;
    out.shadows = setting.shadows;
    out.shadowResolution = setting.shadowResolution;
    out.shadowProjection = setting.shadowProjection;
    out.shadowCascades = setting.shadowCascades;
    out.shadowDistance = setting.shadowDistance;
    out.shadowCascade2Split = setting.shadowCascade2Split;
    // The three cascade splits are components x, y and z on the engine side and an array here, in
    // the same order as the three numbers under "shadowCascade4Split".
    out.shadowCascade4Split[0] = setting.shadowCascade4Split.x;
    out.shadowCascade4Split[1] = setting.shadowCascade4Split.y;
    out.shadowCascade4Split[2] = setting.shadowCascade4Split.z;
    out.blendWeights = setting.blendWeights;
    out.textureQuality = setting.textureQuality;
    out.anisotropicTextures = setting.anisotropicTextures;
    out.antiAliasing = setting.antiAliasing;
    out.softParticles = setting.softParticles;
    out.softVegetation = setting.softVegetation;
    out.realtimeReflectionProbes = setting.realtimeReflectionProbes;
    out.billboardsFaceCameraPosition = setting.billboardsFaceCameraPosition;
    out.vSyncCount = setting.vSyncCount;
    out.lodBias = setting.lodBias;
    out.maximumLODLevel = setting.maximumLODLevel;
    out.particleRaycastBudget = setting.particleRaycastBudget;
    return out;
}

// One of 1, 2 or 4 (cascades, skin weights), or one of 0, 2, 4 or 8 (anti-aliasing samples).
int32_t ReadChoice(const json& object, const char* key, const Place& place, int32_t fallback,
                   std::initializer_list<int32_t> allowed, const char* rule)
{
    // The read allows the full int32_t range so that a wrong number is reported with the given
    // rule. A shadowCascades of 3, for example, fails with "must be 1, 2 or 4". The fallback goes
    // through the same test, so a default has to be in the allowed set as well.
    const int32_t value = int32_t(ReadInteger(object, key, place, fallback, INT32_MIN, INT32_MAX));
    if (std::find(allowed.begin(), allowed.end(), value) == allowed.end())
        place.FailField(key, rule);
    return value;
}

// "current": a level's index or its name; without one, the first level of a game's own list, the
// last of the default levels.
int32_t ReadCurrentQualityLevel(const json& given, const Place& place,
                                const std::vector<QualityLevelDescription>& levels)
{
    const json* current = Find(given, "current");
    // A string is looked up by exact name and gives the level's index. The list of known names is
    // built only when none matches. Anything that is not a string goes on to the integer read
    // below.
    if (current != nullptr && current->is_string())
    {
        const std::string name = current->get<std::string>();
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i].name == name)
                return int32_t(i);
        std::string known;
        for (const QualityLevelDescription& level : levels)
            known += (known.empty() ? "'" : ", '") + level.name + "'";
        place.FailField("current", "names no quality level ('" + name + "'; the levels are " + known + ")");
    }
    // Levels given by the game start at index 0. With the six default levels the fallback is 6 - 1
    // = 5. The list must not be empty, or the range would run from 0 to -1; ReadQuality sees to
    // that by refusing an empty "levels".
    const int64_t fallback = Find(given, "levels") != nullptr ? 0 : int64_t(levels.size()) - 1;
    return int32_t(ReadInteger(given, "current", place, fallback, 0, int64_t(levels.size()) - 1));
}

// Expects game.quality to hold the default levels already. A given "levels" replaces them as a
// whole, while a block with only "current" picks one of the defaults.
void ReadQuality(const json& given, GameDescription& game)
{
    const Place place("'quality'");
    RequireObject(given, place, "'quality'");
    CheckKeys(given, place, KeyTables::kQuality);
    // Without "levels" the six default levels stay (the caller put them there).
    const json* levels = Find(given, "levels");
    if (levels != nullptr && (!levels->is_array() || levels->empty()))
        place.FailField("levels", "must be a non-empty array of quality levels");
    // Cleared only after the array has passed its check, and before the loop, which uses the
    // growing list for both the level numbers and the search for duplicate names.
    if (levels != nullptr)
        game.quality.levels.clear();
    // Without "levels" the loop runs over an empty temporary array, which the range-based for
    // keeps alive until it ends. The body is skipped and the defaults stay.
    for (const json& level : levels != nullptr ? *levels : json::array())
    {
        const Place numbered = place.Inside("level #" + std::to_string(game.quality.levels.size() + 1));
        RequireObject(level, numbered, "every quality level");
        // Each level starts from the initial values of QualityLevelDescription. An omitted key
        // takes those, and not the values of a default level that happens to have the same name.
        QualityLevelDescription out;
        out.name = ReadString(level, "name", numbered, true);
        // Once the name is read, messages use it in place of the number, so faults further down
        // read "level 'High'" and not "level #2".
        const Place at = place.Inside("level '" + out.name + "'");
        // Names must be unique because "current" may select a level by name, and the search for it
        // stops at the first match.
        for (const QualityLevelDescription& earlier : game.quality.levels)
            if (earlier.name == out.name)
                at.FailField("name", "is the name of an earlier level");
        CheckKeys(level, at, KeyTables::kQualityLevel);
        out.pixelLightCount = int32_t(ReadInteger(level, "pixelLightCount", at, out.pixelLightCount, 0, 1000));
        out.shadows = int32_t(ReadInteger(level, "shadows", at, out.shadows, 0, 2));
        out.shadowResolution = int32_t(ReadInteger(level, "shadowResolution", at, out.shadowResolution, 0, 3));
        out.shadowProjection = int32_t(ReadInteger(level, "shadowProjection", at, out.shadowProjection, 0, 1));
        out.shadowCascades =
            ReadChoice(level, "shadowCascades", at, out.shadowCascades, {1, 2, 4}, "must be 1, 2 or 4");
        out.shadowDistance = ReadFloat(level, "shadowDistance", at, out.shadowDistance, 0, 1.0e6);
        out.shadowCascade2Split = ReadFloat(level, "shadowCascade2Split", at, out.shadowCascade2Split, 0, 1);
        if (const json* splits = Find(level, "shadowCascade4Split"))
        {
            // ReadNumbers has no bounds among its arguments, so the range from 0 to 1 is tested
            // here afterwards for each of the three numbers.
            ReadNumbers(*splits, "shadowCascade4Split", at, out.shadowCascade4Split, 3);
            for (float split : out.shadowCascade4Split)
                if (split < 0 || split > 1)
                    at.FailField("shadowCascade4Split", "must hold three numbers from 0 to 1");
        }
        out.blendWeights = ReadChoice(level, "blendWeights", at, out.blendWeights, {1, 2, 4}, "must be 1, 2 or 4");
        out.textureQuality = int32_t(ReadInteger(level, "textureQuality", at, out.textureQuality, 0, 10));
        out.anisotropicTextures = int32_t(ReadInteger(level, "anisotropicTextures", at, out.anisotropicTextures, 0, 3));
        out.antiAliasing =
            ReadChoice(level, "antiAliasing", at, out.antiAliasing, {0, 2, 4, 8}, "must be 0, 2, 4 or 8");
        out.softParticles = ReadBool(level, "softParticles", at, out.softParticles);
        out.softVegetation = ReadBool(level, "softVegetation", at, out.softVegetation);
        out.realtimeReflectionProbes = ReadBool(level, "realtimeReflectionProbes", at, out.realtimeReflectionProbes);
        out.billboardsFaceCameraPosition =
            ReadBool(level, "billboardsFaceCameraPosition", at, out.billboardsFaceCameraPosition);
        out.vSyncCount = int32_t(ReadInteger(level, "vSyncCount", at, out.vSyncCount, 0, 2));
        out.lodBias = ReadFloat(level, "lodBias", at, out.lodBias, 0, 1.0e6);
        out.maximumLODLevel = int32_t(ReadInteger(level, "maximumLODLevel", at, out.maximumLODLevel, 0, 7));
        out.particleRaycastBudget =
            int32_t(ReadInteger(level, "particleRaycastBudget", at, out.particleRaycastBudget, INT32_MIN, INT32_MAX));
        game.quality.levels.push_back(out);
    }
    // Comes last because the index or name is checked against the final list of levels.
    game.quality.current = ReadCurrentQualityLevel(given, place, game.quality.levels);
}

// Names in drawing order, each once; "Default" first unless listed.
void ReadSortingLayers(const json& layers, const Place& place, GameDescription& game)
{
    if (!layers.is_array())
        place.FailField("sortingLayers", "must be an array of sorting layer names in drawing order");
    for (const json& layer : layers)
    {
        if (!layer.is_string() || layer.get<std::string>().empty())
            place.FailField("sortingLayers", "must be an array of sorting layer names in drawing order");
        const std::string name = layer.get<std::string>();
        // The search covers the names added so far, so the second mention of a name is the one
        // that fails.
        if (std::find(game.sortingLayers.begin(), game.sortingLayers.end(), name) != game.sortingLayers.end())
            place.FailField("sortingLayers", "names '" + name + "' twice");
        game.sortingLayers.push_back(name);
    }
    // "Default" has to exist, but the game may choose its place. The list "Back", "Front" becomes
    // "Default", "Back", "Front", while "Back", "Default" stays as it is and keeps "Back" first in
    // drawing order.
    if (std::find(game.sortingLayers.begin(), game.sortingLayers.end(), "Default") == game.sortingLayers.end())
        game.sortingLayers.insert(game.sortingLayers.begin(), "Default");
}

// The lists of assets and the settings that follow the game's own settings, each read by its
// reader when the description gives it, in this order: a list reads only what lists before it
// name. The default cursor, a texture, is checked between the two groups.
struct GameListReader
{
    // The key is looked up in the root object of the description, and the reader below gets the
    // value found there.
    const char* key;
    void (*read)(const json& list, GameDescription& game);
};
// Textures belong in this table because ReadGame looks up the default cursor among them as soon as
// the table is done.
constexpr GameListReader kListsBeforeTheCursor[] = {
    {"scripts", ReadScripts},
    {"textAssets", ReadTextAssets},
    {"textures", ReadTextureAssets},
};
// The order of the rows is the order of reading, whatever order the description's keys have, so a
// new row must stand after the lists whose entries it refers to. Two of these keys are visited
// again later: "terrains" for its trees in CompleteGame, and "assetBundles" for its prefabs and
// scenes in ReadGameScenes.
constexpr GameListReader kListsAfterTheCursor[] = {
    {"meshes", ReadMeshDescriptions},
    {"renderTextures", ReadRenderTextureAssets},
    {"shaders", ReadShaderAssets},
    {"sprites", ReadSpriteDescriptions},
    {"materials", ReadMaterialAssets},
    {"billboards", ReadBillboardAssets},
    {"terrains", ReadTerrainAssets},
    {"physicMaterials", ReadPhysicMaterialAssets},
    {"animationClips", ReadAnimationClipAssets},
    {"physics", ReadPhysicsSettings},
    {"audioClips", ReadAudioClipAssets},
    {"fonts", ReadFontAssets},
    {"audioMixers", ReadAudioMixerAssets},
    {"movieTextures", ReadMovieTextureAssets},
    {"physicsMaterials2D", ReadPhysicsMaterial2DAssets},
    {"physics2D", ReadPhysics2DSettings},
    {"animatorControllers", ReadAnimatorControllerAssets},
    {"animatorOverrideControllers", ReadAnimatorOverrideControllerAssets},
    {"treeWinds", ReadTreeWindAssets},
    {"proceduralMaterials", ReadProceduralMaterialAssets},
    {"avatars", ReadAvatarAssets},
    {"assetBundles", ReadAssetBundles},
};

// Takes the table by reference to an array so that its length is deduced, which lets tables of
// different sizes share the loop. A reader whose key is absent is not called, and its part of the
// game keeps its initial state.
template<size_t N> void ReadLists(const json& root, const GameListReader (&readers)[N], GameDescription& game)
{
    for (const GameListReader& reader : readers)
        if (const json* list = Find(root, reader.key))
            reader.read(*list, game);
}

// The game's names, its player settings, tags and sorting layers.
void ReadGameSettings(const json& root, const Place& place, GameDescription& game)
{
    game.companyName = ReadString(root, "companyName", place, true);
    game.productName = ReadString(root, "productName", place, true);
    if (const json* settings = Find(root, "settings"))
        ReadSettings(*settings, Place("'settings'"), game.settings);
    if (const json* tags = Find(root, "tags"))
    {
        if (!tags->is_array())
            place.FailField("tags", "must be an array of tag names");
        for (const json& tag : *tags)
        {
            if (!tag.is_string() || tag.get<std::string>().empty())
                place.FailField("tags", "must be an array of tag names");
            // A number of 0 or more means that the name is already taken, either by a built-in tag
            // or by one added in an earlier pass. This works for duplicates only because each tag
            // is stored before the next is tested.
            if (TagNumberForName(game, tag.get<std::string>()) >= 0)
                place.FailField("tags", "names '" + tag.get<std::string>() + "' twice (or a built-in tag)");
            game.tags.push_back(tag.get<std::string>());
        }
    }
    if (const json* layers = Find(root, "sortingLayers"))
        ReadSortingLayers(*layers, place, game);
}

// The scenes of the build and of the asset bundles, and the prefab holders.
void ReadGameScenes(const json& root, const Place& place, GameDescription& game)
{
    const json* scenes = Find(root, "scenes");
    if (scenes == nullptr || !scenes->is_array() || scenes->empty())
        place.FailField("scenes", "must be a non-empty array of scenes");
    // The scenes of the build are read before those of the bundles, so they take the first indices
    // of game.scenes in the order of the description.
    for (const json& scene : *scenes)
    {
        SceneDescription description;
        ReadScene(scene, game, description);
        game.scenes.push_back(description);
    }
    // Type and contents of "assetBundles" were handled by its list reader, so only the nested
    // prefabs and scenes remain. They are appended after the build's scenes and leave the indices
    // of those unchanged.
    if (const json* bundles = Find(root, "assetBundles"))
        ReadAssetBundleScenes(*bundles, game);
    // Both prefab holders live in their own members and are not added to game.scenes, so the loops
    // over the scenes in CompleteGame and CheckExecutionOrders do not visit them.
    if (ReadPrefabHolder(root, "treePrefabs", "Tree prefabs", place, game, game.treePrefabs))
    {
        game.hasTreePrefabs = true;
        for (const GameObjectDescription& object : game.treePrefabs.objects)
            if (!object.scripts.empty())
                place.FailField("treePrefabs",
                                "object '" + object.name + "' has script components, which trees cannot carry");
    }
    if (ReadPrefabHolder(root, "networkPrefabs", "Network prefabs", place, game, game.networkPrefabs))
    {
        game.hasNetworkPrefabs = true;
        // ReadScene ran this check once already, but at that time the holder was not yet marked as
        // holding prefabs. Here it runs with the mark set.
        CheckNetworkViewsObserved(game.networkPrefabs);
        CheckNetworkPrefabNames(game, place);
    }
}

// What needs every scene read: the terrains' trees, the navigation meshes, the tree probes, the
// clips' transform curves and the scripts the objects name.
void CompleteGame(const json& root, const Place& place, GameDescription& game)
{
    // The terrain list was read long before the scenes. Its trees are read only now, when the tree
    // prefabs are in place as well.
    if (const json* terrains = Find(root, "terrains"))
        ReadTerrainTrees(*terrains, game);
    // Navigation meshes once the terrains' trees are known (their colliders block).
    for (SceneDescription& scene : game.scenes)
        BakeSceneNavMesh(game, scene);
    CheckTreeProbeSets(game);
    CompleteClipTransformCurves(game);

    // Sources are demanded only if some object in game.scenes has a script component, so a game
    // without scripts may leave out "scripts" altogether.
    bool anyScript = false;
    for (const SceneDescription& scene : game.scenes)
    {
        for (const GameObjectDescription& object : scene.objects)
            anyScript = anyScript || !object.scripts.empty();
    }
    if (anyScript && game.scriptSources.empty())
        place.Fail("script components need 'scripts' with the C# sources that define them");
    // Runs after the test for sources, so a description with script components but no "scripts"
    // gets that broader message.
    CheckExecutionOrders(game);
}

// Sets the order of the whole reading. Each step may look up what earlier steps stored in game, so
// moving one means checking which names it resolves.
void ReadGame(const json& root, GameDescription& game)
{
    const Place place;
    RequireObject(root, place, "the description");
    // Keys are checked before anything is read, so a misspelt top-level key is reported instead of
    // being taken for an absent one.
    CheckKeys(root, place, KeyTables::kGame);
    ReadGameSettings(root, place, game);
    ReadLists(root, kListsBeforeTheCursor, game);
    // The name was stored by ReadSettings, but it can be checked only now that the texture list is
    // read. A negative index means that no texture has this path.
    if (!game.settings.defaultCursor.empty() && FindTextureIndex(game, game.settings.defaultCursor) < 0)
        Place("'settings'")
            .FailField("defaultCursor",
                       "names '" + game.settings.defaultCursor + "', which is not a texture of the game");
    ReadLists(root, kListsAfterTheCursor, game);
    // The default levels are put in place even when "quality" is given, because ReadQuality keeps
    // them if that block has no "levels". Without the block, kFantastic is the current level.
    game.quality.levels.clear();
    for (int level = 0; level < QualitySettings::kDefaultLevelCount; ++level)
        game.quality.levels.push_back(DefaultQualityLevel(level));
    game.quality.current = QualitySettings::kFantastic;
    if (const json* quality = Find(root, "quality"))
        ReadQuality(*quality, game);
    if (const json* input = Find(root, "input"))
        ReadInputAxes(*input, game);
    if (const json* audio = Find(root, "audio"))
        ReadAudioSettings(*audio, Place("'audio'"), game.audio);
    // Scenes come after every asset list because their components, script fields and skybox name
    // assets by path, and those names are resolved while the scene is read.
    ReadGameScenes(root, place, game);
    CompleteGame(root, place, game);
}
// The text assets' bytes, from their files relative to the description's folder.
bool ReadTextAssetFiles(const std::string& descriptionPath, GameDescription& game, std::string& error)
{
    namespace fs = std::filesystem;
    // A description given without a folder yields an empty path, so files are then looked for
    // relative to the working directory. For "games/demo/game.json" a file "../shared/a.txt"
    // becomes "games/shared/a.txt". An absolute file path replaces the folder, as path's operator/
    // defines it.
    const fs::path folder = fs::path(descriptionPath).parent_path();
    for (size_t i = 0; i < game.textAssets.size(); ++i)
    {
        TextAssetDescription& asset = game.textAssets[i];
        const fs::path file = (folder / asset.file).lexically_normal();
        const std::string place = descriptionPath + ": text asset #" + std::to_string(i + 1) +
                                  ": field 'file' names '" + asset.file + "', which ";
        // With an error_code the filesystem calls report failure instead of throwing. That matters
        // here because this function runs outside the try block of ReadGameDescription and answers
        // through error.
        std::error_code failure;
        // Folders are refused along with missing files. The message shows the joined path, so the
        // reader can see where the file was expected.
        if (!fs::is_regular_file(file, failure))
        {
            error = place + "is not a file (looked for '" + file.string() + "')";
            return false;
        }
        // Stored lengths are 32-bit.
        if (fs::file_size(file, failure) > uintmax_t(INT32_MAX) - 3 || failure)
        {
            // The limit is INT32_MAX - 3 = 2147483644 bytes, and it is tested before the file is
            // loaded into memory.
            error = place + "is too large for a text asset (at most 2 GB)";
            return false;
        }
        // Binary mode keeps the bytes as they are in the file, line endings included, on every
        // platform.
        std::ifstream stream(file, std::ios::binary);
        asset.text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        // Tested after the read, which yields no characters if the file did not open. An empty
        // file that did open passes and gives an empty text.
        if (stream.bad() || !stream.is_open())
        {
            error = place + "cannot be read";
            return false;
        }
    }
    return true;
}
} // namespace

// Reads a description from memory; fileLabel only prefixes the messages. On false, error is set
// and game may be partly filled, so it should not be used. File contents such as text asset bytes
// are not loaded by this function.
bool ReadGameDescription(const std::string& text, const std::string& fileLabel, GameDescription& game,
                         std::string& error)
{
    // Starts from a fresh description, so nothing from an earlier read through the same object
    // survives. The readers append to lists and use present values as fallbacks, so leftovers
    // would show up in the result.
    game = GameDescription();
    json root;
    if (!ParseDescriptionText(text, root, error))
    {
        error = fileLabel + ": " + error;
        return false;
    }
    try
    {
        // A reader stops at its first fault by throwing, which saves every level of the reading
        // from passing a status back. Only DescriptionFault is caught here; other exceptions go
        // through to the caller.
        ReadGame(root, game);
    }
    catch (const DescriptionFault& fault)
    {
        error = fileLabel + ": " + fault.message;
        return false;
    }
    return true;
}

bool ReadGameDescriptionFile(const std::string& path, GameDescription& game, std::string& error)
{
    // Binary mode hands the parser the exact bytes of the file. A file that cannot be opened is
    // reported here, before game is touched.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // The chain stops at the first step that returns false, so error holds the message of that
    // step and the later ones do not run. Each step therefore sees a game on which all steps
    // before it succeeded. A new step belongs after those whose results it uses.
    return ReadGameDescription(text.str(), path, game, error) && ReadTextAssetFiles(path, game, error) &&
           ReadTextureAssetFiles(path, game, error) && ReadShaderAssetFiles(path, game, error) &&
           CheckSpriteRectangles(path, game, error) && CheckMaterialAssets(path, game, error) &&
           CheckProceduralMaterialAssets(path, game, error) && CheckLightCookies(path, game, error) &&
           ReadAudioClipFiles(path, game, error) && ReadFontFiles(path, game, error) &&
           BakeSkyAmbientProbes(path, game, error) && ReadMovieTextureFiles(path, game, error) &&
           ReadTerrainAssetFiles(path, game, error) && BakeWaitingNavMeshes(path, game, error);
}
