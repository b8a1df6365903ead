#pragma once
// The built-in resources' tables: the paths of the two built-in files, the engine's built-in
// shaders (read once from Runtime/Shaders/Builtin, with their local identifiers) and the built-in
// materials a game may name. Readers check names against them and writers point into the files;
// BuiltinResourceFiles.h writes the files themselves.
#include <cstdint>
#include <string>
#include <vector>

extern const char* const kBuiltinResourcesPathInPlayer; // "library/kavri default resources"
extern const char* const kBuiltinResourcesFile;         // "Resources/kavri default resources"
extern const char* const kBuiltinExtraPathInPlayer;     // "Resources/kavri_builtin_extra"

// The built-in primitive meshes a mesh filter or a mesh asset's "primitive" may name, in the order
// of the mesh kinds, with their path IDs in the built-in resources file.
constexpr int kBuiltinPrimitiveCount = 6;
extern const char* const kBuiltinPrimitiveNames[kBuiltinPrimitiveCount]; // "Cube", "Sphere", ...
extern const int64_t kBuiltinPrimitivePathIDs[kBuiltinPrimitiveCount];

struct BuiltinShaderFile
{
    std::string file;       // the file's name without ".shader" ("Unlit-Color")
    std::string objectName; // the stored object's name ("Unlit-Color.shader", "Sprites-Default.shader")
    std::string shaderName; // the name its text gives ("Kavri/Unlit Color")
    std::string text;
    int64_t localIdentifier; // in the built-in resources file
    // The shaders its text names (fallback, UsePass, dependencies), stored with it so that the
    // player finds them in the same file.
    std::vector<std::string> dependencyNames;
};

// The engine's built-in shaders, read once from Runtime/Shaders/Builtin (empty when unreadable).
const std::vector<BuiltinShaderFile>& BuiltinShaderFiles();
// The built-in shader of that shader name, or null.
const BuiltinShaderFile* FindBuiltinShaderByName(const std::string& shaderName);

struct BuiltinMaterial
{
    const char* name; // what a game's description calls it
    bool inExtraFile; // "Resources/kavri_builtin_extra", else the built-in resources file
    int64_t localIdentifier;
    const char* shaderName;
};
// The built-in materials a game may refer to by name ("Default-Diffuse", "Sprites-Default").
const std::vector<BuiltinMaterial>& BuiltinMaterials();
// The first built-in shader file that cannot be read or parsed, with why; empty when all are read.
const std::string& BuiltinShaderFault();
