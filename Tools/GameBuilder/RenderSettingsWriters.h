#pragma once
// A scene's render settings and the projector component in a game description, and their stored
// layouts.
//
//   "renderSettings": {"ambientMode": "trilight", "ambientSkyColor": [0.2, 0.3, 0.4, 1],
//                      "ambientEquatorColor": [...], "ambientGroundColor": [...],
//                      "ambientIntensity": 1, "fog": true, "fogMode": "linear",
//                      "fogColor": [0.5, 0.5, 0.5, 1], "fogDensity": 0.01, "fogStart": 0,
//                      "fogEnd": 300, "skybox": "Materials/Sky"}
//
// "ambientMode" is "skybox" (the default), "trilight" or "flat"; "fogMode" "linear",
// "exponential" or "exponentialSquared" (the default). The fog density lies in 0-1 and the fog
// end at least 0.01 beyond its start; the intensity in 0-8. "skybox" names the material cameras
// that clear with the sky draw it with (a game's material by resource path or a built-in one by
// name, resolved as a renderer's materials are; none by default). A scene without the key stores
// the defaults.
//
//   {"type": "Projector", "near": 0.1, "far": 100, "fieldOfView": 60, "aspectRatio": 1,
//    "orthographic": false, "orthographicSize": 10, "ignoreLayers": 0, "enabled": true,
//    "material": "Materials/Slide"}
//
// "material" names the material the projector draws the renderers in its frustum with again (a
// game's material by resource path or a built-in one by name, resolved as a renderer's materials
// are). Without it the projector registers at queue 2501 and draws nothing until scripts give it
// one.
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/MaterialRecords.h"
#include "Tools/GameBuilder/RenderSettingsRecords.h"

class ObjectDataBuilder;
struct GameDescription;

// place names the scene ("scene 'Main'"); the fault names the field.
void ReadRenderSettings(const DescriptionReading::json& given, const DescriptionReading::Place& place,
                        RenderSettingsDescription& settings);
// place names the component ("scene 'Main', object 'Lamp', component Projector").
// The material's name is resolved against the game's materials and the built-in ones.
void ReadProjectorComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                            const GameDescription& game, ProjectorComponentDescription& projector);
// The skybox material at skyboxPathID in the scene file's external skyboxFileIndex (0, 0: none).
void WriteRenderSettings(const RenderSettingsDescription& settings, int32_t skyboxFileIndex, int64_t skyboxPathID,
                         ObjectDataBuilder& out);
// The material in the scene file's external materialFileIndex (unused without a material).
void WriteProjectorComponent(const ProjectorComponentDescription& projector, int32_t materialFileIndex,
                             int64_t gameObjectPathID, ObjectDataBuilder& out);
