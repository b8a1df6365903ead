/*
 * Holds one process-wide pointer, null until set; it is stored without taking ownership.
 */
#include "Runtime/Meshes/SkinnedBonesAccess.h"

namespace
{
SkinnedBonesAccess* s_SkinnedBonesAccess = nullptr;
} // namespace

void SetSkinnedBonesAccess(SkinnedBonesAccess* access) { s_SkinnedBonesAccess = access; }

SkinnedBonesAccess* GetSkinnedBonesAccess() { return s_SkinnedBonesAccess; }
