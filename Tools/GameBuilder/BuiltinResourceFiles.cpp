#include "Tools/GameBuilder/BuiltinResourceFiles.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <variant>
#include <vector>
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

namespace
{
// The stored format the player reads natively.
constexpr int kBuiltinFileVersion = 14;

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

bool EncodeBuiltinFile(const SerializedFileWriter& writer, const char* name, std::vector<uint8_t>& encoded,
                       std::string& error)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!writer.Write(bytes, kBuiltinFileVersion, kLittleEndian))
    {
        error = std::string("cannot encode '") + name + "'";
        return false;
    }
    encoded.assign(bytes.begin(), bytes.end());
    return true;
}

bool SaveBuiltinFile(const std::vector<uint8_t>& bytes, const fs::path& path, std::string& error)
{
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

namespace
{
const char* const kDefaultResourcesName = "kavri default resources";
const char* const kBuiltinExtraName = "kavri_builtin_extra";

// The two built-in resource files' bytes, the same for every game.
struct EncodedBuiltinFiles
{
    std::vector<uint8_t> resources, extra;
    std::string error; // non-empty when they could not be made
};

EncodedBuiltinFiles EncodeBuiltinResourceFiles()
{
    EncodedBuiltinFiles encoded;
    if (!BuiltinShaderFault().empty())
    {
        encoded.error = BuiltinShaderFault();
        return encoded;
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
    if (!EncodeBuiltinFile(resources, kDefaultResourcesName, encoded.resources, encoded.error))
        return encoded;

    SerializedFileWriter extra;
    const int32_t builtinFile = extra.AddExternal(kBuiltinResourcesPathInPlayer);
    for (const BuiltinMaterial& material : BuiltinMaterials())
        if (material.inExtraFile)
            AddBuiltinMaterial(extra, material.name, builtinFile, material.shaderName, material.localIdentifier);
    EncodeBuiltinFile(extra, kBuiltinExtraName, encoded.extra, encoded.error);
    return encoded;
}
} // namespace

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
    // Encoded once per process: a program writing several games (the builder's tests) encodes
    // the built-in shaders, meshes and materials once.
    static const EncodedBuiltinFiles s_Encoded = EncodeBuiltinResourceFiles();
    if (!s_Encoded.error.empty())
    {
        error = s_Encoded.error;
        return false;
    }
    return SaveBuiltinFile(s_Encoded.resources, folder / kDefaultResourcesName, error) &&
           SaveBuiltinFile(s_Encoded.extra, folder / kBuiltinExtraName, error);
}
