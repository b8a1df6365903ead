/*
 * Turns four kinds of GI data into little-endian byte files and back, and makes default visibility
 * and albedo data from a system's patches. A file is a four-byte mark, a version, a header with
 * its counts, then records of fixed size. Each reader checks the mark and version, then the ranges
 * of the counts, then that the remaining length is exactly what the counts need, and only then
 * reads records. It fills a local object and moves it to the caller's at the end, so a failed read
 * leaves the output as it was and explains itself in error. The writers check nothing, so their
 * input must already be consistent.
 */
#include "External/GIKit/GIKitDataFiles.h"
#include <cmath>
#include <cstring>
#include "External/GIKit/GIKitChecks.h"

namespace GIKit
{
namespace
{
constexpr int32_t kDataFileVersion = 1;
constexpr int32_t kMaxMaterialImageSide = 4096;
// A 16-byte GUID, then the first patch and the patch count at 4 bytes each.
constexpr size_t kInstanceRecordSize = 24;

// A little-endian reader over the file that never reads past its end.
class DataFileReader
{
public:
    // A null pointer counts as an empty file, whatever size says.
    DataFileReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(bytes != nullptr ? size : 0) {}
    size_t Remaining() const { return m_Size - m_At; }
    uint32_t U32()
    {
        // Bytes past the end count as 0 instead of being read. Shifts make the result independent
        // of the host's byte order: 01 02 00 00 gives 1 + 2 x 256 = 513.
        uint32_t v = 0;
        for (int i = 0; i < 4 && m_At < m_Size; ++i)
            v |= uint32_t(m_Bytes[m_At++]) << (8 * i);
        return v;
    }
    int32_t I32()
    {
        const uint32_t v = U32();
        int32_t out;
        std::memcpy(&out, &v, 4);
        return out;
    }
    float F32()
    {
        // Copies the bit pattern, so any float comes through, NaN and infinity included; callers
        // that need finite values must test for them.
        const uint32_t v = U32();
        float out;
        std::memcpy(&out, &v, 4);
        return out;
    }
    Guid ReadGuid()
    {
        Guid g;
        g.a = uint64_t(U32()) | uint64_t(U32()) << 32;
        g.b = uint64_t(U32()) | uint64_t(U32()) << 32;
        return g;
    }
    // Unlike U32 this does not test the end: n must be at most Remaining(). The pointer refers
    // into the caller's bytes and is good only while they live.
    const uint8_t* Take(size_t n)
    {
        const uint8_t* at = m_Bytes + m_At;
        m_At += n;
        return at;
    }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_At = 0;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    // Lowest byte first, the order DataFileReader::U32 expects: 513 becomes 01 02 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

void PutGuid(std::vector<uint8_t>& out, const Guid& g)
{
    // Half a goes before half b, each with its low 32 bits first, 16 bytes in all.
    for (const uint64_t half : {g.a, g.b})
    {
        PutU32(out, uint32_t(half));
        PutU32(out, uint32_t(half >> 32));
    }
}

std::vector<uint8_t> StartDataFile(const char* mark)
{
    // Takes the four letters of the mark without the string's terminating zero.
    std::vector<uint8_t> out(mark, mark + 4);
    PutU32(out, uint32_t(kDataFileVersion));
    return out;
}

// The mark and version, and at least headerSize bytes; what follows the header is the reader's.
bool CheckDataFileHeader(const char* what, const char* mark, const uint8_t* bytes, size_t size, size_t headerSize,
                         std::string& error)
{
    // The size test comes before memcmp so that the mark is there to compare. headerSize counts
    // the mark and version too, so it must be at least 8 for the version read below.
    if (bytes == nullptr || size < headerSize || std::memcmp(bytes, mark, 4) != 0)
        return error = std::string(what) + ": not such a file (too short or no \"" + mark + "\" mark)", false;
    DataFileReader reader(bytes + 4, 4);
    const int32_t version = reader.I32();
    if (version != kDataFileVersion)
        return error = std::string(what) + ": version " + std::to_string(version) + " is not 1", false;
    return true;
}

bool CountInRange(const char* what, const char* name, int32_t count, size_t limit, std::string& error)
{
    // The sign is tested before the cast, because -1 as size_t would be a huge number.
    if (count >= 0 && size_t(count) <= limit)
        return true;
    error = std::string(what) + ": " + name + " " + std::to_string(count) + " is outside 0.." + std::to_string(limit);
    return false;
}

// The bytes after the header must be exactly `needed` (computed from checked counts, which
// keep it far below any overflow).
bool LengthMatches(const char* what, size_t remaining, size_t needed, std::string& error)
{
    // Equality also refuses trailing bytes, so a file with a wrong count fails even when it is
    // longer than needed.
    if (remaining == needed)
        return true;
    error = std::string(what) + ": " + std::to_string(remaining) + " bytes follow the header, but its counts need " +
            std::to_string(needed);
    return false;
}
} // namespace

bool ReadInputWorkspaceFile(const uint8_t* bytes, size_t size, InputWorkspace& out, std::string& error)
{
    const char* what = "GI input workspace";
    // 16 bytes: mark, version, patch count and instance count.
    if (!CheckDataFileHeader(what, "GIKI", bytes, size, 16, error))
        return false;
    DataFileReader reader(bytes + 8, size - 8);
    // Declarators are evaluated left to right, so the two reads follow the order in the file.
    const int32_t patches = reader.I32(), count = reader.I32();
    // The order matters: patches must be known to be in range before it serves as the limit for
    // count, and count before it is multiplied. More instances than patches are refused.
    if (!CountInRange(what, "patch count", patches, kMaxPatchesPerSystem, error) ||
        !CountInRange(what, "instance count", count, size_t(patches), error) ||
        !LengthMatches(what, reader.Remaining(), size_t(count) * kInstanceRecordSize, error))
        return false;
    InputWorkspace read;
    read.systemPatchCount = uint32_t(patches);
    read.instances.resize(size_t(count));
    for (size_t i = 0; i < read.instances.size(); ++i)
    {
        InputInstance& instance = read.instances[i];
        instance.hash = reader.ReadGuid();
        instance.firstPatch = reader.U32();
        instance.patchCount = reader.U32();
        // Added in 64 bits, since a 32-bit sum could wrap: first 4294967295 with count 2 would
        // become 1 and pass. Instances may overlap or leave patches uncovered; only the upper end
        // is checked.
        if (uint64_t(instance.firstPatch) + instance.patchCount > uint64_t(patches))
            return error = std::string(what) + ": instance " + std::to_string(i) + " reaches past the " +
                           std::to_string(patches) + " patches",
                   false;
    }
    out = std::move(read);
    return true;
}

bool ReadVisibilityFile(const uint8_t* bytes, size_t size, Visibility& out, std::string& error)
{
    const char* what = "GI visibility";
    if (!CheckDataFileHeader(what, "GIKV", bytes, size, 12, error))
        return false;
    DataFileReader reader(bytes + 8, size - 8);
    const int32_t patches = reader.I32();
    // One byte for each ordered pair of patches, so 3 patches need 9 bytes and the limit of 4096
    // needs 16777216.
    if (!CountInRange(what, "patch count", patches, kMaxPatchesPerSystem, error) ||
        !LengthMatches(what, reader.Remaining(), size_t(patches) * size_t(patches), error))
        return false;
    Visibility read;
    read.patchCount = uint32_t(patches);
    const size_t n = size_t(patches) * size_t(patches);
    // LengthMatches has just shown that exactly n bytes remain, which is what Take requires.
    const uint8_t* values = reader.Take(n);
    read.visible.assign(values, values + n);
    out = std::move(read);
    return true;
}

bool ReadAlbedoMaterialFile(const uint8_t* bytes, size_t size, AlbedoMaterialData& out, std::string& error)
{
    const char* what = "GI albedo material data";
    if (!CheckDataFileHeader(what, "GIKA", bytes, size, 20, error))
        return false;
    DataFileReader reader(bytes + 8, size - 8);
    const int32_t width = reader.I32(), height = reader.I32(), patches = reader.I32();
    // Zero is refused here, unlike for the counts, so an image has at least one texel even when
    // there are no patches.
    if (width < 1 || width > kMaxMaterialImageSide || height < 1 || height > kMaxMaterialImageSide)
        return error = std::string(what) + ": image size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is outside 1..4096",
               false;
    // Each patch has two 4-byte texel coordinates, hence 8.
    if (!CountInRange(what, "patch count", patches, kMaxPatchesPerSystem, error) ||
        !LengthMatches(what, reader.Remaining(), size_t(patches) * 8, error))
        return false;
    AlbedoMaterialData read;
    read.width = uint32_t(width);
    read.height = uint32_t(height);
    for (int32_t i = 0; i < patches; ++i)
    {
        const uint32_t x = reader.U32(), y = reader.U32();
        if (x >= read.width || y >= read.height)
            return error = std::string(what) + ": patch " + std::to_string(i) + " has its texel outside the image",
                   false;
        // Both lists grow together, so index i in each belongs to patch i.
        read.texelX.push_back(x);
        read.texelY.push_back(y);
    }
    out = std::move(read);
    return true;
}

bool ReadProbeSetCoreFile(const uint8_t* bytes, size_t size, ProbeSetCore& out, std::string& error)
{
    const char* what = "GI probe set core";
    // 28 bytes: mark and version (8), the set's GUID (16) and the probe count (4).
    if (!CheckDataFileHeader(what, "GIKP", bytes, size, 28, error))
        return false;
    DataFileReader reader(bytes + 8, size - 8);
    ProbeSetCore read;
    read.guid = reader.ReadGuid();
    const int32_t count = reader.I32();
    if (!CountInRange(what, "probe count", count, kMaxProbesPerSet, error) ||
        !LengthMatches(what, reader.Remaining(), size_t(count) * 12, error))
        return false;
    // Allocated only after the length check, so a bad count in a short file cannot cause a large
    // allocation. Each position is three 4-byte floats, the 12 above.
    read.positions.resize(size_t(count));
    for (size_t i = 0; i < read.positions.size(); ++i)
    {
        Vec3& p = read.positions[i];
        p.x = reader.F32();
        p.y = reader.F32();
        p.z = reader.F32();
        // F32 accepts any bit pattern, so NaN and infinity have to be caught here.
        if (!IsFinite(p))
            return error = std::string(what) + ": probe " + std::to_string(i) + " has a position that is not finite",
                   false;
    }
    out = std::move(read);
    return true;
}

std::vector<uint8_t> WriteInputWorkspaceFile(const InputWorkspace& workspace)
{
    std::vector<uint8_t> out = StartDataFile("GIKI");
    // The fields must keep the order in which ReadInputWorkspaceFile takes them; a change to
    // either needs the same change in the other.
    PutU32(out, workspace.systemPatchCount);
    PutU32(out, uint32_t(workspace.instances.size()));
    for (const InputInstance& instance : workspace.instances)
    {
        PutGuid(out, instance.hash);
        PutU32(out, instance.firstPatch);
        PutU32(out, instance.patchCount);
    }
    return out;
}

std::vector<uint8_t> WriteVisibilityFile(const Visibility& visibility)
{
    std::vector<uint8_t> out = StartDataFile("GIKV");
    PutU32(out, visibility.patchCount);
    // The reader accepts the result only if visible holds patchCount x patchCount bytes.
    out.insert(out.end(), visibility.visible.begin(), visibility.visible.end());
    return out;
}

std::vector<uint8_t> WriteAlbedoMaterialFile(const AlbedoMaterialData& data)
{
    std::vector<uint8_t> out = StartDataFile("GIKA");
    PutU32(out, data.width);
    PutU32(out, data.height);
    PutU32(out, uint32_t(data.texelX.size()));
    for (size_t i = 0; i < data.texelX.size(); ++i)
    {
        PutU32(out, data.texelX[i]);
        // texelX sets the count; where texelY is shorter, 0 is written so that each record keeps
        // its 8 bytes.
        PutU32(out, i < data.texelY.size() ? data.texelY[i] : 0u);
    }
    return out;
}

std::vector<uint8_t> WriteProbeSetCoreFile(const ProbeSetCore& core)
{
    std::vector<uint8_t> out = StartDataFile("GIKP");
    PutGuid(out, core.guid);
    PutU32(out, uint32_t(core.positions.size()));
    for (const Vec3& p : core.positions)
        for (const float f : {p.x, p.y, p.z})
            PutF32(out, f);
    return out;
}

Visibility MakeFullVisibility(const SystemData& system)
{
    Visibility visibility;
    visibility.patchCount = uint32_t(system.patches.size());
    // 255 scales a form factor by 255 / 255 = 1, so this table leaves the system's bounces
    // unchanged.
    visibility.visible.assign(system.patches.size() * system.patches.size(), 255);
    return visibility;
}

AlbedoMaterialData MakeAlbedoMaterialData(const SystemData& system)
{
    // The image takes the atlas's size and each patch samples its own atlas texel, so for a system
    // that passes CheckSystem the texels are inside the image.
    AlbedoMaterialData data;
    data.width = system.atlasWidth;
    data.height = system.atlasHeight;
    for (const Patch& patch : system.patches)
    {
        data.texelX.push_back(patch.texelX);
        data.texelY.push_back(patch.texelY);
    }
    return data;
}
} // namespace GIKit
