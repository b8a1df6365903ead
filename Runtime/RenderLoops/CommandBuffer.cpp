// Recording and replay of command buffers.
#include "Runtime/RenderLoops/CommandBuffer.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

// --- The stream's records ---
namespace
{
// Each of these structs is copied byte for byte into the stream behind a 4-byte command id.
// Objects are kept as instance IDs, not pointers, and are looked up only when the buffer is
// replayed.
struct DrawRendererCommand
{
    int32_t renderer;
    int32_t material;
    int16_t subMesh;
    int16_t pass;
};
// The one record with a variable tail: propertyCount property records and then valueCount floats
// follow it in the stream. Both counts are 0 when nothing follows.
struct DrawMeshCommand
{
    float matrix[16];
    int32_t mesh;
    int32_t material;
    int16_t subMesh;
    int16_t pass;
    int32_t propertyCount;
    int32_t valueCount;
};
// The three fields are alternatives for naming one target. A type in the built-in range wins, then
// a nameID other than -1, which names a temporary texture; otherwise the object behind instanceID
// is taken. ResolveTarget applies this order.
struct SetRenderTargetCommand
{
    int32_t instanceID;
    int32_t type;
    int32_t nameID;
};
// The arrays are stored at full length whatever colorCount says, so the record has a fixed size: 4
// + 3 * 8 * 4 + 12 = 112 bytes with eight targets.
struct SetRenderTargetsCommand
{
    int32_t colorCount;
    int32_t colorInstanceIDs[kMaxSupportedRenderTargets];
    int32_t colorTypes[kMaxSupportedRenderTargets];
    int32_t colorNameIDs[kMaxSupportedRenderTargets];
    int32_t depthInstanceID;
    int32_t depthType;
    int32_t depthNameID;
};
// The last field fills the two bytes after pass, so the record has no padding of undefined
// content: 7 * 4 + 2 + 2 = 32 bytes.
struct BlitCommand
{
    int32_t sourceInstanceID;
    int32_t sourceType;
    int32_t sourceNameID;
    int32_t destinationInstanceID;
    int32_t destinationType;
    int32_t destinationNameID;
    int32_t material;
    int16_t pass;
    int16_t unused;
};
struct ClearRenderTargetCommand
{
    float color[4];
    int32_t flags;
    float depth;
    int32_t stencil;
};
struct GetTemporaryRTCommand
{
    int32_t nameID;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t depthMode;
    int32_t filterMode;
    int32_t readWrite;
    int32_t antiAliasing;
};
struct ReleaseTemporaryRTCommand
{
    int32_t nameID;
};
struct SetGlobalFloatCommand
{
    int32_t nameID;
    float value;
};
struct SetGlobalVectorCommand
{
    int32_t nameID;
    float value[4];
};
struct SetGlobalMatrixCommand
{
    int32_t nameID;
    float value[16];
};
struct SetGlobalTextureCommand
{
    int32_t nameID;
    int32_t instanceID;
    int32_t type;
    int32_t targetNameID;
};

// Replay walks the stream by these sizes, so a changed field changes the layout. All are multiples
// of four, which keeps each item aligned without gaps. A SetGlobalFloat, for example, takes 4
// bytes of id and 8 of record, 12 in all.
static_assert(sizeof(DrawRendererCommand) == 12);
static_assert(sizeof(DrawMeshCommand) == 84);
static_assert(sizeof(SetRenderTargetCommand) == 12);
static_assert(sizeof(SetRenderTargetsCommand) == 112);
static_assert(sizeof(BlitCommand) == 32);
static_assert(sizeof(ClearRenderTargetCommand) == 28);
static_assert(sizeof(GetTemporaryRTCommand) == 32);
static_assert(sizeof(ReleaseTemporaryRTCommand) == 4);
static_assert(sizeof(SetGlobalFloatCommand) == 8);
static_assert(sizeof(SetGlobalVectorCommand) == 20);
static_assert(sizeof(SetGlobalMatrixCommand) == 68);
static_assert(sizeof(SetGlobalTextureCommand) == 16);
static_assert(sizeof(MaterialPropertyBlock::Property) == 16);

const char* const kCommandNames[kRenderCommandCount] = {
    "DrawRenderer",   "DrawMesh",          "SetRenderTarget", "SetRenderTarget",
    "Blit",           "ClearRenderTarget", "GetTemporaryRT",  "ReleaseTemporaryRT",
    "SetGlobalFloat", "SetGlobalVector",   "SetGlobalMatrix", "SetGlobalTexture"};

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8. Recording and replay must both use
// it, or they would disagree on where an item starts.
size_t AlignTo4(size_t position) { return (position + 3) & ~size_t(3); }

// ID 0 stands for no object and is not looked up. An object of another type gives null as well, so
// a caller may try one ID as several types, as BlitTexture does.
template<class T> T* FindObject(int instanceID)
{
    return instanceID != 0 ? dynamic_pptr_cast<T>(Object::IDToPointer(instanceID)) : nullptr;
}

RenderTexture* FindTexture(int instanceID) { return FindObject<RenderTexture>(instanceID); }

void DrawMeshSubset(GfxDevice& device, const ChannelAssigns& channels, Mesh& mesh, int subMesh)
{
    const size_t count = mesh.GetSubMeshCount();
    // Without this return, count - 1 below would wrap round to a huge index for a mesh without
    // sub-meshes.
    if (count == 0)
        return;
    const MeshBuffers buffers = mesh.GetMeshBuffers(channels.GetSourceMap());
    if (buffers.indexBuffer == nullptr || buffers.vertexDecl == nullptr)
        return;
    // Compared as unsigned, so a negative index selects the last sub-mesh too.
    const size_t index = std::min(size_t(uint32_t(subMesh)), count - 1);
    // The index is in range by now. With three sub-meshes, 7 selects sub-mesh 2, and so does -1,
    // which as unsigned is 4294967295.
    const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(index, false);
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.vertexDecl,
                       channels);
}

// The passes a recorded pass index selects; false (with the error) when it is out of range.
bool PassRange(int pass, int passCount, const char* command, int& first, int& end)
{
    // -1 asks for every pass. With three passes it gives the range 0 to 3, end excluded, while
    // index 1 gives 1 to 2. A material with no passes gives an empty range, so the caller's loop
    // draws nothing.
    if (pass == -1)
    {
        first = 0;
        end = passCount;
        return true;
    }
    if (pass < 0 || pass >= passCount)
    {
        DebugStringToFileOnce(Format("RenderingCommandBuffer: invalid pass index %i in %s", pass, command).c_str(),
                              kScriptingError, 0);
        return false;
    }
    first = pass;
    end = pass + 1;
    return true;
}
} // namespace

// Indexed by command id, so the entries must stay in the order of RenderCommandType. The sizes
// cover only the fixed record; the property data behind a DrawMesh is not counted and has to be
// stepped over by its own handler.
const uint32_t kCommandPayloadSizes[kRenderCommandCount] = {sizeof(DrawRendererCommand),
                                                            sizeof(DrawMeshCommand),
                                                            sizeof(SetRenderTargetCommand),
                                                            sizeof(SetRenderTargetsCommand),
                                                            sizeof(BlitCommand),
                                                            sizeof(ClearRenderTargetCommand),
                                                            sizeof(GetTemporaryRTCommand),
                                                            sizeof(ReleaseTemporaryRTCommand),
                                                            sizeof(SetGlobalFloatCommand),
                                                            sizeof(SetGlobalVectorCommand),
                                                            sizeof(SetGlobalMatrixCommand),
                                                            sizeof(SetGlobalTextureCommand)};

// --- Lifetime ---

RenderingCommandBuffer::RenderingCommandBuffer() : m_Stream(256, 8192), m_Name("Unnamed command buffer"), m_RefCount(1)
{
}

RenderingCommandBuffer::~RenderingCommandBuffer() = default;

// A new buffer starts with a count of 1, owned by its creator. The caller whose decrement finds 1
// deletes the buffer, and the acquire-release order makes writes by earlier releasing threads
// visible to it first. A caller must not touch the buffer after its own release.
void RenderingCommandBuffer::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// --- Recording ---

void RenderingCommandBuffer::Append(const void* data, size_t size)
{
    // Data starts at the next multiple of four, but the size ends right behind the data, so any
    // gap is left to the next Append. A stream of 14 bytes would continue at 16. The data pointer
    // is fetched after EnsureRoom, so that growth cannot leave it stale.
    const size_t position = AlignTo4(m_Stream.GetSize());
    m_Stream.EnsureRoom(position, position + size);
    std::memcpy(m_Stream.GetData() + position, data, size);
    m_Stream.SetSize(position + size);
}

// Writes the id and then the record. The length comes from the size table and not from the caller,
// so payload must point to the struct that belongs to this type; another struct would be read past
// its end or cut short.
void RenderingCommandBuffer::AppendCommand(RenderCommandType type, const void* payload)
{
    const uint32_t id = type;
    Append(&id, sizeof(id));
    Append(payload, kCommandPayloadSizes[type]);
}

void RenderingCommandBuffer::AddDrawRenderer(int rendererInstanceID, int materialInstanceID, int subMesh, int pass)
{
    // Sub-mesh and pass are stored in 16 bits, so they must lie within -32768..32767 to come
    // through unchanged. The -1 for all passes does.
    const DrawRendererCommand command = {rendererInstanceID, materialInstanceID, int16_t(subMesh), int16_t(pass)};
    AppendCommand(kRenderCommandDrawRenderer, &command);
}

void RenderingCommandBuffer::AddDrawMesh(const Matrix4x4f& matrix, int meshInstanceID, int materialInstanceID,
                                         int subMesh, int pass, const MaterialPropertyBlock* properties)
{
    // Zeroed first, so that both counts say "nothing follows" unless the block has contents.
    DrawMeshCommand command = {};
    std::memcpy(command.matrix, matrix.GetPtr(), sizeof(command.matrix));
    command.mesh = meshInstanceID;
    command.material = materialInstanceID;
    command.subMesh = int16_t(subMesh);
    command.pass = int16_t(pass);
    // The records and values follow only when both exist, so the counts say what follows.
    const bool extras = properties != nullptr && properties->GetPropertiesEnd() != properties->GetPropertiesBegin() &&
                        properties->GetBufferEnd() != properties->GetBufferBegin();
    if (extras)
    {
        command.propertyCount = int32_t(properties->GetPropertiesEnd() - properties->GetPropertiesBegin());
        command.valueCount = int32_t(properties->GetBufferEnd() - properties->GetBufferBegin());
    }
    // The record is copied into the stream here, so the counts must be final by now. The tail goes
    // behind it in the order DrawMesh reads it, records first. Two properties with eight floats
    // make 4 + 84 + 32 + 32 = 152 bytes.
    AppendCommand(kRenderCommandDrawMesh, &command);
    if (extras)
    {
        Append(properties->GetPropertiesBegin(),
               sizeof(MaterialPropertyBlock::Property) * size_t(command.propertyCount));
        Append(properties->GetBufferBegin(), sizeof(float) * size_t(command.valueCount));
    }
}

void RenderingCommandBuffer::AddSetRenderTarget(const CommandBufferTarget& target)
{
    const SetRenderTargetCommand command = {target.instanceID, target.type, target.nameID};
    AppendCommand(kRenderCommandSetRenderTarget, &command);
}

void RenderingCommandBuffer::AddSetRenderTarget(int colorCount, const CommandBufferTarget* colors,
                                                const CommandBufferTarget& depth)
{
    SetRenderTargetsCommand command;
    // At least one colour target is recorded, so colors must hold one entry even when colorCount
    // is 0. A larger count is cut to the maximum, and the entries beyond it are not read.
    command.colorCount = std::clamp(colorCount, 1, int(kMaxSupportedRenderTargets));
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
    {
        // The whole struct goes into the stream, so unused slots are filled too, with values that
        // name no object and no temporary texture.
        const bool used = i < command.colorCount;
        command.colorInstanceIDs[i] = used ? colors[i].instanceID : 0;
        command.colorTypes[i] = used ? colors[i].type : 0;
        command.colorNameIDs[i] = used ? colors[i].nameID : -1;
    }
    command.depthInstanceID = depth.instanceID;
    command.depthType = depth.type;
    command.depthNameID = depth.nameID;
    AppendCommand(kRenderCommandSetRenderTargets, &command);
}

// A materialInstanceID of 0 records a plain copy, since the replay then finds no material to draw
// with.
void RenderingCommandBuffer::AddBlit(const CommandBufferTarget& source, const CommandBufferTarget& destination,
                                     int materialInstanceID, int pass)
{
    const BlitCommand command = {source.instanceID,      source.type,      source.nameID,
                                 destination.instanceID, destination.type, destination.nameID,
                                 materialInstanceID,     int16_t(pass),    0};
    AppendCommand(kRenderCommandBlit, &command);
}

void RenderingCommandBuffer::AddClearRenderTarget(uint32_t flags, const ColorRGBAf& color, float depth, int stencil)
{
    const ClearRenderTargetCommand command = {{color.r, color.g, color.b, color.a}, int32_t(flags), depth, stencil};
    AppendCommand(kRenderCommandClearRenderTarget, &command);
}

// Nothing is allocated while recording. The texture is taken at replay, and commands recorded
// after this one can refer to it by the same nameID.
void RenderingCommandBuffer::AddGetTemporaryRT(int nameID, int width, int height, int format, int depthMode,
                                               int filterMode, int readWrite, int antiAliasing)
{
    const GetTemporaryRTCommand command = {nameID,    width,      height,    format,
                                           depthMode, filterMode, readWrite, antiAliasing};
    AppendCommand(kRenderCommandGetTemporaryRT, &command);
}

void RenderingCommandBuffer::AddReleaseTemporaryRT(int nameID)
{
    const ReleaseTemporaryRTCommand command = {nameID};
    AppendCommand(kRenderCommandReleaseTemporaryRT, &command);
}

void RenderingCommandBuffer::AddSetGlobalFloat(int nameID, float value)
{
    const SetGlobalFloatCommand command = {nameID, value};
    AppendCommand(kRenderCommandSetGlobalFloat, &command);
}

void RenderingCommandBuffer::AddSetGlobalVector(int nameID, const Vector4f& value)
{
    const SetGlobalVectorCommand command = {nameID, {value.x, value.y, value.z, value.w}};
    AppendCommand(kRenderCommandSetGlobalVector, &command);
}

void RenderingCommandBuffer::AddSetGlobalMatrix(int nameID, const Matrix4x4f& value)
{
    SetGlobalMatrixCommand command;
    command.nameID = nameID;
    std::memcpy(command.value, value.GetPtr(), sizeof(command.value));
    AppendCommand(kRenderCommandSetGlobalMatrix, &command);
}

// The target's instanceID may name any texture here, not only a render texture; the replay looks
// it up as a plain Texture for that reason.
void RenderingCommandBuffer::AddSetGlobalTexture(int nameID, const CommandBufferTarget& target)
{
    const SetGlobalTextureCommand command = {nameID, target.instanceID, target.type, target.nameID};
    AppendCommand(kRenderCommandSetGlobalTexture, &command);
}

// The camera's target and the active texture are answered directly; other types are asked of the
// camera's render loop. Null therefore has two meanings: no texture is set for the first two, and
// not available for the rest. ResolveTarget tells them apart.
RenderTexture* GetBuiltinRenderTexture(const Camera& camera, int type)
{
    if (type == kTargetTypeCameraTarget)
        return camera.GetCurrentTargetTexture();
    if (type == kTargetTypeCurrentActive)
        return RenderTexture::GetActive();
    const RenderLoop* loop = camera.GetRenderLoopPtr();
    return loop != nullptr ? loop->GetTempTexture(type) : nullptr;
}

// --- Replay ---

bool RenderingCommandBuffer::ResolveTarget(int type, int nameID, const char* commandName, RenderTexture*& texture) const
{
    // On entry texture holds what the caller found by instance ID. A built-in type overwrites it,
    // even with null; otherwise a nameID other than -1 replaces it with the temporary texture of
    // that name. With neither, it is left as it was, and true is returned.
    if (type >= kTargetTypeCurrentActive && type <= kTargetTypeBuiltinLast)
    {
        Camera* camera = GetRenderManager().GetCurrentCamera();
        texture = camera != nullptr ? GetBuiltinRenderTexture(*camera, type) : nullptr;
        // For the active texture and the camera's target null is a valid answer, meaning that no
        // render texture is set. Other built-in types count as failed when null.
        if (texture != nullptr || type == kTargetTypeCurrentActive || type == kTargetTypeCameraTarget)
            return true;
        DebugStringToFileOnce(Format("CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                                     type, m_Name.c_str(), commandName)
                                  .c_str(),
                              kScriptingWarning, 0);
        return false;
    }
    if (nameID == -1)
        return true;
    // The first entry with the name wins if a name was taken twice without a release between.
    for (const TempTexture& entry : m_TempTextures)
        if (entry.nameID == nameID)
        {
            texture = entry.texture;
            return true;
        }
    // The name is rebuilt from its index only to print it. The caller's texture is unchanged on
    // this path, so callers have to go by the return value.
    Tintral::FastPropertyName name;
    name.index = nameID;
    DebugStringToFileOnce(Format("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                                 name.GetName(), m_Name.c_str(), commandName)
                              .c_str(),
                          kScriptingWarning, 0);
    return false;
}

// Gives back what the stream itself did not release. Execute does not call this: a temporary
// texture taken in one replay stays listed, and can be resolved by name in the next, until a
// release command or this call removes it.
void RenderingCommandBuffer::ReleaseTempTextures()
{
    for (const TempTexture& entry : m_TempTextures)
        ReleaseTempRenderTexture(entry.texture);
    m_TempTextures.clear();
}

namespace
{
// Copies the bytes out instead of casting the pointer, so reading does not depend on the alignment
// of the stream's storage or break the aliasing rules. Command must be a plain struct for this.
template<class Command> Command ReadRecord(const uint8_t* payload)
{
    Command command;
    std::memcpy(&command, payload, sizeof(command));
    return command;
}
} // namespace

// One replay of a buffer: the commands in stream order, each run by the function of its kind.
// The render target active before is saved and, when a command changed it, made active again at
// the end; the device's matrices are put back as the replay ends.
class CommandBufferReplay
{
public:
    CommandBufferReplay(RenderingCommandBuffer& buffer, Tintral::ShaderPassContext& context);
    ~CommandBufferReplay() { SetShaderStencilSwitch(m_SavedStencilSwitch); }
    CommandBufferReplay(const CommandBufferReplay&) = delete;
    CommandBufferReplay& operator=(const CommandBufferReplay&) = delete;

    // Meant to be called once per object, because the read position is not rewound.
    void Run();

private:
    void RunCommand(uint32_t id, const uint8_t* payload);
    void DrawRenderer(const uint8_t* payload);
    void DrawMesh(const uint8_t* payload);
    void SetRenderTarget(const uint8_t* payload);
    void SetRenderTargets(const uint8_t* payload);
    void BlitTexture(const uint8_t* payload);
    void ClearRenderTarget(const uint8_t* payload);
    void GetTemporaryRT(const uint8_t* payload);
    void ReleaseTemporaryRT(const uint8_t* payload);
    void SetGlobalFloat(const uint8_t* payload);
    void SetGlobalVector(const uint8_t* payload);
    void SetGlobalMatrix(const uint8_t* payload);
    void SetGlobalTexture(const uint8_t* payload);

    RenderingCommandBuffer& m_Buffer;
    Tintral::ShaderPassContext& m_Context;
    // May be null; the commands that set globals then do nothing with their values.
    Tintral::PropertySheet* m_Globals;
    GfxDevice& m_Device;
    // Built from m_Device, so it must stay declared below it: members are initialised in
    // declaration order, whatever order the constructor lists them in.
    DeviceMVPMatrices m_SavedMatrices;
    RenderTexture* m_SavedTexture;
    // How many entries of m_SavedColors are filled, at least 1; the rest must not be used.
    int m_SavedCount;
    RenderSurfaceHandle m_SavedColors[kMaxSupportedRenderTargets];
    RenderSurfaceHandle m_SavedDepth;
    int m_SavedFace;
    // The passes a buffer draws set their own stencil state, even inside a deferred loop that
    // drives the stencil itself; the loop's setting comes back after the replay.
    bool m_SavedStencilSwitch = GetShaderStencilSwitch();
    // Set by the two target commands and by a blit; Run reads it to decide whether the saved
    // targets must go back.
    bool m_TargetChanged = false;
    // Points straight into the buffer's stream, with the size as it was at construction. Nothing
    // may be recorded into the buffer during its replay, as growth could move the storage.
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0; // the next item's; past the current command's record while it runs
};

CommandBufferReplay::CommandBufferReplay(RenderingCommandBuffer& buffer, Tintral::ShaderPassContext& context)
    : m_Buffer(buffer), m_Context(context), m_Globals(context.properties), m_Device(GetGfxDevice()),
      m_SavedMatrices(m_Device), m_SavedTexture(RenderTexture::GetActive()),
      m_SavedCount(std::clamp(m_Device.GetActiveRenderTargetCount(), 1, int(kMaxSupportedRenderTargets))),
      m_Data(buffer.m_Stream.GetData()), m_Size(buffer.m_Stream.GetSize())
{
    // The surfaces are saved one by one because the active texture alone does not describe a set
    // of several colour targets, or a depth surface that belongs to another texture.
    for (int i = 0; i < m_SavedCount; ++i)
        m_SavedColors[i] = m_Device.GetActiveRenderColorSurface(i);
    m_SavedDepth = m_Device.GetActiveRenderDepthSurface();
    m_SavedFace = m_Device.GetActiveCubeFace();
    // The member initialiser has already stored the old setting by the time this body runs; the
    // destructor puts it back.
    SetShaderStencilSwitch(true);
}

void CommandBufferReplay::Run()
{
    // Starts as an id no command has, so an error on the very first command shows that none ran
    // before it.
    uint32_t previous = kRenderCommandCount;
    while (m_Position < m_Size)
    {
        m_Position = AlignTo4(m_Position);
        // Preset to an invalid id, so a stream that ends within the id's four bytes takes the
        // error path below.
        uint32_t id = kRenderCommandCount;
        if (m_Position + sizeof(id) <= m_Size)
            std::memcpy(&id, m_Data + m_Position, sizeof(id));
        const size_t payloadAt = m_Position + sizeof(id);
        // The id is tested first, since it indexes the size table. The record must then fit
        // completely: a SetGlobalFloat at 0 needs 4 + 8 = 12 bytes. After a failure there is no
        // known place for the next command, so the replay stops, but the targets are still
        // restored.
        if (id >= kRenderCommandCount || payloadAt + kCommandPayloadSizes[id] > m_Size)
        {
            DebugStringToFileOnce(Format("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s",
                                         int(id), int(previous), m_Buffer.m_Name.c_str())
                                      .c_str(),
                                  kScriptingError, 0);
            break;
        }
        // Moved on before the command runs, because DrawMesh takes this position as the start of
        // its property data and advances it further.
        m_Position = payloadAt + kCommandPayloadSizes[id];
        RunCommand(id, m_Data + payloadAt);
        previous = id;
    }
    // Runs after a broken stream too. When no command changed the target, the switch is spared.
    if (m_TargetChanged)
        RenderTexture::SetActive(m_SavedCount, m_SavedColors, m_SavedDepth, m_SavedTexture, 0, m_SavedFace, 0);
}

void CommandBufferReplay::RunCommand(uint32_t id, const uint8_t* payload)
{
    switch (id)
    {
        case kRenderCommandDrawRenderer: DrawRenderer(payload); break;
        case kRenderCommandDrawMesh: DrawMesh(payload); break;
        case kRenderCommandSetRenderTarget: SetRenderTarget(payload); break;
        case kRenderCommandSetRenderTargets: SetRenderTargets(payload); break;
        case kRenderCommandBlit: BlitTexture(payload); break;
        case kRenderCommandClearRenderTarget: ClearRenderTarget(payload); break;
        case kRenderCommandGetTemporaryRT: GetTemporaryRT(payload); break;
        case kRenderCommandReleaseTemporaryRT: ReleaseTemporaryRT(payload); break;
        case kRenderCommandSetGlobalFloat: SetGlobalFloat(payload); break;
        case kRenderCommandSetGlobalVector: SetGlobalVector(payload); break;
        case kRenderCommandSetGlobalMatrix: SetGlobalMatrix(payload); break;
        case kRenderCommandSetGlobalTexture: SetGlobalTexture(payload); break;
        // Not reached from Run, which has rejected ids outside the range.
        default: break;
    }
}

void CommandBufferReplay::DrawRenderer(const uint8_t* payload)
{
    const DrawRendererCommand command = ReadRecord<DrawRendererCommand>(payload);
    Kavri::Material* material = FindObject<Kavri::Material>(command.material);
    // The lookup goes through Object; dynamic_cast then finds the object's BaseRenderer part, or
    // null if it has none.
    BaseRenderer* renderer = dynamic_cast<BaseRenderer*>(FindObject<Object>(command.renderer));
    if (material == nullptr || renderer == nullptr || material->GetShader() == nullptr)
        return;
    // Must come before the read below, which returns the stored transform without bringing it up
    // to date.
    renderer->RefreshTransformInfoIfDirty();
    const TransformInfo& info = renderer->GetTransformInfoDoNotUpdate();
    ApplyObjectWorldMatrix(m_Device, info.worldMatrix, int(info.transformType));
    int first, end;
    if (!PassRange(command.pass, material->GetPassCount(), "DrawRenderer", first, end))
        return;
    // A pass whose set-up returns no channels is skipped, and the following ones are still drawn.
    for (int pass = first; pass < end; ++pass)
        if (const ChannelAssigns* channels = SetupMaterialPass(*material, pass, m_Context))
            renderer->Render(renderer->GetSubsetIndex(command.subMesh), *channels);
}

// The property records and values that follow the record (when both exist) are read past, and
// the block works on copies of them.
void CommandBufferReplay::DrawMesh(const uint8_t* payload)
{
    const DrawMeshCommand command = ReadRecord<DrawMeshCommand>(payload);
    // m_Position is the end of the fixed record at this point. For a command at 0 with two
    // properties and eight floats, the properties start at 88, the values at 120, and the next
    // command at 152.
    const size_t propertiesAt = AlignTo4(m_Position);
    const size_t propertyBytes = sizeof(MaterialPropertyBlock::Property) * size_t(command.propertyCount);
    const size_t valuesAt = AlignTo4(propertiesAt + propertyBytes);
    const size_t valueBytes = sizeof(float) * size_t(command.valueCount);
    // Has to happen before any early return. If the material or mesh is missing, Run would
    // otherwise take property bytes for the next command's id.
    if (command.propertyCount > 0 && command.valueCount > 0)
        m_Position = valuesAt + valueBytes;
    Kavri::Material* material = FindObject<Kavri::Material>(command.material);
    Mesh* mesh = FindObject<Mesh>(command.mesh);
    if (material == nullptr || mesh == nullptr)
        return;
    // Declared outside the block below so that the storage handed to the property block still
    // exists while the passes are drawn.
    std::vector<MaterialPropertyBlock::Property> records;
    std::vector<float> values;
    MaterialPropertyBlock properties;
    // The last test rejects a tail that runs past the end of the stream. The mesh is then drawn
    // with an empty property block, and Run's loop ends because the position is beyond the size.
    if (command.propertyCount > 0 && command.valueCount > 0 && m_Position <= m_Size)
    {
        records.resize(size_t(command.propertyCount));
        values.resize(size_t(command.valueCount));
        std::memcpy(records.data(), m_Data + propertiesAt, propertyBytes);
        std::memcpy(values.data(), m_Data + valuesAt, valueBytes);
        properties = MaterialPropertyBlock(records.data(), records.size(), records.size(), values.data(), values.size(),
                                           values.size());
    }
    Matrix4x4f matrix;
    std::memcpy(matrix.GetPtr(), command.matrix, sizeof(command.matrix));
    ApplyObjectWorldMatrix(m_Device, matrix, 1);
    int first, end;
    if (!PassRange(command.pass, material->GetPassCount(), "DrawMesh", first, end))
        return;
    for (int pass = first; pass < end; ++pass)
        if (const ChannelAssigns* channels = SetupMaterialPass(*material, pass, m_Context))
        {
            // Set anew for every pass, after the pass's own set-up and directly before the draw.
            m_Device.SetMaterialProperties(properties);
            DrawMeshSubset(m_Device, *channels, *mesh, command.subMesh);
        }
}

void CommandBufferReplay::SetRenderTarget(const uint8_t* payload)
{
    const SetRenderTargetCommand command = ReadRecord<SetRenderTargetCommand>(payload);
    RenderTexture* texture = FindTexture(command.instanceID);
    // On failure the previous target stays active, and the commands that follow draw into it. A
    // null texture with success is passed on and selects no render texture.
    if (!m_Buffer.ResolveTarget(command.type, command.nameID, "SetRenderTarget", texture))
        return;
    RenderTexture::SetActive(texture, 0, -1, 0);
    m_TargetChanged = true;
}

// Colour targets the back buffer's where a target names no texture; nothing changes when one of
// them, or the depth target, cannot be resolved.
void CommandBufferReplay::SetRenderTargets(const uint8_t* payload)
{
    const SetRenderTargetsCommand command = ReadRecord<SetRenderTargetsCommand>(payload);
    const int count = std::clamp(command.colorCount, 1, int(kMaxSupportedRenderTargets));
    RenderSurfaceHandle colors[kMaxSupportedRenderTargets];
    RenderTexture* firstTexture = nullptr;
    bool resolved = true;
    // Stops at the first colour that fails. Handles are only collected here and the device's
    // targets are left alone until everything is resolved.
    for (int i = 0; i < count && resolved; ++i)
    {
        RenderTexture* texture = FindTexture(command.colorInstanceIDs[i]);
        resolved = m_Buffer.ResolveTarget(command.colorTypes[i], command.colorNameIDs[i],
                                          "SetRenderTarget color buffer", texture);
        texture = RenderTexture::GetCreatedRenderTexture(texture);
        colors[i] = texture != nullptr ? texture->GetColorSurfaceHandle() : m_Device.GetBackBufferColorSurface();
        // SetActive is given the first colour's texture along with the surfaces; it is null when
        // that colour is the back buffer.
        if (i == 0)
            firstTexture = texture;
    }
    RenderTexture* depthTexture = FindTexture(command.depthInstanceID);
    // Skipped after a failed colour, so one command does not also warn about its depth target.
    if (resolved)
        resolved = m_Buffer.ResolveTarget(command.depthType, command.depthNameID, "SetRenderTarget depth buffer",
                                          depthTexture);
    depthTexture = RenderTexture::GetCreatedRenderTexture(depthTexture);
    const RenderSurfaceHandle depth =
        depthTexture != nullptr ? depthTexture->GetDepthSurfaceHandle() : m_Device.GetBackBufferDepthSurface();
    if (!resolved)
        return;
    RenderTexture::SetActive(count, colors, depth, firstTexture, 0, -1, 0);
    m_TargetChanged = true;
}

// With a material its pass draws the source into the destination, else a plain copy.
void CommandBufferReplay::BlitTexture(const uint8_t* payload)
{
    const BlitCommand command = ReadRecord<BlitCommand>(payload);
    RenderTexture* source = FindTexture(command.sourceInstanceID);
    // The source may be an ordinary texture, for which the render texture lookup gives null. It is
    // kept from here unless ResolveTarget comes up with a render texture, which takes precedence.
    Texture* sourceTexture = FindObject<Texture>(command.sourceInstanceID);
    RenderTexture* resolvedSource = source;
    const bool sourceOk =
        m_Buffer.ResolveTarget(command.sourceType, command.sourceNameID, "Blit source", resolvedSource);
    if (resolvedSource != nullptr)
        sourceTexture = resolvedSource;
    RenderTexture* destination = FindTexture(command.destinationInstanceID);
    const bool destinationOk =
        m_Buffer.ResolveTarget(command.destinationType, command.destinationNameID, "Blit destination", destination);
    // Tested only after both lookups, so a blit with two bad targets warns about each.
    if (!sourceOk || !destinationOk)
        return;
    if (Kavri::Material* material = FindObject<Kavri::Material>(command.material))
        BlitWithMaterial(sourceTexture, destination, *material, command.pass, true, -1);
    else
        Blit(sourceTexture, destination);
    // Set after either kind of blit, since drawing into the destination changes the active target.
    m_TargetChanged = true;
}

void CommandBufferReplay::ClearRenderTarget(const uint8_t* payload)
{
    const ClearRenderTargetCommand command = ReadRecord<ClearRenderTargetCommand>(payload);
    // Acts on whatever target is active at this point of the stream, so its place among the target
    // commands matters.
    m_Device.Clear(uint32_t(command.flags),
                   ColorRGBAf(command.color[0], command.color[1], command.color[2], command.color[3]), command.depth,
                   command.stencil);
}

// The pool's texture (null without a pool) becomes the global texture of the name and one of
// the buffer's temporary textures.
void CommandBufferReplay::GetTemporaryRT(const uint8_t* payload)
{
    const GetTemporaryRTCommand command = ReadRecord<GetTemporaryRTCommand>(payload);
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    RenderTexture* texture = pool != nullptr
                                 ? pool->GetTempBuffer(command.width, command.height, command.depthMode, command.format,
                                                       0, command.readWrite, command.antiAliasing)
                                 : nullptr;
    if (texture != nullptr)
        texture->SetFilterMode(command.filterMode);
    Tintral::FastPropertyName name;
    name.index = command.nameID;
    if (m_Globals != nullptr)
        m_Globals->SetTexture(name, texture);
    std::vector<RenderingCommandBuffer::TempTexture>& temps = m_Buffer.m_TempTextures;
    // Doubles the capacity when full: 0, 1, 2, 4 and so on.
    if (temps.size() == temps.capacity())
        temps.reserve(std::max<size_t>(1, temps.capacity() * 2));
    // A null texture is listed as well, so later commands using the name resolve to null instead
    // of failing with a warning. Taking the same name again adds a second entry behind the first.
    temps.push_back(RenderingCommandBuffer::TempTexture{command.nameID, texture});
}

void CommandBufferReplay::ReleaseTemporaryRT(const uint8_t* payload)
{
    const ReleaseTemporaryRTCommand command = ReadRecord<ReleaseTemporaryRTCommand>(payload);
    std::vector<RenderingCommandBuffer::TempTexture>& temps = m_Buffer.m_TempTextures;
    // Releases the first entry with the name; an unknown name is passed over silently. The last
    // entry fills the hole, so order is not kept: with entries a, b, a, releasing a leaves the
    // second a, then b.
    for (size_t i = 0; i < temps.size(); ++i)
        if (temps[i].nameID == command.nameID)
        {
            ReleaseTempRenderTexture(temps[i].texture);
            temps[i] = temps.back();
            temps.pop_back();
            return;
        }
}

void CommandBufferReplay::SetGlobalFloat(const uint8_t* payload)
{
    const SetGlobalFloatCommand command = ReadRecord<SetGlobalFloatCommand>(payload);
    // The name was turned into an index before recording, so restoring it needs no string lookup.
    // The value stays in the property sheet after the replay, which puts back targets, matrices
    // and the stencil switch but no globals.
    Tintral::FastPropertyName name;
    name.index = command.nameID;
    if (m_Globals != nullptr)
        m_Globals->SetFloat(name, command.value);
}

void CommandBufferReplay::SetGlobalVector(const uint8_t* payload)
{
    const SetGlobalVectorCommand command = ReadRecord<SetGlobalVectorCommand>(payload);
    Tintral::FastPropertyName name;
    name.index = command.nameID;
    if (m_Globals != nullptr)
        m_Globals->SetVector(name, Vector4f(command.value[0], command.value[1], command.value[2], command.value[3]));
}

void CommandBufferReplay::SetGlobalMatrix(const uint8_t* payload)
{
    const SetGlobalMatrixCommand command = ReadRecord<SetGlobalMatrixCommand>(payload);
    Tintral::FastPropertyName name;
    name.index = command.nameID;
    // The floats go back in the memory order in which AddSetGlobalMatrix took them, so no
    // transposition is involved.
    Matrix4x4f matrix;
    std::memcpy(matrix.GetPtr(), command.value, sizeof(command.value));
    if (m_Globals != nullptr)
        m_Globals->SetMatrix(name, matrix);
}

// A texture object, or the render texture the target resolves to.
void CommandBufferReplay::SetGlobalTexture(const uint8_t* payload)
{
    const SetGlobalTextureCommand command = ReadRecord<SetGlobalTextureCommand>(payload);
    Texture* texture = FindObject<Texture>(command.instanceID);
    // Null for a texture that is not a render texture. If ResolveTarget leaves it null, the
    // texture found by instance ID is used; with ID 0 that is null too, and the global is set to
    // null.
    RenderTexture* resolved = dynamic_cast<RenderTexture*>(texture);
    if (!m_Buffer.ResolveTarget(command.type, command.targetNameID, "SetGlobalTexture", resolved))
        return;
    if (resolved != nullptr)
        texture = resolved;
    Tintral::FastPropertyName name;
    name.index = command.nameID;
    if (m_Globals != nullptr)
        m_Globals->SetTexture(name, texture);
}

void RenderingCommandBuffer::Execute(Tintral::ShaderPassContext& context)
{
    // An empty buffer returns before any device state is read or the stencil switch is touched.
    if (m_Stream.GetSize() == 0)
        return;
    // The replay object's lifetime spans the whole run, and its destruction restores the stencil
    // switch. The stream is only read, so the same buffer can be executed again.
    CommandBufferReplay replay(*this, context);
    replay.Run();
}
