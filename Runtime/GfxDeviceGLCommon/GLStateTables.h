#pragma once
// The engine's render-state values (GfxDeviceTypes.h: CompareFunction, StencilOp, BlendMode,
// BlendOp) as the names the desktop and the ES driver take; both APIs number them alike. A value
// the table does not hold answers the caller's `otherwise`: each device picks what a state it
// cannot express turns into (the desktop device the table's first entry, the ES device the
// neutral state).
#include <cstdint>
#include <cstring>

// kFuncNever .. kFuncAlways; kFuncDisabled answers `otherwise` too.
uint32_t GLCompareFunction(int function, uint32_t otherwise);
// kStencilOpKeep .. kStencilOpDecrWrap.
uint32_t GLStencilOperation(int operation, uint32_t otherwise);
// kBlendZero .. kBlendOneMinusSrcAlpha.
uint32_t GLBlendFactor(int factor, uint32_t otherwise);
// kBlendOpAdd .. kBlendOpMax (the logical and advanced operations have no GL name).
uint32_t GLBlendOperation(int operation, uint32_t otherwise);

// Orders state descriptions by their bytes (descriptions are fully initialised, padding
// included), so that equal descriptions find the same device state object.
template<typename T> struct GLStateDescriptionLess
{
    bool operator()(const T& a, const T& b) const { return memcmp(&a, &b, sizeof(T)) < 0; }
};
