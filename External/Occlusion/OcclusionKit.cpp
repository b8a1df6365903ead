/*
 * Checks a baked byte image, copies it and answers visibility questions from it. Load admits only
 * an image that passes ValidateTables, so the later code indexes its tables without checking them
 * again. Query turns a view into planes, a set of visible cells and a list of objects, and stores
 * them in a Visibility; the box, sphere and shadow tests then read that stored state instead of
 * the view. Until a Query succeeds, those tests hide nothing on the camera's account. Portal
 * states are kept apart from the data as bits in caller memory, and Query reads them while it
 * runs.
 */
#include "External/Occlusion/OcclusionKit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>
#include <utility>

namespace OcclusionKit
{
namespace
{
// Byte positions in the header. The object count has no entry here because it is read through
// kObjectCountOffset.
enum HeaderField
{
    kFieldMagic = 0,
    kFieldVersion = 4,
    kFieldSize = 8,
    kFieldCellCount = 12,
    kFieldPortalCount = 16,
    kFieldCellsOffset = 20,
    kFieldObjectsOffset = 24,
    kFieldPortalsOffset = 28,
    kFieldVisibilityOffset = 32,
    kFieldVisibilityCount = 36,
    kFieldChainOffset = 40,
    kFieldChainCount = 44,
    kFieldChecksum = 48
};

// Uses memcpy because a byte pointer carries no alignment promise for uint32_t. The value is taken
// in the machine's own byte order, and the caller must have made sure that offset + 4 lies inside
// the image.
uint32_t ReadU32(const uint8_t* bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

float ReadF32(const uint8_t* bytes, size_t offset)
{
    float value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

// A stored box takes 24 bytes: the three minima, then the three maxima at +12.
Box ReadBox(const uint8_t* bytes, size_t offset)
{
    Box box;
    for (int a = 0; a < 3; ++a)
    {
        box.min[a] = ReadF32(bytes, offset + size_t(a) * 4);
        box.max[a] = ReadF32(bytes, offset + 12 + size_t(a) * 4);
    }
    return box;
}

// The finite test is needed beside the order test: a comparison with NaN is false, so min > max
// alone would let NaN through. A flat box with min equal to max is valid.
bool BoxIsValid(const Box& box)
{
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(box.min[a]) || !std::isfinite(box.max[a]) || box.min[a] > box.max[a])
            return false;
    return true;
}

// Sharing a face, an edge or a corner counts as touching, since only a real gap on some axis
// separates the boxes.
bool BoxesTouch(const Box& a, const Box& b)
{
    for (int k = 0; k < 3; ++k)
        if (a.max[k] < b.min[k] || b.max[k] < a.min[k])
            return false;
    return true;
}

bool BoxInside(const Box& inner, const Box& outer)
{
    for (int k = 0; k < 3; ++k)
        if (inner.min[k] < outer.min[k] || inner.max[k] > outer.max[k])
            return false;
    return true;
}

// A table of count entries of stride bytes at offset: inside the image, behind the header,
// 4-byte aligned. Computed in 64 bits so that no count can wrap.
bool TableFits(uint32_t offset, uint32_t count, uint32_t stride, uint32_t size)
{
    // An empty table passes with whatever offset it holds, because no entry of it is ever read.
    if (count == 0)
        return true;
    if (offset < kHeaderSize || (offset & 3u) != 0)
        return false;
    // With offset 80, two entries of 32 bytes need an image of at least 80 + 64 = 144 bytes.
    return uint64_t(offset) + uint64_t(count) * stride <= size;
}

// The checked tables of one image.
struct Tables
{
    // Counts are in entries, and the members below are byte offsets from the image start. A cell
    // is box, first sight, sight count; an object is user index, cell, box; a portal is user
    // index, two cells, box; a sight is target cell, first chain entry, chain length; a chain
    // entry is one portal index.
    uint32_t cellCount, portalCount, objectCount, visibilityCount, chainCount;
    uint32_t cells, portals, objects, visibility, chain;
};

// Gives free the signature of Allocator::release; the user pointer is not needed.
void DefaultRelease(void* memory, void*) { std::free(memory); }
} // namespace

// One allocation holds this record and the image copy right after it, so a single release frees
// both.
struct Data
{
    Allocator allocator;
    Tables tables;
    Box worldBounds; // the union of the cells
    uint32_t size;
    uint8_t* image; // behind this record, in the same block
};

// The result of one Query and the scratch space it needs. The arrays lie behind the record in the
// caller's block, so the record must not be moved or copied elsewhere, and data must outlive it.
struct Visibility
{
    const Data* data;
    int32_t* indices;
    int count;
    // Set only at the end of a successful Query. While it is false, the planes, cells and bounds
    // here may be unset or left from an earlier run, and the tests do not read them.
    bool queried;
    int planeCount;
    // The six frustum planes come first, then the caller's extra ones; planeCount says how many
    // are filled.
    Plane planes[6 + kMaxExtraPlanes];
    uint32_t* cellBits;     // behind this record
    uint32_t* visibleCells; // the set bits as a list, behind the bits
    uint32_t visibleCellCount;
    Box* visibleBoxes; // the visible cells' boxes, in the same order, behind the list
    Box visibleBounds; // their union
};

// A 32-bit FNV-1a hash that relies on unsigned wraparound. It starts behind the header, so the
// stored checksum is not part of its own input.
uint32_t ComputeChecksum(const uint8_t* image, uint32_t size)
{
    uint32_t hash = 2166136261u;
    for (uint32_t i = kHeaderSize; i < size; ++i)
        hash = (hash ^ image[i]) * 16777619u;
    return hash;
}

// Runs from cheap to costly, and each step protects the next: the size makes the header readable,
// the table bounds make the entries readable, and only then are entries checked. On failure t may
// be partly filled and must not be used.
static LoadError ValidateTables(const uint8_t* bytes, size_t size, Tables& t)
{
    if (bytes == nullptr || size < kHeaderSize)
        return kLoadTooSmall;
    if (ReadU32(bytes, kFieldMagic) != kMagic)
        return kLoadBadMagic;
    if (ReadU32(bytes, kFieldVersion) != kVersion)
        return kLoadBadVersion;
    // The upper limit comes first so that the narrowing to 32 bits below loses nothing.
    if (size > 0xFFFFFFFFu || ReadU32(bytes, kFieldSize) != size)
        return kLoadSizeMismatch;
    const uint32_t size32 = uint32_t(size);
    t.cellCount = ReadU32(bytes, kFieldCellCount);
    t.portalCount = ReadU32(bytes, kFieldPortalCount);
    t.objectCount = ReadU32(bytes, kObjectCountOffset);
    t.visibilityCount = ReadU32(bytes, kFieldVisibilityCount);
    t.chainCount = ReadU32(bytes, kFieldChainCount);
    t.cells = ReadU32(bytes, kFieldCellsOffset);
    t.objects = ReadU32(bytes, kFieldObjectsOffset);
    t.portals = ReadU32(bytes, kFieldPortalsOffset);
    t.visibility = ReadU32(bytes, kFieldVisibilityOffset);
    t.chain = ReadU32(bytes, kFieldChainOffset);
    // Object and portal counts stay within int32 so that every index the engine keeps is one.
    if (t.cellCount == 0 || t.objectCount > 0x7FFFFFFFu || t.portalCount > 0x7FFFFFFFu ||
        !TableFits(t.cells, t.cellCount, kCellStride, size32) ||
        !TableFits(t.objects, t.objectCount, kObjectStride, size32) ||
        !TableFits(t.portals, t.portalCount, kPortalStride, size32) ||
        !TableFits(t.visibility, t.visibilityCount, kVisibilityStride, size32) ||
        !TableFits(t.chain, t.chainCount, 4, size32))
        return kLoadBadTable;
    for (uint32_t c = 0; c < t.cellCount; ++c)
    {
        const size_t at = t.cells + size_t(c) * kCellStride;
        if (!BoxIsValid(ReadBox(bytes, at)))
            return kLoadBadBox;
        // Widened to 64 bits before adding: a first of 0xFFFFFFFF with a count of 2 would wrap to
        // 1 in 32 bits and pass.
        const uint64_t first = ReadU32(bytes, at + 24), count = ReadU32(bytes, at + 28);
        if (first + count > t.visibilityCount)
            return kLoadBadRange;
    }
    for (uint32_t v = 0; v < t.visibilityCount; ++v)
    {
        const size_t at = t.visibility + size_t(v) * kVisibilityStride;
        if (ReadU32(bytes, at) >= t.cellCount)
            return kLoadBadIndex;
        const uint64_t first = ReadU32(bytes, at + 4), count = ReadU32(bytes, at + 8);
        if (first + count > t.chainCount)
            return kLoadBadRange;
    }
    // Query hands these portal indices on, and the loops below do the same for the cell indices
    // that it uses to address bits.
    for (uint32_t k = 0; k < t.chainCount; ++k)
        if (ReadU32(bytes, t.chain + size_t(k) * 4) >= t.portalCount)
            return kLoadBadIndex;
    for (uint32_t o = 0; o < t.objectCount; ++o)
    {
        const size_t at = t.objects + size_t(o) * kObjectStride;
        if (ReadU32(bytes, at + 4) >= t.cellCount)
            return kLoadBadIndex;
        if (!BoxIsValid(ReadBox(bytes, at + 8)))
            return kLoadBadBox;
    }
    for (uint32_t p = 0; p < t.portalCount; ++p)
    {
        const size_t at = t.portals + size_t(p) * kPortalStride;
        if (ReadU32(bytes, at + 4) >= t.cellCount || ReadU32(bytes, at + 8) >= t.cellCount)
            return kLoadBadIndex;
        if (!BoxIsValid(ReadBox(bytes, at + 12)))
            return kLoadBadBox;
    }
    // Last, because it reads every byte behind the header and the cheaper checks can refuse an
    // image sooner.
    if (ReadU32(bytes, kFieldChecksum) != ComputeChecksum(bytes, size32))
        return kLoadBadChecksum;
    return kLoadOk;
}

LoadError Validate(const void* bytes, size_t size)
{
    Tables tables;
    return ValidateTables(static_cast<const uint8_t*>(bytes), size, tables);
}

Data* Load(const void* bytes, size_t size, const Allocator* allocator, LoadError* error)
{
    Tables tables;
    const LoadError result = ValidateTables(static_cast<const uint8_t*>(bytes), size, tables);
    // Written before memory is requested, so a null result together with kLoadOk means that the
    // allocation failed.
    if (error != nullptr)
        *error = result;
    if (result != kLoadOk)
        return nullptr;
    Allocator use = allocator != nullptr ? *allocator : Allocator();
    const size_t total = sizeof(Data) + size;
    void* memory = use.allocate != nullptr ? use.allocate(total, use.user) : std::malloc(total);
    if (memory == nullptr)
        return nullptr;
    Data* data = new (memory) Data();
    data->allocator = use;
    data->tables = tables;
    data->size = uint32_t(size);
    data->image = static_cast<uint8_t*>(memory) + sizeof(Data);
    std::memcpy(data->image, bytes, size);
    // Starts from cell 0, which exists because validation refuses an image without cells, and
    // grows over the others.
    data->worldBounds = ReadBox(data->image, tables.cells);
    for (uint32_t c = 1; c < tables.cellCount; ++c)
    {
        const Box cell = ReadBox(data->image, tables.cells + size_t(c) * kCellStride);
        for (int a = 0; a < 3; ++a)
        {
            data->worldBounds.min[a] = std::fmin(data->worldBounds.min[a], cell.min[a]);
            data->worldBounds.max[a] = std::fmax(data->worldBounds.max[a], cell.max[a]);
        }
    }
    return data;
}

void Unload(Data* data)
{
    if (data == nullptr)
        return;
    // Copied out first, because the allocator lives inside the block it is about to release.
    const Allocator allocator = data->allocator;
    data->~Data();
    (allocator.release != nullptr ? allocator.release : &DefaultRelease)(data, allocator.user);
}

// The pointer goes into the data's own block and is valid until Unload. These getters need a
// non-null data.
const uint8_t* GetImage(const Data* data) { return data->image; }
uint32_t GetImageSize(const Data* data) { return data->size; }
uint32_t GetObjectCount(const Data* data) { return data->tables.objectCount; }
uint32_t GetCellCount(const Data* data) { return data->tables.cellCount; }
uint32_t GetPortalCount(const Data* data) { return data->tables.portalCount; }

int32_t GetObjectUserIndex(const Data* data, uint32_t i)
{
    if (i >= data->tables.objectCount)
        return -1;
    return int32_t(ReadU32(data->image, data->tables.objects + size_t(i) * kObjectStride));
}

int32_t GetPortalUserIndex(const Data* data, uint32_t i)
{
    if (i >= data->tables.portalCount)
        return -1;
    return int32_t(ReadU32(data->image, data->tables.portals + size_t(i) * kPortalStride));
}

// Rounds up to whole 32-bit words: 33 portals give 64 / 32 = 2 words, or 8 bytes, and no portals
// give 0.
size_t GateStatesSize(const Data* data) { return (size_t(data->tables.portalCount) + 31) / 32 * 4; }

void InitGateStates(const Data* data, void* memory, bool open)
{
    // Opening also sets the spare bits of the last word; they are not seen, since both accessors
    // check the index first.
    std::memset(memory, open ? 0xFF : 0, GateStatesSize(data));
}

bool SetPortalOpen(const Data* data, void* gates, uint32_t portal, bool open)
{
    if (data == nullptr || gates == nullptr || portal >= data->tables.portalCount)
        return false;
    uint32_t* words = static_cast<uint32_t*>(gates);
    // Portal 37 is bit 5 of word 1. The whole word is read and written back, so changes to portals
    // that share a word must not run at the same time.
    const uint32_t bit = 1u << (portal & 31);
    words[portal / 32] = open ? (words[portal / 32] | bit) : (words[portal / 32] & ~bit);
    return true;
}

bool IsPortalOpen(const Data* data, const void* gates, uint32_t portal)
{
    if (portal >= data->tables.portalCount)
        return false;
    // Without gate states every portal of the data counts as open, but an index beyond the count
    // is still closed.
    if (gates == nullptr)
        return true;
    return (static_cast<const uint32_t*>(gates)[portal / 32] >> (portal & 31) & 1u) != 0;
}

static size_t CellWords(const Data* data) { return (size_t(data->tables.cellCount) + 31) / 32; }

// The layout must match CreateVisibility: record rounded up to 16 bytes, cell bits, cell list,
// cell boxes, object indices. With 40 cells and 10 objects that is the record + 8 + 160 + 960 + 40
// bytes. Room for the indices is counted even when the caller brings an own array.
size_t VisibilitySize(const Data* data)
{
    const size_t record = (sizeof(Visibility) + 15) / 16 * 16;
    return record + CellWords(data) * 4 + size_t(data->tables.cellCount) * (4 + sizeof(Box)) +
           size_t(data->tables.objectCount) * 4;
}

// Builds the record in place and points its arrays into the rest of the block. The memory must
// hold VisibilitySize bytes and be aligned for a Visibility. The caller keeps ownership of it and
// of indices.
Visibility* CreateVisibility(const Data* data, void* memory, int32_t* indices)
{
    if (data == nullptr || memory == nullptr)
        return nullptr;
    Visibility* visibility = new (memory) Visibility();
    const size_t record = (sizeof(Visibility) + 15) / 16 * 16;
    visibility->data = data;
    visibility->cellBits = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) + record);
    std::memset(visibility->cellBits, 0, CellWords(data) * 4);
    visibility->visibleCells = visibility->cellBits + CellWords(data);
    visibility->visibleCellCount = 0;
    visibility->visibleBoxes = reinterpret_cast<Box*>(visibility->visibleCells + data->tables.cellCount);
    visibility->indices =
        indices != nullptr ? indices : reinterpret_cast<int32_t*>(visibility->visibleBoxes + data->tables.cellCount);
    visibility->count = 0;
    visibility->queried = false;
    visibility->planeCount = 0;
    return visibility;
}

int32_t* GetVisibleObjects(Visibility* visibility, int* count)
{
    if (count != nullptr)
        *count = visibility->count;
    return visibility->indices;
}

// Tests for each plane only the box corner farthest along its normal; if that corner is outside,
// the whole box is. For normal (1, 0, 0) and distance -5, a box with max x 4 gives -1 and is
// outside. A box that is outside the frustum but behind no single plane is kept.
static bool BoxOutsidePlanes(const Box& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Plane& p = planes[i];
        float distance = p.distance;
        for (int a = 0; a < 3; ++a)
            distance += p.normal[a] * (p.normal[a] >= 0.0f ? box.max[a] : box.min[a]);
        if (distance < 0.0f)
            return true;
    }
    return false;
}

// A point is inside when its clip x, y and z each lie between -w and w, so each plane is the w row
// plus or minus one other row. The normals are not scaled to unit length, which is enough because
// the tests use only the sign of a distance.
static void ExtractPlanes(const View& view, Visibility& visibility)
{
    const float* m = view.worldToClip;
    // Rows of the column-major matrix: row i is (m[i], m[4 + i], m[8 + i], m[12 + i]).
    static const int kRow[6] = {0, 0, 1, 1, 2, 2};
    static const float kSign[6] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
    for (int i = 0; i < 6; ++i)
    {
        Plane& p = visibility.planes[i];
        const int r = kRow[i];
        for (int a = 0; a < 3; ++a)
            p.normal[a] = m[a * 4 + 3] + kSign[i] * m[a * 4 + r];
        p.distance = m[15] + kSign[i] * m[12 + r];
    }
    int count = 6;
    const int extra = view.extraPlanes == nullptr ? 0 : view.extraPlaneCount;
    // A negative count adds nothing, and the limit keeps the total within the 14 places of planes.
    for (int i = 0; i < extra && i < kMaxExtraPlanes; ++i)
        visibility.planes[count++] = view.extraPlanes[i];
    visibility.planeCount = count;
}

// Each slice finds the cells anew and differs only in its range of objects. A run starts its list
// from zero, so slices that are to be merged each need a visibility of their own.
Result Query(const Data* data, const void* gates, const View& view, uint32_t flags, Visibility* visibility, int slice,
             int sliceCount)
{
    if (data == nullptr || visibility == nullptr || sliceCount <= 0 || slice < 0 || slice >= sliceCount)
        return kResultBadArgument;
    const Tables& t = data->tables;
    const uint8_t* image = data->image;
    visibility->count = 0;
    visibility->queried = false;
    // Built whatever the flags say, because IsBoxVisible and the shadow test use the planes later
    // even if the objects were not tested against them.
    ExtractPlanes(view, *visibility);
    uint32_t cell = t.cellCount;
    // Faces belong to the cell, so a point on a shared face lies in several; the lowest cell
    // number wins.
    for (uint32_t c = 0; c < t.cellCount; ++c)
    {
        const Box box = ReadBox(image, t.cells + size_t(c) * kCellStride);
        bool inside = true;
        for (int a = 0; a < 3; ++a)
            inside = inside && view.position[a] >= box.min[a] && view.position[a] <= box.max[a];
        if (inside)
        {
            cell = c;
            break;
        }
    }
    // Leaves with an empty list and queried false, so later box and sphere tests answer visible.
    if (cell == t.cellCount)
        return kResultOutsideData;

    std::memset(visibility->cellBits, 0, CellWords(data) * 4);
    // The view's own cell is visible even when no sight names it.
    visibility->cellBits[cell / 32] |= 1u << (cell & 31);
    const size_t cellAt = t.cells + size_t(cell) * kCellStride;
    const uint32_t first = ReadU32(image, cellAt + 24), count = ReadU32(image, cellAt + 28);
    const bool ignoreGates = (flags & kQueryIgnoreGates) != 0;
    for (uint32_t v = first; v < first + count; ++v)
    {
        const size_t at = t.visibility + size_t(v) * kVisibilityStride;
        const uint32_t target = ReadU32(image, at);
        const uint32_t chainFirst = ReadU32(image, at + 4), chainCount = ReadU32(image, at + 8);
        bool open = true;
        // Stops at the first closed portal. An empty chain leaves the cell open, as does
        // kQueryIgnoreGates.
        for (uint32_t k = chainFirst; k < chainFirst + chainCount && open && !ignoreGates; ++k)
            open = IsPortalOpen(data, gates, ReadU32(image, t.chain + size_t(k) * 4));
        // Bits are only ever added here, so of several sights to the same cell one open chain is
        // enough.
        if (open)
            visibility->cellBits[target / 32] |= 1u << (target & 31);
    }
    // Turns the bits into a list in cell order and copies the boxes, so the tests need not walk
    // hidden cells or decode the image. The own cell makes sure there is at least one, which gives
    // visibleBounds a start.
    visibility->visibleCellCount = 0;
    for (uint32_t c = 0; c < t.cellCount; ++c)
        if ((visibility->cellBits[c / 32] >> (c & 31) & 1u) != 0)
        {
            const Box box = ReadBox(image, t.cells + size_t(c) * kCellStride);
            if (visibility->visibleCellCount == 0)
                visibility->visibleBounds = box;
            for (int a = 0; a < 3; ++a)
            {
                visibility->visibleBounds.min[a] = std::fmin(visibility->visibleBounds.min[a], box.min[a]);
                visibility->visibleBounds.max[a] = std::fmax(visibility->visibleBounds.max[a], box.max[a]);
            }
            visibility->visibleBoxes[visibility->visibleCellCount] = box;
            visibility->visibleCells[visibility->visibleCellCount++] = c;
        }

    const uint64_t objects = t.objectCount;
    // Neighbouring slices share their border, so no object is missed or taken twice: 10 objects in
    // 3 slices give 0-3, 3-6 and 6-10, each end excluded. The products are 64-bit because count
    // times slice can pass 32 bits.
    const uint32_t begin = uint32_t(objects * uint64_t(slice) / uint64_t(sliceCount));
    const uint32_t end = uint32_t(objects * uint64_t(slice + 1) / uint64_t(sliceCount));
    const bool frustum = (flags & kQueryFrustum) != 0;
    for (uint32_t o = begin; o < end; ++o)
    {
        const size_t at = t.objects + size_t(o) * kObjectStride;
        const uint32_t home = ReadU32(image, at + 4);
        if ((visibility->cellBits[home / 32] >> (home & 31) & 1u) == 0)
            continue;
        if (frustum && BoxOutsidePlanes(ReadBox(image, at + 8), visibility->planes, visibility->planeCount))
            continue;
        visibility->indices[visibility->count++] = int32_t(o);
    }
    visibility->queried = true;
    return kResultOk;
}

// The list of visibilities[0] must have room for the object count, which is also where appending
// stops. The other lists are left as they are, so merging them again appends them again. Slices
// passed in order keep the object indices ascending.
int Merge(Visibility* const* visibilities, int count)
{
    if (visibilities == nullptr || count <= 0 || visibilities[0] == nullptr)
        return 0;
    Visibility& target = *visibilities[0];
    const int capacity = int(target.data->tables.objectCount);
    for (int i = 1; i < count; ++i)
    {
        const Visibility* other = visibilities[i];
        if (other == nullptr || other == &target)
            continue;
        for (int k = 0; k < other->count && target.count < capacity; ++k)
            target.indices[target.count++] = other->indices[k];
    }
    return target.count;
}

static bool TouchesVisibleCell(const Visibility& visibility, const Box& box)
{
    // Must come first: such a box may touch no visible cell and would be hidden below. Outside is
    // measured against the one box around all cells.
    if (!BoxInside(box, visibility.data->worldBounds))
        return true;
    // One cheap test against the union spares the walk over the cells for boxes far from all of
    // them.
    if (!BoxesTouch(box, visibility.visibleBounds))
        return false;
    for (uint32_t i = 0; i < visibility.visibleCellCount; ++i)
        if (BoxesTouch(box, visibility.visibleBoxes[i]))
            return true;
    return false;
}

bool IsBoxVisible(const Visibility* visibility, const Box& box)
{
    if (visibility == nullptr || !visibility->queried)
        return true;
    // The cells first: they hide most of what they hide without the planes.
    return TouchesVisibleCell(*visibility, box) && !BoxOutsidePlanes(box, visibility->planes, visibility->planeCount);
}

// Tests the cube around the sphere, so a sphere near a cell's corner can be kept without touching
// it. The planes are not asked, so a light behind the camera but in a visible cell stays.
bool IsSphereVisible(const Visibility* visibility, const float center[3], float radius)
{
    if (visibility == nullptr || !visibility->queried)
        return true;
    Box box;
    for (int a = 0; a < 3; ++a)
    {
        box.min[a] = center[a] - radius;
        box.max[a] = center[a] + radius;
    }
    return TouchesVisibleCell(*visibility, box);
}

Result QueryShadowCasters(const Visibility* camera, const float lightDirection[3], const Box* receivers,
                          int receiverCount, ShadowQuery* query)
{
    if (query == nullptr)
        return kResultBadArgument;
    *query = ShadowQuery();
    // The query was reset just before, so any refusal from here on leaves ready false and the
    // casters are kept.
    if (lightDirection == nullptr || receiverCount < 0 || (receiverCount > 0 && receivers == nullptr))
        return kResultBadArgument;
    const float length = std::sqrt(lightDirection[0] * lightDirection[0] + lightDirection[1] * lightDirection[1] +
                                   lightDirection[2] * lightDirection[2]);
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(length > 1e-6f) || !std::isfinite(length))
        return kResultBadArgument;
    for (int a = 0; a < 3; ++a)
        query->direction[a] = lightDirection[a] / length;
    // Only the pointer is stored: a null camera is allowed, and a new Query on that visibility
    // changes the answers of this shadow query.
    query->camera = camera;
    query->receivers = receivers;
    query->receiverCount = receiverCount;
    query->ready = true;
    return kResultOk;
}

namespace
{
// The range [tMin, tMax] of t >= 0 for which the box moved by t * direction touches `target`
// (slab by slab); false when there is none.
bool SweptBoxTouches(const Box& box, const float direction[3], const Box& target, float& tMin, float& tMax)
{
    // Starting at 0 leaves out targets behind the box. A box at x 0 to 1 moving along +x meets a
    // target at 3 to 4 for t from 2 to 4; moving along -x the range is -4 to -2, which is empty
    // against 0.
    tMin = 0.0f;
    tMax = INFINITY;
    for (int a = 0; a < 3; ++a)
    {
        // Touching on axis a: target.min - box.max <= t * d <= target.max - box.min.
        const float low = target.min[a] - box.max[a];
        const float high = target.max[a] - box.min[a];
        const float d = direction[a];
        // Without movement on this axis t cannot help: the boxes overlap here already or never
        // will. This also avoids dividing by zero.
        if (d == 0.0f)
        {
            if (low > 0.0f || high < 0.0f)
                return false;
            continue;
        }
        float t0 = low / d, t1 = high / d;
        // A negative direction turns the two ends around.
        if (t0 > t1)
            std::swap(t0, t1);
        tMin = std::fmax(tMin, t0);
        tMax = std::fmin(tMax, t1);
        if (tMin > tMax)
            return false;
    }
    return true;
}

// The swept box leaves the inside of a plane for good when it starts outside and does not move
// towards the inside.
bool SweptBoxOutsidePlanes(const Box& box, const float direction[3], const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Plane& p = planes[i];
        float distance = p.distance;
        float towards = 0.0f;
        for (int a = 0; a < 3; ++a)
        {
            distance += p.normal[a] * (p.normal[a] >= 0.0f ? box.max[a] : box.min[a]);
            towards += p.normal[a] * direction[a];
        }
        // Being outside is not enough, because the shadow may still enter: at distance -2 and a
        // gain of 0.5 per unit it reaches the plane after 4 units, so the caster is kept.
        if (distance < 0.0f && towards <= 0.0f)
            return true;
    }
    return false;
}
} // namespace

bool IsShadowCasterVisible(const ShadowQuery* query, const Box& caster)
{
    if (query == nullptr || !query->ready)
        return true;
    float tMin, tMax;
    // Receivers are tested even without a usable camera; touching one of them is enough. With a
    // count of zero this step drops nothing.
    if (query->receiverCount > 0)
    {
        bool reaches = false;
        for (int i = 0; i < query->receiverCount && !reaches; ++i)
            reaches = SweptBoxTouches(caster, query->direction, query->receivers[i], tMin, tMax);
        if (!reaches)
            return false;
    }
    const Visibility* camera = query->camera;
    if (camera == nullptr || !camera->queried)
        return true;
    // Comes before the test for casters outside the cells, so those are dropped too when their
    // shadow can never enter the view.
    if (SweptBoxOutsidePlanes(caster, query->direction, camera->planes, camera->planeCount))
        return false;
    // A caster reaching outside the cells is kept, as the box test keeps such boxes; a shadow is
    // otherwise looked for only inside the cells, which hold every place the scene is seen from.
    if (!BoxInside(caster, camera->data->worldBounds))
        return true;
    for (uint32_t i = 0; i < camera->visibleCellCount; ++i)
        if (SweptBoxTouches(caster, query->direction, camera->visibleBoxes[i], tMin, tMax))
            return true;
    return false;
}

// The out array needs room for every index in the range that lies below the object count. A null
// or unready query keeps them all.
int CullStaticShadowCasters(const Data* data, const ShadowQuery* query, uint32_t start, uint32_t count, int32_t* out)
{
    if (data == nullptr || out == nullptr || start >= data->tables.objectCount)
        return 0;
    // The sum is 64-bit so that a huge count means up to the end: start 10 with count 0xFFFFFFFF
    // is cut to the object count instead of wrapping to 9.
    const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(start) + count, data->tables.objectCount));
    int kept = 0;
    for (uint32_t o = start; o < end; ++o)
        if (IsShadowCasterVisible(query, ReadBox(data->image, data->tables.objects + size_t(o) * kObjectStride + 8)))
            out[kept++] = int32_t(o);
    return kept;
}
} // namespace OcclusionKit
