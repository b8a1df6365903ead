// KavriEngine.ComputeShader and KavriEngine.ComputeBuffer: kernel lookup, parameters by name,
// texture and buffer bindings and dispatches; buffers owned by their managed objects (the native
// buffer in the first field), their data in and out and counter copies. Names and arrays are
// taken before the shader is looked at, so a bad argument is reported first.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStringToProperty.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Textures/Texture.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
ComputeShader& ComputeShaderSelf(MonoObject* self) { return ScriptingSelf<ComputeShader>(self); }

// The native buffer of a managed one; null for a null object or one without its buffer.
ComputeBuffer* NativeComputeBuffer(MonoObject* buffer)
{
    return buffer != nullptr ? static_cast<ComputeBuffer*>(GetWrappedNativeValue(buffer)) : nullptr;
}

ComputeBuffer& ComputeBufferSelf(MonoObject* self) { return WrappedValueSelf<ComputeBuffer>(self); }

// The first element and the byte count (element size × length, 32-bit) of a managed array.
struct ManagedBytes
{
    void* data = nullptr;
    int32_t bytes = 0;
};

ManagedBytes BytesOf(MonoArray* array, int elementSize)
{
    ManagedBytes result;
    const uintptr_t length = mono_array_length_safe_wrapper(array);
    if (length == 0)
        return result;
    result.data = scripting_array_element_ptr(array, 0, size_t(elementSize));
    result.bytes = int32_t(uint32_t(elementSize) * uint32_t(length));
    return result;
}

// --- ComputeShader ---
int ComputeShader_CUSTOM_FindKernel(MonoObject* self, ICallString name)
{
    const Tintral::FastPropertyName property = ScriptingStringToProperty(name);
    return ComputeShaderSelf(self).FindKernel(property);
}

void ComputeShader_CUSTOM_SetFloat(MonoObject* self, ICallString name, float value)
{
    const Tintral::FastPropertyName property = ScriptingStringToProperty(name);
    ComputeShaderSelf(self).SetValueParam(property, 4, &value);
}

void ComputeShader_CUSTOM_SetInt(MonoObject* self, ICallString name, int value)
{
    const Tintral::FastPropertyName property = ScriptingStringToProperty(name);
    ComputeShaderSelf(self).SetValueParam(property, 4, &value);
}

void ComputeShader_CUSTOM_INTERNAL_CALL_SetVector(MonoObject* self, ICallString name, const Vector4f& value)
{
    const Tintral::FastPropertyName property = ScriptingStringToProperty(name);
    ComputeShaderSelf(self).SetValueParam(property, 16, &value.x);
}

void SetArrayParam(MonoObject* self, ICallString name, MonoArray* values)
{
    const Tintral::FastPropertyName property = ScriptingStringToProperty(name);
    const ManagedBytes bytes = BytesOf(values, 4);
    ComputeShaderSelf(self).SetValueParam(property, bytes.bytes, bytes.data);
}

void ComputeShader_CUSTOM_Internal_SetFloats(MonoObject* self, ICallString name, MonoArray* values)
{
    SetArrayParam(self, name, values);
}

void ComputeShader_CUSTOM_Internal_SetInts(MonoObject* self, ICallString name, MonoArray* values)
{
    SetArrayParam(self, name, values);
}

void ComputeShader_CUSTOM_SetTexture(MonoObject* self, int kernel, ICallString name, MonoObject* texture)
{
    const Tintral::FastPropertyName property = ScriptingStringToProperty(name);
    Texture* native = ScriptingObjectArgument<Texture>(texture);
    if (native == nullptr)
        Scripting::RaiseNullExceptionObject(texture);
    ComputeShaderSelf(self).SetTextureParam(unsigned(kernel), property, native->GetTextureID());
}

void ComputeShader_CUSTOM_SetBuffer(MonoObject* self, int kernel, ICallString name, MonoObject* buffer)
{
    const Tintral::FastPropertyName property = ScriptingStringToProperty(name);
    ComputeBuffer* native = NativeComputeBuffer(buffer);
    if (native == nullptr)
        Scripting::RaiseNullException("GetRef");
    ComputeShaderSelf(self).SetBufferParam(unsigned(kernel), property, native->GetBufferID());
}

void ComputeShader_CUSTOM_Dispatch(MonoObject* self, int kernel, int x, int y, int z)
{
    ComputeShaderSelf(self).DispatchComputeShader(unsigned(kernel), x, y, z);
}

// --- ComputeBuffer ---
void ComputeBuffer_CUSTOM_InitBuffer(MonoObject* self, int count, int stride, int typeFlags)
{
    if (self == nullptr)
        Scripting::RaiseNullException("GetRef");
    SetWrappedValuePointer(
        self, KAVRI_NEW(ComputeBuffer, kMemGfxDevice)(uint32_t(count), uint32_t(stride), uint32_t(typeFlags)));
}

// The managed side clears its pointer afterwards; nothing is raised.
void ComputeBuffer_CUSTOM_DestroyBuffer(MonoObject* self)
{
    ComputeBuffer* native = NativeComputeBuffer(self);
    if (native == nullptr)
        return;
    native->Release();
    KAVRI_DELETE(native, kMemGfxDevice);
}

int ComputeBuffer_Get_Custom_PropCount(MonoObject* self) { return int(ComputeBufferSelf(self).GetCount()); }
int ComputeBuffer_Get_Custom_PropStride(MonoObject* self) { return int(ComputeBufferSelf(self).GetStride()); }

// The engine clamps the byte count to whole elements that fit the buffer.
void ComputeBuffer_CUSTOM_InternalSetData(MonoObject* self, MonoArray* data, int elementSize)
{
    const ManagedBytes bytes = BytesOf(data, elementSize);
    ComputeBufferSelf(self).SetData(bytes.data, size_t(uint32_t(bytes.bytes)));
}

void ComputeBuffer_CUSTOM_InternalGetData(MonoObject* self, MonoArray* data, int elementSize)
{
    const ManagedBytes bytes = BytesOf(data, elementSize);
    ComputeBufferSelf(self).GetData(bytes.data, size_t(uint32_t(bytes.bytes)));
}

void ComputeBuffer_CUSTOM_CopyCount(MonoObject* source, MonoObject* destination, int byteOffset)
{
    ComputeBuffer::CopyCount(NativeComputeBuffer(source), NativeComputeBuffer(destination), uint32_t(byteOffset));
}
} // namespace
