#pragma once
// Lens flares and halos in a game description, and their stored layouts.
//
// A scene's flare assets, stored in the scene's file after its objects and named there:
//
//   "flares": [{"name": "Sparkle", "texture": "Art/Glints", "textureLayout": 0, "useFog": true,
//               "elements": [{"image": 0, "position": 0, "size": 0.5, "color": [1, 1, 1, 0],
//                             "useLightColor": true, "rotate": false, "zoom": true, "fade": true}]}]
//
// "textureLayout" is 0 (one large and four small images), 1 (one large, two medium, eight
// small) or n from 2 to 16 (a grid of (n - 1) x (n - 1)); "elements" defaults to one element
// with the values shown. "texture" names one of the game's textures by resource path (letter
// case aside) holding the flare's images; without it the flare has no texture and is not drawn.
//
// Components of a game object:
//
//   {"type": "LensFlare", "flare": "Sparkle", "color": [1, 1, 1, 0], "brightness": 1,
//    "fadeSpeed": 3, "ignoreLayers": 6, "directional": false, "enabled": true}
//   {"type": "Halo", "color": [128, 128, 128, 255], "size": 5, "enabled": true}
//   {"type": "FlareLayer", "enabled": true}
//
// "flare" names a flare of the same scene (none when left out); the halo's colour is four bytes.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/FlareRecords.h"

class ObjectDataBuilder;

// place names the scene; faults name the flare ("flare 'Sparkle'") and the field. texturePaths
// are the resource paths of the game's textures.
void ReadFlareAssets(const DescriptionReading::json& given, const DescriptionReading::Place& place,
                     const std::vector<std::string>& texturePaths, std::vector<FlareAssetDescription>& flares);
// place names the component; flareNames are the scene's flares (checked when the flare is named).
void ReadLensFlareComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                            const std::vector<FlareAssetDescription>& flares, LensFlareDescription& lensFlare);
void ReadHaloComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                       HaloDescription& halo);
// The flare layer has only its enabled flag.
bool ReadFlareLayerComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place);

// textureFileIndex and texturePathID: where the flare's texture is stored (0, 0 for none).
void WriteFlareAsset(const FlareAssetDescription& flare, int32_t textureFileIndex, int64_t texturePathID,
                     ObjectDataBuilder& out);
// flarePathID: the scene file's path ID of the named flare, 0 for none.
void WriteLensFlareComponent(const LensFlareDescription& lensFlare, int64_t gameObjectPathID, int64_t flarePathID,
                             ObjectDataBuilder& out);
void WriteHaloComponent(const HaloDescription& halo, int64_t gameObjectPathID, ObjectDataBuilder& out);
void WriteFlareLayerComponent(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out);
