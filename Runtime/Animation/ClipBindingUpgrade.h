#pragma once
// Generic bindings of clips stored before the clip kept them: derived from the value array of
// the compiled constant's curve data. The values come in groups, the first value's type naming
// the group: three position values, four rotation values or three scale values of one transform
// path become one transform binding (class 4, attribute 1, 2 or 3, the path's hash); any other
// value becomes a float binding on the Animator (class 95, the value's hash as attribute).
#include <vector>

struct ClipGenericBinding;
struct ClipMuscleConstant;

// Appends the derived bindings behind those in `bindings`. Nothing happens without a constant,
// curve data, a value array or values; a group cut short by the end of the array still counts
// as one binding.
void UpgradeGenericBindingsFromValueArray(const ClipMuscleConstant* constant,
                                          std::vector<ClipGenericBinding>& bindings);
