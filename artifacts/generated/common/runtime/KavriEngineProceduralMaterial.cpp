// KavriEngine.ProceduralMaterial and KavriEngine.ProceduralTexture: the bodies resolve the self,
// convert names and values, and forward to the procedural material or texture. Input values
// change under the materials' input lock inside the engine operations; names that no input has
// are not errors (getters answer false, 0, zeros, -1 or null, setters do nothing).
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Carries scripting calls to procedural materials and their textures, and builds the managed
// descriptions, arrays and wrappers that scripts get back. A call on an instance first resolves
// its self through one of the two Self helpers, then converts names to UTF-8 and forwards to the
// native object. Processor usage, the busy state and cancelling go to the shared SubstanceSystem
// instead, and each of those bodies copes with the system being absent. Property descriptions take
// the longest path: inputs are copied under the input lock, then written into managed objects
// field by field.
ProceduralMaterial& ProceduralSelf(MonoObject* self) { return ScriptingSelf<ProceduralMaterial>(self); }
ProceduralTexture& ProceduralTextureSelf(MonoObject* self) { return ScriptingSelf<ProceduralTexture>(self); }

// Finds a managed field by name and returns its address, the object's start plus the field's
// offset: an offset of 24 gives the byte 24 past the start. A class without such a field gives
// null, which both store helpers take as nothing to write.
void* ProceduralFieldSlot(MonoObject* object, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    return field != nullptr ? reinterpret_cast<char*>(object) + scripting_field_get_offset(field) : nullptr;
}

// Writes a managed reference through the collector's write barrier. A plain copy of the pointer
// would leave a generational collector unaware that this object now refers to the value, so
// strings and arrays must be stored here and not through StoreProceduralValue.
void StoreProceduralReference(MonoObject* object, const char* name, void* value)
{
    if (void* slot = ProceduralFieldSlot(object, name))
    {
        // The barrier entry is cast to its real signature before the call, so this typedef must
        // match Mono's function: the slot first, then the value.
        typedef void (*StoreFunction)(void* slot, void* value);
        reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
    }
}

// Copies sizeof(T) bytes into the field, so T must be as wide as the managed field; the callers
// name T explicitly for that reason. There is no write barrier, which limits it to plain values.
template<class T> void StoreProceduralValue(MonoObject* object, const char* name, T value)
{
    if (void* slot = ProceduralFieldSlot(object, name))
        std::memcpy(slot, &value, sizeof(T));
}

// Builds one managed description from a native input. The quoted names must match the fields of
// the managed class exactly, because a name that is not found leaves its field at the default with
// no error.
MonoObject* DescribeInput(MonoClass* klass, const SubstanceInput& input)
{
    MonoObject* description = scripting_object_new(klass);
    StoreProceduralReference(description, "name", scripting_string_new(input.name.c_str()));
    StoreProceduralReference(description, "label", scripting_string_new(input.label.c_str()));
    StoreProceduralReference(description, "group", scripting_string_new(input.group.c_str()));
    StoreProceduralValue<int32_t>(description, "type", input.type);
    // Derived from the clamp bit alone: flags with kInputClamped set give true, whatever other
    // bits are present. Minimum, maximum and step are copied either way, so a reader has to test
    // hasRange before relying on them.
    StoreProceduralValue<bool>(description, "hasRange", (input.flags & kInputClamped) != 0);
    StoreProceduralValue<float>(description, "minimum", input.minimum);
    StoreProceduralValue<float>(description, "maximum", input.maximum);
    StoreProceduralValue<float>(description, "step", input.step);
    // Just the texts of the enum items are passed on, in their stored order, so a position in
    // enumOptions is a position in enumValues.
    std::vector<KavriStr> options;
    for (const SubstanceEnumItem& item : input.enumValues)
        options.push_back(item.text);
    StoreProceduralReference(description, "enumOptions", StringVectorToManagedArray(options));
    StoreProceduralReference(description, "componentLabels", StringVectorToManagedArray(input.componentLabels));
    return description;
}

// --- ProceduralMaterial ---
MonoArray* ProceduralMaterial_CUSTOM_GetProceduralPropertyDescriptions(MonoObject* self)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // A missing manager and a class that was not found both end as a null klass, and the caller
    // then gets null rather than an empty array.
    const ScriptingManager* manager = GetScriptingManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().proceduralPropertyDescription : nullptr;
    if (klass == nullptr)
        return nullptr;
    // The inputs are copied while the lock is held and described after it is released. Creating
    // managed objects can start a collection, which should not happen under the input lock, and
    // the copy cannot change while the loop walks it.
    std::vector<SubstanceInput> inputs;
    {
        EngineMutex::AutoLock lock(ProceduralMaterial::InputLock());
        inputs = material.Inputs();
    }
    // Sized from the copy, so the array and the loop agree even if the material's inputs change
    // meanwhile. No inputs give an array of length 0.
    MonoArray* array = scripting_array_new(klass, inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
        scripting_array_set_ref(array, i, DescribeInput(klass, inputs[i]));
    return array;
}

bool ProceduralMaterial_CUSTOM_HasProceduralProperty(MonoObject* self, ICallString name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // The UTF-8 text is a temporary that lives until the end of this statement, so its c_str() is
    // valid during the call but must not be kept. The other calls that take a name rely on the
    // same lifetime.
    return material.HasProceduralProperty(name.AsUTF8().c_str());
}
bool ProceduralMaterial_CUSTOM_GetProceduralBoolean(MonoObject* self, ICallString name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    return material.GetProceduralBoolean(name.AsUTF8().c_str());
}
void ProceduralMaterial_CUSTOM_SetProceduralBoolean(MonoObject* self, ICallString name, bool value)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    material.SetProceduralBoolean(name.AsUTF8().c_str(), value);
}
float ProceduralMaterial_CUSTOM_GetProceduralFloat(MonoObject* self, ICallString name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    return material.GetProceduralFloat(name.AsUTF8().c_str());
}
void ProceduralMaterial_CUSTOM_SetProceduralFloat(MonoObject* self, ICallString name, float value)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    material.SetProceduralFloat(name.AsUTF8().c_str(), value);
}
Vector4f ProceduralMaterial_CUSTOM_GetProceduralVector(MonoObject* self, ICallString name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // Left uninitialised, so the result depends on GetProceduralVector filling all four floats,
    // including for a name that no input has.
    float value[4];
    material.GetProceduralVector(name.AsUTF8().c_str(), value);
    return Vector4f(value[0], value[1], value[2], value[3]);
}
void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralVector(MonoObject* self, ICallString name,
                                                                 const Vector4f& vector)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // The order x, y, z, w is the one the getter reads back, and the colour calls use the same
    // four slots as r, g, b, a.
    const float value[4] = {vector.x, vector.y, vector.z, vector.w};
    material.SetProceduralVector(name.AsUTF8().c_str(), value);
}
// Colours have no storage of their own: this reads the vector input and takes its floats as r, g,
// b, a. An input holding (1, 0.5, 0, 1) reads as red 1, green 0.5, blue 0 and alpha 1, with no
// colour conversion here.
ColorRGBAf ProceduralMaterial_CUSTOM_GetProceduralColor(MonoObject* self, ICallString name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    float value[4];
    material.GetProceduralVector(name.AsUTF8().c_str(), value);
    return ColorRGBAf(value[0], value[1], value[2], value[3]);
}
void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralColor(MonoObject* self, ICallString name,
                                                                const ColorRGBAf& color)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    const float value[4] = {color.r, color.g, color.b, color.a};
    material.SetProceduralVector(name.AsUTF8().c_str(), value);
}
int ProceduralMaterial_CUSTOM_GetProceduralEnum(MonoObject* self, ICallString name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    return material.GetProceduralEnum(name.AsUTF8().c_str());
}
void ProceduralMaterial_CUSTOM_SetProceduralEnum(MonoObject* self, ICallString name, int index)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    material.SetProceduralEnum(name.AsUTF8().c_str(), index);
}
MonoObject* ProceduralMaterial_CUSTOM_GetProceduralTexture(MonoObject* self, ICallString name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    return Scripting::ScriptingWrapperFor(material.GetProceduralTexture(name.AsUTF8().c_str()));
}
void ProceduralMaterial_CUSTOM_SetProceduralTexture(MonoObject* self, ICallString name, MonoObject* texture)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // A texture argument that does not resolve becomes a null pointer and is still forwarded; its
    // meaning is left to SetProceduralTexture.
    Texture2D* native = ScriptingObjectArgument<Texture2D>(texture);
    material.SetProceduralTexture(name.AsUTF8().c_str(), native);
}
bool ProceduralMaterial_CUSTOM_IsProceduralPropertyCached(MonoObject* self, ICallString name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    return material.IsProceduralPropertyCached(name.AsUTF8().c_str());
}
void ProceduralMaterial_CUSTOM_CacheProceduralProperty(MonoObject* self, ICallString name, bool value)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    material.CacheProceduralProperty(name.AsUTF8().c_str(), value);
}
void ProceduralMaterial_CUSTOM_ClearCache(MonoObject* self) { ProceduralSelf(self).ClearCache(); }
// Reads the budget level, while the setter goes through SetCacheSize; neither body converts
// between the two.
int ProceduralMaterial_Get_Custom_PropCacheSize(MonoObject* self) { return ProceduralSelf(self).GetBudgetLevel(); }
void ProceduralMaterial_Set_Custom_PropCacheSize(MonoObject* self, int size)
{
    ProceduralSelf(self).SetCacheSize(size);
}
int ProceduralMaterial_Get_Custom_PropAnimationUpdateRate(MonoObject* self)
{
    return ProceduralSelf(self).GetAnimationUpdateRate();
}
void ProceduralMaterial_Set_Custom_PropAnimationUpdateRate(MonoObject* self, int rate)
{
    ProceduralSelf(self).SetAnimationUpdateRate(rate);
}
void ProceduralMaterial_CUSTOM_RebuildTextures(MonoObject* self) { ProceduralSelf(self).RebuildTextures(); }
bool ProceduralMaterial_CUSTOM_RebuildTexturesImmediately(MonoObject* self)
{
    return ProceduralSelf(self).RebuildTexturesImmediately();
}
bool ProceduralMaterial_Get_Custom_PropIsProcessing(MonoObject* self)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // The busy state belongs to the system and not to the material, so without a system no
    // material is processing.
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && system->IsMaterialBusy(&material);
}
// Takes no self: the cancel goes to the shared system and is not limited to one material.
void ProceduralMaterial_CUSTOM_StopRebuilds()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->CancelQueued();
}
bool ProceduralMaterial_Get_Custom_PropIsCachedDataAvailable(MonoObject* self)
{
    return ProceduralSelf(self).IsCachedDataAvailable();
}
bool ProceduralMaterial_Get_Custom_PropIsLoadTimeGenerated(MonoObject* self)
{
    return ProceduralSelf(self).IsLoadTimeGenerated();
}
void ProceduralMaterial_Set_Custom_PropIsLoadTimeGenerated(MonoObject* self, bool generated)
{
    ProceduralSelf(self).SetLoadTimeGenerated(generated);
}
int ProceduralMaterial_Get_Custom_PropLoadingBehavior(MonoObject* self)
{
    return ProceduralSelf(self).GetLoadingBehavior();
}
bool ProceduralMaterial_Get_Custom_PropIsSupported() { return true; }
// Shared by all materials. Without a system this reads 0 and the setter drops its value, so a
// usage set at that point is not remembered for later.
int ProceduralMaterial_Get_Custom_PropSubstanceProcessorUsage()
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr ? system->GetProcessorUsage() : 0;
}
void ProceduralMaterial_Set_Custom_PropSubstanceProcessorUsage(int usage)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetProcessorUsage(usage);
}
MonoString* ProceduralMaterial_Get_Custom_PropPreset(MonoObject* self)
{
    return scripting_string_new(ProceduralSelf(self).GetPreset().c_str());
}
void ProceduralMaterial_Set_Custom_PropPreset(MonoObject* self, ICallString text)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    material.SetPreset(text.AsUTF8());
}
MonoArray* ProceduralMaterial_CUSTOM_GetGeneratedTextures(MonoObject* self)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    // The array's element class is the base Texture, looked up by name on each call. If it is not
    // found the answer is null, before anything is allocated.
    MonoClass* texture = MonoManager::FindClassByName("KavriEngine.dll", "KavriEngine", "Texture");
    if (texture == nullptr)
        return nullptr;
    const std::vector<ProceduralTexture*>& textures = material.GeneratedTextures();
    // A vector of ProceduralTexture pointers cannot be passed as an array of Object pointers, so
    // each pointer is converted into a new vector first. The textures stay owned elsewhere; just
    // the pointers are copied.
    std::vector<Object*> objects(textures.begin(), textures.end());
    MonoArray* array = scripting_array_new(texture, objects.size());
    CopyObjectArrayToManaged(array, objects.data(), int(objects.size()), 0);
    return array;
}
MonoObject* ProceduralMaterial_CUSTOM_GetGeneratedTexture(MonoObject* self, ICallString name)
{
    ProceduralMaterial& material = ProceduralSelf(self);
    return Scripting::ScriptingWrapperFor(material.GetGeneratedTexture(name.AsUTF8().c_str()));
}
bool ProceduralMaterial_Get_Custom_PropIsReadable(MonoObject* self) { return ProceduralSelf(self).IsReadable(); }
void ProceduralMaterial_Set_Custom_PropIsReadable(MonoObject* self, bool readable)
{
    ProceduralSelf(self).SetReadable(readable);
}

// --- ProceduralTexture ---
int ProceduralTexture_CUSTOM_GetProceduralOutputType(MonoObject* self)
{
    return ProceduralTextureSelf(self).GetOutputType();
}
MonoObject* ProceduralTexture_CUSTOM_GetProceduralMaterial(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(ProceduralTextureSelf(self).GetSubstanceMaterial());
}
bool ProceduralTexture_Get_Custom_PropHasAlpha(MonoObject* self)
{
    // Alpha is judged from the procedural format, not from the pixels: the compressed and raw
    // formats with alpha answer true, and all others false.
    const int format = ProceduralTextureSelf(self).GetFormat();
    return format == kProceduralCompressedAlpha || format == kProceduralRawAlpha;
}
bool ProceduralTexture_CUSTOM_HasBeenGenerated(MonoObject* self)
{
    // Generation counts as done in the uploaded state alone, so any other state answers false.
    return ProceduralTextureSelf(self).GetUploadState() == kProceduralGeneratedUploaded;
}
int ProceduralTexture_Get_Custom_PropFormat(MonoObject* self)
{
    ProceduralTexture& texture = ProceduralTextureSelf(self);
    const ProceduralMaterial* material = texture.GetSubstanceMaterial();
    // For the two bake behaviours the format reported is that of the uploaded data; otherwise it
    // is the texture's own. A texture without a material counts as not baked, which also keeps the
    // null pointer from being used.
    const bool baked = material != nullptr && (material->GetLoadingBehavior() == kSubstanceBakeAndKeep ||
                                               material->GetLoadingBehavior() == kSubstanceBakeAndDiscard);
    return baked ? texture.GetUploadedFormat() : texture.GetTextureFormat();
}
// The array is returned whether or not the read succeeds.
MonoArray* ProceduralTexture_CUSTOM_GetPixels32(MonoObject* self)
{
    ProceduralTexture& texture = ProceduralTextureSelf(self);
    const ScriptingManager* manager = GetScriptingManagerPtr();
    MonoClass* color32 = manager != nullptr ? manager->GetCommonClasses().color32 : nullptr;
    if (color32 == nullptr)
        return nullptr;
    // Each side is raised to at least 1, so a texture with no data, 0 by 0, still yields an array
    // of one pixel.
    const int width = std::max(1, texture.GetDataWidth()), height = std::max(1, texture.GetDataHeight());
    // Both sides are widened before multiplying, so in a 64-bit build 65536 by 65536 does not
    // overflow as it would in int.
    MonoArray* colours = scripting_array_new(color32, size_t(width) * size_t(height));
    if (colours == nullptr)
        return nullptr;
    // Pixels are written straight into the managed array's storage, without a buffer between. The
    // array must therefore hold width times height elements of exactly sizeof(ColorRGBA32) bytes.
    texture.GetPixels32(0, 0, width, height,
                        static_cast<ColorRGBA32*>(scripting_array_element_ptr(colours, 0, sizeof(ColorRGBA32))));
    return colours;
}
} // namespace
