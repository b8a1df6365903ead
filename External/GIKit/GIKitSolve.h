#pragma once
// The GI kit's radiosity over one system's patches, deterministic (fixed order, no randomness).
//
// Direct light at a patch with normal n: a directional light of colour c travelling along d gives
// c max(0, n . -d); a point light at q gives c max(0, n . l) / max(r^2, 1e-4), l the unit vector
// from the patch to q at distance r (a light counts as 1 cm across, so no patch takes unbounded
// light; one exactly at q takes none). A point light with a range R gives c max(0, n . l) f(r / R)
// instead, f the light's falloff table read linearly between its samples at 0, 1/12 .. 1 of the
// range and 0 from the range on (RangeFalloff). A patch takes no light from a light its
// occluders (GIKitOccluders.h) hide: the ray from the patch, lifted 1 cm off its surface, towards
// the light (a directional light's far away against d, a point light's up to 5 mm short of it)
// crosses a disc. A spot light is a point light times its cone factor:
// with t the cosine of the angle between its direction and the unit vector from q to the patch,
// co = cos(spotAngle / 2) and ci = cos(innerSpotAngle / 2), the factor is
// clamp((t - co) / (ci - co), 0, 1) (1 inside the inner cone, 0 outside the cone; a step at co
// when both cones are one). Form factor from patch i to patch j (j != i), r the distance between
// their centres and w the unit vector from i to j:
//     F(i, j) = min(1, max(0, n_i . w) max(0, -n_j . w) A_j / (pi r^2))
// The environment adds its irradiance E(n) to the direct light of a patch of normal n (the sky
// seen whole: patches hide none of it): the cosine-weighted mean of the cube's radiance over the
// half of the sky the patch faces, E(n) = sum_t L_t w_t / sum_t w_t with
// w_t = max(0, n . d_t) x the texel's solid angle 4 / (N^2 q sqrt q), d_t the texel's unit
// direction and q = 1 + u^2 + v^2 (EnvironmentCube). Normalising by the weights' own sum makes a
// sky of one value L give exactly L whatever the normal and resolution.
// Bounce 0 leaves every patch with radiosity B_j = albedo_j x direct_j plus its own emission (a
// patch's emitted light is not part of its own indirect light). Each bounce gathers
// G_i = sum_j F(i, j) B_j into the patch's indirect light and sets B_i = s x albedo_i x G_i for
// the next one, s the bounce scale (1 unless set: it weakens or strengthens the light bounced
// again, not the first reflection of the direct light). The output of a patch is its indirect
// irradiance: the sum of its gathers (the direct light is the renderer's own).
//
// Directional output: where a patch's indirect light comes from. Each gather adds, for every
// other patch j, the weight l = F(i, j) x lum(B_j) (lum = 0.2126 r + 0.7152 g + 0.0722 b) to the
// patch's sum L_i and l x w_ij to its vector D_i, w_ij the unit vector from patch i to patch j.
// The patch's mean direction D_i / L_i has length 1 when all its indirect light comes from one
// way and less the more it is spread (0 for none); a texel of several patches takes their
// summed D / summed L.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "External/GIKit/GIKitTypes.h"

namespace GIKit
{
class Occluders;
// Texel (face, row, column) of a cube of that resolution: its unit direction and its solid angle.
Vec3 EnvironmentTexelDirection(int resolution, int face, int row, int column);
float EnvironmentTexelSolidAngle(int resolution, int row, int column);
// A patch's sums of the directional output (above).
struct DirectionSum
{
    Vec3 vector;
    float weight = 0;
};
// Adds light arriving at a probe from one way (towards: the unit vector from the probe to where
// the light comes from; color: the light a surface facing it takes) to the probe's spherical
// harmonics: the order-1 part of that light's lighting function c max(0, n . towards), which is
// c / 4 in the constant term and c towards / 2 in the linear ones (GIKit.h).
void AddProbeLight(ProbeSH& sh, const Vec3& towards, const Rgb& color);
// What a surface of unit normal n at the probe takes: constant + linear . n, each channel (not
// clamped: an order-1 harmonic turns negative behind a single bright patch).
Rgb EvaluateProbeSH(const ProbeSH& sh, const Vec3& normal);
// E(n) above; black for a cube without texels.
Rgb EnvironmentIrradiance(const EnvironmentCube& environment, const Vec3& normal);
// F(i, j) / r_ij for the directional output (0 where F is): computed once and kept by the
// runtime, n x n like the form factors.
std::vector<float> ComputeDirectionFactors(const SystemData& system, const std::vector<float>& formFactors);
// n x n form factors, row i the patch that receives.
std::vector<float> ComputeFormFactors(const SystemData& system);
// f(r / R) above: the share of a ranged light left at that distance (0 without a range).
float RangeFalloff(const Light& light, float distance);
// A form factor between patches of two systems: receiver patch i of one takes F(i, j) of sender
// patch j of the other (directionFactor: F(i, j) / r_ij, for the directional output).
struct CrossFactor
{
    uint32_t receiver = 0, sender = 0;
    float factor = 0, directionFactor = 0;
};
// The form factors from the sender's patches to the receiver's that are at least 1e-5 (a smaller
// share stays under an output step, so systems far apart stay apart) and whose line is not hidden: the ray between the
// two patches' centres, each lifted 1 cm off its surface, crosses no disc of the occluders (as a light's would, the
// receiver's end taken for the patch); in receiver, then sender order.
std::vector<CrossFactor> ComputeCrossFactors(const SystemData& receiver, const SystemData& sender,
                                             const Occluders* occluders);
// Removes the factors the occluders now hide (after a system was added); whether any was.
bool DropHiddenCrossFactors(const SystemData& receiver, const SystemData& sender, const Occluders& occluders,
                            std::vector<CrossFactor>& factors);
// occluders: what may hide the lights, or null for nothing.
Rgb DirectLight(const Patch& patch, const std::vector<Light>& lights, const Occluders* occluders = nullptr);
// Whether the light gives any patch of the system direct light (a channel not 0), occluders
// left out: a light that reaches none of its patches changes nothing of the system's solve.
bool LightReaches(const Light& light, const SystemData& system);
// indirect: each patch's indirect irradiance; radiosity: each patch's total outgoing light,
// albedo x (direct + indirect) + emission, which probes see. environment and emission: one a
// patch, or empty for none. bounces >= 0. When given, inputLighting receives each patch's direct
// light with the environment's (the light its albedo reflects first) and directions each
// patch's DirectionSum, from directionFactors (ComputeDirectionFactors; made here when null).
// occluders: what hides the lights from the patches, or null for nothing.
void SolveRadiosity(const SystemData& system, const std::vector<float>& formFactors, const std::vector<Light>& lights,
                    const std::vector<Rgb>& environment, const std::vector<Rgb>& emission, int bounces,
                    std::vector<Rgb>& indirect, std::vector<Rgb>& radiosity, float bounceScale = 1.0f,
                    std::vector<Rgb>* inputLighting = nullptr, std::vector<DirectionSum>* directions = nullptr,
                    const std::vector<float>* directionFactors = nullptr, const Occluders* occluders = nullptr);

// Systems that see each other, solved as one: each bounce every patch gathers the light of its
// own system's patches (its form factors) and of the other systems' it sees (its crossings), so
// light crosses between them as within one system.
struct RadiosityCrossing
{
    size_t sender;                           // the sending system's index in the group
    const std::vector<CrossFactor>* factors; // this system's patches receiving from the sender's
};
struct RadiositySystem
{
    const SystemData* system = nullptr;
    const std::vector<float>* formFactors = nullptr;
    const std::vector<float>* directionFactors = nullptr; // made here when null or stale
    const std::vector<Rgb>* environment = nullptr;        // or null
    const std::vector<Rgb>* emission = nullptr;           // or null
    std::vector<RadiosityCrossing> crossings;
    // What the solve gives, as SolveRadiosity's (directions only with them asked for).
    std::vector<Rgb> indirect, radiosity, inputLighting;
    std::vector<DirectionSum> directions;
};
void SolveRadiosityGroup(std::vector<RadiositySystem>& group, const std::vector<Light>& lights, int bounces,
                         float bounceScale, bool withDirections, const Occluders* occluders);
} // namespace GIKit
