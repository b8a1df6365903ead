// One input is a GI data file the engine reads for a system or a probe set, its first byte (modulo
// 7) choosing the kind: 0 the kit's system core file ("rsc": GUID and system), 1 the
// directionality texture ("rnt"), 2 the "ecm" data, 3 the kit's input workspace ("iws"), 4 its
// visibility ("vis"), 5 its albedo material data ("taw"), 6 its probe set core ("rpc"); the rest
// is the file. A refused file must give a message and leave the output as it was; a file that
// reads must write back to the same bytes (its sizes were checked against its length before
// anything was allocated).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "External/GIKit/GIKitDataFiles.h"
#include "External/GIKit/GIKitSystemFile.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Tests/Fuzz/FuzzTargets.h"

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t kind = data[0] % 7;
    const uint8_t* file = data + 1;
    const size_t length = size - 1;
    const std::vector<uint8_t> bytes(file, file + length);
    std::string error;
    if (kind == 0)
    {
        GIKit::Guid guid{7, 7};
        GIKit::SystemData system;
        if (!GIKit::ReadSystemCoreFile(file, length, guid, system, error))
        {
            if (error.empty() || !system.patches.empty() || !(guid == GIKit::Guid{7, 7}))
                std::abort();
            return 0;
        }
        if (GIKit::WriteSystemCoreFile(guid, system) != bytes)
            std::abort();
        return 0;
    }
    // The kit's further files: a refused file leaves the output's marker, a read one writes back.
    const auto kitFile = [&](auto read, auto write, auto output, auto unchanged) {
        auto out = output;
        if (!read(file, length, out, error))
        {
            if (error.empty() || !unchanged(out))
                std::abort();
            return 0;
        }
        if (write(out) != bytes)
            std::abort();
        return 0;
    };
    if (kind == 3)
        return kitFile(GIKit::ReadInputWorkspaceFile, GIKit::WriteInputWorkspaceFile, GIKit::InputWorkspace{77, {}},
                       [](const GIKit::InputWorkspace& w) { return w.systemPatchCount == 77 && w.instances.empty(); });
    if (kind == 4)
        return kitFile(GIKit::ReadVisibilityFile, GIKit::WriteVisibilityFile, GIKit::Visibility{77, {}},
                       [](const GIKit::Visibility& v) { return v.patchCount == 77 && v.visible.empty(); });
    if (kind == 5)
        return kitFile(GIKit::ReadAlbedoMaterialFile, GIKit::WriteAlbedoMaterialFile,
                       GIKit::AlbedoMaterialData{77, 77, {}, {}},
                       [](const GIKit::AlbedoMaterialData& m) { return m.width == 77 && m.texelX.empty(); });
    if (kind == 6)
        return kitFile(GIKit::ReadProbeSetCoreFile, GIKit::WriteProbeSetCoreFile, GIKit::ProbeSetCore{{7, 7}, {}},
                       [](const GIKit::ProbeSetCore& c) {
                           return c.guid == GIKit::Guid{7, 7} && c.positions.empty();
                       });
    if (kind == 1)
    {
        GIDirectionalityTexture texture;
        if (!ParseDirectionalityTexture(file, length, texture, error))
        {
            if (error.empty() || !texture.texels.empty() || texture.width != 0)
                std::abort();
            return 0;
        }
        if (texture.width < 1 || texture.height < 1 || WriteDirectionalityTexture(texture) != bytes)
            std::abort();
        return 0;
    }
    GIEcmData ecm;
    if (!ParseEcmData(file, length, ecm, error))
    {
        if (error.empty() || !ecm.values.empty() || ecm.width != 0)
            std::abort();
        return 0;
    }
    if (size_t(ecm.width) * size_t(ecm.height) != ecm.values.size() || WriteEcmData(ecm) != bytes)
        std::abort();
    return 0;
}

KAVRI_FUZZ_TARGET(GIDataFileFuzzer, nullptr, TestOneInput);
