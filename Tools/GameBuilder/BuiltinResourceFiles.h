#pragma once
// The data folder's built-in resources, which every game gets:
//   "Resources/kavri default resources": the engine's built-in shaders (Runtime/Shaders/Builtin:
//   the error shader at local identifier 17, the sprite shader as "Sprites-Default.shader" at
//   10753, the others at 20001 and up), the sprite material "Sprites-Default.mat" (10754), the
//   default spot light cookie "Soft.psd" (10001: a soft disc in alpha) and the
//   primitive meshes under their built-in names and identifiers ("Cube.fbx" 10202,
//   "New-Sphere.fbx" 10207, ..., "Sphere.fbx" 10200, ...);
//   "Resources/kavri_builtin_extra": the default materials ("Default-Diffuse", of the built-in
//   diffuse shader).
// The player reaches the first under the path "library/kavri default resources" and the second
// under "Resources/kavri_builtin_extra"; the script mapper in "mainData" names every built-in
// shader (BuiltinShaderFiles) so that scripts find them by name.
#include <cstdint>
#include <string>
#include <vector>

class SerializedFileWriter;

extern const char* const kBuiltinResourcesPathInPlayer; // "library/kavri default resources"
extern const char* const kBuiltinResourcesFile;         // "Resources/kavri default resources"
extern const char* const kBuiltinExtraPathInPlayer;     // "Resources/kavri_builtin_extra"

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

// Writes both files into the data folder's "Resources" folder; false with a message.
bool WriteBuiltinResourceFiles(const std::string& dataFolder, std::string& error);
