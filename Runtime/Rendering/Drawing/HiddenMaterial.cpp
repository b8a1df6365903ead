/*
 * Fills a cache slot owned by the caller. Once the slot holds a material the shader name is no
 * longer consulted, so each shader name needs its own slot.
 */
#include "Runtime/Rendering/Drawing/HiddenMaterial.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr int kHiddenMaterialFlags = 61;
}

Kavri::Material* GetHiddenMaterial(const char* shaderName, PPtr<Kavri::Material>& cache)
{
    if (Kavri::Material* material = cache)
        return material;
    Shader* shader = FindShaderByName(shaderName);
    if (shader == nullptr)
        return nullptr;
    Kavri::Material* material = Kavri::Material::CreateMaterial(*shader, kHiddenMaterialFlags);
    cache = material;
    return material;
}
