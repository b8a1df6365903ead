#include "Runtime/ObjectModel/Classes/ShaderClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

IMPLEMENT_PLACEHOLDER_CLASS(Material)
namespace PlaceholderShaders
{
IMPLEMENT_PLACEHOLDER_CLASS(Shader)
IMPLEMENT_PLACEHOLDER_CLASS(ComputeShader)
IMPLEMENT_PLACEHOLDER_CLASS(ShaderVariantCollection)
IMPLEMENT_PLACEHOLDER_CLASS(ScriptMapper)
} // namespace PlaceholderShaders
IMPLEMENT_PLACEHOLDER_CLASS(CGProgram)
