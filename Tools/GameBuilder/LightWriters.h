#pragma once
// Light components and a scene's light probes in a game description, and their stored layouts.
//
//   {"type": "Light", "lightType": "spot", "color": [1, 0.9, 0.8, 1], "intensity": 1.5,
//    "range": 20, "spotAngle": 45, "renderMode": "important", "cullingMask": 4294967295,
//    "shadows": "soft", "shadowStrength": 0.8, "shadowBias": 0.05, "shadowNormalBias": 0.4,
//    "shadowResolution": -1, "drawHalo": false, "cookie": "Art/Window", "cookieSize": 10,
//    "enabled": true}
//
// "lightType" is "directional", "point" (the default) or "spot"; "renderMode" "auto" (the
// default), "important" or "notImportant"; "shadows" "none" (the default), "hard" or "soft".
// Values outside what the light keeps are faults (intensity 0-8, range 0 or more, spot angle
// 1-179, shadow strength 0-1, bias 0-10, normal bias 0-3). "drawHalo" gives the light a halo
// (its size the range times the render settings' halo strength). "cookie" names one of the
// game's textures by resource path (letter case aside): the light's alpha is multiplied by its
// alpha where it falls, across a spot light's cone (the texture must be square) or tiled every
// "cookieSize" world units (more than 0) under a directional light; point lights take only cube
// cookies, which the builder does not write, so a point light's cookie is a fault.
//
//   {"type": "LightProbeGroup", "enabled": true}
//
// A light probe group marks where probes were placed; it stores only its enabled flag (the
// probes that light objects are the scene's "lightProbes" below).
//
//   "lightProbes": {"positions": [[0, 0, 0], [1, 0, 0], ...],
//                   "coefficients": [[27 numbers], ...],
//                   "tetrahedra": [[0, 1, 2, 3], ...]}
//
// A scene's light probes: one coefficient record per position (27 numbers: red, green, blue, nine
// each), and the tetrahedra between the probes, given by their four probe indices. The builder
// does not tetrahedralise the positions itself: it takes the given tetrahedra, refuses flat ones
// and faces shared by more than two, and computes the rest of the stored tetrahedralisation: each
// cell's barycentric matrix, the neighbours across its faces, an outer cell on every hull face
// (the faces no other tetrahedron shares) with its equation, and a hull ray for every hull probe
// (the normalised sum of its hull faces' outward normals). The asset, named after the scene, is
// stored in the scene's file after its objects.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/LightRecords.h"

class ObjectDataBuilder;
struct GameDescription;
struct TextureAssetDescription;

// place names the component ("scene 'Main', object 'Lamp', component Light").
// textures: the game's textures (the cookie names one of them).
void ReadLightComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                        const std::vector<TextureAssetDescription>& textures, LightComponentDescription& light);
// Returns the group's enabled flag.
bool ReadLightProbeGroupComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place);
// place names the scene; the fault names the field ("field 'tetrahedra': tetrahedron #2 is flat").
void ReadLightProbes(const DescriptionReading::json& given, const DescriptionReading::Place& place,
                     LightProbesDescription& probes);
// The stored layout of the light component, owned by the game object at gameObjectPathID.
// After the textures' files are decoded: false, with the description, scene, object, component
// and field in error, when a spot light's cookie is not square.
bool CheckLightCookies(const std::string& descriptionPath, const GameDescription& game, std::string& error);
// cookieFile and cookiePathID: where the cookie texture is stored (0, 0 for none).
void WriteLightComponent(const LightComponentDescription& light, int64_t gameObjectPathID, int32_t cookieFile,
                         int64_t cookiePathID, ObjectDataBuilder& out);
void WriteLightProbeGroupComponent(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out);
// probes: the scene's own (empty when it has none); treeSets: its terrains' tree probe sets.
void WriteLightProbes(const LightProbesDescription& probes, const std::vector<TreeProbeSetDescription>& treeSets,
                      const std::string& name, ObjectDataBuilder& out);
