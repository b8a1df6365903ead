#include "Tools/GameBuilder/GameDescriptionReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <map>
#include <sstream>
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/ScriptValueReader.h"
#include "Tools/GameBuilder/TextureAssets.h"

using namespace DescriptionReading;

namespace
{
// Plug-in names as the player looks them up in the data folder's "Plugins" folder.
void ReadPreloadedPlugins(const json& settings, const Place& place, GameSettings& out)
{
    const json* plugins = Find(settings, "preloadedPlugins");
    if (plugins == nullptr)
        return;
    const char* const kWhat = "must be an array of plug-in names (no folders, no extension)";
    if (!plugins->is_array())
        place.FailField("preloadedPlugins", kWhat);
    for (const json& plugin : *plugins)
    {
        if (!plugin.is_string() || plugin.get<std::string>().empty() ||
            plugin.get<std::string>().find_first_of("/\\") != std::string::npos)
            place.FailField("preloadedPlugins", kWhat);
        out.preloadedPlugins.push_back(plugin.get<std::string>());
    }
}

void ReadSettings(const json& settings, const Place& place, GameSettings& out)
{
    RequireObject(settings, place, "'settings'");
    CheckKeys(settings, place,
              {"defaultScreenWidth", "defaultScreenHeight", "defaultIsFullScreen", "runInBackground", "usePlayerLog",
               "forceSingleInstance", "resizableWindow", "displayResolutionDialog", "renderingPath", "colorSpace",
               "fixedTimestep", "maximumAllowedTimestep", "timeScale", "isDebugBuild", "version", "preloadedPlugins"});
    out.defaultScreenWidth = int(ReadInteger(settings, "defaultScreenWidth", place, out.defaultScreenWidth, 1, 65535));
    out.defaultScreenHeight =
        int(ReadInteger(settings, "defaultScreenHeight", place, out.defaultScreenHeight, 1, 65535));
    out.defaultIsFullScreen = ReadBool(settings, "defaultIsFullScreen", place, out.defaultIsFullScreen);
    out.runInBackground = ReadBool(settings, "runInBackground", place, out.runInBackground);
    out.usePlayerLog = ReadBool(settings, "usePlayerLog", place, out.usePlayerLog);
    out.forceSingleInstance = ReadBool(settings, "forceSingleInstance", place, out.forceSingleInstance);
    out.resizableWindow = ReadBool(settings, "resizableWindow", place, out.resizableWindow);
    out.displayResolutionDialog =
        int(ReadInteger(settings, "displayResolutionDialog", place, out.displayResolutionDialog, 0, 2));
    out.renderingPath = int(ReadInteger(settings, "renderingPath", place, out.renderingPath, 0, 3));
    const std::string colorSpace =
        ReadString(settings, "colorSpace", place, false, out.colorSpace == 0 ? "gamma" : "linear");
    if (colorSpace != "gamma" && colorSpace != "linear")
        place.FailField("colorSpace", "must be \"gamma\" or \"linear\"");
    out.colorSpace = colorSpace == "linear" ? 1 : 0;
    out.fixedTimestep = ReadFloat(settings, "fixedTimestep", place, out.fixedTimestep, 0.0001, 10);
    out.maximumAllowedTimestep =
        ReadFloat(settings, "maximumAllowedTimestep", place, out.maximumAllowedTimestep, 0.0001, 10);
    out.timeScale = ReadFloat(settings, "timeScale", place, out.timeScale, 0, 100);
    out.isDebugBuild = ReadBool(settings, "isDebugBuild", place, out.isDebugBuild);
    out.version = ReadString(settings, "version", place, false, out.version);
    ReadPreloadedPlugins(settings, place, out);
}

void ReadScriptComponent(const json& component, const Place& place, ScriptComponentDescription& script)
{
    CheckKeys(component, place, {"type", "class", "enabled", "fields"});
    const std::string fullName = ReadString(component, "class", place, true);
    const size_t dot = fullName.rfind('.');
    script.className = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    script.nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    if (script.className.empty() || (dot != std::string::npos && script.nameSpace.empty()))
        place.FailField("class", "must name a C# class (\"Class\" or \"Namespace.Class\")");
    script.enabled = ReadBool(component, "enabled", place, true);
    if (const json* fields = Find(component, "fields"))
    {
        if (!fields->is_object())
            place.FailField("fields", "must be an object of field names and values");
        for (auto it = fields->begin(); it != fields->end(); ++it)
        {
            script.fields.push_back(ReadScriptFieldValue(it.key(), it.value(), place));
        }
    }
}

void ReadTransform(const json& component, const Place& place, GameObjectDescription& object)
{
    CheckKeys(component, place, {"type", "position", "rotation", "scale"});
    if (const json* value = Find(component, "position"))
        ReadNumbers(*value, "position", place, object.position, 3);
    if (const json* value = Find(component, "rotation"))
    {
        ReadNumbers(*value, "rotation", place, object.rotation, 4);
        const float* q = object.rotation;
        if (std::fabs(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] - 1.0f) > 0.001f)
            place.FailField("rotation", "must be a unit quaternion [x, y, z, w]");
    }
    if (const json* value = Find(component, "scale"))
        ReadNumbers(*value, "scale", place, object.scale, 3);
}

void ReadGameObject(const json& given, const GameDescription& game, const SceneDescription& scene,
                    const Place& scenePlace, GameObjectDescription& object)
{
    RequireObject(given, scenePlace, "every entry of 'objects'");
    object.name =
        ReadString(given, "name", scenePlace.Inside("object #" + std::to_string(scene.objects.size() + 1)), true);
    const Place place = scenePlace.Inside("object '" + object.name + "'");
    CheckKeys(given, place, {"name", "layer", "tag", "active", "parent", "components"});
    object.layer = uint32_t(ReadInteger(given, "layer", place, 0, 0, 31));
    object.tag = ReadString(given, "tag", place, false, "Untagged");
    if (TagNumberForName(game, object.tag) < 0)
        place.FailField("tag", "names the unknown tag '" + object.tag + "' (add it to 'tags')");
    object.active = ReadBool(given, "active", place, true);

    if (const json* parent = Find(given, "parent"); parent != nullptr && !parent->is_null())
    {
        if (!parent->is_string())
            place.FailField("parent", "must be the name of an object listed before it, or null");
        const std::string parentName = parent->get<std::string>();
        int found = -1;
        for (size_t i = 0; i < scene.objects.size(); ++i)
        {
            if (scene.objects[i].name != parentName)
                continue;
            if (found >= 0)
                place.FailField("parent",
                                "names '" + parentName + "', which more than one object of the scene is called");
            found = int(i);
        }
        if (found < 0)
            place.FailField("parent", "names '" + parentName + "', which is not an object listed before it");
        object.parent = found;
    }

    if (const json* components = Find(given, "components"))
    {
        if (!components->is_array())
            place.FailField("components", "must be an array");
        bool sawTransform = false;
        for (const json& component : *components)
        {
            if (!component.is_object())
                place.FailField("components", "must hold objects");
            const std::string type =
                ReadString(component, "type",
                           place.Inside("component #" + std::to_string(object.scripts.size() + object.lights.size() +
                                                                       sawTransform + 1)),
                           true);
            if (type == "Transform")
            {
                const Place componentPlace = place.Inside("component Transform");
                if (sawTransform)
                    componentPlace.Fail("a game object has only one Transform");
                sawTransform = true;
                ReadTransform(component, componentPlace, object);
            }
            else if (type == "Script")
            {
                ScriptComponentDescription script;
                const json* className = Find(component, "class");
                const std::string label =
                    className != nullptr && className->is_string() ? className->get<std::string>() : "Script";
                ReadScriptComponent(component, place.Inside("component " + label), script);
                object.scripts.push_back(script);
            }
            else if (type == "Light")
            {
                LightComponentDescription light;
                ReadLightComponent(component, place.Inside("component Light"), light);
                object.lights.push_back(light);
            }
            else
            {
                place.Fail("component type '" + type + "' is not one the builder writes (Transform, Script or Light)");
            }
        }
    }
}

// A reference names exactly one object of its own scene (the objects of other scenes are not
// loaded with it).
void CheckReferences(const ScriptValue& value, const std::string& field, const SceneDescription& scene,
                     const Place& place)
{
    const bool isReference = value.kind == ScriptValue::kGameObject || value.kind == ScriptValue::kTransform ||
                             value.kind == ScriptValue::kScriptReference;
    if (isReference && !value.text.empty())
    {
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
        if (matches != 1)
            place.FailField(field, "names '" + value.text + "', which " +
                                       (matches == 0 ? "is not an object of the scene" + DidYouMean(value.text, names)
                                                     : "more than one object of the scene is called"));
        if (value.kind == ScriptValue::kScriptReference)
        {
            bool found = false;
            for (const ScriptComponentDescription& script : named->scripts)
                found = found || script.FullClassName() == value.elementClass;
            if (!found)
                place.FailField(field, "names '" + value.text + "', which has no " + value.elementClass + " component");
        }
    }
    for (const ScriptFieldValue& member : value.fields)
        CheckReferences(member.value, field + "." + member.name, scene, place);
    for (size_t i = 0; i < value.elements.size(); ++i)
        CheckReferences(value.elements[i], field + "[" + std::to_string(i) + "]", scene, place);
}

void ReadScene(const json& given, GameDescription& game, SceneDescription& scene)
{
    const Place listPlace("scene #" + std::to_string(game.scenes.size() + 1));
    RequireObject(given, listPlace, "every entry of 'scenes'");
    scene.name = ReadString(given, "name", listPlace, true);
    const Place place("scene '" + scene.name + "'");
    if (scene.name.empty() || scene.name.find_first_of("/\\.") != std::string::npos)
        place.FailField("name", "must be a non-empty name without '/', '\\' or '.'");
    for (const SceneDescription& other : game.scenes)
    {
        if (other.name == scene.name)
            place.Fail("another scene has the same name");
    }
    CheckKeys(given, place, {"name", "objects", "lightProbes"});
    if (const json* lightProbes = Find(given, "lightProbes"))
    {
        ReadLightProbes(*lightProbes, place, scene.lightProbes);
        scene.hasLightProbes = true;
    }
    const json* objects = Find(given, "objects");
    if (objects == nullptr || !objects->is_array())
        place.FailField("objects", "must be an array of game objects");
    for (const json& object : *objects)
    {
        GameObjectDescription description;
        ReadGameObject(object, game, scene, place, description);
        scene.objects.push_back(description);
    }
    for (const GameObjectDescription& object : scene.objects)
    {
        for (const ScriptComponentDescription& script : object.scripts)
        {
            const Place componentPlace =
                place.Inside("object '" + object.name + "'").Inside("component " + script.FullClassName());
            for (const ScriptFieldValue& field : script.fields)
                CheckReferences(field.value, field.name, scene, componentPlace);
        }
    }
}

void ReadScripts(const json& scripts, GameDescription& game)
{
    const Place place("'scripts'");
    RequireObject(scripts, Place(), "'scripts'");
    CheckKeys(scripts, place, {"assembly", "sources", "executionOrder"});
    game.assemblyName = ReadString(scripts, "assembly", place, false, game.assemblyName);
    const std::string& assembly = game.assemblyName;
    if (assembly.size() < 5 || assembly.compare(assembly.size() - 4, 4, ".dll") != 0 ||
        assembly.find_first_of("/\\") != std::string::npos || assembly == "KavriEngine.dll")
        place.FailField("assembly", "must be a file name ending in \".dll\" (not KavriEngine.dll)");
    const json* sources = Find(scripts, "sources");
    if (sources == nullptr || !sources->is_array() || sources->empty())
        place.FailField("sources", "must be a non-empty array of C# file paths");
    for (const json& source : *sources)
    {
        if (!source.is_string() || source.get<std::string>().empty())
            place.FailField("sources", "must be a non-empty array of C# file paths");
        game.scriptSources.push_back(source.get<std::string>());
    }
    if (const json* orders = Find(scripts, "executionOrder"))
    {
        if (!orders->is_object())
            place.FailField("executionOrder", "must be an object of script class names and orders");
        const Place inside = place.Inside("field 'executionOrder'");
        for (auto it = orders->begin(); it != orders->end(); ++it)
            game.executionOrder[it.key()] =
                int32_t(ReadInteger(*orders, it.key().c_str(), inside, 0, INT32_MIN, INT32_MAX));
    }
}

// Each execution order names a script class that a component of the scenes runs (only those
// have script assets to store it in).
void CheckExecutionOrders(const GameDescription& game)
{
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

void ReadTextAssets(const json& assets, GameDescription& game)
{
    if (!assets.is_array())
        Place().FailField("textAssets", "must be an array of text assets");
    for (const json& given : assets)
    {
        const Place place("text asset #" + std::to_string(game.textAssets.size() + 1));
        RequireObject(given, place, "every entry of 'textAssets'");
        CheckKeys(given, place, {"file", "path"});
        TextAssetDescription asset;
        asset.file = ReadString(given, "file", place, true);
        asset.path = ReadString(given, "path", place, true);
        if (asset.file.empty())
            place.FailField("file", "must name the text file");
        CheckResourcePath(game, asset.path, "text asset", place);
        game.textAssets.push_back(asset);
    }
}

void ReadGame(const json& root, GameDescription& game)
{
    const Place place;
    RequireObject(root, place, "the description");
    CheckKeys(root, place,
              {"companyName", "productName", "settings", "tags", "scripts", "textAssets", "textures", "meshes",
               "renderTextures", "shaders", "sprites", "scenes"});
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
            if (TagNumberForName(game, tag.get<std::string>()) >= 0)
                place.FailField("tags", "names '" + tag.get<std::string>() + "' twice (or a built-in tag)");
            game.tags.push_back(tag.get<std::string>());
        }
    }
    if (const json* scripts = Find(root, "scripts"))
        ReadScripts(*scripts, game);
    if (const json* assets = Find(root, "textAssets"))
        ReadTextAssets(*assets, game);
    if (const json* textures = Find(root, "textures"))
        ReadTextureAssets(*textures, game);
    if (const json* meshes = Find(root, "meshes"))
        ReadMeshDescriptions(*meshes, game);
    if (const json* renderTextures = Find(root, "renderTextures"))
        ReadRenderTextureAssets(*renderTextures, game);
    if (const json* shaders = Find(root, "shaders"))
        ReadShaderAssets(*shaders, game);
    if (const json* sprites = Find(root, "sprites"))
        ReadSpriteDescriptions(*sprites, game);

    const json* scenes = Find(root, "scenes");
    if (scenes == nullptr || !scenes->is_array() || scenes->empty())
        place.FailField("scenes", "must be a non-empty array of scenes");
    for (const json& scene : *scenes)
    {
        SceneDescription description;
        ReadScene(scene, game, description);
        game.scenes.push_back(description);
    }

    bool anyScript = false;
    for (const SceneDescription& scene : game.scenes)
    {
        for (const GameObjectDescription& object : scene.objects)
            anyScript = anyScript || !object.scripts.empty();
    }
    if (anyScript && game.scriptSources.empty())
        place.Fail("script components need 'scripts' with the C# sources that define them");
    CheckExecutionOrders(game);
}
// The text assets' bytes, from their files relative to the description's folder.
bool ReadTextAssetFiles(const std::string& descriptionPath, GameDescription& game, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(descriptionPath).parent_path();
    for (size_t i = 0; i < game.textAssets.size(); ++i)
    {
        TextAssetDescription& asset = game.textAssets[i];
        const fs::path file = (folder / asset.file).lexically_normal();
        const std::string place = descriptionPath + ": text asset #" + std::to_string(i + 1) +
                                  ": field 'file' names '" + asset.file + "', which ";
        std::error_code failure;
        if (!fs::is_regular_file(file, failure))
        {
            error = place + "is not a file (looked for '" + file.string() + "')";
            return false;
        }
        // Stored lengths are 32-bit.
        if (fs::file_size(file, failure) > uintmax_t(INT32_MAX) - 3 || failure)
        {
            error = place + "is too large for a text asset (at most 2 GB)";
            return false;
        }
        std::ifstream stream(file, std::ios::binary);
        asset.text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        if (stream.bad() || !stream.is_open())
        {
            error = place + "cannot be read";
            return false;
        }
    }
    return true;
}
} // namespace

int TagNumberForName(const GameDescription& game, const std::string& tag)
{
    static const std::pair<const char*, int> kBuiltin[] = {
        {"Untagged", 0},   {"Respawn", 1}, {"Finish", 2},         {"EditorOnly", 3},
        {"MainCamera", 5}, {"Player", 6},  {"GameController", 7},
    };
    for (const auto& [name, number] : kBuiltin)
    {
        if (tag == name)
            return number;
    }
    for (size_t i = 0; i < game.tags.size(); ++i)
    {
        if (game.tags[i] == tag)
            return 20000 + int(i);
    }
    return -1;
}

bool ReadGameDescription(const std::string& text, const std::string& fileLabel, GameDescription& game,
                         std::string& error)
{
    game = GameDescription();
    json root;
    try
    {
        root = json::parse(text);
    }
    catch (const json::parse_error& parseError)
    {
        error = fileLabel + ": not valid JSON: " + parseError.what();
        return false;
    }
    try
    {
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
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ReadGameDescription(text.str(), path, game, error) && ReadTextAssetFiles(path, game, error) &&
           ReadTextureAssetFiles(path, game, error) && ReadShaderAssetFiles(path, game, error) &&
           CheckSpriteRectangles(path, game, error);
}
