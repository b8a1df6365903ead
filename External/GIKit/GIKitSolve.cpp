#include "External/GIKit/GIKitSolve.h"
#include <algorithm>
#include <cmath>
#include "External/GIKit/GIKitOccluders.h"

namespace GIKit
{
namespace
{
constexpr float kMinPointLightDistanceSquared = 1e-4f;
// How far a shadow ray starts off its patch's surface, and how near the light it stops: a patch
// must not hide behind its own surface, nor a light behind the surface it sits on.
constexpr float kShadowLift = 0.01f;
constexpr float kShadowEndMargin = 0.005f;
// How far a directional light's shadow rays look: past any scene the kit holds.
constexpr float kDirectionalShadowDistance = 1e6f;

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(const Vec3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
void AddScaled(Rgb& to, const Rgb& c, float s)
{
    to.r += c.r * s;
    to.g += c.g * s;
    to.b += c.b * s;
}
Rgb Times(const Rgb& a, const Rgb& b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

// The cube's faces: right axis a, down axis b, and c (the face looks along -c).
struct CubeFace
{
    Vec3 a, b, c;
};
constexpr CubeFace kCubeFaces[6] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

float TexelCentre(int resolution, int index) { return float(2 * index + 1) / float(resolution) - 1.0f; }

// t: the cosine between the spot light's direction and the way to the patch.
float SpotConeFactor(const Light& light, float t)
{
    const float outer = std::cos(light.spotAngle * 0.5f), inner = std::cos(light.innerSpotAngle * 0.5f);
    if (t < outer)
        return 0.0f;
    if (!(inner > outer))
        return 1.0f;
    return std::min(1.0f, (t - outer) / (inner - outer));
}
} // namespace

Vec3 EnvironmentTexelDirection(int resolution, int face, int row, int column)
{
    const CubeFace& f = kCubeFaces[face];
    const float u = TexelCentre(resolution, column), v = TexelCentre(resolution, row);
    const Vec3 d = {-f.c.x + u * f.a.x + v * f.b.x, -f.c.y + u * f.a.y + v * f.b.y, -f.c.z + u * f.a.z + v * f.b.z};
    return Scale(d, 1.0f / std::sqrt(Dot(d, d)));
}

float EnvironmentTexelSolidAngle(int resolution, int row, int column)
{
    const float u = TexelCentre(resolution, column), v = TexelCentre(resolution, row);
    const float q = 1.0f + u * u + v * v;
    return 4.0f / (float(resolution) * float(resolution) * q * std::sqrt(q));
}

void AddProbeLight(ProbeSH& sh, const Vec3& towards, const Rgb& color)
{
    const float channels[3] = {color.r, color.g, color.b};
    for (int c = 0; c < 3; ++c)
    {
        float* channel = sh.values + c * 4;
        channel[0] += 0.25f * channels[c];
        channel[1] += 0.5f * channels[c] * towards.x;
        channel[2] += 0.5f * channels[c] * towards.y;
        channel[3] += 0.5f * channels[c] * towards.z;
    }
}

Rgb EvaluateProbeSH(const ProbeSH& sh, const Vec3& normal)
{
    float out[3];
    for (int c = 0; c < 3; ++c)
    {
        const float* channel = sh.values + c * 4;
        out[c] = channel[0] + channel[1] * normal.x + channel[2] * normal.y + channel[3] * normal.z;
    }
    return {out[0], out[1], out[2]};
}

Rgb EnvironmentIrradiance(const EnvironmentCube& environment, const Vec3& normal)
{
    const int n = environment.resolution;
    if (n <= 0 || environment.radiance.size() != size_t(n) * size_t(n) * 6)
        return {};
    Rgb sum;
    float weights = 0.0f;
    for (int face = 0; face < 6; ++face)
        for (int row = 0; row < n; ++row)
            for (int column = 0; column < n; ++column)
            {
                const float cosine = Dot(normal, EnvironmentTexelDirection(n, face, row, column));
                if (!(cosine > 0.0f))
                    continue;
                const float w = cosine * EnvironmentTexelSolidAngle(n, row, column);
                AddScaled(sum,
                          environment.radiance[(size_t(face) * size_t(n) + size_t(row)) * size_t(n) + size_t(column)],
                          w);
                weights += w;
            }
    return weights > 0.0f ? Rgb{sum.r / weights, sum.g / weights, sum.b / weights} : Rgb{};
}

namespace
{
float Luminance(const Rgb& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Adds patch i's share of one gather: sum_j F(i, j) lum_j w_ij, as sum_j G(i, j) lum_j (p_j - p_i)
// with G(i, j) = F(i, j) / r_ij, so the inner loop takes no square root (the offsets from p_i keep
// the sums exact far from the origin).
void GatherDirections(const SystemData& system, const std::vector<float>& formFactors,
                      const std::vector<float>& directionFactors, const std::vector<float>& luminance, size_t i,
                      DirectionSum& sum)
{
    const size_t n = system.patches.size();
    const float* f = formFactors.data() + i * n;
    const float* g = directionFactors.data() + i * n;
    const Vec3& from = system.patches[i].position;
    float weight = 0.0f, x = 0.0f, y = 0.0f, z = 0.0f;
    for (size_t j = 0; j < n; ++j)
    {
        const float a = g[j] * luminance[j];
        const Vec3& p = system.patches[j].position;
        weight += f[j] * luminance[j];
        x += a * (p.x - from.x);
        y += a * (p.y - from.y);
        z += a * (p.z - from.z);
    }
    sum.vector = {sum.vector.x + x, sum.vector.y + y, sum.vector.z + z};
    sum.weight += weight;
}
} // namespace

std::vector<float> ComputeDirectionFactors(const SystemData& system, const std::vector<float>& formFactors)
{
    const size_t n = system.patches.size();
    std::vector<float> factors(n * n, 0.0f);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
        {
            const float f = formFactors[i * n + j];
            if (!(f > 0.0f))
                continue;
            const Vec3 offset = Sub(system.patches[j].position, system.patches[i].position);
            const float length = std::sqrt(Dot(offset, offset));
            if (length > 0.0f)
                factors[i * n + j] = f / length;
        }
    return factors;
}

std::vector<float> ComputeFormFactors(const SystemData& system)
{
    const size_t n = system.patches.size();
    std::vector<float> factors(n * n, 0.0f);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
        {
            if (i == j)
                continue;
            const Patch& from = system.patches[i];
            const Patch& to = system.patches[j];
            const Vec3 offset = Sub(to.position, from.position);
            const float r2 = Dot(offset, offset);
            if (!(r2 > 0.0f))
                continue;
            const Vec3 w = Scale(offset, 1.0f / std::sqrt(r2));
            const float cosFrom = std::max(0.0f, Dot(from.normal, w));
            const float cosTo = std::max(0.0f, -Dot(to.normal, w));
            factors[i * n + j] = std::min(1.0f, cosFrom * cosTo * to.area / (kPi * r2));
        }
    return factors;
}

float RangeFalloff(const Light& light, float distance)
{
    if (!(light.range > 0.0f))
        return 0.0f;
    const float x = distance / light.range * float(Light::kFalloffSamples - 1);
    if (!(x < float(Light::kFalloffSamples - 1)))
        return 0.0f;
    const int k = int(x);
    const float t = x - float(k);
    return light.falloff[size_t(2 + k)] * (1.0f - t) + light.falloff[size_t(3 + k)] * t;
}

namespace
{
bool Shadowed(const Patch& patch, const Vec3& towardsLight, float distance, const Occluders* occluders)
{
    if (occluders == nullptr || occluders->IsEmpty())
        return false;
    const Vec3 from = {patch.position.x + patch.normal.x * kShadowLift, patch.position.y + patch.normal.y * kShadowLift,
                       patch.position.z + patch.normal.z * kShadowLift};
    return occluders->Blocks(from, towardsLight, distance - kShadowEndMargin);
}

void AddDirectLight(const Patch& patch, const Light& light, const Occluders* occluders, Rgb& direct)
{
    if (light.type == LightType::kDirectional)
    {
        const float cosine = -Dot(patch.normal, light.direction);
        if (cosine > 0.0f && !Shadowed(patch, Scale(light.direction, -1.0f), kDirectionalShadowDistance, occluders))
            AddScaled(direct, light.color, cosine);
        return;
    }
    const Vec3 toLight = Sub(light.position, patch.position);
    const float r2 = Dot(toLight, toLight);
    if (!(r2 > 0.0f))
        return;
    const float distance = std::sqrt(r2);
    const float cosine = std::max(0.0f, Dot(patch.normal, toLight) / distance);
    float cone = 1.0f;
    if (light.type == LightType::kSpot)
        cone = SpotConeFactor(light, -Dot(light.direction, toLight) / distance);
    const float falloff =
        light.range > 0.0f ? RangeFalloff(light, distance) : 1.0f / std::max(r2, kMinPointLightDistanceSquared);
    const float amount = cone * cosine * falloff;
    if (amount > 0.0f && !Shadowed(patch, Scale(toLight, 1.0f / distance), distance, occluders))
        AddScaled(direct, light.color, amount);
}
} // namespace

Rgb DirectLight(const Patch& patch, const std::vector<Light>& lights, const Occluders* occluders)
{
    Rgb direct;
    for (const Light& light : lights)
        AddDirectLight(patch, light, occluders, direct);
    return direct;
}

bool LightReaches(const Light& light, const SystemData& system)
{
    for (const Patch& patch : system.patches)
    {
        Rgb direct;
        AddDirectLight(patch, light, nullptr, direct);
        if (direct.r != 0.0f || direct.g != 0.0f || direct.b != 0.0f)
            return true;
    }
    return false;
}

void SolveRadiosity(const SystemData& system, const std::vector<float>& formFactors, const std::vector<Light>& lights,
                    const std::vector<Rgb>& environment, const std::vector<Rgb>& emission, int bounces,
                    std::vector<Rgb>& indirect, std::vector<Rgb>& radiosity, float bounceScale,
                    std::vector<Rgb>* inputLighting, std::vector<DirectionSum>* directions,
                    const std::vector<float>* directionFactors, const Occluders* occluders)
{
    std::vector<float> madeDirectionFactors, luminance;
    if (directions != nullptr && (directionFactors == nullptr || directionFactors->size() != formFactors.size()))
    {
        madeDirectionFactors = ComputeDirectionFactors(system, formFactors);
        directionFactors = &madeDirectionFactors;
    }
    const size_t n = system.patches.size();
    std::vector<Rgb> outgoing(n), gathered(n);
    indirect.assign(n, Rgb());
    if (inputLighting != nullptr)
        inputLighting->assign(n, Rgb());
    if (directions != nullptr)
        directions->assign(n, DirectionSum());
    for (size_t i = 0; i < n; ++i)
    {
        Rgb direct = DirectLight(system.patches[i], lights, occluders);
        if (i < environment.size())
            AddScaled(direct, environment[i], 1.0f);
        if (inputLighting != nullptr)
            (*inputLighting)[i] = direct;
        outgoing[i] = Times(system.patches[i].albedo, direct);
        if (i < emission.size())
            AddScaled(outgoing[i], emission[i], 1.0f);
    }
    radiosity = outgoing;
    for (int bounce = 0; bounce < bounces; ++bounce)
    {
        if (directions != nullptr)
        {
            luminance.resize(n);
            for (size_t j = 0; j < n; ++j)
                luminance[j] = Luminance(outgoing[j]);
        }
        for (size_t i = 0; i < n; ++i)
        {
            Rgb sum;
            for (size_t j = 0; j < n; ++j)
                AddScaled(sum, outgoing[j], formFactors[i * n + j]);
            gathered[i] = sum;
            AddScaled(indirect[i], sum, 1.0f);
            if (directions != nullptr)
                GatherDirections(system, formFactors, *directionFactors, luminance, i, (*directions)[i]);
        }
        for (size_t i = 0; i < n; ++i)
        {
            const Rgb reflected = Times(system.patches[i].albedo, gathered[i]);
            outgoing[i] = {reflected.r * bounceScale, reflected.g * bounceScale, reflected.b * bounceScale};
            AddScaled(radiosity[i], outgoing[i], 1.0f);
        }
    }
}
} // namespace GIKit
