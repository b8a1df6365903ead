#pragma once
// The small tests the checks of compiled constants share (ControllerConstantIsValid,
// AvatarConstantIsValid): storage behind a non-empty array, and indices that are -1 or inside.
#include <cstdint>
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"

// Storage present for a non-empty array.
template<class T> bool HasStorage(const BlobArray<T>& array) { return array.count == 0 || !array.data.IsNull(); }

inline bool IsIndexOrNone(int32_t index, uint32_t count)
{
    return index == -1 || (index >= 0 && uint32_t(index) < count);
}
