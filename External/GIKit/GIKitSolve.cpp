/*
 * Computes the light that patches receive directly, from an environment and from each other over a
 * number of bounces. Geometry comes first: form factors within a system and sparse cross factors
 * between two systems are made from patch positions, normals and areas, with occluders tested for
 * the cross factors. SolveRadiosityGroup then seeds outgoing light from lights, environment and
 * emission, and repeats a gather and a reflect step for each bounce; SolveRadiosity is the same
 * for a single system. The environment and probe functions stand apart from that loop. No function
 * keeps state between calls.
 */
#include "External/GIKit/GIKitSolve.h"
#include <algorithm>
#include <cmath>
#include "External/GIKit/GIKitOccluders.h"

namespace GIKit
{
namespace
{
// The square of 0.01: nearer lights count as that far away, which caps the inverse-square falloff
// at 10000.
constexpr float kMinPointLightDistanceSquared = 1e-4f;
// How far a shadow ray starts off its patch's surface, and how near the light it stops: a patch
// must not hide behind its own surface, nor a light behind the surface it sits on.
constexpr float kShadowLift = 0.01f;
constexpr float kShadowEndMargin = 0.005f;
// How far a directional light's shadow rays look: past any scene the kit holds.
constexpr float kDirectionalShadowDistance = 1e6f;
// The least form factor between the patches of two systems that links them: a smaller share of a
// patch's light stays under an output step of any light the kit takes, so systems far apart are
// not solved together for nothing.
constexpr float kMinCrossFactor = 1e-5f;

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

// Maps texel indices to the centres of equal steps across -1 to 1: resolution 4 gives -0.75,
// -0.25, 0.25 and 0.75.
float TexelCentre(int resolution, int index) { return float(2 * index + 1) / float(resolution) - 1.0f; }

// t: the cosine between the spot light's direction and the way to the patch.
float SpotConeFactor(const Light& light, float t)
{
    const float outer = std::cos(light.spotAngle * 0.5f), inner = std::cos(light.innerSpotAngle * 0.5f);
    if (t < outer)
        return 0.0f;
    // An inner cone as wide as the outer one or wider gives a hard edge, and this also keeps the
    // division below from a zero.
    if (!(inner > outer))
        return 1.0f;
    // The ramp is linear in the cosine, not the angle: with outer 0.5 and inner 0.9, a t of 0.7
    // gives half the light.
    return std::min(1.0f, (t - outer) / (inner - outer));
}
} // namespace

// Starts at the face's centre, -c, moves by u along a and v along b, then normalises. For
// resolution 1, face 0 gives (1, 0, 0).
Vec3 EnvironmentTexelDirection(int resolution, int face, int row, int column)
{
    const CubeFace& f = kCubeFaces[face];
    const float u = TexelCentre(resolution, column), v = TexelCentre(resolution, row);
    const Vec3 d = {-f.c.x + u * f.a.x + v * f.b.x, -f.c.y + u * f.a.y + v * f.b.y, -f.c.z + u * f.a.z + v * f.b.z};
    return Scale(d, 1.0f / std::sqrt(Dot(d, d)));
}

// A texel covers 4 / n^2 of a face that spans -1 to 1. Dividing by q^(3/2), the cube of the
// distance to its centre, accounts for both distance and slant. The centre stands for the whole
// texel, so the value is closest for fine cubes.
float EnvironmentTexelSolidAngle(int resolution, int row, int column)
{
    const float u = TexelCentre(resolution, column), v = TexelCentre(resolution, row);
    const float q = 1.0f + u * u + v * v;
    return 4.0f / (float(resolution) * float(resolution) * q * std::sqrt(q));
}

// Each channel has four values: a constant, then the x, y and z slopes. The weights 1/4 and 1/2
// are the clamped cosine cut to its first two bands, so a light of 1 evaluates to 0.75 facing it,
// 0.25 side-on and -0.25 facing away. The direction towards the light must be of unit length.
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

// Gives the cosine-weighted mean of the radiance over the hemisphere about the normal, so a cube
// of one colour returns that colour. Dividing by the summed weights, rather than by pi, cancels
// the error of the texel solid angles for such a cube. An absent cube or a wrong texel count gives
// black.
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
    // Added to rather than set, because SolveRadiosityGroup calls this once a bounce and the sum
    // covers them all.
    sum.vector = {sum.vector.x + x, sum.vector.y + y, sum.vector.z + z};
    sum.weight += weight;
}
} // namespace

// The table has the form factors' n x n layout. Pairs that exchange no light or have coincident
// centres stay 0.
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

namespace
{
// F(i, j) of the patch that receives (from) and the one that sends (to).
float PairFormFactor(const Patch& from, const Patch& to)
{
    const Vec3 offset = Sub(to.position, from.position);
    const float r2 = Dot(offset, offset);
    if (!(r2 > 0.0f))
        return 0.0f;
    const Vec3 w = Scale(offset, 1.0f / std::sqrt(r2));
    const float cosFrom = std::max(0.0f, Dot(from.normal, w));
    const float cosTo = std::max(0.0f, -Dot(to.normal, w));
    // The point estimate grows without limit as patches near each other, hence the cap. Two facing
    // patches of area 1 give 0.318 at distance 1, but 1.27 at distance 0.5, which is cut to 1.
    return std::min(1.0f, cosFrom * cosTo * to.area / (kPi * r2));
}

// The patch's centre lifted off its surface, where its rays start and end.
Vec3 Lifted(const Patch& patch, float lift)
{
    return {patch.position.x + patch.normal.x * lift, patch.position.y + patch.normal.y * lift,
            patch.position.z + patch.normal.z * lift};
}
} // namespace

// Row i is the receiver, column j the sender, and the sender's area counts, so the table is not
// symmetric when areas differ. The diagonal stays 0 as a flat patch sends itself nothing. No
// occlusion is tested here.
std::vector<float> ComputeFormFactors(const SystemData& system)
{
    const size_t n = system.patches.size();
    std::vector<float> factors(n * n, 0.0f);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (i != j)
                factors[i * n + j] = PairFormFactor(system.patches[i], system.patches[j]);
    return factors;
}

namespace
{
// Whether the occluders hide the sender's patch from the receiver's: the ray between their
// centres, each lifted off its surface, crosses a disc as a light's ray would.
bool CrossHidden(const Patch& from, const Patch& to, const Occluders* occluders)
{
    if (occluders == nullptr || occluders->IsEmpty())
        return false;
    const Vec3 start = Lifted(from, kShadowLift), end = Lifted(to, kShadowLift);
    const Vec3 offset = Sub(end, start);
    const float length = std::sqrt(Dot(offset, offset));
    // Lifted centres no further apart than the margin leave no ray to test and count as seen; the
    // first test also keeps the division from a zero length.
    return length > kShadowEndMargin &&
           occluders->Blocks(start, Scale(offset, 1.0f / length), length - kShadowEndMargin);
}

// A sphere about a system's patches and its largest patch: no form factor between two systems
// exceeds the larger patch's area over pi times the square of the gap between their spheres.
struct SystemBounds
{
    Vec3 centre;
    float radius = 0, largestArea = 0;
};

SystemBounds BoundsOf(const SystemData& system)
{
    SystemBounds bounds;
    if (system.patches.empty())
        return bounds;
    Vec3 lower = system.patches[0].position, upper = lower;
    for (const Patch& patch : system.patches)
    {
        lower = {std::min(lower.x, patch.position.x), std::min(lower.y, patch.position.y),
                 std::min(lower.z, patch.position.z)};
        upper = {std::max(upper.x, patch.position.x), std::max(upper.y, patch.position.y),
                 std::max(upper.z, patch.position.z)};
        bounds.largestArea = std::max(bounds.largestArea, patch.area);
    }
    bounds.centre = Scale({lower.x + upper.x, lower.y + upper.y, lower.z + upper.z}, 0.5f);
    const Vec3 half = Sub(upper, bounds.centre);
    // Half the box's diagonal reaches every patch centre. Centres are enough, since PairFormFactor
    // measures between centres and ignores how far a patch extends.
    bounds.radius = std::sqrt(Dot(half, half));
    return bounds;
}

bool MayLink(const SystemData& receiver, const SystemData& sender)
{
    const SystemBounds a = BoundsOf(receiver), b = BoundsOf(sender);
    const Vec3 between = Sub(b.centre, a.centre);
    // With a largest sender patch of area 1, a gap of 100 bounds the factor at 3.2e-5 and may
    // link, while a gap of 200 bounds it at 8e-6 and skips the pairwise loop. Overlapping spheres
    // give no bound and are let through.
    const float gap = std::sqrt(Dot(between, between)) - a.radius - b.radius;
    return !(gap > 0.0f) || b.largestArea / (kPi * gap * gap) >= kMinCrossFactor;
}
} // namespace

// Lists only the pairs worth keeping, ordered by receiver and then sender. It covers one
// direction; light the other way needs a call with the two systems swapped. Null occluders hide
// nothing.
std::vector<CrossFactor> ComputeCrossFactors(const SystemData& receiver, const SystemData& sender,
                                             const Occluders* occluders)
{
    std::vector<CrossFactor> factors;
    if (!MayLink(receiver, sender))
        return factors;
    for (size_t i = 0; i < receiver.patches.size(); ++i)
        for (size_t j = 0; j < sender.patches.size(); ++j)
        {
            const Patch& from = receiver.patches[i];
            const Patch& to = sender.patches[j];
            const float f = PairFormFactor(from, to);
            if (!(f >= kMinCrossFactor) || CrossHidden(from, to, occluders))
                continue;
            const Vec3 between = Sub(to.position, from.position);
            // The distance is not 0 here: PairFormFactor gives 0 for coincident centres, and those
            // were skipped above.
            factors.push_back({uint32_t(i), uint32_t(j), f, f / std::sqrt(Dot(between, between))});
        }
    return factors;
}

// Filters in place, keeps the order and tells whether anything went. It can only take pairs away,
// so pairs freed by an occluder that is gone need ComputeCrossFactors again. The factors must come
// from these same two systems, as their indices are used unchecked.
bool DropHiddenCrossFactors(const SystemData& receiver, const SystemData& sender, const Occluders& occluders,
                            std::vector<CrossFactor>& factors)
{
    const size_t before = factors.size();
    factors.erase(std::remove_if(factors.begin(), factors.end(),
                                 [&](const CrossFactor& factor) {
                                     return CrossHidden(receiver.patches[factor.receiver],
                                                        sender.patches[factor.sender], &occluders);
                                 }),
                  factors.end());
    return factors.size() != before;
}

float RangeFalloff(const Light& light, float distance)
{
    if (!(light.range > 0.0f))
        return 0.0f;
    // Scales the distance to sample steps; at the range or past it the light is 0. If there were 5
    // samples, range 8 and distance 3 would give x = 1.5, halfway between samples 1 and 2.
    const float x = distance / light.range * float(Light::kFalloffSamples - 1);
    if (!(x < float(Light::kFalloffSamples - 1)))
        return 0.0f;
    const int k = int(x);
    const float t = x - float(k);
    // The samples start at entry 2 of the array. k is at most kFalloffSamples - 2, so the highest
    // entry read is kFalloffSamples + 1.
    return light.falloff[size_t(2 + k)] * (1.0f - t) + light.falloff[size_t(3 + k)] * t;
}

namespace
{
bool Shadowed(const Patch& patch, const Vec3& towardsLight, float distance, const Occluders* occluders)
{
    if (occluders == nullptr || occluders->IsEmpty())
        return false;
    return occluders->Blocks(Lifted(patch, kShadowLift), towardsLight, distance - kShadowEndMargin);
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
    // A positive range uses the light's own falloff table; any other range means plain inverse
    // square, so 0.25 at distance 2.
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

// Shadows are left out, so true means the light could reach some patch, not that it does with
// occluders in place.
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

// Runs a group of one with no crossings and moves the results out, replacing what the output
// vectors held. Asking for directions is what turns them on; inputLighting is computed either way.
void SolveRadiosity(const SystemData& system, const std::vector<float>& formFactors, const std::vector<Light>& lights,
                    const std::vector<Rgb>& environment, const std::vector<Rgb>& emission, int bounces,
                    std::vector<Rgb>& indirect, std::vector<Rgb>& radiosity, float bounceScale,
                    std::vector<Rgb>* inputLighting, std::vector<DirectionSum>* directions,
                    const std::vector<float>* directionFactors, const Occluders* occluders)
{
    std::vector<RadiositySystem> group(1);
    RadiositySystem& one = group[0];
    one.system = &system;
    one.formFactors = &formFactors;
    one.directionFactors = directionFactors;
    one.environment = &environment;
    one.emission = &emission;
    SolveRadiosityGroup(group, lights, bounces, bounceScale, directions != nullptr, occluders);
    indirect = std::move(one.indirect);
    radiosity = std::move(one.radiosity);
    if (inputLighting != nullptr)
        *inputLighting = std::move(one.inputLighting);
    if (directions != nullptr)
        *directions = std::move(one.directions);
}

void SolveRadiosityGroup(std::vector<RadiositySystem>& group, const std::vector<Light>& lights, int bounces,
                         float bounceScale, bool withDirections, const Occluders* occluders)
{
    const size_t count = group.size();
    std::vector<std::vector<float>> madeDirectionFactors(count);
    std::vector<std::vector<Rgb>> outgoing(count), gathered(count);
    std::vector<std::vector<float>> luminance(count);
    for (size_t s = 0; s < count; ++s)
    {
        RadiositySystem& member = group[s];
        const SystemData& system = *member.system;
        const size_t n = system.patches.size();
        if (withDirections &&
            (member.directionFactors == nullptr || member.directionFactors->size() != member.formFactors->size()))
        {
            madeDirectionFactors[s] = ComputeDirectionFactors(system, *member.formFactors);
            member.directionFactors = &madeDirectionFactors[s];
        }
        outgoing[s].assign(n, Rgb());
        gathered[s].assign(n, Rgb());
        member.indirect.assign(n, Rgb());
        member.inputLighting.assign(n, Rgb());
        member.directions.assign(withDirections ? n : 0, DirectionSum());
        for (size_t i = 0; i < n; ++i)
        {
            Rgb direct = DirectLight(system.patches[i], lights, occluders);
            if (member.environment != nullptr && i < member.environment->size())
                AddScaled(direct, (*member.environment)[i], 1.0f);
            member.inputLighting[i] = direct;
            // Emission joins after the albedo, since a patch gives it off whatever it reflects; it
            // is therefore not part of inputLighting.
            outgoing[s][i] = Times(system.patches[i].albedo, direct);
            if (member.emission != nullptr && i < member.emission->size())
                AddScaled(outgoing[s][i], (*member.emission)[i], 1.0f);
        }
        // Radiosity starts with the light sent before any bounce. With 0 bounces this is the final
        // value and indirect stays black.
        member.radiosity = outgoing[s];
    }
    for (int bounce = 0; bounce < bounces; ++bounce)
    {
        // Done for all systems before any gathers, because crossings read the luminance of other
        // members.
        if (withDirections)
            for (size_t s = 0; s < count; ++s)
            {
                luminance[s].resize(outgoing[s].size());
                for (size_t j = 0; j < outgoing[s].size(); ++j)
                    luminance[s][j] = Luminance(outgoing[s][j]);
            }
        // Every system gathers from the light all of them sent in the bounce before.
        for (size_t s = 0; s < count; ++s)
        {
            RadiositySystem& member = group[s];
            const SystemData& system = *member.system;
            const size_t n = system.patches.size();
            const std::vector<float>& formFactors = *member.formFactors;
            for (size_t i = 0; i < n; ++i)
            {
                Rgb sum;
                for (size_t j = 0; j < n; ++j)
                    AddScaled(sum, outgoing[s][j], formFactors[i * n + j]);
                gathered[s][i] = sum;
                if (withDirections)
                    GatherDirections(system, formFactors, *member.directionFactors, luminance[s], i,
                                     member.directions[i]);
            }
            for (const RadiosityCrossing& crossing : member.crossings)
            {
                // crossing.sender is an index into this group, so the systems a member has
                // crossings from must be in it.
                const SystemData& sender = *group[crossing.sender].system;
                for (const CrossFactor& factor : *crossing.factors)
                {
                    AddScaled(gathered[s][factor.receiver], outgoing[crossing.sender][factor.sender], factor.factor);
                    if (!withDirections)
                        continue;
                    const float l = luminance[crossing.sender][factor.sender];
                    const float a = factor.directionFactor * l;
                    const Vec3 way =
                        Sub(sender.patches[factor.sender].position, system.patches[factor.receiver].position);
                    DirectionSum& sum = member.directions[factor.receiver];
                    sum.vector = {sum.vector.x + a * way.x, sum.vector.y + a * way.y, sum.vector.z + a * way.z};
                    sum.weight += factor.factor * l;
                }
            }
            // Gathered light is added before bounceScale acts on it, so the first gather is
            // unscaled and the scale shows from the second bounce on.
            for (size_t i = 0; i < n; ++i)
                AddScaled(member.indirect[i], gathered[s][i], 1.0f);
        }
        // A separate pass, because outgoing is overwritten in place: merged with the gather, later
        // systems would take light of this bounce from earlier ones.
        for (size_t s = 0; s < count; ++s)
        {
            RadiositySystem& member = group[s];
            for (size_t i = 0; i < outgoing[s].size(); ++i)
            {
                const Rgb reflected = Times(member.system->patches[i].albedo, gathered[s][i]);
                outgoing[s][i] = {reflected.r * bounceScale, reflected.g * bounceScale, reflected.b * bounceScale};
                AddScaled(member.radiosity[i], outgoing[s][i], 1.0f);
            }
        }
    }
}
} // namespace GIKit
