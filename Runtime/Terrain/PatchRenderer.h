#pragma once
// PatchRenderer: a one-frame renderer that draws one terrain patch with one material. The
// terrain renderer queues one with the camera per drawn patch in each render step; the camera's
// list draws it with the scene and destroys it after rendering. It holds its terrain renderer
// weakly: when that renderer went away meanwhile (the terrain was disabled, moved or lost its
// asset), the patch draws nothing.
#include <memory>
#include "Runtime/Renderers/IntermediateRenderer.h"

class TerrainRenderer;

class PatchRenderer final : public IntermediateRenderer
{
public:
    PatchRenderer(std::weak_ptr<TerrainRenderer> owner, int patchIndex);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;

private:
    std::weak_ptr<TerrainRenderer> m_Owner;
    int m_PatchIndex;
};
