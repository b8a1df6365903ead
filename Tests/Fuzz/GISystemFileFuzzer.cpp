// One input is a GI system file as the kit reads it. A refused file must give a message and leave
// nothing behind; a file that reads is handed to the kit as the engine will hand it, lit by a
// directional and a point light, solved with two bounces and seen by a probe at every patch's
// centre and one beside the system; its outputs must be finite and the file must write back to
// the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "External/GIKit/GIKit.h"
#include "External/GIKit/GIKitSystemFile.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
bool AllFinite(const std::vector<GIKit::Rgb>& values)
{
    for (const GIKit::Rgb& c : values)
        if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b))
            return false;
    return true;
}

bool AllFinite(const std::vector<GIKit::ProbeSH>& values)
{
    for (const GIKit::ProbeSH& probe : values)
        for (float v : probe.values)
            if (!std::isfinite(v))
                return false;
    return true;
}
} // namespace

static int TestOneInput(const uint8_t* data, size_t size)
{
    GIKit::SystemData system;
    std::string error;
    if (!GIKit::ReadSystemFile(data, size, system, error))
    {
        if (error.empty() || !system.patches.empty())
            std::abort();
        return 0;
    }
    if (GIKit::WriteSystemFile(system) != std::vector<uint8_t>(data, data + size))
        std::abort();
    std::vector<GIKit::Vec3> probes = {{0, 1, 0}};
    for (const GIKit::Patch& patch : system.patches)
        probes.push_back(patch.position);
    GIKit::Runtime kit;
    const GIKit::Guid systemGuid{1, 0}, probeGuid{2, 0};
    if (!kit.AddSystem(systemGuid, system))
        std::abort(); // what the reader accepts, the kit takes
    kit.AddProbeSet(probeGuid, probes);
    GIKit::Light sun;
    sun.direction = {0, -1, 0};
    sun.color = {1, 1, 1};
    GIKit::Light lamp;
    lamp.type = GIKit::LightType::kPoint;
    lamp.position = {0.5f, 2, 0.5f};
    lamp.color = {2, 1, 0.5f};
    kit.SetLight({1, 1}, sun);
    kit.SetLight({1, 2}, lamp);
    kit.Update();
    // Bounded lights, form factors of at most 1 and at most 4096 patches keep every output finite.
    if (!AllFinite(*kit.GetSystemOutput(systemGuid)) || !AllFinite(*kit.GetProbeOutput(probeGuid)))
        std::abort();
    return 0;
}

KAVRI_FUZZ_TARGET(GISystemFileFuzzer, nullptr, TestOneInput);
