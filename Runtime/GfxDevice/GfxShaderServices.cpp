/*
 * One process-wide pointer leads to the shader layer's services. It starts at, and on null returns
 * to, a fallback object that inherits the do-nothing answers defined here, so callers get a usable
 * reference without a null test.
 */
#include "Runtime/GfxDevice/GfxShaderServices.h"
#include <atomic>

namespace
{
// The base class's answers, for a process without the shader layer.
class AbsentShaderLayer final : public GfxShaderServices
{
};

// Constant initialisation of both objects lets static initialisers elsewhere call the getter
// before any dynamic initialisation has run.
constinit AbsentShaderLayer s_AbsentShaderLayer;
// Read on the render thread too (variant deletion, property blocks).
constinit std::atomic<GfxShaderServices*> s_Registered{&s_AbsentShaderLayer};
} // namespace

void GfxShaderServices::DestroySubProgram(GfxDevice&, Tintral::SubProgram*) {}

bool GfxShaderServices::LookUpPatchValue(int, int32_t, const Tintral::ShaderPassContext&, void*) { return false; }

bool GfxShaderServices::LookUpPatchTexture(int32_t, int32_t, int, const Tintral::ShaderPassContext&, GfxTextureBinding&)
{
    return false;
}

size_t GfxShaderServices::GetCombinerStageSize() const { return 0; }

bool GfxShaderServices::ResolveCombinerStages(const void*, int, const Tintral::PropertySheet&, GfxTextureBinding*,
                                              float (*)[4], float (*)[4], int32_t*)
{
    // False would report a texture that was found nowhere; with no stage records, none can be
    // missing.
    return true;
}

void GfxShaderServices::GetPropertyBlockContents(const MaterialPropertyBlock&, GfxPropertyBlockContents&) {}

void GfxShaderServices::SetPropertyBlockContents(GfxDevice&, const GfxPropertyBlockContents&) {}

void GfxShaderServices::ReloadAllShaders() {}

GfxShaderServices& GetGfxShaderServices() { return *s_Registered.load(std::memory_order_acquire); }

void RegisterGfxShaderServices(GfxShaderServices* services)
{
    // The release store pairs with the acquire loads, so a thread that sees the new pointer also
    // sees the object behind it fully constructed.
    s_Registered.store(services != nullptr ? services : &s_AbsentShaderLayer, std::memory_order_release);
}

bool HasGfxShaderServices() { return s_Registered.load(std::memory_order_acquire) != &s_AbsentShaderLayer; }
