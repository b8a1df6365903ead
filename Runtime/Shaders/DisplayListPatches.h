#pragma once
// Values written into a display list while it is recorded, with patches that refresh them at
// replay. A value found in the recording's own property sheet is replayed as recorded; one
// found in the global properties or the device's built-in values gets a patch that points at
// where it lives; one found nowhere (its default was written) gets a patch without a source.
// Literals make no patch.
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/GpuProgramPatchInfo.h"
#include "Runtime/Shaders/PropertySheet.h"

// Appends the patch a value found at `found` needs (none for the sheet's own or unnamed
// values); `offset` is where the value went, counted from the start of the recorded bytes.
void RecordPatch(std::vector<GpuProgramPatchInfo::Patch>& table, Tintral::FastPropertyName name,
                 ShaderPropertyFound found, const void* source, uint32_t offset);

// The same for a texture (binding or identifier) looked up with kTexDimAny: the patch also
// carries the fallback name of the sheet's unassigned entry of the name, so that the replay
// resolves exactly as the sheet's look-up does.
void RecordTextureSourcePatch(std::vector<GpuProgramPatchInfo::Patch>& table, Tintral::FastPropertyName name,
                              ShaderPropertyFound found, const Tintral::PropertySheet* properties, uint32_t offset);

// Writes the float at `destination` and notes its patch.
void RecordFloatPatch(const ShaderPropertyBoundFloat& value, float* destination, const uint8_t* start,
                      const Tintral::PropertySheet& properties, const Tintral::ShaderPassContext& context,
                      GpuProgramPatchInfo& patches);
// Writes four floats: a vector property as one vector patch, else each component as a float
// patch at consecutive destinations.
void RecordVectorPatch(const ShaderPropertyBoundVector& value, float* destination, const uint8_t* start,
                       const Tintral::PropertySheet& properties, const Tintral::ShaderPassContext& context,
                       GpuProgramPatchInfo& patches);
// Writes the texture's device binding and, when `scaleOffset` is given, its scale and offset.
// False when no texture of the dimension is bound to the name anywhere: the recording cannot
// be refreshed and must not be used.
bool RecordTexturePatch(Tintral::FastPropertyName name, TextureDimension dimension, TextureBinding* destination,
                        float* scaleOffset, const uint8_t* start, const Tintral::PropertySheet& properties,
                        const Tintral::ShaderPassContext& context, GpuProgramPatchInfo& patches);
