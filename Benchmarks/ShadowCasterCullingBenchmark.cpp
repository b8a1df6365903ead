// Sorting 100,000 shadow casters into the four cascades of a directional light: each caster's
// slice mask (bit c: it may reach cascade c). The cascades' plane sets come from the caster-plane
// construction over four slices of a perspective camera (60 degrees, near 0.3, shadow distance
// 150, split ratios 0.067, 0.2, 0.467) with a light falling obliquely; the boxes (0.5 to 3 units)
// are scattered over a 300 x 60 x 300 block in front of the camera.
//
// - BM_PlainCascadeLoop: the yardstick, a hand-written loop that tests each box against each
//   cascade's planes one plane at a time (IntersectAABBPlaneBounds) and, with stable fit, against
//   the cascade's light-space circle.
// - BM_ComputeCasterSliceMasks: the engine's slice masks (four boxes per plane test).
// Both run with and without the cascade spheres (the argument: 1 = stable fit); argument 2 keeps
// no test at all (what reading the boxes and writing the masks cost), for the profile split.
// - BM_CullShadowCasterRange: one light's casters among the same boxes as one list of renderers
//   (layers 0..3 in turn, layer 3 with a planar cull distance of 120), the light's caster planes
//   from the whole shadow frustum: argument 0 a spot light (90 degrees, range 80) hanging 30 above
//   the field looking down, 1 the directional light, 2 a point light (range 60) 10 above it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Benchmarks/Support/FixedBoundsRenderer.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowCasterJobs.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"

namespace
{
const int kCasters = 100000;

struct CascadeScene
{
    std::vector<AABB> boxes;
    ShadowCascadeCullSet cascades[kMaxShadowCascades];
    Vector3f right, up;
};

CascadeScene MakeCascadeScene(int mode)
{
    const bool spheres = mode == 1;
    const bool testsOn = mode != 2;
    CascadeScene scene;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-150.0f, 150.0f), y(-10.0f, 50.0f), z(-20.0f, 280.0f), size(0.25f, 1.5f);
    scene.boxes.reserve(kCasters);
    for (int i = 0; i < kCasters; ++i)
        scene.boxes.push_back(
            AABB(Vector3f(x(random), y(random), z(random)), Vector3f(size(random), size(random), size(random))));

    const float nearClip = 0.3f, farClip = 1000.0f, shadowDistance = 150.0f;
    Matrix4x4f projection, view, worldToClip, clipToWorld;
    projection.SetPerspective(60.0f, 16.0f / 9.0f, nearClip, farClip);
    view.SetScale(Vector3f(1, 1, -1)); // looking down +z from the origin
    MultiplyMatrices4x4(projection, view, worldToClip);
    Matrix4x4f::Invert_Full(worldToClip, clipToWorld);
    Plane frustum[6];
    ExtractProjectionPlanes(worldToClip, frustum);
    frustum[kPlaneFrustumFar].Set(Vector3f(0, 0, -1), shadowDistance);
    const Vector3f light = Normalize(Vector3f(0.4f, -0.8f, 0.45f));
    scene.right = Normalize(Cross(Vector3f(0, 1, 0), light));
    scene.up = Cross(light, scene.right);
    const float ratios[5] = {0.0f, 0.0667f, 0.2f, 0.467f, 1.0f};
    for (int c = 0; c < kMaxShadowCascades; ++c)
    {
        const float splitNear = nearClip + (shadowDistance - nearClip) * ratios[c];
        const float splitFar = nearClip + (shadowDistance - nearClip) * ratios[c + 1];
        Plane planes[6];
        for (int p = 0; p < 6; ++p)
            planes[p] = frustum[p];
        planes[kPlaneFrustumNear].distance += splitNear - nearClip;
        planes[kPlaneFrustumFar].distance += splitFar - shadowDistance;
        const bool skip[6] = {true, true, true, true, c == 0, c == kMaxShadowCascades - 1};
        ShadowCascadeCullSet& cascade = scene.cascades[c];
        cascade.visible = true;
        CalculateShadowCasterCullPlanes(false, planes, clipToWorld, Vector3f(0, 0, 0), splitNear / nearClip,
                                        splitFar / farClip, 1, light, skip, cascade.planes);
        if (!testsOn)
            cascade.planes.count = 0;
        if (spheres)
        {
            const Vector3f centre(0, 0, (splitNear + splitFar) * 0.5f);
            cascade.useSphere = true;
            cascade.sphereX = Dot(centre, scene.right);
            cascade.sphereY = Dot(centre, scene.up);
            cascade.sphereRadius = (splitFar - splitNear) * 0.5f + splitFar * 0.6f;
        }
    }
    return scene;
}

void BM_PlainCascadeLoop(benchmark::State& state)
{
    const CascadeScene scene = MakeCascadeScene(int(state.range(0)));
    std::vector<uint32_t> masks(kCasters);
    for (auto _ : state)
    {
        for (int i = 0; i < kCasters; ++i)
        {
            const AABB& box = scene.boxes[size_t(i)];
            uint32_t mask = 15u;
            for (int c = 0; c < kMaxShadowCascades; ++c)
            {
                const ShadowCascadeCullSet& cascade = scene.cascades[c];
                if (cascade.useSphere)
                {
                    const float lx = Dot(box.m_Center, scene.right) - cascade.sphereX;
                    const float ly = Dot(box.m_Center, scene.up) - cascade.sphereY;
                    if (std::sqrt(lx * lx + ly * ly) > cascade.sphereRadius + Magnitude(box.m_Extent))
                    {
                        mask &= ~(1u << c);
                        continue;
                    }
                }
                if (!IntersectAABBPlaneBounds(box, cascade.planes.planes, cascade.planes.count))
                    mask &= ~(1u << c);
            }
            masks[size_t(i)] = mask;
        }
        benchmark::DoNotOptimize(masks.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCasters);
}
BENCHMARK(BM_PlainCascadeLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ComputeCasterSliceMasks(benchmark::State& state)
{
    const CascadeScene scene = MakeCascadeScene(int(state.range(0)));
    std::vector<uint32_t> masks(kCasters);
    for (auto _ : state)
    {
        ComputeCasterSliceMasks(scene.boxes.data(), kCasters, scene.cascades, kMaxShadowCascades, scene.right, scene.up,
                                masks.data());
        benchmark::DoNotOptimize(masks.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCasters);
}
BENCHMARK(BM_ComputeCasterSliceMasks)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_CullShadowCasterRange(benchmark::State& state)
{
    const int lightType = int(state.range(0));
    const CascadeScene scene = MakeCascadeScene(0);
    std::vector<FixedBoundsRenderer> renderers;
    std::vector<SceneNode> nodes(kCasters);
    renderers.reserve(kCasters);
    for (int i = 0; i < kCasters; ++i)
    {
        renderers.emplace_back(scene.boxes[size_t(i)]);
        nodes[size_t(i)].renderer = &renderers.back();
        nodes[size_t(i)].layer = i % 4;
    }
    RendererCullData list;
    list.bounds = scene.boxes.data();
    list.nodes = nodes.data();
    list.rendererCount = kCasters;

    const float nearClip = 0.3f, farClip = 1000.0f, shadowDistance = 150.0f;
    Matrix4x4f projection, view, worldToClip, clipToWorld;
    projection.SetPerspective(60.0f, 16.0f / 9.0f, nearClip, farClip);
    view.SetScale(Vector3f(1, 1, -1));
    MultiplyMatrices4x4(projection, view, worldToClip);
    Matrix4x4f::Invert_Full(worldToClip, clipToWorld);
    Plane frustum[6];
    ExtractProjectionPlanes(worldToClip, frustum);
    frustum[kPlaneFrustumFar].Set(Vector3f(0, 0, -1), shadowDistance);

    ShadowCasterCullContext context;
    context.cullingMask = 0xFFFFFFFFu;
    context.lightType = lightType;
    context.lightPosition = Vector3f(0, lightType == 0 ? 30.0f : 10.0f, 100.0f);
    context.range = lightType == 0 ? 80.0f : 60.0f;
    const Vector3f lightVector = lightType == 1 ? Normalize(Vector3f(0.4f, -0.8f, 0.45f)) : context.lightPosition;
    CalculateShadowCasterCullPlanes(false, frustum, clipToWorld, Vector3f(0, 0, 0), 1.0f, shadowDistance / farClip,
                                    lightType, lightVector, nullptr, context.planes);
    float layerDistances[32] = {};
    layerDistances[3] = 120.0f;
    context.layerCullDistances = layerDistances;
    context.layerCullPlane = Plane(Vector3f(0, 0, -1), 0.0f);
    if (lightType == 0)
    {
        Matrix4x4f lightToWorld, flip, spotProjection;
        lightToWorld.SetTR(context.lightPosition, EulerToQuaternion(Vector3f(kPI / 2, 0, 0)));
        Matrix4x4f spotView;
        Matrix4x4f::Invert_Full(lightToWorld, spotView);
        flip.SetScale(Vector3f(1, 1, -1));
        spotProjection.SetPerspectiveCotan(1.0f, 0.0001f, context.range);
        Matrix4x4f flippedProjection;
        MultiplyMatrices4x4(spotProjection, flip, flippedProjection);
        Matrix4x4f spotViewProjection;
        MultiplyMatrices4x4(flippedProjection, spotView, spotViewProjection);
        ExtractProjectionPlanes(spotViewProjection, context.spotPlanes);
    }
    std::vector<int32_t> kept(kCasters);
    int count = 0;
    for (auto _ : state)
    {
        count = CullShadowCasterRange(context, list, 0, kCasters, kept.data());
        benchmark::DoNotOptimize(kept.data());
        benchmark::ClobberMemory();
    }
    state.counters["kept"] = double(count);
    state.SetItemsProcessed(state.iterations() * kCasters);
}
BENCHMARK(BM_CullShadowCasterRange)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    return RunSelectedBenchmarks(argc, argv);
}
