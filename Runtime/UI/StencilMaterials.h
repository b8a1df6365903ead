#pragma once
// The stencil values of a mask's two materials, made from the mask's own material: the opening
// material writes the mask's bit into the stencil, the closing one clears it again without
// colour. With s the source's "_Stencil" and v = s truncated (low five bits shifted), the bit is
// 1 << v and the reference (1 << v) | v.
// Each value is applied only when the source has the properties it names (see the .cpp).
struct StencilValues
{
    float stencil;       // "_Stencil": the reference
    float readMaskOpen;  // "_StencilReadMask" of the opening material: s
    float readMaskClose; // "_StencilReadMask" of the closing material: the reference
    float writeMask;     // "_StencilWriteMask" of both: the bit
};

StencilValues ComputeStencilValues(float sourceStencil);

namespace Kavri
{
class Material;
}

// The two copies (hide flags 61); their instance IDs, 0 when `source` is null.
void CreateStencilMaterials(Kavri::Material* source, int& openingID, int& closingID);
