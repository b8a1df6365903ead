#pragma once
// Stand-ins for shaders, materials and compute shaders (the shaders-and-materials work replaces
// them). Each is the least that lets the class be registered and produced: its identity, a
// constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"

// The material of programs without the shaders library, which registers its own material (and
// the procedural material derived from it) under these IDs (CoreClassRegistrationHooks).
DECLARE_PLACEHOLDER_CLASS(Material, NamedObject, REGISTER_CLASS)
// The shader asset, compute shader and variant collection of programs without the shaders
// library, which registers its own classes under these IDs (CoreClassRegistrationHooks).
namespace PlaceholderShaders
{
DECLARE_PLACEHOLDER_CLASS(Shader, TextAsset, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(ComputeShader, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(ShaderVariantCollection, NamedObject, REGISTER_CLASS)
// The shader name manager of programs without the shaders library.
DECLARE_PLACEHOLDER_CLASS(ScriptMapper, GlobalGameManager, REGISTER_CLASS)
} // namespace PlaceholderShaders
DECLARE_PLACEHOLDER_CLASS(CGProgram, TextAsset, REGISTER_CLASS)
