// KavriEngine.Shader, KavriEngine.Material and KavriEngine.ShaderVariantCollection: shader
// lookup, the global shader values and keywords, materials made and changed by scripts, and
// collections of variants to warm up. Properties arrive as interned name IDs, except where the
// managed signature carries the name as a string.
#include <string>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingStringToProperty.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Mono/Serialization/WrappedValueCommands.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Textures/Texture.h"
#include "artifacts/generated/CurrentMaterialPass.h"

namespace
{
using Kavri::Material;
using Tintral::FastPropertyName;

Shader& ShaderSelf(MonoObject* self) { return ScriptingSelf<Shader>(self); }
Material& MaterialSelf(MonoObject* self) { return ScriptingSelf<Material>(self); }
ShaderVariantCollection& CollectionSelf(MonoObject* self) { return ScriptingSelf<ShaderVariantCollection>(self); }

FastPropertyName PropertyFromID(int nameID)
{
    FastPropertyName name;
    name.index = nameID;
    return name;
}

// The global shader values every material sees (made at start-up; made here when a test
// environment has not run the start-up list).
Tintral::PropertySheet& GlobalProperties()
{
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    if (context.properties == nullptr)
        context.properties = KAVRI_NEW_ALIGNED(Tintral::PropertySheet, kMemShader, 16);
    return *context.properties;
}

// Engine strings from a managed string array; null elements become empty strings.
template<class Text> std::vector<Text> StringsFromManaged(MonoArray* array)
{
    std::vector<Text> strings;
    const uintptr_t count = mono_array_length_safe_wrapper(array);
    strings.reserve(count);
    for (uintptr_t i = 0; i < count; ++i)
    {
        MonoString* text = scripting_array_get_string(array, i);
        strings.emplace_back(text != nullptr ? scripting_cpp_string_for(text).c_str() : "");
    }
    return strings;
}

// --- Shader ---
// The shader registered under the name (a loaded shader's text gives it); null when none.
// Note: this goes through the shader name map until the script mapper's lookup exists; the
// mapper will then answer first (the shaders a game lists as always included).
MonoObject* Shader_CUSTOM_Find(ICallString name)
{
    return Scripting::ScriptingWrapperFor(FindShaderByName(name.AsUTF8().c_str()));
}

MonoObject* Shader_CUSTOM_FindBuiltin(ICallString name)
{
    return Scripting::ScriptingWrapperFor(
        GetBuiltinResourceManager().GetResource(ClassID(Shader), name.AsUTF8().c_str()));
}

bool Shader_Get_Custom_PropIsSupported(MonoObject* self) { return ShaderSelf(self).IsSupported(); }
void Shader_CUSTOM_EnableKeyword(ICallString keyword) { Shader::EnableKeyword(keyword.AsUTF8().c_str()); }
void Shader_CUSTOM_DisableKeyword(ICallString keyword) { Shader::DisableKeyword(keyword.AsUTF8().c_str()); }
bool Shader_CUSTOM_IsKeywordEnabled(ICallString keyword) { return Shader::IsKeywordEnabled(keyword.AsUTF8().c_str()); }
int Shader_Get_Custom_PropMaximumLOD(MonoObject* self) { return ShaderSelf(self).GetMaximumLOD(); }
void Shader_Set_Custom_PropMaximumLOD(MonoObject* self, int value) { ShaderSelf(self).SetMaximumLOD(value); }
int Shader_Get_Custom_PropGlobalMaximumLOD() { return Shader::GetGlobalMaximumLOD(); }
void Shader_Set_Custom_PropGlobalMaximumLOD(int value) { Shader::SetGlobalMaximumLOD(value); }

int Shader_Get_Custom_PropRenderQueue(MonoObject* self)
{
    const RuntimeShader* runtime = ShaderSelf(self).GetRuntimeShader();
    return runtime != nullptr ? runtime->shaderRenderQueue : RuntimeShader().shaderRenderQueue;
}

int Shader_Get_Custom_PropDisableBatching(MonoObject* self)
{
    const RuntimeShader* runtime = ShaderSelf(self).GetRuntimeShader();
    return runtime != nullptr ? runtime->batchingMode : 0;
}

// Colours reach the global sheet as given: no colour-space conversion.
void Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor(int nameID, const ColorRGBAf& color)
{
    GlobalProperties().SetVector(PropertyFromID(nameID), Vector4f(color.r, color.g, color.b, color.a));
}

void Shader_CUSTOM_SetGlobalFloat(int nameID, float value)
{
    GlobalProperties().SetFloat(PropertyFromID(nameID), value);
}

void Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix(int nameID, const Matrix4x4f& matrix)
{
    GlobalProperties().SetMatrix(PropertyFromID(nameID), matrix);
}

void Shader_CUSTOM_SetGlobalTexture(int nameID, MonoObject* texture)
{
    GlobalProperties().SetTexture(PropertyFromID(nameID), ScriptingObjectArgument<Texture>(texture));
}

// The buffer's device identifier, 0 for a null buffer or one without its native buffer.
ComputeBufferID BufferIDOf(MonoObject* buffer)
{
    const ComputeBuffer* native =
        buffer != nullptr ? static_cast<ComputeBuffer*>(GetWrappedNativeValue(buffer)) : nullptr;
    return native != nullptr ? native->GetBufferID() : 0;
}

void Shader_CUSTOM_SetGlobalBuffer(ICallString name, MonoObject* buffer)
{
    GlobalProperties().SetComputeBuffer(ScriptingStringToProperty(name), BufferIDOf(buffer));
}

// Texture-coordinate generation is fixed in each pass: these are kept for older scripts.
void Shader_CUSTOM_SetGlobalTexGenMode(ICallString, int) {}
void Shader_CUSTOM_SetGlobalTextureMatrixName(ICallString, ICallString) {}

int Shader_CUSTOM_PropertyToID(ICallString name) { return ScriptingStringToProperty(name).index; }
void Shader_CUSTOM_WarmupAllShaders() { WarmupAllShaders(); }

// --- Material ---
// The managed constructors: the material is made, then bound to the managed object.
void Material_CUSTOM_Internal_CreateWithString(MonoObject* self, ICallString contents)
{
    Material* material = Material::CreateMaterial(contents.AsUTF8().c_str(), 0);
    ConnectScriptingWrapperToObject(self, material);
}

void Material_CUSTOM_Internal_CreateWithShader(MonoObject* self, MonoObject* shader)
{
    Shader* native = ScriptingObjectArgument<Shader>(shader);
    if (native == nullptr)
        Scripting::RaiseNullExceptionObject(shader);
    ConnectScriptingWrapperToObject(self, Material::CreateMaterial(*native, 0));
}

void Material_CUSTOM_Internal_CreateWithMaterial(MonoObject* self, MonoObject* source)
{
    Material* native = ScriptingObjectArgument<Material>(source);
    if (native == nullptr)
        Scripting::RaiseNullExceptionObject(source);
    ConnectScriptingWrapperToObject(self, Material::CreateMaterial(*native, 0));
}

MonoObject* Material_Get_Custom_PropShader(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(MaterialSelf(self).GetShader());
}

void Material_Set_Custom_PropShader(MonoObject* self, MonoObject* shader)
{
    MaterialSelf(self).SetShader(ScriptingObjectArgument<Shader>(shader));
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(MonoObject* self, int nameID, const ColorRGBAf& color)
{
    MaterialSelf(self).SetColor(PropertyFromID(nameID), color);
}

ColorRGBAf Material_CUSTOM_GetColor(MonoObject* self, int nameID)
{
    return MaterialSelf(self).GetColor(PropertyFromID(nameID));
}

void Material_CUSTOM_SetTexture(MonoObject* self, int nameID, MonoObject* texture)
{
    MaterialSelf(self).SetTexture(PropertyFromID(nameID), ScriptingObjectArgument<Texture>(texture));
}

MonoObject* Material_CUSTOM_GetTexture(MonoObject* self, int nameID)
{
    return Scripting::ScriptingWrapperFor(MaterialSelf(self).GetTexture(PropertyFromID(nameID)));
}

void Material_CUSTOM_Internal_GetTextureOffset(MonoObject* material, ICallString name, Vector2f& output)
{
    output = MaterialSelf(material).GetTextureOffset(ScriptingStringToProperty(name));
}

void Material_CUSTOM_Internal_GetTextureScale(MonoObject* material, ICallString name, Vector2f& output)
{
    output = MaterialSelf(material).GetTextureScale(ScriptingStringToProperty(name));
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(MonoObject* self, ICallString name, const Vector2f& offset)
{
    MaterialSelf(self).SetTextureOffset(ScriptingStringToProperty(name), offset);
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(MonoObject* self, ICallString name, const Vector2f& scale)
{
    MaterialSelf(self).SetTextureScale(ScriptingStringToProperty(name), scale);
}

void Material_CUSTOM_INTERNAL_CALL_SetMatrix(MonoObject* self, int nameID, const Matrix4x4f& matrix)
{
    MaterialSelf(self).SetMatrix(PropertyFromID(nameID), matrix);
}

Matrix4x4f Material_CUSTOM_GetMatrix(MonoObject* self, int nameID)
{
    return MaterialSelf(self).GetMatrix(PropertyFromID(nameID));
}

void Material_CUSTOM_SetFloat(MonoObject* self, int nameID, float value)
{
    MaterialSelf(self).SetFloat(PropertyFromID(nameID), value);
}

float Material_CUSTOM_GetFloat(MonoObject* self, int nameID)
{
    return MaterialSelf(self).GetFloat(PropertyFromID(nameID));
}

// The writable sheet is made when missing and marked changed; buffers change no hash.
void Material_CUSTOM_SetBuffer(MonoObject* self, ICallString name, MonoObject* buffer)
{
    Material& material = MaterialSelf(self);
    if (Tintral::PropertySheet* sheet = material.GetWritableProperties())
        sheet->SetComputeBuffer(ScriptingStringToProperty(name), BufferIDOf(buffer));
}

bool Material_CUSTOM_HasProperty(MonoObject* self, int nameID)
{
    return MaterialSelf(self).HasProperty(PropertyFromID(nameID));
}

// The material is resolved before the strings are converted: a raise must not leave converted
// text behind (the runtime unwinds without running destructors).
MonoString* Material_CUSTOM_GetTag(MonoObject* self, ICallString tag, bool searchFallbacks, ICallString defaultValue)
{
    const Material& material = MaterialSelf(self);
    const KavriStr tagText = tag.AsUTF8();
    const std::string fallback = defaultValue.AsUTF8().c_str();
    const std::string value = material.GetTag(tagText.c_str(), !searchFallbacks, fallback);
    return scripting_string_new(value.c_str());
}

// Both ends need their sheets before this material's sheet blends between them.
void Material_CUSTOM_Lerp(MonoObject* self, MonoObject* start, MonoObject* end, float t)
{
    Material* from = ScriptingObjectArgument<Material>(start);
    if (from == nullptr)
        Scripting::RaiseNullExceptionObject(start);
    Material* to = ScriptingObjectArgument<Material>(end);
    if (to == nullptr)
        Scripting::RaiseNullExceptionObject(end);
    const Tintral::PropertySheet* fromSheet = from->GetProperties();
    const Tintral::PropertySheet* toSheet = to->GetProperties();
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    Material& material = MaterialSelf(self);
    Tintral::PropertySheet* sheet = material.GetWritableProperties();
    if (sheet != nullptr && fromSheet != nullptr && toSheet != nullptr)
        sheet->LerpProperties(*fromSheet, *toSheet, t);
}

int Material_Get_Custom_PropPassCount(MonoObject* self) { return MaterialSelf(self).GetPassCount(); }
// Sets up a pass for the immediate drawing calls; a pass out of range is logged and leaves the
// current pass as it was. Without a device (before the graphics start-up) no pass is set up.
bool Material_CUSTOM_SetPass(MonoObject* self, int pass)
{
    Kavri::Material& material = MaterialSelf(self);
    const int passCount = material.GetPassCount();
    if (pass < 0 || pass >= passCount)
    {
        ErrorString(Format("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass,
                           material.GetName(), passCount));
        return false;
    }
    if (!IsGfxDevice())
        return false;
    // The rendering layer's set-up, as the render loops draw: a fixed-function pass gives the
    // channels its vertex inputs come from.
    const RuntimeShader* runtime = GetMaterialRuntimeShader(material);
    if (runtime == nullptr)
        return false;
    CurrentMaterialPass& current = GetCurrentMaterialPass();
    current.shader = material.GetShaderPPtr();
    const ChannelAssigns* channels = SetPassWithShader(material, pass, *runtime, GetDefaultPassContext(), 0);
    current.channels = channels != nullptr ? *channels : ChannelAssigns();
    return channels != nullptr;
}

int Material_Get_Custom_PropRenderQueue(MonoObject* self) { return MaterialSelf(self).GetActualRenderQueue(); }
void Material_Set_Custom_PropRenderQueue(MonoObject* self, int value)
{
    MaterialSelf(self).SetCustomRenderQueue(value);
}

// A null or destroyed source is reported before this material is even looked at.
void Material_CUSTOM_CopyPropertiesFromMaterial(MonoObject* self, MonoObject* other)
{
    Material* source = ScriptingObjectArgument<Material>(other);
    if (source == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    MaterialSelf(self).CopyPropertiesFromMaterial(*source);
}

void Material_CUSTOM_EnableKeyword(MonoObject* self, ICallString keyword)
{
    MaterialSelf(self).EnableKeyword(keyword.AsUTF8().c_str());
}

void Material_CUSTOM_DisableKeyword(MonoObject* self, ICallString keyword)
{
    MaterialSelf(self).DisableKeyword(keyword.AsUTF8().c_str());
}

bool Material_CUSTOM_IsKeywordEnabled(MonoObject* self, ICallString keyword)
{
    return MaterialSelf(self).IsKeywordEnabled(keyword.AsUTF8().c_str());
}

MonoArray* Material_Get_Custom_PropShaderKeywords(MonoObject* self)
{
    std::vector<KavriStr> names;
    MaterialSelf(self).GetShaderKeywordNames(names);
    return StringVectorToManagedArray(names);
}

// Null sets no keywords. The material is resolved first (see GetTag).
void Material_Set_Custom_PropShaderKeywords(MonoObject* self, MonoArray* names)
{
    Material& material = MaterialSelf(self);
    material.SetShaderKeywordNames(StringsFromManaged<KavriStr>(names));
}

int Material_Get_Custom_PropGlobalIlluminationFlags(MonoObject* self)
{
    return int(MaterialSelf(self).GetGlobalIlluminationFlags());
}

void Material_Set_Custom_PropGlobalIlluminationFlags(MonoObject* self, int flags)
{
    MaterialSelf(self).SetGlobalIlluminationFlags(uint32_t(flags));
}

// --- ShaderVariantCollection ---
void ShaderVariant_CUSTOM_Internal_CheckVariant(MonoObject*, int, MonoArray*) {}

void ShaderVariantCollection_CUSTOM_Internal_Create(MonoObject* self)
{
    ShaderVariantCollection* collection = static_cast<ShaderVariantCollection*>(
        Object::Produce(ClassID(ShaderVariantCollection), 0, kMemBaseObject, kCreationDefault));
    collection->Reset();
    ConnectScriptingWrapperToObject(self, collection);
    collection->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
}

int ShaderVariantCollection_Get_Custom_PropShaderCount(MonoObject* self)
{
    return CollectionSelf(self).GetShaderCount();
}
int ShaderVariantCollection_Get_Custom_PropVariantCount(MonoObject* self)
{
    return CollectionSelf(self).GetVariantCount();
}

bool ShaderVariantCollection_CUSTOM_AddInternal(MonoObject* self, MonoObject* shader, int passType, MonoArray* keywords)
{
    ShaderVariantCollection& collection = CollectionSelf(self);
    Shader* native = ScriptingObjectArgument<Shader>(shader);
    return collection.AddVariant(native, passType, StringsFromManaged<std::string>(keywords));
}

bool ShaderVariantCollection_CUSTOM_RemoveInternal(MonoObject* self, MonoObject* shader, int passType,
                                                   MonoArray* keywords)
{
    ShaderVariantCollection& collection = CollectionSelf(self);
    Shader* native = ScriptingObjectArgument<Shader>(shader);
    return collection.RemoveVariant(native, passType, StringsFromManaged<std::string>(keywords));
}

bool ShaderVariantCollection_CUSTOM_ContainsInternal(MonoObject* self, MonoObject* shader, int passType,
                                                     MonoArray* keywords)
{
    ShaderVariantCollection& collection = CollectionSelf(self);
    Shader* native = ScriptingObjectArgument<Shader>(shader);
    return collection.ContainsVariant(native, passType, StringsFromManaged<std::string>(keywords));
}

void ShaderVariantCollection_CUSTOM_Clear(MonoObject* self) { CollectionSelf(self).Clear(); }
bool ShaderVariantCollection_Get_Custom_PropIsWarmedUp(MonoObject* self) { return CollectionSelf(self).IsWarmedUp(); }
void ShaderVariantCollection_CUSTOM_WarmUp(MonoObject* self) { CollectionSelf(self).WarmUp(); }
} // namespace
