// GI system files made with the kit's writer: a floor facing a ceiling, a closed box of six
// coloured walls, and a system without patches; each with its input workspace, visibility and
// albedo material data; a probe set core.
#include "Tests/Fuzz/Seeds/GISystemFileSeeds.h"

#include <vector>
#include "External/GIKit/GIKitDataFiles.h"
#include "External/GIKit/GIKitSystemFile.h"
#include "Runtime/GI/GIDataFiles.h"

namespace
{
// Every patch has area 1. texelX is its column in the lighting atlas, which has a single row in
// these systems, so each patch of a system needs its own value below atlasWidth.
GIKit::Patch MakePatch(GIKit::Vec3 position, GIKit::Vec3 normal, GIKit::Rgb albedo, uint32_t texelX)
{
    GIKit::Patch patch;
    patch.position = position;
    patch.normal = normal;
    patch.area = 1;
    patch.albedo = albedo;
    patch.texelX = texelX;
    return patch;
}

GIKit::SystemData FloorAndCeiling()
{
    GIKit::SystemData system;
    system.atlasWidth = 2;
    system.atlasHeight = 1;
    // The floor at height 0 looks up and the ceiling at height 2 looks down, so their normals
    // point at each other. They take texels 0 and 1 of the 2x1 atlas.
    system.patches = {MakePatch({0, 0, 0}, {0, 1, 0}, {0.8f, 0.4f, 0.2f}, 0),
                      MakePatch({0, 2, 0}, {0, -1, 0}, {1, 1, 1}, 1)};
    return system;
}

GIKit::SystemData Box()
{
    GIKit::SystemData system;
    system.atlasWidth = 6;
    system.atlasHeight = 1;
    const GIKit::Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (uint32_t i = 0; i < 6; ++i)
    {
        const GIKit::Vec3 n = normals[i];
        // The box is centred on (0, 1, 0) and each wall sits one unit from there against its
        // normal, so it faces inward: normal (1, 0, 0) gives position (-1, 1, 0). The red part
        // repeats as 0, 0.2, 0.4 over the six walls.
        system.patches.push_back(MakePatch({-n.x, 1 - n.y, -n.z}, n, {0.2f * float(i % 3), 0.5f, 0.9f}, i));
    }
    return system;
}
} // namespace

// Each system gives one GISystemFileFuzzer seed without a prefix and four GIDataFileFuzzer seeds
// led by a kind byte. The files that need no system follow after the loop. Kinds 0 to 6 all occur,
// and each byte has to match the writer used for the bytes behind it.
void WriteGISystemFileSeeds(GISystemFileSeedEmitter emit)
{
    const struct
    {
        const char* name;
        GIKit::SystemData system;
    } seeds[] = {{"floor-and-ceiling", FloorAndCeiling()}, {"box", Box()}, {"no-patches", GIKit::SystemData{1, 1, {}}}};
    for (const auto& seed : seeds)
    {
        const std::vector<uint8_t> bytes = GIKit::WriteSystemFile(seed.system);
        emit("GISystemFileFuzzer", seed.name, bytes.data(), bytes.size());
        // The data file target: the kind byte, then the file.
        std::vector<uint8_t> core = {0};
        const std::vector<uint8_t> coreFile = GIKit::WriteSystemCoreFile({0x1234, 0x5678}, seed.system);
        core.insert(core.end(), coreFile.begin(), coreFile.end());
        emit("GIDataFileFuzzer", std::string("core-") + seed.name, core.data(), core.size());
        // The kit's further files of the system (kinds 3 to 5), the workspace one instance a patch.
        GIKit::InputWorkspace workspace;
        workspace.systemPatchCount = uint32_t(seed.system.patches.size());
        // Patch 2, for example, becomes the instance {{2, 3}, 2, 1}. The system without patches
        // gets a workspace with no instances.
        for (uint32_t i = 0; i < workspace.systemPatchCount; ++i)
            workspace.instances.push_back({{i, i + 1}, i, 1});
        const struct
        {
            uint8_t kind;
            const char* name;
            std::vector<uint8_t> file;
        } kitFiles[] = {{3, "iws-", GIKit::WriteInputWorkspaceFile(workspace)},
                        {4, "vis-", GIKit::WriteVisibilityFile(GIKit::MakeFullVisibility(seed.system))},
                        {5, "taw-", GIKit::WriteAlbedoMaterialFile(GIKit::MakeAlbedoMaterialData(seed.system))}};
        for (const auto& kitFile : kitFiles)
        {
            std::vector<uint8_t> input = {kitFile.kind};
            input.insert(input.end(), kitFile.file.begin(), kitFile.file.end());
            emit("GIDataFileFuzzer", kitFile.name + std::string(seed.name), input.data(), input.size());
        }
    }
    std::vector<uint8_t> rpc = {6};
    const std::vector<uint8_t> rpcFile = GIKit::WriteProbeSetCoreFile({{0xAB, 0xCD}, {{0, 1, 0}, {-0.5f, 2, 3}}});
    rpc.insert(rpc.end(), rpcFile.begin(), rpcFile.end());
    emit("GIDataFileFuzzer", "rpc-two-probes", rpc.data(), rpc.size());
    // Three by two texels, one value for each of the six.
    GIDirectionalityTexture texture{3, 2, {1, 2, 3, 4, 5, 6}};
    std::vector<uint8_t> rnt = {1};
    const std::vector<uint8_t> rntFile = WriteDirectionalityTexture(texture);
    rnt.insert(rnt.end(), rntFile.begin(), rntFile.end());
    emit("GIDataFileFuzzer", "directionality-3x2", rnt.data(), rnt.size());
    // The second set has width 0 and height 4, hence no values, and covers the empty case. The
    // names come from the sizes: ecm-2x2 and ecm-0x4.
    for (const GIEcmData& data : {GIEcmData{2, 2, {9, 8, 7, 6}}, GIEcmData{0, 4, {}}})
    {
        std::vector<uint8_t> ecm = {2};
        const std::vector<uint8_t> ecmFile = WriteEcmData(data);
        ecm.insert(ecm.end(), ecmFile.begin(), ecmFile.end());
        emit("GIDataFileFuzzer", "ecm-" + std::to_string(data.width) + "x" + std::to_string(data.height), ecm.data(),
             ecm.size());
    }
}
