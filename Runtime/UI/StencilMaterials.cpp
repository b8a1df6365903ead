/*
 * Copies a mask's material twice and adjusts the stencil properties of the copies, handing back
 * their instance IDs rather than pointers. The numbers come from ComputeStencilValues, which works
 * from the source's reference alone; CreateStencilMaterials reads that reference, asks the source
 * which properties it has and writes the results into the copies. The source material is read but
 * not changed.
 */
#include "Runtime/UI/StencilMaterials.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
const int kRuntimeHelperHideFlags = 61;
const float kMaskStencilOpReplace = 2;
const float kMaskStencilOpZero = 1;
} // namespace

StencilValues ComputeStencilValues(float sourceStencil)
{
    // For s = 3 the bit is 1 << 3 = 8, the reference 8 | 3 = 11, the read masks 3 and 11, and the
    // write mask 8. Masking with 31 keeps the shift within an int's width, so 33 shifts by 1.
    const int v = int(sourceStencil);
    const int bit = int(1u << (unsigned(v) & 31u));
    StencilValues values;
    values.stencil = float(bit | v);
    values.readMaskOpen = sourceStencil;
    values.readMaskClose = float(bit | v);
    values.writeMask = float(bit);
    return values;
}

void CreateStencilMaterials(Kavri::Material* source, int& openingID, int& closingID)
{
    openingID = closingID = 0;
    if (source == nullptr)
        return;
    static const Tintral::FastPropertyName stencil("_Stencil");
    static const Tintral::FastPropertyName stencilOp("_StencilOp");
    static const Tintral::FastPropertyName colorMask("_ColorMask");
    static const Tintral::FastPropertyName readMask("_StencilReadMask");
    static const Tintral::FastPropertyName writeMask("_StencilWriteMask");

    // Without "_Stencil" the reference counts as 0 and the read and write masks stay as copied,
    // even where the source has them; "_StencilOp" is looked up independently.
    const bool hasStencil = source->HasProperty(stencil);
    const StencilValues values = ComputeStencilValues(hasStencil ? source->GetFloat(stencil) : 0.0f);
    const bool hasRead = hasStencil && source->HasProperty(readMask);
    const bool hasWrite = hasStencil && source->HasProperty(writeMask);
    const bool hasOp = source->HasProperty(stencilOp);

    Kavri::Material* opening = Kavri::Material::CreateMaterial(*source, kRuntimeHelperHideFlags);
    if (hasOp)
        opening->SetFloat(stencilOp, kMaskStencilOpReplace);
    if (hasRead)
        opening->SetFloat(readMask, values.readMaskOpen);
    if (hasWrite)
        opening->SetFloat(writeMask, values.writeMask);
    if (hasStencil)
        opening->SetFloat(stencil, values.stencil);

    Kavri::Material* closing = Kavri::Material::CreateMaterial(*source, kRuntimeHelperHideFlags);
    closing->SetFloat(stencilOp, kMaskStencilOpZero);
    closing->SetFloat(colorMask, 0);
    if (hasRead)
        closing->SetFloat(readMask, values.readMaskClose);
    if (hasWrite)
        closing->SetFloat(writeMask, values.writeMask);
    if (hasStencil)
        closing->SetFloat(stencil, values.stencil);

    openingID = opening->GetInstanceID();
    closingID = closing->GetInstanceID();
}
