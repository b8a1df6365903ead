#pragma once
// Reflection probe components in a game description, and their stored layout.
//
//   {"type": "ReflectionProbe", "probeType": "cube", "mode": "realtime", "refreshMode": "everyFrame",
//    "timeSlicing": "individualFaces", "resolution": 64, "importance": 2, "size": [10, 4, 10],
//    "center": [0, 2, 0], "near": 0.3, "far": 100, "shadowDistance": 50, "clearFlags": "solidColor",
//    "backgroundColor": [0, 0, 0, 1], "cullingMask": 4294967295, "intensity": 1, "hdr": true,
//    "boxProjection": false, "occlusionCulling": true, "enabled": true}
//
// "probeType" is "cube" (the default) or "card"; "mode" "baked" (the default), "realtime" or
// "custom"; "refreshMode" "onAwake" (the default), "everyFrame" or "viaScripting"; "timeSlicing"
// "allFacesAtOnce" (the default), "individualFaces" or "noTimeSlicing"; "clearFlags" "skybox"
// (the default) or "solidColor". Baked and custom probes are written without a texture (the
// builder writes no cube textures). Values outside what the probe keeps are faults (resolution
// 2-4096, importance 0 or more, far at least 0.00001 beyond near, shadow distance and intensity
// 0 or more).
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/ReflectionProbeRecords.h"

class ObjectDataBuilder;

// place names the component ("scene 'Main', object 'Hall', component ReflectionProbe").
void ReadReflectionProbeComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                  ReflectionProbeDescription& probe);
void WriteReflectionProbeComponent(const ReflectionProbeDescription& probe, int64_t gameObjectPathID,
                                   ObjectDataBuilder& out);
