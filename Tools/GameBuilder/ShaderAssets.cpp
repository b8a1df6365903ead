/*
 * Carries the game's shaders from the description to objects in the resources file, in three steps
 * that must run in order. ReadShaderAssets checks the entries and appends them to game.shaders,
 * ReadShaderAssetFiles loads and compiles each text, and WriteShaderAssets stores the text kept by
 * the second step. The compiled shaders serve to find faults and to resolve the names shaders use
 * for one another; they are not what is stored.
 */
#include "Tools/GameBuilder/ShaderAssets.h"
#include <iterator>
#include "Tools/GameBuilder/EngineClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderErrors.h"
#include "Runtime/Shaders/Language/ShaderSourceFile.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/ShaderD3D9Programs.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// The built-in shaders by name: the files of the engine's built-in shader folder.
std::vector<std::string> BuiltinShaderNames()
{
    std::vector<std::string> names;
    // With an error code passed, a folder that cannot be opened gives an empty list and not an
    // exception.
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(KAVRI_BUILTIN_SHADERS_DIR, failure))
        if (entry.path().extension() == ".shader")
            names.push_back(entry.path().stem().string());
    // A directory is listed in no particular order; sorting keeps the list in the error message
    // the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// Finds shaders by the name their text gives among the shaders compiled before (UsePass,
// Fallback to an earlier shader of the game).
struct CompiledShaders
{
    // The map owns the shaders, and FindCompiledShader hands out plain pointers into it, which are
    // good only while their entry stays. A later shader of the same name takes over the entry.
    std::map<std::string, std::shared_ptr<RuntimeShader>> byName;
};

// Declared ahead because compiling and finding call each other: a text that names a built-in
// shader has that one compiled in the middle of its own build.
bool CompileWith(const std::string& text, CompiledShaders* compiled, std::string& shaderName, std::string& errors);

// A game's shader may name one of the engine's built-in shaders (a fallback, a UsePass): that one
// is compiled from its file the first time it is named.
const RuntimeShader* FindCompiledShader(const char* name, void* userData)
{
    auto* compiled = static_cast<CompiledShaders*>(userData);
    auto found = compiled->byName.find(name);
    if (found != compiled->byName.end())
        return found->second.get();
    const BuiltinShaderFile* builtin = FindBuiltinShaderByName(name);
    std::string builtName, errors;
    // A built-in shader that fails to compile counts as not found, and its own errors are dropped;
    // the shader that named it is left to report the missing name.
    if (builtin == nullptr || !CompileWith(builtin->text, compiled, builtName, errors))
        return nullptr;
    // CompileWith has filed the shader under the name its text gives, so it is looked up again by
    // the name that was asked for. If the two differ, the answer is null.
    found = compiled->byName.find(name);
    return found == compiled->byName.end() ? nullptr : found->second.get();
}

bool CompileWith(const std::string& text, CompiledShaders* compiled, std::string& shaderName, std::string& errors)
{
    RunStaticInitializers();
    ShaderBuildTarget target;
    target.findShader = &FindCompiledShader;
    target.findShaderUserData = compiled;
    ShaderErrorList list;
    std::unique_ptr<ParsedShader> parsed;
    std::shared_ptr<RuntimeShader> built = BuildShaderFromText(text.data(), text.size(), target, list, &parsed);
    // A text that parses but cannot be built still yields its name; one that does not parse yields
    // an empty name.
    shaderName = built != nullptr ? built->name : parsed != nullptr ? parsed->name : std::string();
    errors.clear();
    for (const ShaderError& error : list.Records())
    {
        // Warnings are left out once the shader is built, but listed with the errors when it is
        // not, as they may help explain the failure. Success is told by the return value and not
        // by an empty errors text.
        if (error.warning && built != nullptr)
            continue;
        if (!errors.empty())
            errors += "; ";
        errors += (error.line > 0 ? "line " + std::to_string(error.line) + ": " : std::string()) + error.message;
    }
    // Makes sure a failure comes with a message even if the build recorded none.
    if (built == nullptr && errors.empty())
        errors = "the shader cannot be used";
    // Filed only after a successful build, which is what lets later shaders of the same run name
    // this one.
    if (built != nullptr && compiled != nullptr)
        compiled->byName[built->name] = built;
    return built != nullptr;
}
} // namespace

bool CompileShaderAssetText(const std::string& text, std::string& shaderName, std::string& errors)
{
    return CompileWith(text, nullptr, shaderName, errors);
}

void ReadShaderAssets(const json& shaders, GameDescription& game)
{
    if (!shaders.is_array())
        Place().FailField("shaders", "must be an array of shaders");
    const std::vector<std::string> builtins = BuiltinShaderNames();
    for (const json& given : shaders)
    {
        // Counts from 1 and relies on every accepted entry being appended below, so with two
        // shaders read the next is "shader #3". ReadShaderAssetFiles numbers them the same way
        // from the index.
        const Place place("shader #" + std::to_string(game.shaders.size() + 1));
        RequireObject(given, place, "every entry of 'shaders'");
        CheckKeys(given, place, KeyTables::kShader);
        ShaderAssetDescription shader;
        shader.path = ReadString(given, "path", place, true);
        shader.file = ReadString(given, "file", place, false);
        shader.builtin = ReadString(given, "builtin", place, false);
        // The two are equal when both are given and when both are missing, and either case is a
        // fault.
        if (shader.file.empty() == shader.builtin.empty())
            place.Fail("needs either 'file' (a shader file) or 'builtin' (a built-in shader's name)");
        if (!shader.builtin.empty() && std::find(builtins.begin(), builtins.end(), shader.builtin) == builtins.end())
        {
            std::string list;
            for (const std::string& name : builtins)
                list += (list.empty() ? "\"" : ", \"") + name + "\"";
            place.FailField("builtin", "names '" + shader.builtin + "', which is not one of " + list +
                                           DidYouMean(shader.builtin, builtins));
        }
        // Done before the entry joins game.shaders, so that the path is not compared with itself.
        CheckResourcePath(game, shader.path, "shader", place);
        game.shaders.push_back(shader);
    }
}

bool ReadShaderAssetFiles(const std::string& descriptionPath, GameDescription& game, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(descriptionPath).parent_path();
    // Shared by all shaders of this call and filled in their order: a shader can name one listed
    // before it, or a built-in one, but not one that comes later.
    CompiledShaders compiled;
    for (size_t i = 0; i < game.shaders.size(); ++i)
    {
        ShaderAssetDescription& shader = game.shaders[i];
        const bool builtin = !shader.builtin.empty();
        // A file is taken relative to the description's folder, and "." and ".." are resolved in
        // the path's text alone, so "Data/../Shaders/glow.shader" becomes "Shaders/glow.shader".
        const fs::path file = builtin ? fs::path(KAVRI_BUILTIN_SHADERS_DIR) / (shader.builtin + ".shader")
                                      : (folder / shader.file).lexically_normal();
        // The common start of the error messages below, each of which completes the sentence after
        // "which".
        const std::string place = descriptionPath + ": shader #" + std::to_string(i + 1) + " ('" + shader.path +
                                  "'): field '" + (builtin ? "builtin" : "file") + "' names '" +
                                  (builtin ? shader.builtin : shader.file) + "', which ";
        std::error_code failure;
        if (!fs::is_regular_file(file, failure))
        {
            error = place + "is not a file (looked for '" + file.string() + "')";
            return false;
        }
        std::string readError;
        if (!ReadShaderSourceFile(file.string(), shader.text, readError))
        {
            error = place + "cannot be read: " + readError;
            return false;
        }
        std::string errors;
        // Besides checking the text, this fills in shader.name, the name the text itself gives,
        // which need not match the resource path.
        if (!CompileWith(shader.text, &compiled, shader.name, errors))
        {
            error = place + "does not compile: " + errors;
            return false;
        }
        if (builtin)
            continue;
        // Only the game's own files are checked for Direct3D 9. A wrong program stops the build,
        // while passes that merely lack one are recorded in the description and the build goes on.
        ShaderD3D9Programs d3d9 = CheckShaderD3D9Programs(shader.text);
        if (!d3d9.fault.empty())
        {
            error = place + "has a wrong Direct3D 9 program: " + d3d9.fault;
            return false;
        }
        shader.passesWithoutD3D9Programs = std::move(d3d9.passesWithout);
    }
    return true;
}

bool WriteShaderObject(const std::string& name, const std::string& text, const std::string& pathName, int64_t pathID,
                       SerializedFileWriter& file)
{
    // Has to come before Produce, which creates the object by its registered class.
    EnsureEngineClassesRegistered();
    Shader* shader = dynamic_cast<Shader*>(Object::Produce(ClassID(Shader)));
    if (shader == nullptr)
        return false; // the engine's shader class is not the one registered: nothing to write with
    shader->SetName(name.c_str());
    // Stored as text: the player compiles it for its own device when it loads.
    shader->SetScriptDontDirty(KavriStr(text.data(), text.size()));
    shader->SetPathName(pathName.c_str());

    // The tree is built from the same object that is written below, so it describes exactly the
    // bytes stored with it.
    TypeTree tree;
    BuildTypeTree(*shader, tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    shader->VirtualRedirectTransfer(transfer);
    // The writer works through a cache, so it must finish before bytes is complete and can be
    // handed to the file.
    transfer.GetCachedWriter().FinishWriting();
    file.AddRawObject(pathID, ClassID(Shader), bytes, &tree);
    DestroySingleObject(shader);
    return true;
}

void WriteShaderAssets(const GameDescription& game, SerializedFileWriter& file)
{
    // A shader's path ID comes from its index, so game.shaders must keep its order between the
    // time IDs are given to references and this point. A failure ends the loop because its cause,
    // the registered class, is the same for every shader.
    for (size_t i = 0; i < game.shaders.size(); ++i)
    {
        const ShaderAssetDescription& description = game.shaders[i];
        if (!WriteShaderObject(ResourceAssetName(description.path), description.text,
                               description.builtin.empty() ? description.file : description.builtin,
                               ShaderAssetPathID(game, i), file))
            return;
    }
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// ReadShaderAssets checks each entry's keys against this table, so a key it starts to read has to
// be added here too.
constexpr KeyInfo kShaderList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"file", "file", "shader source file, relative to the description"},
    {"builtin", "string", "name of one of the engine's built-in shaders"},
};
} // namespace
const KeyTable KeyTables::kShader = {"shader", "an entry of \"shaders\"", kShaderList, std::size(kShaderList)};
