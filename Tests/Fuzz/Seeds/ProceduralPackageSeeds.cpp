// Procedural packages written with the kit's writer: one node of every kind wired into a chain
// with the special inputs, a colour input bound to a constant, and an image input.
#include "Tests/Fuzz/Seeds/ProceduralPackageSeeds.h"

#include "External/ProceduralKit/ProceduralPackage.h"

namespace
{
using namespace ProceduralKit;

std::vector<uint8_t> EveryNodeKind()
{
    Package package;
    InputDecl size{1, kInputInt2, false, "$outputsize", {3, 3, 0, 0}};
    InputDecl seed{2, kInputInt1, false, "$randomseed", {5, 0, 0, 0}};
    InputDecl tint{3, kInputFloat4, false, "tint", {1, 0.5f, 0.25f, 1}};
    InputDecl image{4, kInputImage, false, "albedo", {}};
    package.inputs = {size, seed, tint, image};
    for (uint8_t kind = 0; kind < uint8_t(NodeKind::Count); ++kind)
    {
        Node node;
        node.kind = NodeKind(kind);
        node.params = {2, 0.5f, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0};
        if (kind > 0)
            node.sources = {uint16_t(kind - 1), uint16_t(kind / 2), kNoSource, kNoSource};
        if (node.kind == NodeKind::Constant)
            node.bindings = {{0, 0, 3}, {1, 1, 3}, {2, 2, 3}, {3, 3, 3}};
        if (node.kind == NodeKind::ImageInput)
            node.imageInputUid = 4;
        package.nodes.push_back(node);
    }
    package.outputs = {{100, uint16_t(package.nodes.size() - 1), "last"}, {101, 3, "perlin"}, {102, 11, "normal"}};
    return WritePackage(package);
}
} // namespace

void WriteProceduralPackageSeeds(ProceduralPackageSeedEmitter emit)
{
    std::vector<uint8_t> bytes = EveryNodeKind();
    emit("ProceduralPackageFuzzer", "every-node-kind", bytes.data(), bytes.size());
}
