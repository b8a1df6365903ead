#pragma once
// Small packages written in the tests: a graph of a few nodes with the special inputs.
#include "External/ProceduralKit/ProceduralPackage.h"

namespace ProceduralKitTests
{
using namespace ProceduralKit;

inline InputDecl MakeInput(uint32_t uid, uint8_t type, const char* name, std::array<float, 4> value = {})
{
    InputDecl input;
    input.uid = uid;
    input.type = type;
    input.name = name;
    input.value = value;
    return input;
}

inline Node MakeNode(NodeKind kind, std::array<float, kNodeParams> params = {},
                     std::array<uint16_t, 4> sources = {kNoSource, kNoSource, kNoSource, kNoSource})
{
    Node node;
    node.kind = kind;
    node.params = params;
    node.sources = sources;
    return node;
}

// "$outputsize" 2 x 1 (4 x 2 pixels), "$randomseed", a colour input (UID 3) driving a constant
// node, a ramp along x, and two outputs: "color" (UID 100) and "ramp" (UID 101).
inline Package TwoOutputPackage()
{
    Package package;
    package.inputs = {MakeInput(1, kInputInt2, "$outputsize", {2, 1, 0, 0}), MakeInput(2, kInputInt1, "$randomseed"),
                      MakeInput(3, kInputFloat4, "tint", {1, 0.5f, 0, 1})};
    Node tint = MakeNode(NodeKind::Constant);
    for (uint8_t i = 0; i < 4; ++i)
        tint.bindings.push_back({i, i, 3});
    package.nodes = {tint, MakeNode(NodeKind::Gradient, {0, 0, 0, 1, 1, 1, 1, 1, 0})};
    package.outputs = {{100, 0, "color"}, {101, 1, "ramp"}};
    return package;
}

inline ChannelDescriptor Straight(uint32_t uid)
{
    ChannelDescriptor d;
    for (int i = 0; i < 4; ++i)
        d.slots[size_t(i)] = {uid, i, 0.0f, 1.0f};
    return d;
}
} // namespace ProceduralKitTests
