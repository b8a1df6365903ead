#pragma once
// Renders the nodes of one package at one size: each node needed by an asked output is evaluated
// once, sources first, and kept until the renderer goes away.
#include <functional>
#include <memory>
#include <vector>
#include "External/ProceduralKit/GeneratorNodes.h"
#include "External/ProceduralKit/ProceduralPackage.h"

namespace ProceduralKit
{
// The render size and seed that the special inputs of a package ask for: "$outputsize" (two
// ints, log2 of width and height, limited to 0 to kMaxOutputLog2; 256 x 256 without it) and
// "$randomseed" (one int; 0 without it).
struct RenderSettings
{
    int width = 256;
    int height = 256;
    uint32_t randomSeed = 0;
};
RenderSettings SettingsFromInputs(const Package& package, const std::vector<std::array<float, 4>>& values);

class GraphRenderer
{
public:
    // `values` holds one value per input of the package, in its order; `images` gives the image of
    // an image input (by its position in the package) when a node shows it.
    using ImageSource = std::function<ImageView(size_t inputPosition)>;
    // Node images come from `pool` when it holds any and go back to it when the renderer goes, so
    // the next computation of the same handle reuses memory that is already mapped (fresh pages
    // for every node were most of a render's time).
    using ImagePool = std::vector<std::unique_ptr<FloatImage>>;
    GraphRenderer(const Package& package, const std::vector<std::array<float, 4>>& values, ImageSource images,
                  ImagePool* pool = nullptr);
    ~GraphRenderer();
    GraphRenderer(const GraphRenderer&) = delete;
    GraphRenderer& operator=(const GraphRenderer&) = delete;

    const RenderSettings& Settings() const { return m_Settings; }
    // The image of a graph output, or null when the package names no output with that UID.
    const FloatImage* RenderOutput(uint32_t graphOutputUid);
    const FloatImage& RenderNode(uint16_t node);

private:
    std::array<float, kNodeParams> BoundParams(const Node& node) const;
    void Evaluate(uint16_t node);

    const Package& m_Package;
    const std::vector<std::array<float, 4>>& m_Values;
    ImageSource m_Images;
    RenderSettings m_Settings;
    std::vector<std::unique_ptr<FloatImage>> m_Rendered;
    ImagePool* m_Pool;
};
} // namespace ProceduralKit
