#pragma once
// The records of line and trail renderer and LOD group components: plain data the description's
// reader fills and the writers read (LineTrailAndLODWriters.h: the JSON form, the reading and the
// stored layout). They are part of the game description (GameDescription.h), which includes them;
// the header includes no reader or writer, so the description never reaches one.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/RendererRecords.h"

// The line and trail renderers: the renderer base (RendererDescription) and their own fields.
struct LineRendererDescription : RendererDescription
{
    std::vector<std::array<float, 3>> positions = {{0, 0, 0}, {0, 0, 1}};
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float startColor[4] = {1, 1, 1, 1};
    float endColor[4] = {1, 1, 1, 1};
    bool useWorldSpace = true;
};

struct TrailRendererDescription : RendererDescription
{
    float time = 5.0f;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float colors[5][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 0}};
    float minVertexDistance = 0.1f;
    bool autodestruct = false;
};

struct LODLevelDescription
{
    float screenRelativeHeight = 0.0f;
    int32_t fadeMode = 0;
    float fadeTransitionWidth = 0.0f;
    std::vector<std::string> renderers; // game objects of the scene, by name
};

struct LODGroupDescription
{
    bool enabled = true;
    float localReferencePoint[3] = {0, 0, 0};
    float size = 1.0f;
    std::vector<LODLevelDescription> lods;
};
