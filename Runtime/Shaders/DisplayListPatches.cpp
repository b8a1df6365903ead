/*
 * Writes shader values into bytes being recorded and collects the patches that refresh them later.
 * The float, vector and texture recorders look a name up in the sheet and the pass context, copy
 * out what was found, and let the look-up's `found` result decide whether a patch is appended.
 * Nothing is kept here: the patch tables belong to the caller, and a patch finds its place again
 * by byte offset.
 */
#include "Runtime/Shaders/DisplayListPatches.h"
#include <cstring>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace
{
// `destination` must not lie before `start`: the result is unsigned, so a negative distance would
// wrap. A value written 48 bytes in gives 48.
uint32_t OffsetFrom(const uint8_t* start, const void* destination)
{
    return uint32_t(static_cast<const uint8_t*>(destination) - start);
}

}

// A value found nowhere keeps its name but gets a null source, since the address the look-up
// returned is then that of a default. The closing 0 is the dimension slot, which the texture
// patches fill.
void RecordPatch(std::vector<GpuProgramPatchInfo::Patch>& table, Tintral::FastPropertyName name,
                 ShaderPropertyFound found, const void* source, uint32_t offset)
{
    if (found == kPropertyFoundInSheet || found == kPropertyUnnamed)
        return; // the recording's own values: replayed as recorded
    table.push_back(GpuProgramPatchInfo::Patch{name, found == kPropertyNotFound ? nullptr : source, offset, 0});
}

namespace
{
// Gives -1 when there is no sheet or the sheet has no entry of that name.
int32_t SheetFallbackOf(const Tintral::PropertySheet* properties, Tintral::FastPropertyName name)
{
    const Tintral::TexEnv* own = properties != nullptr ? properties->GetTexEnv(name) : nullptr;
    return own != nullptr ? own->GetDefaultTextureName().index : -1;
}
} // namespace

// The source stays null even for a texture that was found: the patch carries name, dimension and
// fallback, from which the look-up can be repeated.
void RecordTextureSourcePatch(std::vector<GpuProgramPatchInfo::Patch>& table, Tintral::FastPropertyName name,
                              ShaderPropertyFound found, const Tintral::PropertySheet* properties, uint32_t offset)
{
    if (found == kPropertyFoundInSheet || found == kPropertyUnnamed)
        return;
    table.push_back(GpuProgramPatchInfo::Patch{name, nullptr, offset, kTexDimAny, SheetFallbackOf(properties, name)});
}

void RecordFloatPatch(const ShaderPropertyBoundFloat& value, float* destination, const uint8_t* start,
                      const Tintral::PropertySheet& properties, const Tintral::ShaderPassContext& context,
                      GpuProgramPatchInfo& patches)
{
    if (value.name == -1)
    {
        *destination = value.value;
        return;
    }
    ShaderPropertyFound found;
    // The address is kept rather than a copy of the float, because the patch may store this
    // pointer; the storage behind it has to last as long as the patch is used.
    const float* source = &Tintral::FindFloatPropertyValue(&properties, context,
                                                           Tintral::FastPropertyName::FromIndex(value.name), &found);
    *destination = *source;
    RecordPatch(patches.floats, Tintral::FastPropertyName::FromIndex(value.name), found, source,
                OffsetFrom(start, destination));
}

void RecordVectorPatch(const ShaderPropertyBoundVector& value, float* destination, const uint8_t* start,
                       const Tintral::PropertySheet& properties, const Tintral::ShaderPassContext& context,
                       GpuProgramPatchInfo& patches)
{
    if (value.vectorName == -1)
    {
        const ShaderPropertyBoundFloat* components[4] = {&value.x, &value.y, &value.z, &value.w};
        // With `destination` 48 bytes in, the components land at 48, 52, 56 and 60. Each decides
        // about its own patch, so a vector with only y named yields at most one, at 52.
        for (int i = 0; i < 4; ++i)
            RecordFloatPatch(*components[i], destination + i, start, properties, context, patches);
        return;
    }
    ShaderPropertyFound found;
    const Vector4f* source = &Tintral::FindVectorPropertyValue(
        &properties, context, Tintral::FastPropertyName::FromIndex(value.vectorName), &found);
    std::memcpy(destination, source->GetPtr(), sizeof(float) * 4);
    RecordPatch(patches.vectors, Tintral::FastPropertyName::FromIndex(value.vectorName), found, source,
                OffsetFrom(start, destination));
}

bool RecordTexturePatch(Tintral::FastPropertyName name, TextureDimension dimension, TextureBinding* destination,
                        float* scaleOffset, const uint8_t* start, const Tintral::PropertySheet& properties,
                        const Tintral::ShaderPassContext& context, GpuProgramPatchInfo& patches)
{
    const Tintral::FoundTexEnv texEnv = Tintral::FindTexEnvForProperty(&properties, context, name, dimension);
    const ShaderPropertyFound found = texEnv.found;
    // Refused before anything is written or appended, so a false return leaves the destination and
    // the patch table untouched. An unnamed texture fails here, whereas RecordPatch accepts an
    // unnamed value and merely adds no patch.
    if (found == kPropertyNotFound || found == kPropertyUnnamed)
        return false;
    TextureBinding binding;
    Vector4f st(1.0f, 1.0f, 0.0f, 0.0f);
    if (texEnv.builtin)
    {
        binding.texture = texEnv.builtin->texture;
        binding.SetDimension(texEnv.builtin->dimension);
        // Scale goes into x and y, offset into z and w, matching the neutral 1, 1, 0, 0 above.
        st = Vector4f(texEnv.builtin->scale[0], texEnv.builtin->scale[1], texEnv.builtin->offset[0],
                      texEnv.builtin->offset[1]);
    }
    else
    {
        texEnv.texEnv->PrepareBinding(binding);
        st = texEnv.texEnv->GetScaleOffsetVector();
    }
    std::memcpy(destination, &binding, sizeof(binding));
    if (scaleOffset)
        std::memcpy(scaleOffset, st.GetPtr(), sizeof(float) * 4);
    if (found != kPropertyFoundInSheet)
        patches.textures.push_back(GpuProgramPatchInfo::Patch{name, nullptr, OffsetFrom(start, destination),
                                                              int32_t(dimension), SheetFallbackOf(&properties, name)});
    return true;
}
