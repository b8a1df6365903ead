#pragma once
// The GI kit's plain values: GUIDs, colours, the patches of a system and the lights that shine on
// them. A patch is a small flat piece of a system's surface with one albedo; it owns one texel of
// the system's output atlas. Positions and directions are world-space; a patch's normal is unit
// length and its area positive (the system file and AddSystem check both).
#include <array>
#include <cstdint>
#include <vector>

namespace GIKit
{
constexpr float kPi = 3.14159265f;

// 128-bit identity of a system, probe set or light; ordered by the first half, then the second.
struct Guid
{
    uint64_t a = 0, b = 0;
    friend bool operator<(const Guid& x, const Guid& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
    friend bool operator==(const Guid& x, const Guid& y) { return x.a == y.a && x.b == y.b; }
};

struct Rgb
{
    float r = 0, g = 0, b = 0;
};

struct Vec3
{
    float x = 0, y = 0, z = 0;
};

struct Patch
{
    Vec3 position;
    Vec3 normal; // unit length: the side the patch lights and is lit from
    float area = 0;
    Rgb albedo; // each channel 0..1
    uint32_t texelX = 0, texelY = 0;
};

// A system: its patches and the size of its output atlas (every patch's texel lies inside it).
struct SystemData
{
    uint32_t atlasWidth = 0, atlasHeight = 0;
    std::vector<Patch> patches;
};

// Order-1 spherical harmonics of the light reaching a probe (GIKit.h has the convention): for each
// channel, red, green and blue, four floats: the constant term, then the linear terms along x, y
// and z. A surface of unit normal n at the probe takes constant + (x, y, z) . n of each channel.
struct ProbeSH
{
    static constexpr int kFloatCount = 12;
    float values[kFloatCount] = {};
};

// The sky's light as a cube of radiance: resolution x resolution texels on each of six faces, in
// the order +X, -X, +Y, -Y, +Z, -Z, each face's rows top to bottom. Face f has a right axis a,
// a down axis b and looks along -c (the table in GIKitSolve.cpp); its texel in row r and column k
// is the sky seen along normalise(-c + u a + v b), u = (2k + 1) / resolution - 1 and
// v = (2r + 1) / resolution - 1. A value is what a white surface facing a sky of that value
// everywhere shows (the units of the lights' colours: no factor pi).
struct EnvironmentCube
{
    int resolution = 0;        // 0: no environment (black)
    std::vector<Rgb> radiance; // resolution x resolution x 6
};

enum class LightType : uint32_t
{
    kDirectional = 0, // lights along direction, everywhere alike
    kPoint = 1,       // from position, falling off with distance (below)
    kSpot = 2,        // a point light within a cone about direction
};

struct Light
{
    LightType type = LightType::kDirectional;
    Vec3 position;
    Vec3 direction; // unit length: where a directional light travels, where a spot light points
    Rgb color;      // colour times intensity
    // Spot lights: the cone's full angle and the full angle of the inner cone it lights fully, in
    // radians (0 < inner <= outer < pi); between the two its light fades (GIKitSolve.h).
    float spotAngle = 0;
    float innerSpotAngle = 0;
    // Point and spot lights: how far they reach. 0: unbounded, falling off with the square of the
    // distance. Above 0: falling off by the falloff table and dark from the range on.
    float range = 0;
    // With a range: entries 0 and 1 reserved (0); entry 2 + k the fraction of the light left at
    // k / 12 of the range (k = 0..12), linear between samples (GIKitSolve.h).
    static constexpr int kFalloffEntries = 15;
    static constexpr int kFalloffSamples = 13;
    std::array<float, kFalloffEntries> falloff = {};
};
} // namespace GIKit
