/*
 * Connects the device layer to the shader layer through one registered object.
 * InitializeShaderLayer hands over the object's address; later calls arrive through the
 * GfxShaderServices interface and are passed on to shader-layer functions. The object holds no
 * data of its own: results go into storage the caller supplies. The patch look-ups read the pass
 * context they are given, while the combiner stages are resolved in the default one.
 */
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include <type_traits>
#include <cstring>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxShaderServices.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/Shaders/Language/CombinerStageValues.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/SubProgramList.h"

namespace
{
class ShaderDeviceServices final : public GfxShaderServices
{
public:
    // Devices let go of program variants through the shader layer, which frees them.
    void DestroySubProgram(GfxDevice& device, Tintral::SubProgram* subProgram) override
    {
        Tintral::DeleteSubProgramOnDevice(device, subProgram);
    }

    // A display-list patch without an address: the named value in the pass context's global
    // properties or the built-in values, at the call.
    bool LookUpPatchValue(int kind, int32_t name, const Tintral::ShaderPassContext& context, void* destination) override
    {
        // The kind decides how much is written: 4 bytes for a float or a handle, 16 for a vector
        // (4 floats), 64 for a matrix (16 floats). The destination must have that much room, but
        // memcpy lets it be unaligned.
        const Tintral::FastPropertyName property = Tintral::FastPropertyName::FromIndex(name);
        ShaderPropertyFound found = kPropertyNotFound;
        switch (kind)
        {
            case kGfxPatchFloat:
            {
                const float& value = Tintral::FindFloatPropertyValue(nullptr, context, property, &found);
                std::memcpy(destination, &value, sizeof(float));
                break;
            }
            case kGfxPatchVector:
            {
                const Vector4f& value = Tintral::FindVectorPropertyValue(nullptr, context, property, &found);
                std::memcpy(destination, value.GetPtr(), sizeof(float) * 4);
                break;
            }
            case kGfxPatchMatrix:
            {
                const Matrix4x4f& value = Tintral::FindMatrixPropertyValue(nullptr, context, property, &found);
                std::memcpy(destination, value.m_Data, sizeof(float) * 16);
                break;
            }
            case kGfxPatchHandle:
            {
                const uint32_t value = Tintral::FindComputeBufferPropertyValue(nullptr, context, property, &found);
                std::memcpy(destination, &value, sizeof(value));
                break;
            }
            default: return false;
        }
        // By now the destination has been written even when the name was not found, so only the
        // result tells a real value from a default. An unknown kind returns earlier and leaves the
        // destination untouched.
        return found != kPropertyNotFound && found != kPropertyUnnamed;
    }

    bool LookUpPatchTexture(int32_t name, int32_t fallback, int dimension, const Tintral::ShaderPassContext& context,
                            GfxTextureBinding& binding) override
    {
        return FindPatchTexture(name, fallback, dimension, context, binding);
    }

    size_t GetCombinerStageSize() const override
    {
        static_assert(std::is_trivially_copyable_v<RuntimeTextureStage>, "the threaded client copies stages as bytes");
        return sizeof(RuntimeTextureStage);
    }

    // The stages are the pass's runtime texture stages; resolved in the default pass context.
    bool ResolveCombinerStages(const void* stages, int count, const Tintral::PropertySheet& properties,
                               GfxTextureBinding* bindings, float (*scaleOffsets)[4], float (*colors)[4],
                               int32_t* patchNames) override
    {
        return ResolveCombinerStageValues(static_cast<const RuntimeTextureStage*>(stages), count, properties,
                                          GetDefaultPassContext(), bindings, scaleOffsets, colors, patchNames);
    }

    // The leading :: in the body selects the free function. Without it the name would resolve to
    // this method, which takes the same arguments, and the call would recurse without end.
    // SetPropertyBlockContents depends on it in the same way.
    void GetPropertyBlockContents(const MaterialPropertyBlock& block, GfxPropertyBlockContents& contents) override
    {
        ::GetPropertyBlockContents(block, contents);
    }

    void SetPropertyBlockContents(GfxDevice& device, const GfxPropertyBlockContents& contents) override
    {
        ::SetPropertyBlockContents(device, contents);
    }

    void ReloadAllShaders() override { Shader::ReloadAllShaders(); }
};

// constinit makes the build fail unless the object can be initialized at compile time, so its
// address can be registered even while other static objects are still being constructed.
constinit ShaderDeviceServices s_ShaderDeviceServices;
} // namespace

void InitializeShaderLayer() { RegisterGfxShaderServices(&s_ShaderDeviceServices); }
