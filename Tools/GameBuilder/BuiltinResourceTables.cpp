/*
 * Serves fixed tables of built-in names and identifiers, and one table made by scanning the
 * built-in shader folder. BuiltinShaderFiles, FindBuiltinShaderByName and BuiltinShaderFault all
 * go through BuiltinShaders, whose first call reads and parses the folder and keeps the result
 * until the program ends. A shader file that fails is left out of the list while the first failure
 * is kept as text, so a caller that needs the complete set has to look at the fault as well as the
 * list.
 */
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <variant>
#include "Runtime/Shaders/Language/ParsedShader.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderBuildTarget.h"
#include "Runtime/Shaders/Language/ShaderErrors.h"
#include "Runtime/Shaders/Language/ShaderSourceFile.h"

namespace fs = std::filesystem;

const char* const kBuiltinResourcesPathInPlayer = "library/kavri default resources";
const char* const kBuiltinResourcesFile = "Resources/kavri default resources";
const char* const kBuiltinExtraPathInPlayer = "Resources/kavri_builtin_extra";
const char* const kBuiltinPrimitiveNames[kBuiltinPrimitiveCount] = {"Cube",     "Sphere", "Capsule",
                                                                    "Cylinder", "Plane",  "Quad"};
// Runs parallel to kBuiltinPrimitiveNames: the same index gives a mesh's name and its path ID, so
// "Sphere" at index 1 is 10207. Reordering one array means reordering the other.
const int64_t kBuiltinPrimitivePathIDs[kBuiltinPrimitiveCount] = {10202, 10207, 10208, 10206, 10209, 10210};

namespace
{
// The built-in shaders the built-in resource table names keep its names and identifiers; the
// others get identifiers of their own from 20001 on, in the order of this table, then any file
// the table does not know from 20100 on.
struct KnownBuiltinShader
{
    // Compared exactly, case included, with the shader file's name without its extension.
    const char* file;
    const char* objectName;
    int64_t localIdentifier;
};
const KnownBuiltinShader kKnownBuiltinShaders[] = {
    {"Internal-ErrorShader", "Internal-ErrorShader.shader", 17},
    {"Sprite", "Sprites-Default.shader", 10753},
    {"Unlit-Color", "Unlit-Color.shader", 20001},
    {"Unlit-Texture", "Unlit-Texture.shader", 20002},
    {"Diffuse", "Diffuse.shader", 20003},
    {"Specular", "Specular.shader", 20004},
    {"Internal-DeferredShading", "Internal-DeferredShading.shader", 20005},
    {"Internal-PrePassLighting", "Internal-PrePassLighting.shader", 20006},
    {"Internal-BlitCopy", "Internal-BlitCopy.shader", 20007},
    {"Skybox-6Sided", "Skybox-6Sided.shader", 20008},
    {"Internal-CubeBlend", "Internal-CubeBlend.shader", 20020},
    {"Internal-CubeBlur", "Internal-CubeBlur.shader", 20021},
    {"Internal-CubeCopy", "Internal-CubeCopy.shader", 20022},
    {"Internal-PrePassCollectShadows", "Internal-PrePassCollectShadows.shader", 20010},
    {"Internal-Flare", "Internal-Flare.shader", 102},
    {"Internal-Halo", "Internal-Halo.shader", 105},
    {"Internal-GUITexture", "Internal-GUITexture.shader", 9002},
    {"Font", "Font.shader", 10101},
    {"Internal-GUITextureClip", "Internal-GUITextureClip.shader", 9000},
    {"Internal-GUITextureClipText", "Internal-GUITextureClipText.shader", 9001},
    {"Internal-GUITextureBlit", "Internal-GUITextureBlit.shader", 9003},
    {"UI-Default", "UI-Default.shader", 20030},
    {"UI-DefaultFont", "UI-DefaultFont.shader", 20031},
};

constexpr int64_t kSpritesDefaultMaterialID = 10754;

struct BuiltinShaderSet
{
    std::vector<BuiltinShaderFile> files;
    std::string fault; // the first file that cannot be read or parsed, with why
};

// Turns each ".shader" file into one entry: read the text, parse it for its name and dependencies,
// then give it an identifier. A file that fails either of the first two steps is skipped and uses
// up no identifier.
BuiltinShaderSet ReadBuiltinShaderFiles()
{
    BuiltinShaderSet set;
    std::vector<BuiltinShaderFile>& shaders = set.files;
    // Passing an error code keeps the opening of the folder from throwing; a folder that cannot be
    // opened gives no entries.
    std::error_code failure;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(KAVRI_BUILTIN_SHADERS_DIR, failure))
        if (entry.path().extension() == ".shader")
            files.push_back(entry.path());
    // Directory order is unspecified. Sorting makes the identifiers handed out from 20100 on, and
    // the choice of the first fault, the same for the same set of files.
    std::sort(files.begin(), files.end());
    int64_t nextUnknown = 20100;
    for (const fs::path& path : files)
    {
        BuiltinShaderFile shader;
        shader.file = path.stem().string();
        std::string error;
        if (!ReadShaderSourceFile(path.string(), shader.text, error))
        {
            if (set.fault.empty())
                set.fault = "built-in shader " + error;
            continue;
        }
        ShaderErrorList errors;
        std::unique_ptr<ParsedShader> parsed =
            ParseShaderText(shader.text.data(), shader.text.size(), ShaderBuildTarget(), errors);
        if (parsed == nullptr)
        {
            // Only the first fault is kept. The parser's record list may be empty, so its first
            // message is added only when there is one.
            if (set.fault.empty())
                set.fault = "built-in shader '" + path.string() + "' does not parse" +
                            (errors.Records().empty() ? std::string() : ": " + errors.Records().front().message);
            continue;
        }
        shader.shaderName = parsed->name;
        if (!parsed->fallbackOff && !parsed->fallback.empty())
            shader.dependencyNames.push_back(parsed->fallback);
        // A UsePass reference ends in the pass name, and the shader name before it may hold
        // slashes too, so the cut is at the last one: "Kavri/Diffuse/FORWARD" gives
        // "Kavri/Diffuse". A reference without a slash is kept whole.
        for (const ParsedSubShader& subShader : parsed->subShaders)
            for (const ParsedPass& pass : subShader.passes)
                if (const auto* usePass = std::get_if<ParsedUsePass>(&pass))
                    shader.dependencyNames.push_back(usePass->reference.substr(0, usePass->reference.rfind('/')));
        for (const auto& [key, name] : parsed->dependencies)
            shader.dependencyNames.push_back(name);
        const auto known = std::find_if(std::begin(kKnownBuiltinShaders), std::end(kKnownBuiltinShaders),
                                        [&](const KnownBuiltinShader& row) { return shader.file == row.file; });
        shader.objectName = known != std::end(kKnownBuiltinShaders) ? known->objectName : shader.file + ".shader";
        // The counter moves only for a file the table does not know: two such files get 20100 and
        // 20101 in path order. Adding one that sorts before them shifts both, while a row in the
        // table fixes a file's identifier.
        shader.localIdentifier = known != std::end(kKnownBuiltinShaders) ? known->localIdentifier : nextUnknown++;
        shaders.push_back(shader);
    }
    return set;
}

const BuiltinShaderSet& BuiltinShaders()
{
    // Initialized on the first call and const from then on, so references and pointers into the
    // set stay valid for the rest of the run.
    static const BuiltinShaderSet s_Set = ReadBuiltinShaderFiles();
    return s_Set;
}
} // namespace

const std::vector<BuiltinShaderFile>& BuiltinShaderFiles() { return BuiltinShaders().files; }

// The name must match exactly; if two files give the same shader name, the one first in path order
// is found. The result points into the shared set and is not the caller's to free.
const BuiltinShaderFile* FindBuiltinShaderByName(const std::string& shaderName)
{
    for (const BuiltinShaderFile& shader : BuiltinShaderFiles())
        if (shader.shaderName == shaderName)
            return &shader;
    return nullptr;
}

const std::vector<BuiltinMaterial>& BuiltinMaterials()
{
    // A local identifier counts within its own file, which the flag chooses: 10754 is in the
    // built-in resources file and 1 in the extra file.
    static const std::vector<BuiltinMaterial> s_Materials = {
        {"Sprites-Default", false, kSpritesDefaultMaterialID, "Kavri/Sprite"},
        {"Default-Diffuse", true, 1, "Kavri/Diffuse"},
    };
    return s_Materials;
}

const std::string& BuiltinShaderFault() { return BuiltinShaders().fault; }
