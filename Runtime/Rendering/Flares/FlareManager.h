#pragma once
// The flare manager: one record per flare source (a lens flare component or a light with a
// flare), the record's index being its handle, and per camera that has a flare layer the current
// fade of every record. Each time a camera draws its flares, Update moves every fade towards its
// target: 1 while the source is inside the viewport and no collider lies between the camera and
// it (the physics module's IRaycast; without physics nothing occludes), 0 otherwise. Fades rise
// by fade speed x delta time and fall by half that.
#include <cstdint>
#include <map>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Camera;
class Flare;
class GfxDevice;
class Matrix4x4f;
namespace Kavri
{
class Material;
}
namespace Tintral
{
class ShaderPassContext;
}

// One vertex of a flare's quads: position, colour, texture coordinate (24 bytes).
struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};

struct FlareRecord
{
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
    Vector3f position; // the direction towards the source for a directional one
    Flare* flare = nullptr;
    uint32_t ignoredLayers = 0xFFFFFFFFu;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool used = true;
};

class FlareManager
{
public:
    // The first free record (its fade set to 0 for every camera), else a new one.
    int AddFlare();
    void RemoveFlare(int handle);
    void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, float fadeSpeed, uint32_t ignoredLayers);
    // The camera's fades: created (or cleared) with a zero per record, and erased.
    void AddCamera(const Camera& camera);
    void RemoveCamera(const Camera& camera);

    // Moves the camera's fades one step (deltaTime: the frame's when the world plays, else 1).
    void Update(const Camera& camera, float deltaTime);
    // The render manager's current camera: Update, then draw its visible flares with the flare
    // material in the frame's pass context. Nothing without the material or a current camera.
    void RenderFlares();

    int GetRecordCount() const { return int(m_Records.size()); }
    const FlareRecord& GetRecord(int handle) const { return m_Records[size_t(handle)]; }
    // The camera's fade of the record, -1 when the camera has no fades.
    float GetFade(const Camera& camera, int handle) const;
    bool HasCamera(const Camera& camera) const { return m_Fades.count(&camera) != 0; }

private:
    dynamic_array<FlareRecord> m_Records;
    std::map<const Camera*, dynamic_array<float>> m_Fades;
};

// The flare manager; its first use also makes the flare material.
FlareManager& GetFlareManager();

// The hidden material (hide flags 61) flares draw with, made on first use from the shader
// "Hidden/Internal-Flare" found through the script mapper and kept; null while that shader is
// missing (then no flare is drawn).
Kavri::Material* GetFlareMaterial();

// One fade step towards the target: up by speed x dt (at most 1), down by half that (at least
// 0).
float StepFlareFade(float fade, float target, float fadeSpeed, float deltaTime);

// The four vertices of each element of the flare (in order) for a source at camera-space point
// p with the given brightness and colour; fogFactor is the fog at the source's depth (used when
// the flare uses fog). inset is the half-texel size. Returns the number of vertices written.
int WriteFlareVertices(const Flare& flare, const Vector3f& p, float brightness, const ColorRGBAf& sourceColor,
                       float fogFactor, bool linear, const Vector2f& inset, FlareVertex* out);

// Draws the camera's visible flares (fade above 0, flare and its texture resolved) as quads from
// the device's dynamic buffer, one draw per flare, the view matrix identity meanwhile. A flare
// whose texture differs from the previous flare's binds it as the global "_FlareTexture" of the
// pass context and sets pass 0 of the material up again before its draw. The brightness of a
// flare that uses fog drops by the render settings' fog at its depth. Returns the number of
// flares drawn (none without a material or when its pass cannot be used).
int DrawFlares(GfxDevice& device, const FlareManager& manager, const Camera& camera, Kavri::Material* material,
               Tintral::ShaderPassContext& context);

// Texture rectangle of image index in the given layout, inset by the half-texel size: 0 one
// large and four small images, 1 one large, two medium and eight small, n >= 2 a grid of
// (n - 1) x (n - 1) (indices beyond the grid wrap around it). Minimum corner in (x, y) of the rectangle, maximum in its
// far corner (x + width, y + height).
Rectf GetFlareImageRect(int imageIndex, int layout, const Vector2f& inset);
