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
// The tables the other readers and writers look up (the built-in shaders and materials, the
// files' paths) are BuiltinResourceTables.h.
#include <string>
#include "Tools/GameBuilder/BuiltinResourceTables.h"

// Writes both files into the data folder's "Resources" folder; false with a message.
bool WriteBuiltinResourceFiles(const std::string& dataFolder, std::string& error);
