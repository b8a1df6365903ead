/*
 * Both getters go through one helper and differ only in their names and in the static PPtr that
 * remembers the result.
 */
#include "Runtime/UI/DefaultCanvasMaterials.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
const int kDefaultMaterialHideFlags = 61;

Kavri::Material* DefaultMaterial(PPtr<Kavri::Material>& kept, const char* shaderName, const char* materialName)
{
    // The PPtr yields null before the first request and after the material's destruction, so both
    // cases fall through to creation. A missing shader leaves it unset, and the next call searches
    // again.
    if (Kavri::Material* material = kept)
        return material;
    Shader* shader = FindShaderByName(shaderName);
    if (shader == nullptr)
        return nullptr;
    Kavri::Material* material = Kavri::Material::CreateMaterial(*shader, kDefaultMaterialHideFlags);
    material->SetName(materialName);
    kept = material;
    return material;
}
} // namespace

Kavri::Material* GetDefaultCanvasMaterial()
{
    static PPtr<Kavri::Material> s_Material;
    return DefaultMaterial(s_Material, "UI/Default", "Default UI Material");
}

Kavri::Material* GetDefaultCanvasTextMaterial()
{
    static PPtr<Kavri::Material> s_Material;
    return DefaultMaterial(s_Material, "UI/Default Font", "Default Text Material");
}
