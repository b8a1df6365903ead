#include "Runtime/Meshes/SkinnedBonesAccess.h"

namespace
{
const SkinnedBonesAccess* s_SkinnedBonesAccess = nullptr;
} // namespace

void SetSkinnedBonesAccess(const SkinnedBonesAccess* access) { s_SkinnedBonesAccess = access; }

const SkinnedBonesAccess* GetSkinnedBonesAccess() { return s_SkinnedBonesAccess; }
