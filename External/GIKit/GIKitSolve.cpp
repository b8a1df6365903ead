#include "External/GIKit/GIKitSolve.h"
#include <algorithm>
#include <cmath>

namespace GIKit
{
namespace
{
constexpr float kMinPointLightDistanceSquared = 1e-4f;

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

Rgb DirectLight(const Patch& patch, const std::vector<Light>& lights)
{
    Rgb direct;
    for (const Light& light : lights)
    {
        if (light.type == LightType::kDirectional)
        {
            AddScaled(direct, light.color, std::max(0.0f, -Dot(patch.normal, light.direction)));
            continue;
        }
        const Vec3 toLight = Sub(light.position, patch.position);
        const float r2 = Dot(toLight, toLight);
        if (!(r2 > 0.0f))
            continue;
        const float distance = std::sqrt(r2);
        const float cosine = std::max(0.0f, Dot(patch.normal, toLight) / distance);
        float cone = 1.0f;
        if (light.type == LightType::kSpot)
            cone = SpotConeFactor(light, -Dot(light.direction, toLight) / distance);
        AddScaled(direct, light.color, cone * cosine / std::max(r2, kMinPointLightDistanceSquared));
    }
    return direct;
}

void SolveRadiosity(const SystemData& system, const std::vector<float>& formFactors, const std::vector<Light>& lights,
                    const Rgb& environment, const std::vector<Rgb>& emission, int bounces, std::vector<Rgb>& indirect,
                    std::vector<Rgb>& radiosity, float bounceScale)
{
    const size_t n = system.patches.size();
    std::vector<Rgb> outgoing(n), gathered(n);
    indirect.assign(n, Rgb());
    for (size_t i = 0; i < n; ++i)
    {
        Rgb direct = DirectLight(system.patches[i], lights);
        AddScaled(direct, environment, 1.0f);
        outgoing[i] = Times(system.patches[i].albedo, direct);
        if (i < emission.size())
            AddScaled(outgoing[i], emission[i], 1.0f);
    }
    radiosity = outgoing;
    for (int bounce = 0; bounce < bounces; ++bounce)
    {
        for (size_t i = 0; i < n; ++i)
        {
            Rgb sum;
            for (size_t j = 0; j < n; ++j)
                AddScaled(sum, outgoing[j], formFactors[i * n + j]);
            gathered[i] = sum;
            AddScaled(indirect[i], sum, 1.0f);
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
