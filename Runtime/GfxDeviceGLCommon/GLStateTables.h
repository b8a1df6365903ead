#pragma once
// The engine's render-state values (GfxDeviceTypes.h: CompareFunction, StencilOp, BlendMode,
// BlendOp) as the names the desktop and the ES driver take; both APIs number them alike. A value
// the table does not hold answers the caller's `otherwise`: each device picks what a state it
// cannot express turns into (the desktop device the table's first entry, the ES device the
// neutral state).
#include <cstdint>
#include <cstring>

struct GfxStencilState;

// kFuncNever .. kFuncAlways; kFuncDisabled answers `otherwise` too.
uint32_t GLCompareFunction(int function, uint32_t otherwise);
// kStencilOpKeep .. kStencilOpDecrWrap.
uint32_t GLStencilOperation(int operation, uint32_t otherwise);
// kBlendZero .. kBlendOneMinusSrcAlpha.
uint32_t GLBlendFactor(int factor, uint32_t otherwise);
// kBlendOpAdd .. kBlendOpMax (the logical and advanced operations have no GL name).
uint32_t GLBlendOperation(int operation, uint32_t otherwise);

// One face's stencil test as GL names: the compare function and the operations on a failed
// stencil test, a failed depth test and a pass.
struct GLStencilFace
{
    uint32_t func = 0, fail = 0, depthFail = 0, pass = 0;
};
struct GLStencilFaces
{
    GLStencilFace front, back;
};
// Both faces of the description, with the fall-backs of GLCompareFunction and GLStencilOperation.
GLStencilFaces GLStencilFacesOf(const GfxStencilState& state, uint32_t otherwiseFunction, uint32_t otherwiseOperation);

// Orders state descriptions by their bytes (descriptions are fully initialised, padding
// included), so that equal descriptions find the same device state object.
template<typename T> struct GLStateDescriptionLess
{
    bool operator()(const T& a, const T& b) const { return memcmp(&a, &b, sizeof(T)) < 0; }
};
