// One input is occlusion data as a scene stores it: the first byte chooses whether the image's
// size field and checksum are first made to match (so that the fuzzer reaches the tables behind
// them) and which portals close; the rest is the image. It is loaded through the occlusion
// module as a scene loads it (a refused image must give the warning and no data, never a read
// outside its bytes), and what loads is used as culling uses it: the baked renderers' indices,
// the image written back, queries from the cells' corners and centres in one slice and in three,
// their merge, box and sphere tests, and gate changes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "External/Occlusion/OcclusionKit.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Occlusion/OcclusionClasses.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
enum OcclusionFuzzMode : uint8_t
{
    kOcclusionFuzzRepairHeader = 1, // write the true size and checksum into the header
    kOcclusionFuzzCloseEven = 2,    // close the even portals
    kOcclusionFuzzCloseOdd = 4,     // close the odd portals
    kOcclusionFuzzIgnoreGates = 8   // query with every portal open
};

uint32_t ReadWord(const uint8_t* bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

void QueryFrom(const OcclusionKit::Data* data, const void* gates, const float position[3], uint32_t flags)
{
    OcclusionKit::View view;
    std::memset(view.worldToClip, 0, sizeof(view.worldToClip));
    view.worldToClip[0] = view.worldToClip[5] = view.worldToClip[10] = 0.01f;
    view.worldToClip[15] = 1.0f;
    std::memcpy(view.position, position, sizeof(view.position));
    const OcclusionKit::Plane extra = {{0, 0, 1}, 1000};
    view.extraPlanes = &extra;
    view.extraPlaneCount = 1;

    const uint32_t objects = OcclusionKit::GetObjectCount(data);
    std::vector<int32_t> output(objects > 0 ? objects : 1);
    for (int slices : {1, 3})
    {
        std::vector<std::vector<uint8_t>> memory(size_t(slices),
                                                 std::vector<uint8_t>(OcclusionKit::VisibilitySize(data)));
        std::vector<OcclusionKit::Visibility*> visibilities;
        bool failed = false;
        for (int k = 0; k < slices; ++k)
        {
            visibilities.push_back(
                OcclusionKit::CreateVisibility(data, memory[size_t(k)].data(), k == 0 ? output.data() : nullptr));
            failed |= OcclusionKit::Query(data, gates, view, flags, visibilities.back(), k, slices) !=
                      OcclusionKit::kResultOk;
        }
        if (failed)
            continue;
        const int merged = OcclusionKit::Merge(visibilities.data(), slices);
        if (merged < 0 || uint32_t(merged) > objects)
            std::abort();
        for (int i = 0; i < merged; ++i)
            if (output[size_t(i)] < 0 || uint32_t(output[size_t(i)]) >= objects)
                std::abort();
        const OcclusionKit::Box box = {{position[0] - 1, position[1] - 1, position[2] - 1},
                                       {position[0] + 1, position[1] + 1, position[2] + 1}};
        OcclusionKit::IsBoxVisible(visibilities[0], box);
        OcclusionKit::IsSphereVisible(visibilities[0], position, 3.0f);
    }
}
} // namespace

static int TestOneInput(const uint8_t* data, size_t size)
{
    KavriFuzz::StartRuntime();
    if (GetIUmbra() == nullptr)
        SetupOcclusionModule();
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> image(data + 1, data + size);
    if ((mode & kOcclusionFuzzRepairHeader) && image.size() >= OcclusionKit::kHeaderSize)
    {
        const uint32_t length = uint32_t(image.size());
        std::memcpy(image.data() + 8, &length, 4);
        const uint32_t checksum = OcclusionKit::ComputeChecksum(image.data(), length);
        std::memcpy(image.data() + 48, &checksum, 4);
    }

    IUmbra& umbra = *GetIUmbra();
    void* loaded = umbra.LoadOcclusionData(image.data(), int32_t(image.size()));
    if (loaded == nullptr)
    {
        if (OcclusionKit::Validate(image.data(), image.size()) == OcclusionKit::kLoadOk && !image.empty())
            std::abort(); // a whole image must load
        return 0;
    }
    // Written back, it is the image it was loaded from.
    if (umbra.GetOcclusionDataSize(loaded) != int32_t(image.size()) ||
        std::memcmp(umbra.GetOcclusionDataImage(loaded), image.data(), image.size()) != 0)
        std::abort();
    const int32_t statics = umbra.GetStaticRendererCount(loaded);
    for (int32_t i = 0; i < statics && i < 4096; ++i)
        umbra.GetStaticRendererUserIndex(loaded, i);
    umbra.SetPortalOpen(loaded, nullptr, -1, false); // "Invalid portal index", nothing else
    umbra.UnloadOcclusionData(loaded);

    const OcclusionKit::Data* kit = OcclusionKit::Load(image.data(), image.size());
    if (kit == nullptr)
        std::abort();
    std::vector<uint8_t> gates(OcclusionKit::GateStatesSize(kit) + 4);
    OcclusionKit::InitGateStates(kit, gates.data(), true);
    const uint32_t portals = OcclusionKit::GetPortalCount(kit);
    for (uint32_t p = 0; p < portals && p < 4096; ++p)
        if (((p & 1) == 0 && (mode & kOcclusionFuzzCloseEven)) || ((p & 1) != 0 && (mode & kOcclusionFuzzCloseOdd)))
            OcclusionKit::SetPortalOpen(kit, gates.data(), p, false);
    OcclusionKit::SetPortalOpen(kit, gates.data(), portals, false);

    // Views from the first cells' corners and centres (the image has passed every check).
    const uint32_t cells = ReadWord(image.data(), 20);
    const uint32_t flags = OcclusionKit::kQueryFrustum | ((mode & kOcclusionFuzzIgnoreGates) ? 1u : 0u);
    for (uint32_t c = 0; c < OcclusionKit::GetCellCount(kit) && c < 4; ++c)
    {
        float box[6];
        std::memcpy(box, image.data() + cells + size_t(c) * OcclusionKit::kCellStride, sizeof(box));
        const float centre[3] = {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2};
        QueryFrom(kit, gates.data(), box, flags);
        QueryFrom(kit, gates.data(), centre, flags);
    }
    OcclusionKit::Unload(const_cast<OcclusionKit::Data*>(kit));
    return 0;
}

KAVRI_FUZZ_TARGET(OcclusionDataFuzzer, nullptr, TestOneInput);
