#include "Runtime/Shaders/DisplayListPatches.h"
#include <cstring>
#include "Runtime/Foundation/Math/Vector4.h"

namespace
{
uint32_t OffsetFrom(const uint8_t* start, const void* destination)
{
    return uint32_t(static_cast<const uint8_t*>(destination) - start);
}

}

void RecordPatch(std::vector<GpuProgramPatchInfo::Patch>& table, Tintral::FastPropertyName name,
                 ShaderPropertyFound found, const void* source, uint32_t offset)
{
    if (found == kPropertyFoundInSheet || found == kPropertyUnnamed)
        return; // the recording's own values: replayed as recorded
    table.push_back(GpuProgramPatchInfo::Patch{name, found == kPropertyNotFound ? nullptr : source, offset, 0});
}

void RecordFloatPatch(const ShaderPropertyBoundFloat& value, float* destination, const uint8_t* start,
                      const ShaderPropertySource& properties, GpuProgramPatchInfo& patches)
{
    if (value.name == -1)
    {
        *destination = value.value;
        return;
    }
    ShaderPropertyFound found;
    const float* source = properties.FindFloat(Tintral::FastPropertyName::FromIndex(value.name), found);
    *destination = *source;
    RecordPatch(patches.floats, Tintral::FastPropertyName::FromIndex(value.name), found, source,
                OffsetFrom(start, destination));
}

void RecordVectorPatch(const ShaderPropertyBoundVector& value, float* destination, const uint8_t* start,
                       const ShaderPropertySource& properties, GpuProgramPatchInfo& patches)
{
    if (value.vectorName == -1)
    {
        const ShaderPropertyBoundFloat* components[4] = {&value.x, &value.y, &value.z, &value.w};
        for (int i = 0; i < 4; ++i)
            RecordFloatPatch(*components[i], destination + i, start, properties, patches);
        return;
    }
    ShaderPropertyFound found;
    const Vector4f* source = properties.FindVector(Tintral::FastPropertyName::FromIndex(value.vectorName), found);
    std::memcpy(destination, source->GetPtr(), sizeof(float) * 4);
    RecordPatch(patches.vectors, Tintral::FastPropertyName::FromIndex(value.vectorName), found, source,
                OffsetFrom(start, destination));
}

bool RecordTexturePatch(Tintral::FastPropertyName name, TextureDimension dimension, TextureBinding* destination,
                        float* scaleOffset, const uint8_t* start, const ShaderPropertySource& properties,
                        GpuProgramPatchInfo& patches)
{
    TextureBinding binding;
    ShaderPropertyFound found = kPropertyNotFound;
    const bool bound = properties.FindTexture(name, binding, found) &&
                       (dimension == kTexDimAny || binding.dimension == int32_t(dimension));
    if (!bound)
        return false;
    std::memcpy(destination, &binding, sizeof(binding));
    if (scaleOffset)
    {
        const Vector4f st = properties.GetTextureScaleOffset(name);
        std::memcpy(scaleOffset, st.GetPtr(), sizeof(float) * 4);
    }
    if (found != kPropertyFoundInSheet)
        patches.textures.push_back(
            GpuProgramPatchInfo::Patch{name, nullptr, OffsetFrom(start, destination), int32_t(dimension)});
    return true;
}
