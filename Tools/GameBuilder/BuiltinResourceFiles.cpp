#include "Tools/GameBuilder/BuiltinResourceFiles.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <variant>
#include "Runtime/Meshes/PrimitiveMeshes.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Shaders/Language/ParsedShader.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderBuildTarget.h"
#include "Runtime/Shaders/Language/ShaderErrors.h"
#include "Runtime/Shaders/Language/ShaderSourceFile.h"
#include "Tools/GameBuilder/BuiltinGUISkin.h"
#include "Tools/GameBuilder/MaterialAssets.h"
#include "Tools/GameBuilder/MeshAssets.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourceWriter.h"
#include "Tools/GameBuilder/ShaderAssets.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace fs = std::filesystem;

const char* const kBuiltinResourcesPathInPlayer = "library/kavri default resources";
const char* const kBuiltinResourcesFile = "Resources/kavri default resources";
const char* const kBuiltinExtraPathInPlayer = "Resources/kavri_builtin_extra";

namespace
{
// The stored format the player reads natively.
constexpr int kBuiltinFileVersion = 14;

// The built-in shaders the built-in resource table names keep its names and identifiers; the
// others get identifiers of their own from 20001 on, in the order of this table, then any file
// the table does not know from 20100 on.
struct KnownBuiltinShader
{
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
};

// The primitive meshes by their built-in names and identifiers.
struct BuiltinMeshRow
{
    const char* name;
    int64_t localIdentifier;
};
const BuiltinMeshRow kBuiltinMeshes[] = {
    {"Sphere.fbx", 10200},    {"Cube.fbx", 10202},         {"Cylinder.fbx", 10203},   {"Plane.fbx", 10204},
    {"Capsule.fbx", 10205},   {"New-Cylinder.fbx", 10206}, {"New-Sphere.fbx", 10207}, {"New-Capsule.fbx", 10208},
    {"New-Plane.fbx", 10209}, {"Quad.fbx", 10210},
};

// The default cookie of spot lights without one of their own: a disc of light, full inside 3/4
// of its radius and fading to nothing at its rim; the texels of the outer rows and columns are
// dark, so that the clamped lookups beyond the cone stay dark.
const char* const kSpotCookieName = "Soft.psd";
constexpr int64_t kSpotCookieID = 10001;
constexpr int kSpotCookieSize = 64;

TextureAssetDescription MakeSpotCookie()
{
    TextureAssetDescription cookie;
    cookie.format = 1; // Alpha8: lights read the cookie's alpha
    cookie.wrapMode = 1;
    cookie.width = cookie.height = kSpotCookieSize;
    cookie.pixels.resize(size_t(kSpotCookieSize * kSpotCookieSize));
    const float centre = 0.5f * float(kSpotCookieSize);
    const float rim = centre - 1.0f; // the disc's radius in texels: the outer texels lie beyond it
    for (int y = 0; y < kSpotCookieSize; ++y)
        for (int x = 0; x < kSpotCookieSize; ++x)
        {
            const float dx = float(x) + 0.5f - centre, dy = float(y) + 0.5f - centre;
            const float r = std::sqrt(dx * dx + dy * dy) / rim;
            const float light = std::clamp((1.0f - r) * 4.0f, 0.0f, 1.0f);
            cookie.pixels[size_t(y * kSpotCookieSize + x)] = uint8_t(std::lround(light * 255.0f));
        }
    return cookie;
}

const char* const kSpritesDefaultMaterial = "Sprites-Default.mat";
constexpr int64_t kSpritesDefaultMaterialID = 10754;

bool SaveBuiltinFile(const SerializedFileWriter& writer, const fs::path& path, std::string& error)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!writer.Write(bytes, kBuiltinFileVersion, kLittleEndian))
    {
        error = "cannot encode '" + path.string() + "'";
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file)
    {
        error = "cannot write '" + path.string() + "'";
        return false;
    }
    return true;
}

struct BuiltinShaderSet
{
    std::vector<BuiltinShaderFile> files;
    std::string fault; // the first file that cannot be read or parsed, with why
};

BuiltinShaderSet ReadBuiltinShaderFiles()
{
    BuiltinShaderSet set;
    std::vector<BuiltinShaderFile>& shaders = set.files;
    std::error_code failure;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(KAVRI_BUILTIN_SHADERS_DIR, failure))
        if (entry.path().extension() == ".shader")
            files.push_back(entry.path());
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
            if (set.fault.empty())
                set.fault = "built-in shader '" + path.string() + "' does not parse" +
                            (errors.Records().empty() ? std::string() : ": " + errors.Records().front().message);
            continue;
        }
        shader.shaderName = parsed->name;
        if (!parsed->fallbackOff && !parsed->fallback.empty())
            shader.dependencyNames.push_back(parsed->fallback);
        for (const ParsedSubShader& subShader : parsed->subShaders)
            for (const ParsedPass& pass : subShader.passes)
                if (const auto* usePass = std::get_if<ParsedUsePass>(&pass))
                    shader.dependencyNames.push_back(usePass->reference.substr(0, usePass->reference.rfind('/')));
        for (const auto& [key, name] : parsed->dependencies)
            shader.dependencyNames.push_back(name);
        const auto known = std::find_if(std::begin(kKnownBuiltinShaders), std::end(kKnownBuiltinShaders),
                                        [&](const KnownBuiltinShader& row) { return shader.file == row.file; });
        shader.objectName = known != std::end(kKnownBuiltinShaders) ? known->objectName : shader.file + ".shader";
        shader.localIdentifier = known != std::end(kKnownBuiltinShaders) ? known->localIdentifier : nextUnknown++;
        shaders.push_back(shader);
    }
    return set;
}

const BuiltinShaderSet& BuiltinShaders()
{
    static const BuiltinShaderSet s_Set = ReadBuiltinShaderFiles();
    return s_Set;
}

// A built-in shader as a text asset with its dependencies (shaders of the same file) and baked,
// so that the player resolves its fallbacks and passes within the built-in resources.
void AddBuiltinShader(SerializedFileWriter& file, const BuiltinShaderFile& shader)
{
    std::vector<int64_t> dependencies;
    for (const std::string& name : shader.dependencyNames)
        if (const BuiltinShaderFile* found = FindBuiltinShaderByName(name))
            dependencies.push_back(found->localIdentifier);
    ObjectDataBuilder out("Shader");
    WriteTextAssetFields(shader.objectName, shader.text, shader.objectName, out);
    out.Array("vector", "m_Dependencies", dependencies.size(), [&](size_t i) {
        out.PPtr("Shader", "data", 0, i == ObjectDataBuilder::kDescribeElement ? 0 : dependencies[i]);
    });
    out.Bool("m_ShaderIsBaked", true);
    out.Align();
    AddBuiltObject(file, shader.localIdentifier, ClassID(Shader), out, ClassID(Shader));
}

// A material of a built-in shader with the shader's defaults (the player fills them in).
void AddBuiltinMaterial(SerializedFileWriter& file, const char* name, int32_t shaderFile, const char* shaderName,
                        int64_t pathID)
{
    MaterialObjectFields fields;
    fields.name = name;
    const BuiltinShaderFile* shader = FindBuiltinShaderByName(shaderName);
    fields.shaderFile = shaderFile;
    fields.shaderPathID = shader != nullptr ? shader->localIdentifier : 0;
    ObjectDataBuilder out("Material", 5);
    WriteMaterialFields(fields, out);
    AddBuiltObject(file, pathID, ClassID(Material), out, ClassID(Material));
}
} // namespace

const std::vector<BuiltinShaderFile>& BuiltinShaderFiles() { return BuiltinShaders().files; }

const BuiltinShaderFile* FindBuiltinShaderByName(const std::string& shaderName)
{
    for (const BuiltinShaderFile& shader : BuiltinShaderFiles())
        if (shader.shaderName == shaderName)
            return &shader;
    return nullptr;
}

const std::vector<BuiltinMaterial>& BuiltinMaterials()
{
    static const std::vector<BuiltinMaterial> s_Materials = {
        {"Sprites-Default", false, kSpritesDefaultMaterialID, "Kavri/Sprite"},
        {"Default-Diffuse", true, 1, "Kavri/Diffuse"},
    };
    return s_Materials;
}

bool WriteBuiltinResourceFiles(const std::string& dataFolder, std::string& error)
{
    const fs::path folder = fs::path(dataFolder) / "Resources";
    std::error_code failure;
    fs::create_directories(folder, failure);
    if (failure)
    {
        error = "cannot create '" + folder.string() + "': " + failure.message();
        return false;
    }

    if (!BuiltinShaders().fault.empty())
    {
        error = BuiltinShaders().fault;
        return false;
    }
    SerializedFileWriter resources;
    for (const BuiltinShaderFile& shader : BuiltinShaderFiles())
        AddBuiltinShader(resources, shader);
    for (const BuiltinMeshRow& row : kBuiltinMeshes)
    {
        MeshDescription mesh;
        mesh.path = row.name;
        const int shape = FindPrimitiveMeshShape(row.name);
        if (shape < 0)
            continue;
        mesh.primitive = row.name;
        if (!WriteMeshObject(mesh, row.localIdentifier, resources))
            break;
    }
    WriteTexture2DObject(MakeSpotCookie(), kSpotCookieName, kSpotCookieID, resources);
    for (const BuiltinMaterial& material : BuiltinMaterials())
        if (!material.inExtraFile)
            AddBuiltinMaterial(resources, kSpritesDefaultMaterial, 0, material.shaderName, material.localIdentifier);
    AddBuiltinGUISkin(resources);
    if (!SaveBuiltinFile(resources, folder / "kavri default resources", error))
        return false;

    SerializedFileWriter extra;
    const int32_t builtinFile = extra.AddExternal(kBuiltinResourcesPathInPlayer);
    for (const BuiltinMaterial& material : BuiltinMaterials())
        if (material.inExtraFile)
            AddBuiltinMaterial(extra, material.name, builtinFile, material.shaderName, material.localIdentifier);
    return SaveBuiltinFile(extra, folder / "kavri_builtin_extra", error);
}
