#pragma once
// The cascades of a directional light's shadow map: the split of the shadowed view depth (1, 2 or
// 4 slices by the quality level), the tiles the cascades take in the map, each cascade's
// orthographic light projection fitted to its slice (stable fit around the slice's sphere, close
// fit around the part of the slice receivers can be in, the centre snapped to whole texels), and
// the values receiving shaders read to pick a cascade. A spot or point light has one "cascade".
// The light's cascades are kept in its ShadowMapRecord (ShadowMapRecord.h).
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"

class MinMaxAABB;
struct ShadowCascadeInfo;
struct ShadowMapRecord;
namespace Tintral
{
class ShaderPassContext;
}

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

// The cascade values receivers read ("_World2Shadow1".."3", the splits, spheres, scales and the
// single-cascade keyword); the caller sets "_World2Shadow" itself.
void SetShadowMatricesOnDevice(const Matrix4x4f matrices[4], const ShadowMapRecord& record,
                               Tintral::ShaderPassContext& context);
