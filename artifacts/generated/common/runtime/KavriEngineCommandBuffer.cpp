// KavriEngine.Rendering.CommandBuffer: recording rendering commands into the native buffer the
// managed object holds (its first field). Recording only appends: nothing is drawn here, and
// targets or objects that do not exist are found when the buffer runs.
#include <cstdint>
#include "artifacts/generated/ScriptingPropertyBlock.h"
#include "artifacts/generated/WrappedValueBinding.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/RenderLoops/CommandBuffer.h"

namespace
{
// The managed RenderTargetIdentifier: type, property name ID, instance ID.
static_assert(sizeof(CommandBufferTarget) == 12, "the managed identifier is three 32-bit values");

// These functions turn managed arguments into plain values and hand them to the native command
// buffer. InitBuffer stores that buffer in the managed object and ReleaseBuffer takes it out
// again; between the two, the other entry points reach it through CommandBufferSelf, which raises
// when it is absent. Meshes, renderers, materials and source textures pass through InstanceIDOf,
// so commands are given numbers rather than object pointers, while render targets travel as
// CommandBufferTarget values.
RenderingCommandBuffer* NativeCommandBuffer(MonoObject* self)
{
    return self != nullptr ? static_cast<RenderingCommandBuffer*>(GetWrappedNativeValue(self)) : nullptr;
}

// Callers get a reference and need no null check of their own. This relies on the raise leaving
// the function, because the return below it dereferences the pointer.
RenderingCommandBuffer& CommandBufferSelf(MonoObject* self)
{
    RenderingCommandBuffer* buffer = NativeCommandBuffer(self);
    if (buffer == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *buffer;
}

// Engine objects are recorded by instance ID: 0 for null or destroyed ones.
int InstanceIDOf(MonoObject* object)
{
    const Object* native = ScriptingObjectArgument<Object>(object);
    // A missing object does not stop the recording: DrawMesh with a destroyed material still adds
    // its command, with material ID 0.
    return native != nullptr ? native->GetInstanceID() : 0;
}

void CommandBuffer_CUSTOM_InitBuffer(MonoObject* self)
{
    // Only self is tested. A new managed object has no native buffer yet, so going through
    // CommandBufferSelf would raise here.
    if (self == nullptr)
        Scripting::RaiseNullException("GetRef");
    // The buffer deletes itself when its last reference goes (RenderingCommandBuffer::Release).
    SetWrappedValuePointer(self, new RenderingCommandBuffer());
}

// The script's reference goes; cameras the buffer is attached to keep theirs.
void CommandBuffer_CUSTOM_ReleaseBuffer(MonoObject* self)
{
    RenderingCommandBuffer* buffer = NativeCommandBuffer(self);
    // A null self or an already released buffer returns quietly, so a second release does nothing.
    if (buffer == nullptr)
        return;
    // The field is cleared before the reference is dropped, since Release may delete the buffer
    // and the managed object must not keep a pointer to it. Later calls then find null and raise.
    SetWrappedValuePointer(self, nullptr);
    buffer->Release();
}

MonoString* CommandBuffer_Get_Custom_PropName(MonoObject* self)
{
    return scripting_string_new(CommandBufferSelf(self).GetName().c_str());
}

void CommandBuffer_Set_Custom_PropName(MonoObject* self, ICallString value)
{
    RenderingCommandBuffer& buffer = CommandBufferSelf(self);
    // The converted string is a temporary that lasts until the end of this statement, so the
    // character pointer is good only during the call.
    buffer.SetName(value.AsUTF8().c_str());
}

int CommandBuffer_Get_Custom_PropSizeInBytes(MonoObject* self) { return int(CommandBufferSelf(self).GetSizeInBytes()); }

void CommandBuffer_CUSTOM_Clear(MonoObject* self) { CommandBufferSelf(self).Clear(); }

void CommandBuffer_CUSTOM_INTERNAL_CALL_DrawMesh(MonoObject* self, MonoObject* mesh, const Matrix4x4f& matrix,
                                                 MonoObject* material, int subMesh, int pass, MonoObject* properties)
{
    RenderingCommandBuffer& buffer = CommandBufferSelf(self);
    // Two nulls are possible: no property object, or one whose native pointer is null. Both end as
    // a null block in the call below, and the draw is still recorded.
    const ScriptingPropertyBlock* block =
        properties != nullptr ? static_cast<const ScriptingPropertyBlock*>(GetWrappedNativeValue(properties)) : nullptr;
    buffer.AddDrawMesh(matrix, InstanceIDOf(mesh), InstanceIDOf(material), subMesh, pass,
                       block != nullptr ? &block->block : nullptr);
}

void CommandBuffer_CUSTOM_DrawRenderer(MonoObject* self, MonoObject* renderer, MonoObject* material, int subMesh,
                                       int pass)
{
    CommandBufferSelf(self).AddDrawRenderer(InstanceIDOf(renderer), InstanceIDOf(material), subMesh, pass);
}

void CommandBuffer_CUSTOM_SetRenderTarget_Single(MonoObject* self, const CommandBufferTarget& target)
{
    CommandBufferSelf(self).AddSetRenderTarget(target);
}

void CommandBuffer_CUSTOM_SetRenderTarget_ColDepth(MonoObject* self, const CommandBufferTarget& color,
                                                   const CommandBufferTarget& depth)
{
    // A single colour target is passed as an array of one: the count is 1 and the address of color
    // serves as the first element.
    CommandBufferSelf(self).AddSetRenderTarget(1, &color, depth);
}

// A bad count is logged before the buffer is looked at; unused colour slots name no texture.
void CommandBuffer_CUSTOM_SetRenderTarget_Multiple(MonoObject* self, MonoArray* colors,
                                                   const CommandBufferTarget& depth)
{
    const size_t count = mono_array_length_safe_wrapper(colors);
    // The upper limit is the size of the targets array below, and the copy loop depends on it. A
    // count of 0 or 9 logs the error and records nothing.
    if (count < 1 || count > 8)
    {
        ErrorString("Invalid color buffer count for SetRenderTarget");
        return;
    }
    CommandBufferTarget targets[8];
    // All eight slots get a type first, then the loop below overwrites the used ones. With 3
    // colours, slots 0 to 2 come from the script and slots 3 to 7 keep this type.
    for (CommandBufferTarget& target : targets)
        target.type = kTargetTypeTexture;
    // The managed elements are read in place as native ones, which works only while both are 12
    // bytes: element 2 has to start at byte 24.
    const CommandBufferTarget* elements =
        static_cast<const CommandBufferTarget*>(scripting_array_element_ptr(colors, 0, sizeof(CommandBufferTarget)));
    for (size_t i = 0; i < count; ++i)
        targets[i] = elements[i];
    CommandBufferSelf(self).AddSetRenderTarget(int(count), targets, depth);
}

void CommandBuffer_CUSTOM_Blit_Texture(MonoObject* self, MonoObject* source, const CommandBufferTarget& destination,
                                       MonoObject* material, int pass)
{
    // The texture is wrapped in an identifier so that both Blit forms record through the same
    // AddBlit. A null or destroyed source gives instance ID 0 and is recorded all the same.
    CommandBufferTarget from;
    from.type = kTargetTypeTexture;
    from.instanceID = InstanceIDOf(source);
    CommandBufferSelf(self).AddBlit(from, destination, InstanceIDOf(material), pass);
}

void CommandBuffer_CUSTOM_Blit_Identifier(MonoObject* self, const CommandBufferTarget& source,
                                          const CommandBufferTarget& destination, MonoObject* material, int pass)
{
    CommandBufferSelf(self).AddBlit(source, destination, InstanceIDOf(material), pass);
}

void CommandBuffer_CUSTOM_GetTemporaryRT(MonoObject* self, int nameID, int width, int height, int depthBits,
                                         int filterMode, int format, int readWrite, int antiAliasing)
{
    // Bits become a depth choice of 0, 1 or 2: 0 or less gives 0, 1 to 16 gives 1, and anything
    // above gives 2, so 24 and 32 are treated alike.
    const int depthFormat = depthBits <= 0 ? 0 : (depthBits <= 16 ? 1 : 2);
    // The order differs from the script's: format and depthFormat go ahead of filterMode. All of
    // these are ints, so a swapped pair would still compile.
    CommandBufferSelf(self).AddGetTemporaryRT(nameID, width, height, format, depthFormat, filterMode, readWrite,
                                              antiAliasing);
}

void CommandBuffer_CUSTOM_ReleaseTemporaryRT(MonoObject* self, int nameID)
{
    CommandBufferSelf(self).AddReleaseTemporaryRT(nameID);
}

// Flags: 1 colour, 6 depth and stencil.
void CommandBuffer_CUSTOM_INTERNAL_CALL_ClearRenderTarget(MonoObject* self, bool clearDepth, bool clearColor,
                                                          const ColorRGBAf& color, float depth)
{
    // Depth and stencil are cleared together. Depth alone gives 6, colour alone 1, both 7; with
    // neither the flags are 0 and the command is still recorded.
    const uint32_t flags = (clearColor ? 1u : 0u) | (clearDepth ? 6u : 0u);
    CommandBufferSelf(self).AddClearRenderTarget(flags, color, depth, 0);
}

void CommandBuffer_CUSTOM_SetGlobalFloat(MonoObject* self, int nameID, float value)
{
    CommandBufferSelf(self).AddSetGlobalFloat(nameID, value);
}

// Vectors and colours alike: four floats.
void CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalVector(MonoObject* self, int nameID, const Vector4f& value)
{
    CommandBufferSelf(self).AddSetGlobalVector(nameID, value);
}

void CommandBuffer_CUSTOM_INTERNAL_CALL_SetGlobalMatrix(MonoObject* self, int nameID, const Matrix4x4f& value)
{
    CommandBufferSelf(self).AddSetGlobalMatrix(nameID, value);
}

// The texture arrives as an identifier, not as a managed texture object, so no instance ID is
// looked up here and target is passed on as the script filled it in.
void CommandBuffer_CUSTOM_SetGlobalTexture_Impl(MonoObject* self, int nameID, const CommandBufferTarget& target)
{
    CommandBufferSelf(self).AddSetGlobalTexture(nameID, target);
}
} // namespace
