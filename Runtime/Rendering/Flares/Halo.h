#pragma once
// Halos: soft glow sprites around points of the world. A Halo component (class 122) or a light
// that draws a halo holds one entry of its scene's HaloManager (class 127, the scene's level
// manager slot), found by handle; a camera draws all entries of its layers as one strip of
// fans (WriteHaloVertices). HaloLayer (class 125) has no behaviour of its own.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"

class Matrix4x4f;
class GfxDevice;
class CullResults;
namespace Kavri
{
class Material;
}
namespace Tintral
{
class ShaderPassContext;
}

struct HaloEntry
{
    Vector3f position;
    ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
    float size = 1.0f;
    int32_t handle = 0;
    uint32_t layerMask = 1;
};

// One vertex of the halo strip: position, colour, texture coordinate (24 bytes).
struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};

enum
{
    kMaxHalos = 3120,     // 21 vertices each keeps a chunk within 65520 vertices
    kHaloVertexCount = 21 // per halo
};

// Writes the vertices of the entries a camera shows (in front of it by at least their size, on
// one of its layers), in order, and returns how many halos it wrote. Colours fade in the last
// size before the camera, go to linear space when linear is set and have red and blue swapped
// when swapRedBlue is set.
int WriteHaloVertices(const HaloEntry* entries, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                      bool linear, bool swapRedBlue, HaloVertex* out);

// The hidden material (hide flags 61) halos draw with, made on first use from the shader
// "Hidden/Internal-Halo" found through the script mapper and kept; null while that shader is
// missing (then no halo is drawn).
Kavri::Material* GetHaloMaterial();

// Draws the halos the camera shows as one triangle strip from the device's dynamic buffer with
// pass 0 of the material, set up in the pass context just before the draw, with the view matrix
// set to identity (the vertices are in camera space) and the view and world matrices restored
// afterwards. Returns the number of halos drawn (0: nothing, no draw call; always 0 without a
// material or when its pass cannot be used).
int DrawHalos(GfxDevice& device, Kavri::Material* material, Tintral::ShaderPassContext& context,
              const HaloEntry* entries, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask);

class HaloManager : public LevelGameManager
{
    REGISTER_CLASS(HaloManager, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE(HaloManager)

public:
    HaloManager(MemLabelId label, ObjectCreationMode mode);
    ~HaloManager() override;

    // Registers the manager with the render manager as the camera renderable of queue 3000
    // (once, however often it awakes); the cleanup takes it out again.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    // A new entry: handle 1 for the first, else the last entry's handle + 1.
    int AddHalo();
    // The first entry with the handle takes the values; nothing when there is none.
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layerMask);
    // Removes the first entry with the handle, keeping the order of the others.
    void RemoveHalo(int handle);
    const dynamic_array<HaloEntry>& GetEntries() const { return m_Entries; }
    // The camera renderable: the render manager's current camera's halos with the halo
    // material in the frame's pass context, unless the cull draws with a replacement shader.
    void RenderHalos(const CullResults& cull);

private:
    dynamic_array<HaloEntry> m_Entries;
};

// The loaded scene's halo manager, or null.
HaloManager* GetHaloManagerPtr();

class Halo : public Behaviour
{
    REGISTER_CLASS(Halo, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Halo)

public:
    Halo(MemLabelId label, ObjectCreationMode mode);
    ~Halo() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    static void InitializeClass();
    static void CleanupClass() {}

    const ColorRGBA32& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBA32& color) { m_Color = color; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    int GetHandle() const { return m_Handle; }
    // Position, colour, size and layer into the manager's entry when registered.
    void UpdateEntry();

private:
    ColorRGBA32 m_Color;
    float m_Size;
    int m_Handle;
};

class HaloLayer : public Behaviour
{
    REGISTER_CLASS(HaloLayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE(HaloLayer)

public:
    HaloLayer(MemLabelId label, ObjectCreationMode mode);
    ~HaloLayer() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
