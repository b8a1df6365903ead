/*
 * Turns a package's node graph into float images on demand. Construction fixes the size and seed
 * from the input values; RenderOutput then finds the node of a graph output, RenderNode walks that
 * node's sources depth first, and Evaluate runs each node once its sources are in m_Rendered,
 * which is both the result store and the visited mark. The walk relies on a package that passed
 * CheckPackage: it uses sources as indices directly and would not end on a cycle.
 */
#include "External/ProceduralKit/GraphRenderer.h"

#include <algorithm>

namespace ProceduralKit
{
namespace
{
size_t PositionOfUid(const Package& package, uint32_t uid)
{
    for (size_t i = 0; i < package.inputs.size(); ++i)
        if (package.inputs[i].uid == uid)
            return i;
    // One past the last position means not found; with one value per input, the range test in
    // BoundParams then leaves the parameter at its stored value.
    return package.inputs.size();
}

// Limiting the exponent first keeps the shift in range: 8 gives 256, while -3 or NaN gives 1.
int SideFromLog2(float log2) { return 1 << ParamToInt(log2, 0, kMaxOutputLog2); }
} // namespace

RenderSettings SettingsFromInputs(const Package& package, const std::vector<std::array<float, 4>>& values)
{
    RenderSettings settings;
    for (size_t i = 0; i < package.inputs.size() && i < values.size(); ++i)
    {
        if (package.inputs[i].name == "$outputsize")
        {
            settings.width = SideFromLog2(values[i][0]);
            settings.height = SideFromLog2(values[i][1]);
        }
        else if (package.inputs[i].name == "$randomseed")
            settings.randomSeed = uint32_t(ParamToInt(values[i][0], -2147483647 - 1, 2147483647));
    }
    return settings;
}

// The package and the values are held by reference, so both must outlive the renderer, as must the
// pool, which the destructor fills.
GraphRenderer::GraphRenderer(const Package& package, const std::vector<std::array<float, 4>>& values,
                             ImageSource images, ImagePool* pool)
    : m_Package(package), m_Values(values), m_Images(std::move(images)),
      m_Settings(SettingsFromInputs(package, values)), m_Rendered(package.nodes.size()), m_Pool(pool)
{
}

GraphRenderer::~GraphRenderer()
{
    if (m_Pool == nullptr)
        return;
    for (std::unique_ptr<FloatImage>& image : m_Rendered)
        if (image != nullptr)
            m_Pool->push_back(std::move(image));
}

const FloatImage* GraphRenderer::RenderOutput(uint32_t graphOutputUid)
{
    for (const GraphOutput& output : m_Package.outputs)
        if (output.uid == graphOutputUid)
            return &RenderNode(output.node);
    return nullptr;
}

// Iterative post-order: a checked package has no cycle, but may be thousands of nodes deep.
const FloatImage& GraphRenderer::RenderNode(uint16_t node)
{
    std::vector<std::pair<uint16_t, int>> stack{{node, 0}};
    while (!stack.empty())
    {
        // Both names refer into the stack, so next++ below advances the stored entry, and neither
        // may be used after push_back, which can move the entries.
        auto& [current, next] = stack.back();
        if (m_Rendered[current])
        {
            stack.pop_back();
            continue;
        }
        if (next == kNodeSources)
        {
            uint16_t done = current;
            stack.pop_back();
            Evaluate(done);
            continue;
        }
        uint16_t source = m_Package.nodes[current].sources[size_t(next++)];
        if (source != kNoSource && !m_Rendered[source])
            stack.push_back({source, 0});
    }
    return *m_Rendered[node];
}

std::array<float, kNodeParams> GraphRenderer::BoundParams(const Node& node) const
{
    std::array<float, kNodeParams> params = node.params;
    for (const ParamBinding& binding : node.bindings)
    {
        size_t position = PositionOfUid(m_Package, binding.inputUid);
        if (position < m_Values.size())
            params[binding.param] = m_Values[position][binding.component];
    }
    return params;
}

void GraphRenderer::Evaluate(uint16_t index)
{
    const Node& node = m_Package.nodes[index];
    NodeContext context;
    context.width = m_Settings.width;
    context.height = m_Settings.height;
    context.randomSeed = m_Settings.randomSeed;
    for (size_t i = 0; i < kNodeSources; ++i)
        if (node.sources[i] != kNoSource)
            context.sources[i] = m_Rendered[node.sources[i]].get();
    if (node.kind == NodeKind::ImageInput && m_Images)
        context.image = m_Images(PositionOfUid(m_Package, node.imageInputUid));
    std::unique_ptr<FloatImage> image;
    if (m_Pool != nullptr && !m_Pool->empty())
    {
        image = std::move(m_Pool->back());
        m_Pool->pop_back();
    }
    else
        image = std::make_unique<FloatImage>();
    EvaluateNode(node.kind, BoundParams(node), context, *image);
    // Stored only once it is filled, so a non-null entry is a finished image.
    m_Rendered[index] = std::move(image);
}
} // namespace ProceduralKit
