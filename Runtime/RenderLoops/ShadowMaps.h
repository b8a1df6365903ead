#pragma once
// Shadow maps: rendering the map of one shadow-casting light for one camera and publishing what
// receiving shaders sample it with.
//
// A directional light seen by a perspective camera is split into 1, 2 or 4 cascades (the quality
// level's count, when the device collects shadows in screen space), laid out as tiles of one
// depth texture: one tile, two side by side (the map is then half as high), or two by two. Each
// cascade gets an orthographic light projection fitted to its slice of the view (ShadowCascades.h).
// A spot light renders one perspective depth map, a point light the six faces of a cube. The
// casters come from LightShadowCasters.h and are drawn by ShadowCasterDrawing.h.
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

struct ActiveLight;
struct ShadowMapRecord;
struct GraphicsCaps;
class GfxDevice;
class Light;
class RenderTexture;
class Shader;
namespace Kavri
{
class Material;
}
namespace Tintral
{
class ShaderPassContext;
}

// The map's width before the memory budget: by light type from the view size or the light's
// screen rectangle, shifted by the resolution shift, raised to the type's minimum, capped.
int CalculateShadowMapSize(int lightType, const Rectf& lightScreenRect, float viewWidth, float viewHeight,
                           int resolutionShift, const GraphicsCaps& caps);
// Halves width and height while the map would take 30 % or more of the free video memory.
// False when the map cannot fit (a side falls below 5).
bool FitShadowMapToMemoryBudget(int& width, int& height, int colorFormat, bool cube, float videoMemoryMB,
                                int64_t usedBytes);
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

// The device can render shadow maps at all.
bool CheckDeviceSupportsShadows();
// Shadows are on: the device supports them, the quality level allows them and (checkDistance)
// its shadow distance is above 0.
bool CheckShadowsEnabled(bool checkDistance);
