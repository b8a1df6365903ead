/*
 * Keeps a text log of the work given to a graphics device, one line for each recorded call: the
 * operation's name, then its arguments parted by spaces. Objects are written by names such as
 * "vb#3" instead of addresses, so logs of separate runs can be compared. Named enters an object in
 * m_Names, and the destructor later reads the names back to learn which type to delete. Operations
 * with plain arguments get their bodies from the operation list by macro, and those that keep
 * state or create objects are written by hand. Buffers live in memory, which lets DrawBuffers copy
 * out the indices and vertices of a draw.
 */
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

namespace
{
// The device objects this device hands out: each a small record the trace can name.
struct RecordedBlendState : DeviceBlendState
{
};
struct RecordedDepthState : DeviceDepthState
{
};
struct RecordedStencilState : DeviceStencilState
{
};
struct RecordedRasterState : DeviceRasterState
{
};
// Unlike the state records this one has no device base type. It is handed out through
// reinterpret_cast, so the pointer serves only as an identity and must not be read as a
// VertexDeclaration.
struct RecordedDeclaration
{
    VertexChannelsLayout layout;
};

// Appends the text of one argument.
void AppendArgument(std::string& out, int value) { out += std::to_string(value); }
void AppendArgument(std::string& out, unsigned value) { out += std::to_string(value); }
void AppendArgument(std::string& out, size_t value) { out += std::to_string(value); }
// A string literal passed to Add would land here, because a pointer converts to bool before it
// converts to std::string, and would be written as "true". Pass text as std::string.
void AppendArgument(std::string& out, bool value) { out += value ? "true" : "false"; }
void AppendArgument(std::string& out, float value)
{
    char text[32];
    // Six significant digits: 0.1f gives "0.1" and 16777216 gives "1.67772e+07". Values that
    // differ only beyond that look the same in the log.
    std::snprintf(text, sizeof(text), "%g", double(value));
    out += text;
}
void AppendArgument(std::string& out, const std::string& value) { out += value; }
// Writes "[1 0 0 1]" for four values. The pointer is not checked, so it must point to at least
// count floats.
void AppendFloats(std::string& out, const float* values, int count)
{
    out += '[';
    for (int i = 0; i < count; ++i)
    {
        if (i)
            out += ' ';
        AppendArgument(out, values[i]);
    }
    out += ']';
}
void AppendArgument(std::string& out, const Matrix4x4f& value) { AppendFloats(out, value.m_Data, 16); }
void AppendArgument(std::string& out, const RectInt& value)
{
    out += "(" + std::to_string(value.x) + " " + std::to_string(value.y) + " " + std::to_string(value.width) + " " +
           std::to_string(value.height) + ")";
}
void AppendArgument(std::string& out, const ColorRGBAf& value)
{
    const float values[4] = {value.r, value.g, value.b, value.a};
    AppendFloats(out, values, 4);
}
void AppendArgument(std::string& out, const Vector4f& value)
{
    const float values[4] = {value.x, value.y, value.z, value.w};
    AppendFloats(out, values, 4);
}
void AppendArgument(std::string& out, const GfxMaterialParams& value)
{
    // The four colours follow each other without a space, and only the shininess is set apart:
    // "[...][...][...][...] 32".
    AppendFloats(out, value.ambient, 4);
    AppendFloats(out, value.diffuse, 4);
    AppendFloats(out, value.specular, 4);
    AppendFloats(out, value.emissive, 4);
    out += ' ';
    AppendArgument(out, value.shininess);
}
void AppendArgument(std::string& out, const GfxFogParams& value)
{
    // The order is mode as a number, colour, start, end, density, for example "1 [0 0 0 1] 0 300
    // 0.01".
    AppendArgument(out, int(value.mode));
    out += ' ';
    AppendFloats(out, value.color, 4);
    for (float part : {value.start, value.end, value.density})
    {
        out += ' ';
        AppendArgument(out, part);
    }
}
void AppendArgument(std::string& out, const ChannelAssigns& value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "channels(%08x %08x)", value.GetTargetMap(), value.GetSourceMap());
    out += text;
}
// Bytes as hexadecimal (descriptions, lights, layouts).
std::string Hex(const void* data, size_t size)
{
    // The high half of a byte comes first, so 0x2f gives "2f". Bytes keep their memory order, so
    // the int 1 reads "01000000" on a little-endian machine, and padding bytes of a structure are
    // written too.
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}
void AppendArgument(std::string& out, const GfxVertexLight& value) { out += Hex(&value, sizeof(value)); }
// A checksum of uploaded data, so that a trace shows that the same bytes arrived.
std::string Digest(const void* data, size_t size)
{
    // Null is told apart from empty data: it gives "nodata" whatever the size, while a valid
    // pointer with size 0 gives the start value, "data:811c9dc5".
    if (data == nullptr)
        return "nodata";
    // This is the 32-bit FNV-1a hash. The product wraps at 32 bits, and each step builds on the
    // last, so the order of the bytes counts as well as their values.
    uint32_t hash = 2166136261u;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    char text[24];
    std::snprintf(text, sizeof(text), "data:%08x", hash);
    return text;
}
}

RecordingGfxDevice::RecordingGfxDevice(int dynamicMode, size_t vertexBytes, size_t indexBytes)
    : m_DynamicMode(dynamicMode), m_VertexBytes(vertexBytes), m_IndexBytes(indexBytes)
{
    m_BackColor.colorSurface = true;
    m_BackColor.backBuffer = true;
    m_BackDepth.backBuffer = true;
    m_BackBufferColor = &m_BackColor;
    m_BackBufferDepth = &m_BackDepth;
    // The back surfaces are members, not allocations. Their names carry no "#", so none of the
    // destructor's prefix tests can match them.
    m_Names[&m_BackColor] = "backcolor";
    m_Names[&m_BackDepth] = "backdepth";
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    // These two run while the object is still a complete RecordingGfxDevice. Once a base
    // destructor runs, virtual calls no longer reach the overrides below, and m_Names is gone.
    DeleteDynamicVBO();
    ReleaseSharedBuffers();
    // The keys are untyped pointers, so the prefix of the name is the only record of the real
    // type. A new kind of object owned this way needs its own prefix and branch here. Entries with
    // other prefixes, such as "rs#", are passed over.
    for (auto& entry : m_Names)
        if (entry.second.compare(0, 5, "decl#") == 0)
            KAVRI_DELETE(static_cast<const RecordedDeclaration*>(entry.first), kMemGfxDevice);
        else if (entry.second.compare(0, 6, "blend#") == 0)
            KAVRI_DELETE(static_cast<const RecordedBlendState*>(entry.first), kMemGfxDevice);
        else if (entry.second.compare(0, 6, "depth#") == 0)
            KAVRI_DELETE(static_cast<const RecordedDepthState*>(entry.first), kMemGfxDevice);
        else if (entry.second.compare(0, 8, "stencil#") == 0)
            KAVRI_DELETE(static_cast<const RecordedStencilState*>(entry.first), kMemGfxDevice);
        else if (entry.second.compare(0, 7, "raster#") == 0)
            KAVRI_DELETE(static_cast<const RecordedRasterState*>(entry.first), kMemGfxDevice);
}

// Null gives "none" and an unknown address gives "?". The lookup uses find, so asking for a name
// never adds an entry.
std::string RecordingGfxDevice::NameOf(const void* object) const
{
    if (object == nullptr)
        return "none";
    auto found = m_Names.find(object);
    return found == m_Names.end() ? std::string("?") : found->second;
}

const void* RecordingGfxDevice::Named(const void* object, const char* kind)
{
    // One counter serves all kinds: a blend state followed by a vertex buffer gives "blend#1" and
    // "vb#2". Numbers are not reused, so a new object at a freed address still gets a fresh name.
    m_Names[object] = std::string(kind) + "#" + std::to_string(++m_Created);
    return object;
}

template<class... Args> void RecordingGfxDevice::Add(const char* operation, const Args&... args)
{
    // The fold below appends a space and the text of each argument from left to right, so a
    // viewport gives "SetViewport (0 0 640 480)". Each argument type needs an AppendArgument
    // overload declared above.
    std::string line = operation;
    ((line += ' ', AppendArgument(line, args)), ...);
    calls.push_back(std::move(line));
}

void RecordingGfxDevice::SetRecordBuiltinValues(bool record)
{
    m_RecordBuiltinValues = record;
    // The current values become the baseline, so the first draw after this call reports only what
    // changed since, not the whole set.
    m_RecordedBuiltins = GetBuiltinParamValues();
}

// Runs just before a draw is logged, so the changed values stand above the draw that uses them.
void RecordingGfxDevice::AddChangedBuiltinValues()
{
    if (!m_RecordBuiltinValues)
        return;
    const BuiltinShaderParamValues& current = GetBuiltinParamValues();
    // The comparison is by bytes, so 0 and -0 count as a change. A changed vector 3 gives a line
    // such as "BuiltinVector 3 [1 0 0 1]".
    for (int i = 0; i < kBuiltinVectorCount; ++i)
        if (std::memcmp(&current.vectors[i], &m_RecordedBuiltins.vectors[i], sizeof(Vector4f)) != 0)
            Add("BuiltinVector", i, current.vectors[i]);
    for (int i = 0; i < kBuiltinMatrixCount; ++i)
        if (std::memcmp(&current.matrices[i], &m_RecordedBuiltins.matrices[i], sizeof(Matrix4x4f)) != 0)
            Add("BuiltinMatrix", i, current.matrices[i]);
    // Each change is reported once, at the next draw. A value changed and put back between two
    // draws leaves no line.
    m_RecordedBuiltins = current;
}

std::vector<std::string> RecordingGfxDevice::CallsOf(std::initializer_list<const char*> operations) const
{
    std::vector<std::string> result;
    for (const std::string& line : calls)
    {
        // The whole first word is compared, so asking for "SetShaders" does not also return
        // "SetShadersThreadable". A line without arguments has no space, and substr then takes all
        // of it.
        const std::string operation = line.substr(0, line.find(' '));
        for (const char* wanted : operations)
            if (operation == wanted)
            {
                result.push_back(line);
                // A line is returned once even when its operation is listed twice. The result
                // keeps the order of the log, not that of the request.
                break;
            }
    }
    return result;
}

std::vector<std::string> RecordingGfxDevice::TakeCalls()
{
    std::vector<std::string> result;
    // The swap leaves the log empty, so the next call returns only what was recorded in between.
    result.swap(calls);
    return result;
}

// Turns an argument of a generated operation into something AppendArgument can write. The branches
// are chosen at compile time, so the return type differs with T.
template<class T> auto RecordingGfxDevice::Traced(const T& value) const
{
    // This test must stand before the one for pointers, or the floats would be looked up as an
    // object's name. Such a pointer is read as exactly four values and must not be null.
    if constexpr (std::is_same_v<T, const float*>)
    {
        std::string floats;
        AppendFloats(floats, value, 4);
        return floats;
    }
    else if constexpr (std::is_pointer_v<T>)
        return NameOf(value);
    else if constexpr (std::is_same_v<T, RenderSurfaceHandle>)
        return NameOf(value.object);
    else if constexpr (std::is_enum_v<T>)
        return int(value);
    else
        return value;
}

// The operations the list traces by their name and arguments.
#define KAVRI_GFX_OP(Name, Id, Return, Rule, Flags, Client, Worker, Null, Trace, ...) \
    KAVRI_GFX_TRACE_##Trace(Name, Return, __VA_ARGS__)
#define KAVRI_GFX_TRACED_ARGUMENT(Type, name, ...) Traced(name)
// For operations that need only a log line: nothing is passed on, and the caller gets the type's
// default. __VA_OPT__ drops the comma when the operation has no arguments.
#define KAVRI_GFX_TRACE_Line(Name, Return, ...) \
    Return RecordingGfxDevice::Name(KAVRI_GFX_PARAMS(__VA_ARGS__)) \
    { \
        Add(#Name __VA_OPT__(, KAVRI_GFX_EACH(KAVRI_GFX_TRACED_ARGUMENT, __VA_ARGS__))); \
        return GfxNothing<Return>(); \
    }
// Logs first, then runs the GfxDevice behaviour, so lines caused by that behaviour follow the line
// of the call itself. The call goes to GfxDevice directly and skips any override in NullGfxDevice.
#define KAVRI_GFX_TRACE_LineBase(Name, Return, ...) \
    Return RecordingGfxDevice::Name(KAVRI_GFX_PARAMS(__VA_ARGS__)) \
    { \
        Add(#Name __VA_OPT__(, KAVRI_GFX_EACH(KAVRI_GFX_TRACED_ARGUMENT, __VA_ARGS__))); \
        return GfxDevice::Name(KAVRI_GFX_NAMES(__VA_ARGS__)); \
    }
// Operations marked Own or None get no generated body.
#define KAVRI_GFX_TRACE_Own(Name, Return, ...)
#define KAVRI_GFX_TRACE_None(Name, Return, ...)
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef KAVRI_GFX_TRACED_ARGUMENT
#undef KAVRI_GFX_TRACE_Line
#undef KAVRI_GFX_TRACE_LineBase
#undef KAVRI_GFX_TRACE_Own
#undef KAVRI_GFX_TRACE_None

// Equal states are not shared: each call makes a new record with a new name. The record stays
// alive until the destructor deletes it by its "blend#" prefix.
const DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    RecordedBlendState* object = KAVRI_NEW(RecordedBlendState, kMemGfxDevice)();
    object->sourceState = state;
    Named(object, "blend");
    Add("CreateBlendState", Hex(&state, sizeof(state)), Name(object));
    return object;
}

const DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    RecordedDepthState* object = KAVRI_NEW(RecordedDepthState, kMemGfxDevice)();
    object->sourceState = state;
    // Naming comes before logging so that the line can end with the new object's name, as in the
    // other create methods.
    Named(object, "depth");
    Add("CreateDepthState", Hex(&state, sizeof(state)), Name(object));
    return object;
}

const DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    RecordedStencilState* object = KAVRI_NEW(RecordedStencilState, kMemGfxDevice)();
    object->sourceState = state;
    Named(object, "stencil");
    Add("CreateStencilState", Hex(&state, sizeof(state)), Name(object));
    return object;
}

const DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    RecordedRasterState* object = KAVRI_NEW(RecordedRasterState, kMemGfxDevice)();
    object->sourceState = state;
    Named(object, "raster");
    Add("CreateRasterState", Hex(&state, sizeof(state)), Name(object));
    return object;
}

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    // The value is kept as well as logged. Setting the same value again still adds a line, as in
    // the setters that follow.
    m_SRGBWrite = enable;
    Add("SetSRGBWrite", enable);
}
void RecordingGfxDevice::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    Add("SetUserBackfaceMode", enable);
}
void RecordingGfxDevice::SetForceCullMode(int cullMode)
{
    m_ForceCullMode = cullMode;
    Add("SetForceCullMode", cullMode);
}
void RecordingGfxDevice::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    Add("SetWireframe", wire);
}

void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& world)
{
    m_WorldMatrix = world;
    Add("SetWorldMatrix", world);
}
void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& view)
{
    // A new view starts with the identity world matrix, as on every device.
    m_ViewMatrix = view;
    // The reset adds no line of its own; the SetViewMatrix line stands for both. A caller must set
    // the view before the world matrix, or the world matrix is lost.
    m_WorldMatrix = Matrix4x4f();
    Add("SetViewMatrix", view);
}
void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& projection)
{
    m_ProjectionMatrix = projection;
    Add("SetProjectionMatrix", projection);
}

void RecordingGfxDevice::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    Add("SetViewport", rect);
}
void RecordingGfxDevice::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    // Setting a rectangle also turns the scissor on.
    m_ScissorEnabled = true;
    Add("SetScissorRect", rect);
}
void RecordingGfxDevice::DisableScissor()
{
    // The last rectangle is kept, only the switch is cleared.
    m_ScissorEnabled = false;
    Add("DisableScissor");
}

// Refused when the device is set threadable, as such devices do.
void RecordingGfxDevice::SetShadersMainThread(GpuProgram* const* programs, const Tintral::PropertySheet* properties)
{
    // A refused call leaves no line in the log.
    if (RefuseMainThreadShaders())
        return;
    // One digit for each stage, "1" where a program is set. A null array counts as no programs and
    // gives all zeros.
    std::string slots;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        slots += programs && programs[stage] ? "1" : "0";
    Add("SetShaders", slots);
}
void RecordingGfxDevice::SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                              const GpuProgramParameters* const[kShaderStageCount],
                                              const uint8_t* const buffers[kShaderStageCount],
                                              const uint32_t sizes[kShaderStageCount])
{
    std::string slots;
    std::string sizeList;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        slots += programs[stage] ? "1" : "0";
        // A stage without a buffer counts as 0 bytes whatever its size entry says, so neither the
        // sum nor the copy below touches the null pointer.
        const uint32_t size = buffers[stage] != nullptr ? sizes[stage] : 0;
        uint32_t sum = 0;
        for (uint32_t i = 0; i < size; ++i)
            sum += buffers[stage][i];
        // Each stage gives size and byte sum: a buffer with bytes 1, 2, 3 followed by a stage
        // without one gives "3/6,0/0". The sum ignores the order of the bytes.
        sizeList += (stage > 0 ? "," : "") + std::to_string(size) + "/" + std::to_string(sum);
        // Keeps a copy of the latest values, since the log holds only their sum. A stage without a
        // buffer ends up empty instead of keeping the values of an earlier call.
        m_LastShaderValues[stage].assign(buffers[stage], buffers[stage] + size);
    }
    Add("SetShadersThreadable", slots, sizeList);
}
void RecordingGfxDevice::DestroySubProgram(Tintral::SubProgram* subProgram)
{
    Add("DestroySubProgram");
    GfxDevice::DestroySubProgram(subProgram);
}

IndexBuffer* RecordingGfxDevice::CreateIndexBuffer()
{
    // With failBufferCreation set the caller gets null. The attempt is still logged, with "none"
    // as the name, and uses up no number.
    IndexBuffer* buffer = failBufferCreation ? nullptr : KAVRI_NEW(MemoryIndexBuffer, kMemGfxDevice)();
    if (buffer)
        Named(buffer, "ib");
    Add("CreateIndexBuffer", Name(buffer));
    return buffer;
}
VertexBuffer* RecordingGfxDevice::CreateVertexBuffer()
{
    VertexBuffer* buffer = failBufferCreation ? nullptr : KAVRI_NEW(MemoryVertexBuffer, kMemGfxDevice)();
    if (buffer)
        Named(buffer, "vb");
    Add("CreateVertexBuffer", Name(buffer));
    return buffer;
}
void RecordingGfxDevice::UpdateIndexBuffer(IndexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    // Counts index and vertex updates together.
    updates++;
    // The cast holds only for buffers made by this device's CreateIndexBuffer.
    static_cast<MemoryIndexBuffer&>(buffer).Resize(mode, bytes, data);
    Add("UpdateIndexBuffer", Name(&buffer), mode, bytes, Digest(data, bytes));
}
void RecordingGfxDevice::UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    updates++;
    static_cast<MemoryVertexBuffer&>(buffer).Resize(mode, bytes, data);
    Add("UpdateVertexBuffer", Name(&buffer), mode, bytes, Digest(data, bytes));
}
void* RecordingGfxDevice::BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes)
{
    Add("BeginWriteIndices", Name(&buffer), offset, bytes);
    // EndWriteIndices is told only how many bytes were written, so the offset has to be remembered
    // here for each buffer. It is stored and logged even when failMapping makes the call return
    // null.
    m_WriteOffsets[&buffer] = offset;
    return failMapping ? nullptr : static_cast<MemoryIndexBuffer&>(buffer).Map(offset, bytes);
}
void* RecordingGfxDevice::BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes)
{
    Add("BeginWriteVertices", Name(&buffer), offset, bytes);
    m_WriteOffsets[&buffer] = offset;
    return failMapping ? nullptr : static_cast<MemoryVertexBuffer&>(buffer).Map(offset, bytes);
}
void RecordingGfxDevice::EndWriteIndices(IndexBuffer& buffer, size_t writtenBytes)
{
    const uint8_t* data = static_cast<MemoryIndexBuffer&>(buffer).GetData();
    const size_t offset = m_WriteOffsets[&buffer];
    // Guards the digest against reading past the end. With offset 64 and capacity 96, 32 written
    // bytes are inside and 33 give "outside".
    const bool inside = offset + writtenBytes <= buffer.GetCapacity();
    // The digest is taken here and not at the begin, because the caller fills the memory between
    // the two calls.
    Add("EndWriteIndices", Name(&buffer), writtenBytes, inside ? Digest(data + offset, writtenBytes) : "outside");
}
void RecordingGfxDevice::EndWriteVertices(VertexBuffer& buffer, size_t writtenBytes)
{
    const uint8_t* data = static_cast<MemoryVertexBuffer&>(buffer).GetData();
    const size_t offset = m_WriteOffsets[&buffer];
    const bool inside = offset + writtenBytes <= buffer.GetCapacity();
    Add("EndWriteVertices", Name(&buffer), writtenBytes, inside ? Digest(data + offset, writtenBytes) : "outside");
}
void RecordingGfxDevice::DeleteIndexBuffer(IndexBuffer* buffer)
{
    // The name must be read before the buffer is forgotten.
    Add("DeleteIndexBuffer", Name(buffer));
    Forget(buffer);
    // A later buffer may get the same address and must not inherit this offset.
    m_WriteOffsets.erase(buffer);
    KAVRI_DELETE(static_cast<MemoryIndexBuffer*>(buffer), kMemGfxDevice);
}
void RecordingGfxDevice::DeleteVertexBuffer(VertexBuffer* buffer)
{
    Add("DeleteVertexBuffer", Name(buffer));
    Forget(buffer);
    m_WriteOffsets.erase(buffer);
    KAVRI_DELETE(static_cast<MemoryVertexBuffer*>(buffer), kMemGfxDevice);
}
VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    // Layouts with equal bytes share one declaration, and a hit leaves no line, so
    // CreateVertexDeclaration appears once for each distinct layout. The prefix test must come
    // first, because the cast is valid only for declarations.
    for (auto& entry : m_Names)
        if (entry.second.compare(0, 5, "decl#") == 0 &&
            memcmp(&static_cast<const RecordedDeclaration*>(entry.first)->layout, &layout, sizeof(layout)) == 0)
            return reinterpret_cast<VertexDeclaration*>(const_cast<void*>(entry.first));
    RecordedDeclaration* declaration = KAVRI_NEW(RecordedDeclaration, kMemGfxDevice)();
    declaration->layout = layout;
    Named(declaration, "decl");
    Add("CreateVertexDeclaration", Hex(&layout, sizeof(layout)), Name(declaration));
    return reinterpret_cast<VertexDeclaration*>(declaration);
}

void RecordingGfxDevice::DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                                     const ChannelAssigns& channels)
{
    std::string line;
    // Each stream is written as name and stride, such as "vb#3/32". The text starts with a space
    // and Add puts another before it, so two spaces precede the first stream.
    for (int i = 0; i < streamCount; ++i)
        line += " " + Name(streams[i].buffer) + "/" + std::to_string(streams[i].stride);
    for (int i = 0; i < rangeCount; ++i)
        line += " " + Hex(&ranges[i], sizeof(DrawBuffersRange));
    AddChangedBuiltinValues();
    Add("DrawBuffers", Name(indices), line, Name(decl), channels);
    for (int i = 0; i < rangeCount; ++i)
    {
        // Each range becomes its own entry in draws, with data from stream 0 only. At least one
        // stream is therefore required when there are ranges.
        Draw draw{indices != nullptr, ranges[i], streams[0].stride, {}, {}, {}};
        if (indices)
        {
            // Indices are read as 16-bit values, and firstIndex counts indices, not bytes:
            // firstIndex 6 with indexCount 3 copies bytes 12 to 17.
            const uint16_t* data =
                reinterpret_cast<const uint16_t*>(static_cast<MemoryIndexBuffer*>(indices)->GetData());
            draw.indices.assign(data + ranges[i].firstIndex, data + ranges[i].firstIndex + ranges[i].indexCount);
        }
        // Range start in bytes: firstVertex 4 with stride 32 begins at byte 128. The cast to
        // size_t comes before the multiplication, so a large product is not cut to 32 bits.
        const uint8_t* vertices = static_cast<MemoryVertexBuffer*>(streams[0].buffer)->GetData() +
                                  size_t(ranges[i].firstVertex) * streams[0].stride;
        // Copies one whole stride even if vertexCount is 0, so the buffer must hold a vertex at
        // this place. Being copies, these bytes stay as they were at the draw when the buffer is
        // written again.
        draw.firstVertex.assign(vertices, vertices + streams[0].stride);
        draw.vertices.assign(vertices, vertices + size_t(ranges[i].vertexCount) * streams[0].stride);
        draws.push_back(draw);
    }
}

RenderSurfaceHandle RecordingGfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                                 int depth, TextureDimension dim, int format,
                                                                 uint32_t flags)
{
    RenderSurfaceHandle surface =
        NullGfxDevice::CreateRenderColorSurface(texture, width, height, samples, depth, dim, format, flags);
    // Colour and depth surfaces share the prefix "rs". The null device creates the surface first,
    // because its object is the key the name is stored under.
    Named(surface.object, "rs");
    Add("CreateRenderColorSurface", unsigned(texture), width, height, samples, depth, int(dim), format, unsigned(flags),
        Surface(surface));
    return surface;
}
RenderSurfaceHandle RecordingGfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                                 TextureDimension dim, int depthFormat, uint32_t flags)
{
    RenderSurfaceHandle surface =
        NullGfxDevice::CreateRenderDepthSurface(texture, width, height, samples, dim, depthFormat, flags);
    Named(surface.object, "rs");
    Add("CreateRenderDepthSurface", unsigned(texture), width, height, samples, int(dim), depthFormat, unsigned(flags),
        Surface(surface));
    return surface;
}
void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    // Logging and forgetting come before the null device gets the handle, which it takes by
    // reference and may change.
    Add("DestroyRenderSurface", Surface(surface));
    Forget(surface.object);
    NullGfxDevice::DestroyRenderSurface(surface);
}
void RecordingGfxDevice::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    std::string colors;
    // The count is also held to the size of the target array. Commas join the names into one
    // argument, such as "rs#1,rs#2".
    for (int i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i)
    {
        if (i != 0)
            colors += ',';
        colors += Surface(setup.color[i]);
    }
    Add("SetRenderTargets", int(setup.colorCount), colors, Surface(setup.depth), int(setup.mipLevel),
        int(setup.cubemapFace), unsigned(setup.flags));
    NullGfxDevice::SetRenderTargets(setup);
}
void RecordingGfxDevice::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                         int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                         int usageMode, int colorSpace)
{
    // The pixels are neither kept nor passed on; only their digest shows what arrived. dataSize
    // must not be negative, as it is converted to size_t.
    Add("UploadTexture2D", unsigned(texture), int(dim), Digest(data, size_t(dataSize)), dataSize, width, height, format,
        mipCount, unsigned(uploadFlags), usageMode, colorSpace);
}
void RecordingGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel,
                                                int x, int y, int width, int height, int format, int colorSpace)
{
    Add("UploadTextureSubData2D", unsigned(texture), Digest(data, size_t(dataSize)), dataSize, mipLevel, x, y, width,
        height, format, colorSpace);
}
void RecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                           int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    // The digest runs over all dataSize bytes at once, so it does not tell which face differs.
    Add("UploadTextureCube", unsigned(texture), Digest(data, size_t(dataSize)), dataSize, faceDataSize, size, format,
        mipCount, unsigned(uploadFlags), colorSpace);
}
void RecordingGfxDevice::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                         int depth, int format, int mipCount, uint32_t uploadFlags)
{
    Add("UploadTexture3D", unsigned(texture), Digest(data, size_t(dataSize)), dataSize, width, height, depth, format,
        mipCount, unsigned(uploadFlags));
}

void RecordingGfxDevice::BeginFrame()
{
    // The base runs first, so lines it causes stand before "BeginFrame".
    NullGfxDevice::BeginFrame();
    Add("BeginFrame");
}
void RecordingGfxDevice::EndFrame()
{
    NullGfxDevice::EndFrame();
    Add("EndFrame");
}
void RecordingGfxDevice::PresentFrame(const ChannelAssigns* blitChannels)
{
    // Null channels are left out of the line, which tells a present without a blit from one with
    // it.
    if (blitChannels)
        Add("PresentFrame", *blitChannels);
    else
        Add("PresentFrame");
}
void RecordingGfxDevice::PresentBackBuffer() { Add("PresentBackBuffer"); }
bool RecordingGfxDevice::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    Add("CaptureScreenshot", left, bottom, width, height);
    // Fills every byte of the image with one fixed value, four bytes for each pixel: 2 by 2 pixels
    // make 16 bytes. The buffer is left alone when the result is set to failure.
    if (screenshotResult && rgba32)
        memset(rgba32, 0x5a, size_t(width) * size_t(height) * 4);
    return screenshotResult;
}

void RecordingGfxDevice::ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels)
{
    if (channels)
        Add("ImmediateBegin", int(type), *channels);
    else
        Add("ImmediateBegin", int(type));
    // Goes on to the GfxDevice behaviour after the line, so the primitive really begins there with
    // the same type and channels.
    GfxDevice::ImmediateBegin(type, channels);
}

void RecordingGfxDevice::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // Changed values are logged before this draw too, but nothing is added to draws, since there
    // are no buffers to copy from.
    AddChangedBuiltinValues();
    Add("DrawNullGeometry", int(topology), vertexCount, instanceCount);
}

DynamicVBO* RecordingGfxDevice::CreateDynamicVBO()
{
    // The mode and both sizes are those given to the constructor, so whoever creates the device
    // chooses how its dynamic geometry is handled.
    return KAVRI_NEW(DynamicVBO, kMemGfxDevice)(*this, m_DynamicMode, m_VertexBytes, m_IndexBytes);
}
