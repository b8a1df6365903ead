#pragma once
// Shadow maps: rendering the map of one shadow-casting light for one camera and publishing what
// receiving shaders sample it with.
//
// A directional light seen by a perspective camera is split into 1, 2 or 4 cascades (the quality
// level's count, when the device collects shadows in screen space), laid out as tiles of one
// depth texture: one tile, two side by side (the map is then half as high), or two by two. Each
// cascade gets an orthographic light projection fitted to its slice of the view. A spot light
// renders one perspective depth map, a point light the six faces of a cube.
//
// RenderShadowMaps is what every render loop calls for a light's map (through RenderLightShadowMap,
// LightShadows.h, which caches it per camera); the map it returns is a pooled temporary the caller
// owns.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"

struct ActiveLight;
struct GraphicsCaps;
class GfxDevice;
class Light;
class RenderTexture;
class Shader;
class BaseRenderer;
namespace Kavri
{
class Material;
}
namespace Tintral
{
class ShaderPassContext;
}

struct ShadowCascadeInfo
{
    int cascadeCount = 1;
    float splitDistances[5] = {}; // view distance where cascade i starts (i) and ends (i + 1)
    float splitRatios[5] = {};    // the same as fractions of the shadowed depth range
    Vector4f splitSpheres[4];     // per cascade: world centre and squared radius
    int resolutionShift = 0;      // 3 minus the light's effective resolution level
};

// One light's shadow work: a copy of the camera's view record and the light's cascades.
struct ShadowMapRecord
{
    ShadowCullData cullData;
    ShadowCascadeInfo cascades;
};

// What the cascade split and fit read of the quality level.
struct ShadowQualityInputs
{
    int cascades = 1;
    float cascade2Split = 1.0f / 3.0f;
    Vector3f cascade4Split = Vector3f(0.06666667f, 0.2f, 0.46666667f);
    int projection = 1; // 0 close fit, 1 stable fit
};
// The current quality level's values (the defaults without quality settings).
ShadowQualityInputs GetShadowQualityInputs();

// Split distances and ratios of count cascades between near and far; the entries past the count
// continue x 1.01 from the last one.
void CalculateCascadeSplitDistances(int count, float nearClip, float farClip, const ShadowQualityInputs& quality,
                                    ShadowCascadeInfo& out);
// The light's cascades in the record (count, splits, resolution shift); spheres reset to
// (0, 0, 0, -infinity) and matrices count .. 3 zeroed.
void CalculateShadowCascades(ShadowMapRecord& record, int lightType, int resolutionLevel, bool orthographicCamera,
                             const ShadowQualityInputs& quality, bool screenSpaceShadows, Matrix4x4f outMatrices[4]);

// The map's width before the memory budget: by light type from the view size or the light's
// screen rectangle, shifted by the resolution shift, raised to the type's minimum, capped.
int CalculateShadowMapSize(int lightType, const Rectf& lightScreenRect, float viewWidth, float viewHeight,
                           int resolutionShift, const GraphicsCaps& caps);
// Halves width and height while the map would take 30 % or more of the free video memory.
// False when the map cannot fit (a side falls below 5).
bool FitShadowMapToMemoryBudget(int& width, int& height, int colorFormat, bool cube, float videoMemoryMB,
                                int64_t usedBytes);
// Columns and rows of the cascade tiles: 1 x 1, 2 x 1 for two cascades, 2 x 2 for four.
void GetShadowCascadeTiles(int cascadeCount, int& columns, int& rows);

// The working fit of one cascade.
struct ShadowCascadeProjection
{
    bool visible = false;
    Matrix4x4f lightToWorld, view, projection, viewProjection, shadowMatrix;
    Vector3f sphereCentre;
    float sphereRadius = -1e9f;
    float texelSizeX = 0.0f, texelSizeY = 0.0f;
    float splitNear = 0.0f, splitFar = 0.0f;
    float projNear = 0.0f, projFar = 0.0f;
};
// Fits cascade c's orthographic light projection around its slice of the view (the light's
// rotation given as lightToWorld without translation). False when the slice is not shadowed.
bool CalculateCascadeProjection(const ShadowMapRecord& record, int cascade, int tileWidth, int tileHeight,
                                const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds,
                                const Matrix4x4f& lightRotation, int projectionFit, ShadowCascadeProjection& out);

// Point light cube face (0..5): the face's view-projection and direction; sets the device
// matrices and "_ShadowProjectionParams".
void SetupPointLightShadowFace(int face, Tintral::ShaderPassContext& context, const Vector3f& lightPosition,
                               float range, Matrix4x4f& outViewProjection, Vector3f& outFaceDirection);
// Spot light: device matrices, "kavri_LightShadowBias", "_ShadowProjectionParams"; the world to
// shadow-texture matrix.
void SetupSpotLightShadowMatrices(Tintral::ShaderPassContext& context, const Light& light, Matrix4x4f& outShadowMatrix);

// Renders the light's shadow map. receiverBounds is the union of the receiving objects' bounds
// (grown a little by the caller). Returns a pooled temporary render texture the caller releases
// (TempRenderTexturePool::ReleaseTempBuffer), or null when nothing is to be drawn or no map can be
// made (empty receivers, no caster, no format, no memory): the light is then unshadowed.
// outMatrices are the world-to-shadow matrices of the cascades (one for spot lights).
RenderTexture* RenderShadowMaps(ShadowMapRecord& record, const ActiveLight& light, const MinMaxAABB& receiverBounds,
                                Tintral::ShaderPassContext& context, Matrix4x4f outMatrices[4]);

// The cascade values receivers read ("_World2Shadow1".."3", the splits, spheres, scales and the
// single-cascade keyword); the caller sets "_World2Shadow" itself.
void SetShadowMatricesOnDevice(const Matrix4x4f matrices[4], const ShadowMapRecord& record,
                               Tintral::ShaderPassContext& context);

// The device can render shadow maps at all.
bool CheckDeviceSupportsShadows();
// Shadows are on: the device supports them, the quality level allows them and (checkDistance)
// its shadow distance is above 0.
bool CheckShadowsEnabled(bool checkDistance);

// One shadow caster found for a light: the renderer, its bounds and its slice mask.
struct ShadowCasterCandidate
{
    BaseRenderer* renderer;
    AABB bounds;
    bool growsCasterBounds; // it may throw a shadow into the camera's view (directional lights)
};
// The renderers of the record's cull that may cast into the light's shadow (CullShadowCasterRange):
// the lists the cull's jobs made when the light has a shadow record (waited for here), else
// culled on the calling thread.
void CullLightShadowCasters(const ShadowMapRecord& record, const ActiveLight& light,
                            dynamic_array<ShadowCasterCandidate>& out);
