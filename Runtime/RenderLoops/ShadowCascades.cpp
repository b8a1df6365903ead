/*
 * Splits the shadowed view depth into cascades and fits an orthographic light projection to each.
 * CalculateShadowCascades has to run first, because CalculateCascadeProjection cuts its slice of
 * the view frustum with the split ratios stored in the record. The fit passes one CascadeFrame
 * through its steps: the origin is placed behind the casters, a box is measured from it, the box
 * is padded and its centre snapped, and the moved origin goes into the matrices. The fitted sphere
 * is returned in ShadowCascadeProjection, not written to the record. SetShadowMatricesOnDevice
 * needs the record's splits and all four matrices.
 */
#include "Runtime/RenderLoops/ShadowCascades.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/FocusedLightHull.h"
#include "Runtime/Foundation/Math/Frustum.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/RenderLoops/ShadowKeywords.h"
#include "Runtime/RenderLoops/ShadowMapGeometry.h"
#include "Runtime/RenderLoops/ShadowMapRecord.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"

namespace
{
const BuiltinName kLightSplitsNear("_LightSplitsNear");
const BuiltinName kLightSplitsFar("_LightSplitsFar");
const BuiltinName kShadowSplitSpheres[4] = {
    BuiltinName("kavri_ShadowSplitSpheres0"), BuiltinName("kavri_ShadowSplitSpheres1"),
    BuiltinName("kavri_ShadowSplitSpheres2"), BuiltinName("kavri_ShadowSplitSpheres3")};
const BuiltinName kShadowSplitSqRadii("kavri_ShadowSplitSqRadii");
const BuiltinName kShadowCascadeScales("kavri_ShadowCascadeScales");
// Entry i belongs to cascade i + 1, since the matrix of cascade 0 goes to the device under a name
// of its own.
const BuiltinName kWorldToShadowCascades[3] = {BuiltinName("_World2Shadow1"), BuiltinName("_World2Shadow2"),
                                               BuiltinName("_World2Shadow3")};

// The light's axes and the point a cascade's light-space box is measured from.
struct CascadeFrame
{
    // Dot products with these axes are world distances only while the axes have unit length, and
    // the texel snapping also needs right and up perpendicular.
    Vector3f right, up, forward;
    // PlaceCascadeOrigin sets it and SnapCascadeOrigin moves it. A CascadeBox is valid only
    // against the origin it was measured from, so nothing may move it between the two.
    Vector3f origin;
};

// A cascade's extent along the frame's right (x) and up (y) axes.
struct CascadeBox
{
    // The limits start inverted, so the first included point becomes both minimum and maximum.
    float xMin = std::numeric_limits<float>::infinity();
    float xMax = -std::numeric_limits<float>::infinity();
    float yMin = std::numeric_limits<float>::infinity();
    float yMax = -std::numeric_limits<float>::infinity();

    void Include(const CascadeFrame& frame, const Vector3f& world)
    {
        const float x = Dot(frame.right, world - frame.origin), y = Dot(frame.up, world - frame.origin);
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    }
};

// 1. The depth scale, and the view's frustum corners: camera space for the stable fit, world
// space otherwise.
float CascadeFrustumCorners(const ShadowCullData& view, bool stable, Vector3f corners[kFrustumCornerCount])
{
    // These corners come from the view's own matrix, and the scale of 1 leaves the shadow distance
    // a plain view depth.
    if (!stable)
    {
        GetFrustumPoints(view.shadowClipToWorld, corners);
        return 1.0f;
    }
    float a = 1.0f;
    // Only the projection is inverted, without the camera's position or rotation, so the slice and
    // its sphere keep their size while the camera moves or turns.
    Matrix4x4f projection, inverse;
    view.camera->GetImplicitProjectionMatrix(view.nearClip, view.farClip, projection);
    Matrix4x4f::Invert_Full(projection, inverse);
    Vector3f corner;
    inverse.PerspectiveMultiplyPoint3(Vector3f(1, 1, 1), corner);
    // How much longer the ray to a far corner is than the far depth: with a far depth of 100 and a
    // corner 125 away, k is 1.25.
    const float k = Magnitude(corner) / view.farClip;
    // The shadowed region is a sphere of radius (1 - f) * D whose centre lies f * D ahead of the
    // camera, D being the shadow distance. Solving for the depth z at which the corner ray leaves
    // it gives z = a * D. With f = 0 this is a = 1 / k, so k = 1.25 gives 0.8, and a shadow
    // distance of 50 reaches depth 40 along the corners.
    const float f = CalculateShadowCenterOffset(*view.camera);
    if (k > 0.0f)
        a = (std::sqrt((1 - f) * (1 - f) * k * k - f * f * k * k + f * f) + f) / (k * k);
    GetFrustumPoints(inverse, corners);
    return a;
}

// 5. and 6. The frame's origin behind the casters' sphere, and the depth range of the casters and
// receivers from it along the light (its middle and half its length).
void PlaceCascadeOrigin(const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds, CascadeFrame& frame,
                        float& mid, float& half)
{
    // Half the diagonal is the radius of a sphere around the whole box, so the origin lies behind
    // every caster whatever the light's direction. A box of 6 x 8 x 0 has radius 5 and puts the
    // origin 6 behind its centre.
    const Vector3f casterCentre = (casterBounds.m_Min + casterBounds.m_Max) * 0.5f;
    const float casterRadius = Magnitude(casterBounds.m_Max - casterBounds.m_Min) * 0.5f;
    frame.origin = casterCentre - frame.forward * casterRadius * 1.2f;
    // Receivers count as well as casters, or those beyond the last caster would fall outside the
    // depth range. All eight corners are tested because the box is aligned to the world, not to
    // the light.
    MinMaxAABB both = casterBounds;
    ShadowMapImpl::Grow(both, receiverBounds.m_Min);
    ShadowMapImpl::Grow(both, receiverBounds.m_Max);
    Vector3f boxCorners[8];
    ShadowMapImpl::BoxCorners(both, boxCorners);
    float zMin = std::numeric_limits<float>::infinity(), zMax = -zMin;
    for (const Vector3f& corner : boxCorners)
    {
        const float z = Dot(frame.forward, corner - frame.origin);
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    // Depths from 4 to 104 give a middle of 54 and a half length of 50.
    mid = (zMin + zMax) * 0.5f;
    half = (zMax - zMin) * 0.5f;
}

// 7. for the stable fit: the square around the slice's bounding sphere, which also ends the split
// and is the cascade's sphere.
CascadeBox StableFitBox(const ShadowCullData& view, const CascadeFrame& frame,
                        const Vector3f slice[kFrustumCornerCount], ShadowCascadeProjection& out)
{
    Vector3f centre;
    float radius = 0.0f;
    CalculateFrustumSliceBoundingSphere(slice, centre, radius);
    // Replaces the split end taken from the ratios, as the sphere reaches past the slice. A centre
    // at depth 30 with radius 25 would end at 55, but a shadow distance of 50 cuts it to 50.
    out.splitFar = std::min(std::fabs(centre.z) + radius, view.shadowDistance);
    const Vector3f world = view.camera->GetCameraToWorldMatrix().MultiplyPoint3(centre);
    out.sphereCentre = world;
    out.sphereRadius = radius;
    const float x = Dot(frame.right, world - frame.origin), y = Dot(frame.up, world - frame.origin);
    CascadeBox box;
    // The side is twice the radius however the light or the camera is turned. The texel size
    // therefore stays constant, which the snapping needs to hold the map still.
    box.xMin = x - radius;
    box.xMax = x + radius;
    box.yMin = y - radius;
    box.yMax = y + radius;
    return box;
}

// 8. The size, with a margin of ten texels between cascades, and the texel size.
void SizeCascade(const CascadeBox& box, int cascadeCount, int tileWidth, int tileHeight, float& sx, float& sy,
                 ShadowCascadeProjection& out)
{
    sx = box.xMax - box.xMin;
    sy = box.yMax - box.yMin;
    if (cascadeCount > 1)
    {
        // The margin is measured in texels of the unpadded box: 100 units over 1000 texels add 1
        // unit. The texel size below is then taken from the padded 101 units and becomes 0.101.
        sx += sx / float(tileWidth) * 10.0f;
        sy += sy / float(tileHeight) * 10.0f;
    }
    out.texelSizeX = sx / float(tileWidth);
    out.texelSizeY = sy / float(tileHeight);
}

// 9. The box's centre snapped to whole texels, so that the map does not shimmer as the camera
// moves; the origin moves behind it along the light.
void SnapCascadeOrigin(const CascadeBox& box, float mid, float half, const ShadowCascadeProjection& out,
                       CascadeFrame& frame)
{
    // The centre is rebuilt in world space because the frame's origin shifts with the caster
    // bounds. Snapping relative to that origin would let the texel grid move whenever a caster
    // does.
    Vector3f centre = frame.origin + frame.right * ((box.xMin + box.xMax) * 0.5f) +
                      frame.up * ((box.yMin + box.yMax) * 0.5f) + frame.forward * mid;
    // With a texel of 0.25, a centre at 10.37 along the axis loses the remainder 0.12 and lands on
    // 10.25. The test keeps fmod from dividing by zero, whose NaN would spread into the matrices.
    if (out.texelSizeX > 0.0f)
        centre -= frame.right * std::fmod(Dot(centre, frame.right), out.texelSizeX);
    if (out.texelSizeY > 0.0f)
        centre -= frame.up * std::fmod(Dot(centre, frame.up), out.texelSizeY);
    frame.origin = centre - frame.forward * half * 1.1f;
}

// 10. The matrices: light to world at the origin, the orthographic projection of the box, the view
// looking down the light, and the world-to-shadow-texture matrix.
void SetCascadeMatrices(const Matrix4x4f& lightRotation, const Vector3f& origin, float sx, float sy, float half,
                        ShadowCascadeProjection& out)
{
    out.lightToWorld = lightRotation;
    // The matrix is stored by columns, so elements 12 to 14 are its translation.
    out.lightToWorld.m_Data[12] = origin.x;
    out.lightToWorld.m_Data[13] = origin.y;
    out.lightToWorld.m_Data[14] = origin.z;
    // The origin lies 1.1 * half before the middle of the depth range, so the near plane falls
    // exactly on its start and the far plane a little past its end. With half = 50 the contents
    // span 5 to 105 from the origin, and the planes are at 5 and 110. Changing one of the factors
    // 1.1, 0.1 and 2.2 means changing the others.
    out.projNear = 0.1f * half;
    out.projFar = 2.2f * half;
    out.projection.SetOrtho(-sx / 2, sx / 2, -sy / 2, sy / 2, out.projNear, out.projFar);
    Matrix4x4f::Invert_Full(out.lightToWorld, out.view);
    // Elements 2, 6, 10 and 14 form the z row. Negating it makes points ahead of the light have
    // negative z, as the orthographic projection expects.
    out.view.m_Data[2] = -out.view.m_Data[2];
    out.view.m_Data[6] = -out.view.m_Data[6];
    out.view.m_Data[10] = -out.view.m_Data[10];
    out.view.m_Data[14] = -out.view.m_Data[14];
    MultiplyMatrices4x4(out.projection, out.view, out.viewProjection);
    MultiplyMatrices4x4(ShadowMapImpl::TextureSpaceBias(), out.viewProjection, out.shadowMatrix);
}
} // namespace

// The cascade count is handed on unchecked; CalculateShadowCascades replaces values it cannot use.
ShadowQualityInputs GetShadowQualityInputs()
{
    ShadowQualityInputs inputs;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
    {
        const QualitySetting& level = quality->GetCurrent();
        inputs.cascades = level.shadowCascades;
        inputs.cascade2Split = level.shadowCascade2Split;
        inputs.cascade4Split = level.shadowCascade4Split;
        inputs.projection = level.shadowProjection;
    }
    return inputs;
}

void CalculateCascadeSplitDistances(int count, float nearClip, float farClip, const ShadowQualityInputs& quality,
                                    ShadowCascadeInfo& out)
{
    // The clamp keeps every index below inside the five split entries.
    count = std::clamp(count, 1, 4);
    out.splitDistances[0] = nearClip;
    out.splitDistances[count] = farClip;
    out.splitRatios[0] = 0.0f;
    out.splitRatios[count] = 1.0f;
    if (count == 2)
        out.splitRatios[1] = quality.cascade2Split;
    else if (count == 4)
    {
        out.splitRatios[1] = quality.cascade4Split.x;
        out.splitRatios[2] = quality.cascade4Split.y;
        out.splitRatios[3] = quality.cascade4Split.z;
    }
    else
        for (int i = 1; i < count; ++i)
            out.splitRatios[i] = float(i) / float(count);
    // Runs after the ratios are set. With near 0, far 150 and the default four-way split, the
    // inner distances are about 10, 30 and 70.
    for (int i = 1; i < count; ++i)
        out.splitDistances[i] = nearClip + (farClip - nearClip) * out.splitRatios[i];
    // Unused entries keep rising past the far end: two cascades ending at 100 are followed by 101
    // and 102.01.
    for (int i = count + 1; i <= 4; ++i)
    {
        out.splitDistances[i] = out.splitDistances[i - 1] * 1.01f;
        out.splitRatios[i] = out.splitRatios[i - 1] * 1.01f;
    }
}

void CalculateShadowCascades(ShadowMapRecord& record, int lightType, int resolutionLevel, bool orthographicCamera,
                             const ShadowQualityInputs& quality, bool screenSpaceShadows, Matrix4x4f outMatrices[4])
{
    ShadowCascadeInfo& info = record.cascades;
    // Level 3 gives a shift of 0, and each level below it adds one.
    info.resolutionShift = 3 - resolutionLevel;
    const ShadowCullData& view = record.cullData;
    if (lightType == kLightDirectional && !orthographicCamera)
    {
        // Without screen-space shadows a single cascade is used. A setting of 3 also falls back to
        // one, matching the tile layouts.
        int count = screenSpaceShadows ? quality.cascades : 1;
        if (count != 1 && count != 2 && count != 4)
            count = 1;
        info.cascadeCount = count;
        CalculateCascadeSplitDistances(count, view.nearClip, view.shadowDistance, quality, info);
    }
    else
    {
        info.cascadeCount = 1;
        CalculateCascadeSplitDistances(1, view.nearClip, view.shadowDistance, quality, info);
    }
    // No squared distance is below minus infinity, so a sphere left at this value contains no
    // point.
    for (Vector4f& sphere : info.splitSpheres)
        sphere = Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
    for (int i = info.cascadeCount; i < 4; ++i)
        std::fill(outMatrices[i].m_Data, outMatrices[i].m_Data + 16, 0.0f);
}

void GetShadowCascadeTiles(int cascadeCount, int& columns, int& rows)
{
    columns = cascadeCount == 2 || cascadeCount == 4 ? 2 : 1;
    rows = cascadeCount == 4 ? 2 : 1;
}

bool CalculateCascadeProjection(const ShadowMapRecord& record, int cascade, int tileWidth, int tileHeight,
                                const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds,
                                const Matrix4x4f& lightRotation, int projectionFit, ShadowCascadeProjection& out)
{
    const ShadowCullData& view = record.cullData;
    const ShadowCascadeInfo& info = record.cascades;
    // The stable fit needs the camera's projection and transform. Without a camera, fit 1 falls
    // through to the box around the slice's corners.
    const bool stable = projectionFit == 1 && view.camera != nullptr;
    Vector3f corners[kFrustumCornerCount];
    const float a = CascadeFrustumCorners(view, stable, corners);

    // 2. How much of the view depth is shadowed.
    const float depthRange = view.farClip - view.nearClip;
    // The shadowed share of the range from near to far. Near 1, far 1001, shadow distance 101 and
    // a = 1 give 0.1; a result near zero or below means that shadows end before the near plane.
    const float s = (a * view.shadowDistance - view.nearClip) / depthRange;
    if (s <= 1e-5f)
        return false;

    // 3. The slice.
    const float r0 = info.splitRatios[cascade] * s;
    // The ratios divide the shadowed part, so they are scaled to the whole frustum before
    // interpolating. With s = 0.1, a ratio of 1/3 ends the slice at about 0.033 of the full depth.
    const float r1 = info.splitRatios[cascade + 1] * s;
    out.splitNear = r0 * depthRange + view.nearClip;
    out.splitFar = r1 * depthRange + view.nearClip;
    Vector3f slice[kFrustumCornerCount];
    InterpolateFrustumPoints(corners, r0, r1, slice);
    CascadeFrame frame;
    frame.right = ShadowMapImpl::LightAxis(lightRotation, 0);
    frame.up = ShadowMapImpl::LightAxis(lightRotation, 1);
    frame.forward = ShadowMapImpl::LightAxis(lightRotation, 2);

    // 4. Close fit: the part of the slice receivers can be in, swept towards the light.
    dynamic_array<Vector3f> hull(kMemTempAlloc);
    if (projectionFit == 0)
    {
        CalculateFocusedLightHull(slice, frame.forward, receiverBounds, hull);
        if (hull.empty())
        {
            // No receiver lies in the slice. The matrices get harmless fixed values, and visible
            // is not set.
            out.lightToWorld = Matrix4x4f::identity;
            out.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
            return false;
        }
    }

    // Must come before the box, which is measured from the origin placed here.
    float mid = 0.0f, half = 0.0f;
    PlaceCascadeOrigin(casterBounds, receiverBounds, frame, mid, half);
    // 7. The light-space box: around the slice's sphere (stable fit), the hull (close fit) or the
    // slice's corners.
    CascadeBox box;
    if (stable)
        box = StableFitBox(view, frame, slice, out);
    else if (projectionFit == 0)
        for (const Vector3f& point : hull)
            box.Include(frame, point);
    else
        for (const Vector3f& corner : slice)
            box.Include(frame, corner);
    float sx = 0.0f, sy = 0.0f;
    SizeCascade(box, info.cascadeCount, tileWidth, tileHeight, sx, sy, out);
    SnapCascadeOrigin(box, mid, half, out, frame);
    SetCascadeMatrices(lightRotation, frame.origin, sx, sy, half, out);
    out.visible = true;
    return true;
}

void SetShadowMatricesOnDevice(const Matrix4x4f matrices[4], const ShadowMapRecord& record,
                               Tintral::ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    // Slot 0 is left out, so the caller's own value for cascade 0 stays in place.
    for (int i = 0; i < 3; ++i)
        SetBuiltinMatrix(device, kWorldToShadowCascades[i], matrices[i + 1]);
    const ShadowCascadeInfo& info = record.cascades;
    SetBuiltinVector(
        device, kLightSplitsNear,
        Vector4f(info.splitDistances[0], info.splitDistances[1], info.splitDistances[2], info.splitDistances[3]));
    // Shifted by one entry against the near values, so each cascade ends where the next begins.
    SetBuiltinVector(
        device, kLightSplitsFar,
        Vector4f(info.splitDistances[1], info.splitDistances[2], info.splitDistances[3], info.splitDistances[4]));
    for (int i = 0; i < 4; ++i)
        SetBuiltinVector(device, kShadowSplitSpheres[i], info.splitSpheres[i]);
    SetBuiltinVector(
        device, kShadowSplitSqRadii,
        Vector4f(info.splitSpheres[0].w, info.splitSpheres[1].w, info.splitSpheres[2].w, info.splitSpheres[3].w));
    // The length of a matrix's first column shows how strongly it scales world x; a cascade with
    // half the length of cascade 0 gets a scale of 2. The small addend keeps the zeroed matrices
    // of unused cascades from dividing by zero.
    float lengths[4];
    for (int i = 0; i < 4; ++i)
        lengths[i] = Magnitude(Vector3f(matrices[i].m_Data[0], matrices[i].m_Data[1], matrices[i].m_Data[2])) + 1e-6f;
    SetBuiltinVector(device, kShadowCascadeScales,
                     Vector4f(1.0f, lengths[0] / lengths[1], lengths[0] / lengths[2], lengths[0] / lengths[3]));
    SetSingleCascadeKeyword(context, info.cascadeCount < 2);
}
