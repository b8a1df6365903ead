#pragma once
// Command buffers: rendering commands recorded by scripts and replayed later, at a camera event
// (every buffer attached to the event, in order) or at once (Graphics.ExecuteCommandBuffer).
//
// Recording appends compact little-endian records to a growable byte stream (256 bytes, growing
// in steps of 8192): each item starts
// at a multiple of 4 bytes; a command is its uint32 id followed by its payload, whose size is
// fixed per command (kCommandPayloadSizes); a mesh draw's property block follows it as two more
// items. Replay decodes the stream in order and drives the device, the global shader
// properties, the temporary render-texture pool and the blits. A render target is named by a
// CommandBufferTarget: a texture object, a temporary texture an earlier command of the same
// buffer made (by property name), or a built-in texture of the current camera.
//
// A buffer is reference counted (atomically): the script handle holds one reference and each
// attachment to a camera event another; the last Release deletes it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Containers/GrowableBuffer.h"
#include "Runtime/Foundation/Math/Color.h"

class Camera;
class Matrix4x4f;
class MaterialPropertyBlock;
class RenderTexture;
class Vector4f;
namespace Tintral
{
class ShaderPassContext;
}

// Render target types of CommandBufferTarget: 1 to 13 are the camera's built-in textures.
enum CommandBufferTargetType : int32_t
{
    kTargetTypeNone = 0,
    kTargetTypeCurrentActive = 1,
    kTargetTypeCameraTarget = 2,
    kTargetTypeDepth = 3,
    kTargetTypeDepthNormals = 4,
    kTargetTypeBuiltinLast = 13,
    kTargetTypeTexture = 14 // a texture object named by its instance ID
};

struct CommandBufferTarget
{
    int32_t type = kTargetTypeNone;
    int32_t nameID = -1;    // the temporary texture's property name ID, -1 for none
    int32_t instanceID = 0; // the texture object's, 0 for none
};

// Type 2: the current target texture; type 1: the active render texture; 3 to 13: the render
// loop's built-in slot of that index (null when empty).
RenderTexture* GetBuiltinRenderTexture(const Camera& camera, int type);

enum RenderCommandType : uint32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandSetRenderTarget = 2,
    kRenderCommandSetRenderTargets = 3,
    kRenderCommandBlit = 4,
    kRenderCommandClearRenderTarget = 5,
    kRenderCommandGetTemporaryRT = 6,
    kRenderCommandReleaseTemporaryRT = 7,
    kRenderCommandSetGlobalFloat = 8,
    kRenderCommandSetGlobalVector = 9,
    kRenderCommandSetGlobalMatrix = 10,
    kRenderCommandSetGlobalTexture = 11,
    kRenderCommandCount = 12
};

// The payload bytes of each command (a mesh draw's property records and values follow it).
extern const uint32_t kCommandPayloadSizes[kRenderCommandCount];

class RenderingCommandBuffer
{
public:
    // Empty, named "Unnamed command buffer", one reference.
    RenderingCommandBuffer();
    RenderingCommandBuffer(const RenderingCommandBuffer&) = delete;
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one deletes the buffer.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    size_t GetSizeInBytes() const { return m_Stream.GetSize(); }
    const uint8_t* GetData() const { return m_Stream.GetData(); }
    size_t GetCapacity() const { return m_Stream.GetCapacity(); }

    // --- Recording ---
    // Pass -1 draws every pass of the material.
    void AddDrawRenderer(int rendererInstanceID, int materialInstanceID, int subMesh, int pass);
    void AddDrawMesh(const Matrix4x4f& matrix, int meshInstanceID, int materialInstanceID, int subMesh, int pass,
                     const MaterialPropertyBlock* properties);
    void AddSetRenderTarget(const CommandBufferTarget& target);
    // colorCount 1 to 8 colour targets and a depth target.
    void AddSetRenderTarget(int colorCount, const CommandBufferTarget* colors, const CommandBufferTarget& depth);
    // materialInstanceID 0: a plain copy.
    void AddBlit(const CommandBufferTarget& source, const CommandBufferTarget& destination, int materialInstanceID,
                 int pass);
    // The device's clear flags (1 colour, 2 depth, 4 stencil).
    void AddClearRenderTarget(uint32_t flags, const ColorRGBAf& color, float depth, int stencil);
    // depthMode: 0 none, 1 16 bits, 2 24 bits with stencil.
    void AddGetTemporaryRT(int nameID, int width, int height, int format, int depthMode, int filterMode, int readWrite,
                           int antiAliasing);
    void AddReleaseTemporaryRT(int nameID);
    void AddSetGlobalFloat(int nameID, float value);
    void AddSetGlobalVector(int nameID, const Vector4f& value);
    void AddSetGlobalMatrix(int nameID, const Matrix4x4f& value);
    void AddSetGlobalTexture(int nameID, const CommandBufferTarget& target);
    // Empties the stream (its storage is kept); the temporary textures stay.
    void Clear() { m_Stream.SetSize(0); }

    // --- Replay ---
    // Runs the commands; a missing object or an unresolvable target skips its command with a
    // message, an unknown command ends the replay. The render target active before is active
    // again afterwards.
    void Execute(Tintral::ShaderPassContext& context);
    // Returns the temporary textures the replays made to the pool.
    void ReleaseTempTextures();
    size_t GetTempTextureCount() const { return m_TempTextures.size(); }
    // The texture a target names. texture holds the texture of the target's instance ID on the
    // way in. False (with a warning, once per text) when a built-in or temporary texture is
    // missing.
    bool ResolveTarget(int type, int nameID, const char* commandName, RenderTexture*& texture) const;

private:
    // The replay of one Execute call reads the stream and keeps the temporary textures.
    friend class CommandBufferReplay;

    ~RenderingCommandBuffer();
    // Appends one item at the next multiple of 4.
    void Append(const void* data, size_t size);
    void AppendCommand(RenderCommandType type, const void* payload);

    struct TempTexture
    {
        int32_t nameID;
        RenderTexture* texture;
    };

    GrowableBuffer m_Stream;
    std::vector<TempTexture> m_TempTextures;
    std::string m_Name;
    std::atomic<int> m_RefCount;
};
