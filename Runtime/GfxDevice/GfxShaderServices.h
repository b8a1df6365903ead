#pragma once
// What the device layer asks of the shader layer above it: deleting a program variant, the
// values a display list looks up by name at each call, the combiner stages and material property
// blocks the threaded device copies into its command stream, and reloading every shader after a
// device reset.
//
// The shader layer derives from GfxShaderServices and registers its object at its start-up
// (InitializeShaderLayer); the first program variant list made before that registers the
// variant deletion alone, so that devices can let go of variants. Until then, and in programs
// without the shader layer (the device tests, most tools), GetGfxShaderServices answers with the
// base class itself, whose answers are those of an absent shader layer; each function notes its
// own. Tests may register a subclass of their own.
//
// Threads: an object is registered on the main thread before the render thread asks, or in
// tests while no render thread runs; the render thread reads the registration safely afterwards.
// Each function says on which thread the device layer calls it.
#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class MaterialPropertyBlock;
namespace Tintral
{
class PropertySheet;
class ShaderPassContext;
class SubProgram;
}

// The contents of a material property block as the threaded device copies them into its
// command stream (10035: word property count, word value count, then one data block holding the
// records of kGfxPropertyRecordSize bytes each and then the values they index).
constexpr size_t kGfxPropertyRecordSize = 16;
struct GfxPropertyBlockContents
{
    const void* properties = nullptr;
    uint32_t propertyCount = 0;
    const float* values = nullptr;
    uint32_t valueCount = 0;
};

class GfxShaderServices
{
public:
    constexpr GfxShaderServices() = default;

    // --- Program variants (the thread that owns the device: the render thread under a threaded
    // device, which receives it as a command) ---

    // Releases a program variant's device program and deletes the variant. Without the shader
    // layer nothing (no variant can exist).
    virtual void DestroySubProgram(GfxDevice& device, Tintral::SubProgram* subProgram);

    // --- Display-list patches (the thread that calls the list, the main thread; never the
    // render thread, which replays the values the call wrote) ---

    // The current value of a named property for a display-list patch without an address
    // (GfxPatchKind: float, vector, matrix or handle), looked up in the pass context's global
    // properties and the built-in values; false when the name is found nowhere. Without the
    // shader layer false: such patches take the kind's default.
    virtual bool LookUpPatchValue(int kind, int32_t name, const Tintral::ShaderPassContext& context, void* destination);
    // The texture bound to a name now, for a display-list texture patch (the fallback name of the
    // recording sheet's unassigned entry when it is not -1, then the pass context's global
    // properties, the built-in values, else the default texture of the dimension); false when
    // the name is bound nowhere. Without the shader layer false and the binding untouched: such
    // patches bind no texture.
    virtual bool LookUpPatchTexture(int32_t name, int32_t fallback, int dimension,
                                    const Tintral::ShaderPassContext& context, GfxTextureBinding& binding);

    // --- What the threaded client copies into its stream ---

    // The bytes of one stage record given to CreateTextureCombiners: the threaded client keeps a
    // copy of the records, since the pass that owns them may go before the render thread reads
    // them. Without the shader layer 0 (no stage records exist).
    virtual size_t GetCombinerStageSize() const;

    // The values of a combiner set-up, resolved by the threaded client on the main thread so that
    // no property sheet reaches the render thread: for each of `count` stage records (as given to
    // CreateTextureCombiners) its texture binding, texture scale-offset and constant colour, from
    // the sheet, the default pass context's global properties and the calling device's built-in
    // textures. With `patchNames` (recording) each stage gets the texture name a display list
    // looks up at every call, or -1; false when a stage's texture is found nowhere. The caller
    // fills every stage with no texture, a unit scale-offset, a zero colour and -1 first; without
    // the shader layer true and those values untouched.
    virtual bool ResolveCombinerStages(const void* stages, int count, const Tintral::PropertySheet& properties,
                                       GfxTextureBinding* bindings, float (*scaleOffsets)[4], float (*colors)[4],
                                       int32_t* patchNames);
    // A material property block's contents, on the main thread when the client copies a block
    // into its stream, so that a recorded list keeps it and the caller need not wait for the
    // render thread. Without the shader layer (no block can exist) the contents stay empty.
    virtual void GetPropertyBlockContents(const MaterialPropertyBlock& block, GfxPropertyBlockContents& contents);
    // A device's SetMaterialProperties with a block over such contents (read in place, never
    // grown), on the render thread when the worker performs the copied command. Without the
    // shader layer nothing is set.
    virtual void SetPropertyBlockContents(GfxDevice& device, const GfxPropertyBlockContents& contents);

    // --- Device reset (main thread, ApplyDeviceResetFlags; a threaded client owns the device
    // meanwhile) ---

    // Reloads every shader's device programs. Without the shader layer nothing.
    virtual void ReloadAllShaders();

protected:
    // Never deleted through this type: a registered object lives until the process ends.
    ~GfxShaderServices() = default;
    GfxShaderServices(const GfxShaderServices&) = default;
    GfxShaderServices& operator=(const GfxShaderServices&) = default;
};

// The registered services, or the base class's answers when none are registered.
GfxShaderServices& GetGfxShaderServices();
// Registers the services (null: back to the base class's answers); the object must outlive its
// registration.
void RegisterGfxShaderServices(GfxShaderServices* services);
// Whether an object other than the base class's answers is registered.
bool HasGfxShaderServices();
