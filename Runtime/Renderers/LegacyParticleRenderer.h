#pragma once
// ParticleRenderer (class 26): draws the particles of the legacy ParticleEmitter on its game object
// (Runtime/Particles/LegacyParticleEmitter.h) as one quad each, built on the CPU in view space and
// streamed through the device's dynamic buffer in one chunk (36-byte vertices: position, normal
// (0, 0, 1), colour, texture coordinate 0), drawn with the identity view. Render modes
// (m_StretchParticles): 0 camera-facing, 1 stretched ahead along the velocity, 2 camera-facing
// sorted back to front (a stable sort of the emitter's own particles), 3 stretched behind, 4 flat
// in the world XZ plane, 5 upright, turned towards the camera about world Y; other values collapse
// every quad to the view origin. Sizes are limited to a fraction of the viewport width.
// Texture-sheet animation picks one of the sheet's tiles from the particle's remaining life.
//
// Stored form ("ParticleRenderer", version 2) after the renderer's fields: "m_CameraVelocityScale",
// "m_StretchParticles", "m_LengthScale", "m_VelocityScale", "m_MaxParticleSize", "UV Animation"
// ("x Tile", "y Tile", "cycles"); older data holds "m_AnimatedTextureCount" in place of the sheet.
//
// The emitter keeps the renderer in the renderer update list after each of its steps (the
// particle library's renderer hook, filled by this class's set-up); the renderer is visible while
// its emitter holds particles.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Particles/LegacyParticleEmitter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

class Camera;

enum LegacyQuadMode : int32_t
{
    kQuadFacing = 0,
    kQuadStretchAhead = 1,
    kQuadFacingSorted = 2,
    kQuadStretchBehind = 3,
    kQuadFlat = 4,
    kQuadUpright = 5,
};

// The texture sheet: tiles across and down, and how many times it plays over a particle's life.
struct UVAnimation
{
    int32_t xTile = 1;
    int32_t yTile = 1;
    float cycles = 1.0f;
    DECLARE_SERIALIZE_NO_PPTR(UVAnimation)
};

// A sheet of more tiles than this gets no frame table (the whole texture is shown) and a warning.
constexpr uint32_t kMaxLegacyUVFrames = 65536;

struct LegacyParticleVertex
{
    Vector3f position; // view space
    Vector3f normal;   // (0, 0, 1)
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(LegacyParticleVertex) == 36, "a legacy particle vertex is 36 bytes");

// What one draw needs besides the particles: the emitter-to-view matrix, the camera velocity in
// the particles' space, the size limit (limit(z) = z · sizeSlope + sizeOffset), the axes of the
// flat and upright modes (in the particles' space) and the sheet.
struct LegacyQuadParams
{
    int32_t mode = kQuadFacing;
    Matrix4x4f modelView = Matrix4x4f::identity;
    Vector3f cameraVelocity = Vector3f::zero;
    float cameraVelocityScale = 0.0f;
    float lengthScale = 2.0f;
    float velocityScale = 0.0f;
    float sizeSlope = 0.0f;
    float sizeOffset = 1e30f;
    Vector3f axisA = Vector3f::zero;
    Vector3f axisB = Vector3f::zero;
    const Rectf* frames = nullptr;
    uint32_t frameCount = 0;
    float framesPerLife = 0.0f;
    bool swizzleColors = false;
};

// Writes four vertices per particle (mode 2 is drawn as 0 and 5 as 4: sort and axes are the
// caller's part).
void BuildLegacyParticleQuads(const LegacyQuadParams& params, const Particle* particles, size_t count,
                              LegacyParticleVertex* out);
// Orders the particles back to front by view depth (the third row of modelView), stably.
void SortLegacyParticlesByDepth(const Matrix4x4f& modelView, ParticleArray& particles);

class ParticleRenderer : public Renderer
{
    REGISTER_CLASS(ParticleRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(ParticleRenderer)

public:
    ParticleRenderer(MemLabelId label, ObjectCreationMode mode);
    // Fills the particle library's renderer hook.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    bool AllowsBatching() const override { return false; }

    // The emitter was updated: the renderer joins the renderer update list.
    void UpdateManagerStateForEmitter() { UpdateManagerState(true); }
    // Rebuilds the frame table from the tiles (none for a single tile).
    void BuildUVFrames();
    // Replaces the frame table by a copy of count rectangles; false when nothing was kept.
    bool SetUVFrames(const Rectf* frames, int count);
    const Rectf* GetUVFrames() const { return m_UVFrames.data(); }
    int GetUVFrameCount() const { return int(m_UVFrames.size()); }

    // The draw's parameters for camera (null: no size limit) with the device's view matrix.
    LegacyQuadParams MakeQuadParams(const ParticleEmitter& emitter, const Camera* camera, const Matrix4x4f& view) const;

    int32_t GetRenderMode() const { return m_StretchParticles; }
    void SetRenderMode(int32_t mode) { m_StretchParticles = mode; }
    int GetXTile() const { return m_UVAnimation.xTile; }
    int GetYTile() const { return m_UVAnimation.yTile; }
    // Raise to at least 1; a changed value rebuilds the table.
    void SetXTile(int tiles);
    void SetYTile(int tiles);
    float GetCycles() const { return m_UVAnimation.cycles; }
    void SetCycles(float cycles) { m_UVAnimation.cycles = cycles > 0.0f ? cycles : 0.0f; }

    float lengthScale = 2.0f;
    float velocityScale = 0.0f;
    float maxParticleSize = 0.25f;
    float cameraVelocityScale = 0.0f;

protected:
    void UpdateTransformInfo() override;

private:
    int32_t m_StretchParticles = kQuadFacing;
    UVAnimation m_UVAnimation;
    dynamic_array<Rectf> m_UVFrames;
};
