#pragma once
// Stand-in for the compiled shader program asset, which no library defines yet (the shader
// assets themselves are the shaders library's). The least that lets the class be registered and
// produced: its identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"

DECLARE_PLACEHOLDER_CLASS(CGProgram, TextAsset, REGISTER_CLASS)
