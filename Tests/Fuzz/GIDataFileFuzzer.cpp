// One input is a GI data file the engine reads for a system, its first byte choosing the kind: 0
// the kit's system core file ("rsc": GUID and system), 1 the directionality texture ("rnt"), 2 the
// "ecm" data; the rest is the file. A refused file must give a message and leave the output as it
// was; a file that reads must write back to the same bytes (its sizes were checked against its
// length before anything was allocated).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "External/GIKit/GIKitSystemFile.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Tests/Fuzz/FuzzTargets.h"

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t kind = data[0] % 3;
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
