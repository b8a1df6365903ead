#pragma once
// Our own occlusion kit: precomputed cell visibility with portals (see README.md). The engine's
// occlusion module is its only user; nothing else in the engine includes this header.
//
// The data is a byte image: a header, the cells (boxes that together hold every place a camera
// may stand), the objects (the baked renderers, each in one cell), the portals (doors between
// two cells) and, per cell, the cells it sees, each through a chain of portals that must all
// be open. Every count, offset and range in an image is checked against its byte size before it
// is used: an image that fails a check is refused as a whole.
//
// Objects the kit hands out (visibility, test objects, gate states) live in memory the caller
// gives, sized by the matching *Size function, so the caller decides where they live.
#include <cstddef>
#include <cstdint>

namespace OcclusionKit
{
enum
{
    kMagic = 0x434F564Bu, // "KVOC"
    kVersion = 1,
    kHeaderSize = 80,
    kCellStride = 32,
    kObjectStride = 32,
    kPortalStride = 36,
    kVisibilityStride = 12,
    kObjectCountOffset = 64 // the static object count sits here, whatever the version
};

// Results of a query. kResultOutsideData: the view point lies in no cell (the caller falls back
// to frustum culling).
enum Result
{
    kResultOk = 0,
    kResultBadArgument = 1,
    kResultOutsideData = 5
};

// Query flags.
enum QueryFlags
{
    kQueryIgnoreGates = 1, // every portal counts as open
    kQueryFrustum = 2      // objects must also touch the view frustum
};

// Why an image was refused (Validate's answer; kLoadOk when it is whole).
enum LoadError
{
    kLoadOk = 0,
    kLoadTooSmall,
    kLoadBadMagic,
    kLoadBadVersion,
    kLoadSizeMismatch,
    kLoadBadTable, // a table lies (partly) outside the image or overlaps the header
    kLoadBadRange, // a cell's visible range or a chain lies outside its table
    kLoadBadIndex, // a cell or portal index beyond its count
    kLoadBadBox,   // a box with a non-finite value or min above max
    kLoadBadChecksum
};

struct Box
{
    float min[3];
    float max[3];
};

// A plane n.p + d >= 0 on its inside.
struct Plane
{
    float normal[3];
    float distance;
};

// The caller's memory functions; null members use malloc and free.
struct Allocator
{
    void* (*allocate)(size_t size, void* user) = nullptr;
    void (*release)(void* memory, void* user) = nullptr;
    void* user = nullptr;
};

struct Data; // a checked copy of an image

// Checks an image; kLoadOk when every size and index in it holds.
LoadError Validate(const void* bytes, size_t size);
// A checked copy of the image (the bytes may be freed afterwards), or null when Validate
// refuses it (the reason in *error when given).
Data* Load(const void* bytes, size_t size, const Allocator* allocator = nullptr, LoadError* error = nullptr);
void Unload(Data* data);
// The image the data was loaded from.
const uint8_t* GetImage(const Data* data);
uint32_t GetImageSize(const Data* data);
uint32_t GetObjectCount(const Data* data);
uint32_t GetCellCount(const Data* data);
uint32_t GetPortalCount(const Data* data);
// The caller's index of object i (renderer user index); -1 for i beyond the count.
int32_t GetObjectUserIndex(const Data* data, uint32_t i);
// The caller's index of portal i; -1 for i beyond the count.
int32_t GetPortalUserIndex(const Data* data, uint32_t i);
// The checksum an image with these bytes after the header must hold.
uint32_t ComputeChecksum(const uint8_t* image, uint32_t size);

// Gate states: one bit per portal, set when open.
size_t GateStatesSize(const Data* data);
void InitGateStates(const Data* data, void* memory, bool open);
// false (nothing changed) for an index not below the portal count.
bool SetPortalOpen(const Data* data, void* gates, uint32_t portal, bool open);
bool IsPortalOpen(const Data* data, const void* gates, uint32_t portal);

// The view of one query: the camera's world-to-clip matrix (column-major), its position and any
// further planes (up to kMaxExtraPlanes, the rest are ignored).
enum
{
    kMaxExtraPlanes = 8
};
struct View
{
    float worldToClip[16];
    float position[3];
    const Plane* extraPlanes = nullptr;
    int extraPlaneCount = 0;
};

// A visibility: the cells the view sees, the frustum, and the visible objects of the query
// slices it ran (indices into the data's objects, at most the object count).
struct Visibility;
size_t VisibilitySize(const Data* data);
// Prepares a visibility in the caller's memory; `indices` (room for the object count) receives
// the visible objects, or null to keep them in the visibility's own memory.
Visibility* CreateVisibility(const Data* data, void* memory, int32_t* indices);
int32_t* GetVisibleObjects(Visibility* visibility, int* count);

// Runs slice `slice` of `sliceCount` of a query: finds the view point's cell, the cells it
// sees through open portals, and the objects of the slice's share that lie in them (and in the
// frustum with kQueryFrustum). kResultOutsideData when the point is in no cell.
Result Query(const Data* data, const void* gates, const View& view, uint32_t flags, Visibility* visibility, int slice,
             int sliceCount);
// Appends the visible objects of visibilities[1..count-1] behind those of visibilities[0], in
// order, and returns the total.
int Merge(Visibility* const* visibilities, int count);

// Box tests against a visibility's result: visible when the box touches the frustum and either
// touches a visible cell or reaches outside the data's cells.
bool IsBoxVisible(const Visibility* visibility, const Box& box);
// Whether a sphere (a light's reach) touches a visible cell or lies partly outside the cells.
bool IsSphereVisible(const Visibility* visibility, const float center[3], float radius);

// Shadow casters of a directional light seen through a camera's visibility: a caster is kept
// when its shadow, its box swept along the light's direction without end, touches a cell the
// camera sees, does not leave the camera's frustum for good and, when receivers are given,
// touches at least one of their boxes. A caster reaching outside the data's cells is kept (where
// its shadow falls is not known); shadows are looked for only inside the cells. The query keeps pointers to the
// visibility and the receivers, which must outlive its tests. A query that has not run, or whose
// camera visibility has not answered a query, hides nothing.
struct ShadowQuery
{
    const Visibility* camera = nullptr;
    float direction[3] = {0.0f, 0.0f, 0.0f}; // from the light into the scene, unit length
    const Box* receivers = nullptr;
    int receiverCount = 0;
    bool ready = false;
};

// Prepares the query; kResultBadArgument (the query then hides nothing) for a null query, a
// direction of (nearly) zero length or a negative receiver count.
Result QueryShadowCasters(const Visibility* camera, const float lightDirection[3], const Box* receivers,
                          int receiverCount, ShadowQuery* query);
bool IsShadowCasterVisible(const ShadowQuery* query, const Box& caster);
// The static casters: writes to `out` the indices in [start, start + count) of the data's objects
// whose boxes pass IsShadowCasterVisible, in order, and returns how many. Indices at or beyond
// the object count are dropped unread.
int CullStaticShadowCasters(const Data* data, const ShadowQuery* query, uint32_t start, uint32_t count, int32_t* out);
} // namespace OcclusionKit
