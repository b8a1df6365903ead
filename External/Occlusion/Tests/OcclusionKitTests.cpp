/*
 * Checks the occlusion library through its public calls, comparing answers with visibility worked
 * out by hand from small layouts of cells. DataWriter builds an image in memory, Load turns it
 * into Data, and CreateVisibility places a result object in memory the test supplies. Query fills
 * that result for one camera, and the object list and the box, sphere and shadow caster tests then
 * read it, so a Query has to come first for anything to be hidden. Several tests pin the cautious
 * side of this rule: without an answer, things stay visible.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include "External/Occlusion/OcclusionDataWriter.h"
#include "External/Occlusion/OcclusionKit.h"

using namespace OcclusionKit;

namespace
{
Box MakeBox(float x0, float y0, float z0, float x1, float y1, float z1) { return Box{{x0, y0, z0}, {x1, y1, z1}}; }

// Three rooms along +x, each 10 wide: A [0,10], B [10,20], C [20,30]; a door (portal 0, user
// index 7) between B and C. A sees B openly and C through the door. One object per room, user
// indices 100, 101, 102.
std::vector<uint8_t> WriteThreeRooms()
{
    // Cells, objects and portals are referred to by the order in which they were added, so the
    // cell numbers 0, 1, 2 and the portal number 0 used below depend on this sequence.
    DataWriter writer;
    for (int i = 0; i < 3; ++i)
        writer.AddCell(MakeBox(10.0f * float(i), 0, 0, 10.0f * float(i + 1), 10, 10));
    for (int i = 0; i < 3; ++i)
        writer.AddObject(100 + i, uint32_t(i), MakeBox(10.0f * float(i) + 4, 4, 4, 10.0f * float(i) + 6, 6, 6));
    writer.AddPortal(7, 1, 2, MakeBox(19.5f, 0, 0, 20.5f, 10, 10));
    // Sight is one-way and only what is added here counts. A to B and B to A are separate entries,
    // and B has none to C, so C stays hidden from B even with the door open.
    writer.AddSight(0, 1);
    writer.AddSight(0, 2, {0});
    writer.AddSight(1, 0);
    return writer.Write();
}

// An orthographic view along +x of the box y, z in [-100, 100], x in [-100, 100]: a
// world-to-clip matrix that maps that box to the clip cube.
View WideView(float x, float y, float z)
{
    View view;
    std::memset(view.worldToClip, 0, sizeof(view.worldToClip));
    // There is no translation in the matrix, so the frustum stays centred on the world origin
    // whatever position is given; the position decides which cell the camera is in. A point at x =
    // 200 maps to 2, outside the clip cube.
    view.worldToClip[0] = view.worldToClip[5] = view.worldToClip[10] = 0.01f;
    view.worldToClip[15] = 1.0f;
    view.position[0] = x;
    view.position[1] = y;
    view.position[2] = z;
    return view;
}

// The three rooms, loaded, with all doors open and a visibility ready for Query. The members are
// initialised in the order they are declared and each needs earlier ones: the buffers are sized
// from data, and data is loaded from bytes. Reordering them would use values not yet set. Unload
// runs in the destructor body, while the buffers still exist.
struct LoadedRooms
{
    std::vector<uint8_t> bytes = WriteThreeRooms();
    Data* data = Load(bytes.data(), bytes.size());
    std::vector<uint8_t> gates = std::vector<uint8_t>(GateStatesSize(data));
    std::vector<uint8_t> visibilityMemory = std::vector<uint8_t>(VisibilitySize(data));
    Visibility* visibility = CreateVisibility(data, visibilityMemory.data(), nullptr);

    LoadedRooms() { InitGateStates(data, gates.data(), true); }
    ~LoadedRooms() { Unload(data); }

    // Copies the visible list out for comparison. The values are object indices, 0 to 2 here, not
    // the user indices 100 to 102.
    std::vector<int32_t> Visible()
    {
        int count = 0;
        int32_t* indices = GetVisibleObjects(visibility, &count);
        return std::vector<int32_t>(indices, indices + count);
    }
};
} // namespace

TEST(OcclusionKitImage, WrittenImageLoadsWithItsCountsAndUserIndices)
{
    LoadedRooms rooms;
    ASSERT_NE(rooms.data, nullptr);
    EXPECT_EQ(GetObjectCount(rooms.data), 3u);
    EXPECT_EQ(GetCellCount(rooms.data), 3u);
    EXPECT_EQ(GetPortalCount(rooms.data), 1u);
    // Index 2 is the last object and 3 equals the count, so the pair checks both sides of the
    // bound; -1 marks an index that names nothing.
    EXPECT_EQ(GetObjectUserIndex(rooms.data, 2), 102);
    EXPECT_EQ(GetObjectUserIndex(rooms.data, 3), -1);
    EXPECT_EQ(GetPortalUserIndex(rooms.data, 0), 7);
    EXPECT_EQ(GetPortalUserIndex(rooms.data, 1), -1);
    uint32_t count;
    std::memcpy(&count, rooms.bytes.data() + kObjectCountOffset, 4);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(GetImageSize(rooms.data), rooms.bytes.size());
    EXPECT_EQ(std::memcmp(GetImage(rooms.data), rooms.bytes.data(), rooms.bytes.size()), 0);
}

// Every size, offset and index an image holds is checked before use: a lying image is refused
// with the first fault found, and nothing outside its bytes is read (AddressSanitizer watches).
TEST(OcclusionKitImage, ImagesWhoseSizesLieAreRefused)
{
    const std::vector<uint8_t> good = WriteThreeRooms();
    // Offsets follow the image's layout: an 80-byte header, then the tables of cells, objects,
    // portals and sights back to back. A change to that order or to the header size has to be
    // repeated here, or the cases overwrite the wrong fields.
    const uint32_t cells = 80, objects = cells + 3 * kCellStride, portals = objects + 3 * kObjectStride;
    const uint32_t sights = portals + kPortalStride;
    struct Case
    {
        const char* what;
        uint32_t offset;
        uint32_t value;
        LoadError expected;
    };
    // Each case overwrites one 32-bit word. Faults behind the header also change the checksummed
    // bytes yet expect their own error, so the checksum has to be compared last. The final case
    // reaches it because raising a minimum y from 0 to 1 leaves a valid box below 10. Some values
    // target 32-bit wrapping: sight start 0xFFFFFFFF plus cell 0's 2 sights gives 1, which looks
    // in range, and 0x40000000 sights of 12 bytes multiply to 0.
    const Case cases[] = {
        {"magic", 0, 0x12345678u, kLoadBadMagic},
        {"version", 4, 2, kLoadBadVersion},
        {"stored size", 8, uint32_t(good.size()) + 4, kLoadSizeMismatch},
        {"no cells", 12, 0, kLoadBadTable},
        {"cell count past the end", 12, 0x08000000u, kLoadBadTable},
        {"portal count past the end", 16, 1000, kLoadBadTable},
        {"cells inside the header", 20, 40, kLoadBadTable},
        {"unaligned objects", 24, objects + 2, kLoadBadTable},
        {"portals past the end", 28, 0xFFFFFFF0u, kLoadBadTable},
        {"sight count past the end", 36, 0x40000000u, kLoadBadTable},
        {"object count wraps", 64, 0xFFFFFFFFu, kLoadBadTable},
        {"object count past the end", 64, 0x01000000u, kLoadBadTable},
        {"cell sights past their table", cells + 28, 4, kLoadBadRange},
        {"cell sight start wraps", cells + 24, 0xFFFFFFFFu, kLoadBadRange},
        {"sight to a missing cell", sights, 3, kLoadBadIndex},
        {"sight chain past its table", sights + 12 + 8, 2, kLoadBadRange},
        {"object in a missing cell", objects + 4, 9, kLoadBadIndex},
        {"portal to a missing cell", portals + 8, 3, kLoadBadIndex},
        {"cell box with min above max", cells, 0x42C80000u /* 100 */, kLoadBadBox},
        {"object box with NaN", objects + 8, 0x7FC00000u, kLoadBadBox},
        {"a changed byte after the header", cells + 4, 0x3F800000u /* 1 */, kLoadBadChecksum},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        LoadError error = kLoadOk;
        EXPECT_EQ(Load(bytes.data(), bytes.size(), nullptr, &error), nullptr) << c.what;
        EXPECT_EQ(error, c.expected) << c.what;
    }
    // Empty, one byte short of the 80-byte header, and one byte short of the size the image
    // states.
    for (size_t size : {size_t(0), size_t(79), good.size() - 1})
        EXPECT_NE(Validate(good.data(), size), kLoadOk) << size;
    // A null pointer is refused even though the stated size of 100 would hold a header.
    EXPECT_EQ(Validate(nullptr, 100), kLoadTooSmall);
}

TEST(OcclusionKitQuery, RoomsSeenThroughOpenAndClosedDoors)
{
    struct Case
    {
        const char* what;
        float x;
        bool doorOpen;
        uint32_t flags;
        std::vector<int32_t> expected;
    };
    // The x values 5, 15 and 25 put the camera in the middle of A, B and C. The closed door
    // removes only C from A's list, since the sight to B names no portal. C has no sights of its
    // own, so it yields just its own object.
    const Case cases[] = {
        {"from A, door open", 5, true, kQueryFrustum, {0, 1, 2}},
        {"from A, door closed", 5, false, kQueryFrustum, {0, 1}},
        {"from A, door closed but gates ignored", 5, false, kQueryFrustum | kQueryIgnoreGates, {0, 1, 2}},
        {"from B: A and B only", 15, true, kQueryFrustum, {0, 1}},
        {"from C: nothing baked beyond itself", 25, true, kQueryFrustum, {2}},
    };
    for (const Case& c : cases)
    {
        // Fresh rooms for each case, so that a door closed by one does not stay closed for the
        // next.
        LoadedRooms rooms;
        ASSERT_TRUE(SetPortalOpen(rooms.data, rooms.gates.data(), 0, c.doorOpen));
        EXPECT_EQ(Query(rooms.data, rooms.gates.data(), WideView(c.x, 5, 5), c.flags, rooms.visibility, 0, 1),
                  kResultOk)
            << c.what;
        EXPECT_EQ(rooms.Visible(), c.expected) << c.what;
    }
}

TEST(OcclusionKitQuery, ViewOutsideEveryCellOrBadSliceIsRefused)
{
    LoadedRooms rooms;
    EXPECT_EQ(Query(rooms.data, rooms.gates.data(), WideView(-5, 5, 5), kQueryFrustum, rooms.visibility, 0, 1),
              kResultOutsideData);
    // A slice index has to be below the slice count, so 1 of 1 is refused, and so is a count of 0.
    EXPECT_EQ(Query(rooms.data, rooms.gates.data(), WideView(5, 5, 5), 0, rooms.visibility, 1, 1), kResultBadArgument);
    EXPECT_EQ(Query(rooms.data, rooms.gates.data(), WideView(5, 5, 5), 0, rooms.visibility, 0, 0), kResultBadArgument);
    // A visibility that never answered a query hides nothing.
    EXPECT_TRUE(IsBoxVisible(rooms.visibility, MakeBox(25, 1, 1, 26, 2, 2)));
}

TEST(OcclusionKitQuery, SlicesMergeToTheWholeQueryInOrder)
{
    DataWriter writer;
    const float origin[3] = {0, 0, 0};
    // The camera's cell sees all 16 cells of this grid, so every object has to come out. Object
    // 22, for instance, goes into cell 22 % 16 = 6, column 2 and row 1, with its box at x 21 to 22
    // and z 11 to 12.
    writer.AddCellGrid(4, 4, 10, 10, origin, 4);
    for (int i = 0; i < 37; ++i)
        writer.AddObject(i, uint32_t(i % 16),
                         MakeBox(float(i % 4) * 10 + 1, 1, float(i % 16 / 4) * 10 + 1, float(i % 4) * 10 + 2, 2,
                                 float(i % 16 / 4) * 10 + 2));
    const std::vector<uint8_t> bytes = writer.Write();
    Data* data = Load(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    // 37 objects do not divide evenly by 2 or 6, and 40 slices are more than there are objects, so
    // uneven and empty slices are covered too.
    for (int slices : {1, 2, 6, 40})
    {
        std::vector<std::vector<uint8_t>> memory(size_t(slices), std::vector<uint8_t>(VisibilitySize(data)));
        std::vector<int32_t> output(37, -1);
        std::vector<Visibility*> visibilities;
        for (int k = 0; k < slices; ++k)
        {
            // Each slice has memory of its own. Only the first gets the output array, which is
            // where Merge gathers the whole list; it starts filled with -1 so that an entry left
            // unwritten fails the comparison.
            visibilities.push_back(CreateVisibility(data, memory[size_t(k)].data(), k == 0 ? output.data() : nullptr));
            ASSERT_EQ(Query(data, nullptr, WideView(5, 5, 5), kQueryFrustum, visibilities.back(), k, slices),
                      kResultOk);
        }
        ASSERT_EQ(Merge(visibilities.data(), slices), 37) << slices;
        for (int i = 0; i < 37; ++i)
            EXPECT_EQ(output[size_t(i)], i) << slices;
    }
    Unload(data);
}

TEST(OcclusionKitQuery, BoxAndSphereTestsAgainstTheVisibleCells)
{
    LoadedRooms rooms;
    SetPortalOpen(rooms.data, rooms.gates.data(), 0, false);
    View view = WideView(15, 5, 5);
    // Keeps points where -x + 40 is not negative, that is x up to 40. The view only points at the
    // plane, so the plane has to outlive the Query call.
    const Plane keepBelowX40 = {{-1, 0, 0}, 40};
    view.extraPlanes = &keepBelowX40;
    view.extraPlaneCount = 1;
    ASSERT_EQ(Query(rooms.data, rooms.gates.data(), view, kQueryFrustum, rooms.visibility, 0, 1), kResultOk);
    struct Case
    {
        const char* what;
        Box box;
        bool visible;
    };
    // With the door closed, B sees A and itself. A box counts as visible if it touches a seen
    // cell, as the one from x 19 to 21 does, or if part of it lies outside the cells, where
    // nothing is known: y 12 is above their height of 10. The box at x 45 is equally tall but
    // gives -45 + 40 = -5 at the extra plane.
    const Case cases[] = {
        {"inside B", MakeBox(12, 1, 1, 13, 2, 2), true},
        {"inside A", MakeBox(2, 1, 1, 3, 2, 2), true},
        {"inside C, not seen from B", MakeBox(25, 1, 1, 26, 2, 2), false},
        {"across B and C", MakeBox(19, 1, 1, 21, 2, 2), true},
        {"reaching above the cells", MakeBox(25, 1, 1, 26, 12, 2), true},
        {"beyond the extra plane", MakeBox(45, 1, 1, 46, 12, 2), false},
        {"outside the frustum", MakeBox(200, 1, 1, 201, 2, 2), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBoxVisible(rooms.visibility, c.box), c.visible) << c.what;
    const float inC[3] = {25, 5, 5};
    // Radius 2 spans x 23 to 27 and stays inside the unseen C. Radius 6 spans x 19 to 31 and y -1
    // to 11, so it reaches B and leaves the cells.
    EXPECT_FALSE(IsSphereVisible(rooms.visibility, inC, 2));
    EXPECT_TRUE(IsSphereVisible(rooms.visibility, inC, 6));
}

TEST(OcclusionKitGates, PortalBitsAndTheirBounds)
{
    LoadedRooms rooms;
    EXPECT_TRUE(IsPortalOpen(rooms.data, rooms.gates.data(), 0));
    EXPECT_TRUE(SetPortalOpen(rooms.data, rooms.gates.data(), 0, false));
    EXPECT_FALSE(IsPortalOpen(rooms.data, rooms.gates.data(), 0));
    // Portal 1 does not exist, so the call reports false. Missing gate states, as below, read as
    // open doors.
    EXPECT_FALSE(SetPortalOpen(rooms.data, rooms.gates.data(), 1, true));
    EXPECT_FALSE(SetPortalOpen(nullptr, rooms.gates.data(), 0, true));
    EXPECT_TRUE(IsPortalOpen(rooms.data, nullptr, 0));
    EXPECT_EQ(GateStatesSize(rooms.data), 4u);
}

namespace
{
// A row of three cells on the ground along +x (each 10 x 10 x 10, seeing only itself), one
// object high up in each (x from 10 i + 4 to 10 i + 6, y from 8 to 9).
struct ShadowGrid
{
    std::vector<uint8_t> bytes;
    Data* data = nullptr;
    std::vector<uint8_t> visibilityMemory;
    Visibility* visibility = nullptr;

    ShadowGrid()
    {
        DataWriter writer;
        const float origin[3] = {0, 0, 0};
        writer.AddCellGrid(3, 1, 10.0f, 10.0f, origin, 0);
        for (uint32_t i = 0; i < 3; ++i)
            writer.AddObject(int32_t(i), i, MakeBox(10.0f * float(i) + 4, 8, 4, 10.0f * float(i) + 6, 9, 6));
        bytes = writer.Write();
        data = Load(bytes.data(), bytes.size());
        visibilityMemory.resize(VisibilitySize(data));
        visibility = CreateVisibility(data, visibilityMemory.data(), nullptr);
    }
    ~ShadowGrid() { Unload(data); }
};
} // namespace

TEST(OcclusionKitShadowCasters, CastersWhoseShadowsMissTheSeenCellsReceiversOrViewAreHidden)
{
    ShadowGrid grid;
    ASSERT_NE(grid.data, nullptr);
    // The camera stands in cell 0: only cell 0 is seen.
    const Plane below5 = {{0, -1, 0}, 5}; // the view keeps y <= 5
    View view = WideView(5, 5, 5);
    // Both visibilities are queried before the cases, because a shadow query starts from a
    // camera's finished answer.
    ASSERT_EQ(Query(grid.data, nullptr, view, kQueryFrustum, grid.visibility, 0, 1), kResultOk);
    View cut = view;
    cut.extraPlanes = &below5;
    cut.extraPlaneCount = 1;
    std::vector<uint8_t> cutMemory(VisibilitySize(grid.data));
    Visibility* cutVisibility = CreateVisibility(grid.data, cutMemory.data(), nullptr);
    ASSERT_EQ(Query(grid.data, nullptr, cut, kQueryFrustum, cutVisibility, 0, 1), kResultOk);
    const Box floorOfCell0 = MakeBox(0, 0, 0, 2, 1, 10);

    struct Case
    {
        const char* what;
        Box caster;
        float direction[3];
        const Box* receivers;
        int receiverCount;
        bool cutView;
        bool visible;
    };
    // A caster is kept if the volume swept along the light direction can matter. From x 12, y 8
    // the direction (-1, -1, 0) enters cell 0 at y 6 and reaches the ground at x 4. The caster at
    // x 8 meets the receiver at x 1, y 1, while the one at x 4 to 6 falls straight down past its
    // edge at x 2. The length of the direction does not matter, as (0, -2, 0) shows.
    const Case cases[] = {
        {"straight down in the seen cell", MakeBox(4, 8, 4, 6, 9, 6), {0, -1, 0}, nullptr, 0, false, true},
        {"straight down in an unseen cell", MakeBox(24, 8, 4, 26, 9, 6), {0, -2, 0}, nullptr, 0, false, false},
        {"slanted from cell 1 into the seen cell", MakeBox(12, 8, 4, 13, 9, 6), {-1, -1, 0}, nullptr, 0, false, true},
        {"slanted from cell 1 away from it", MakeBox(12, 8, 4, 13, 9, 6), {1, -1, 0}, nullptr, 0, false, false},
        {"reaching above the cells", MakeBox(24, 9, 4, 26, 11, 6), {0, -1, 0}, nullptr, 0, false, true},
        {"onto the receiver", MakeBox(8, 8, 4, 9, 9, 6), {-1, -1, 0}, &floorOfCell0, 1, false, true},
        {"beside the receiver", MakeBox(4, 8, 4, 6, 9, 6), {0, -1, 0}, &floorOfCell0, 1, false, false},
        {"above the view, shadow falling into it", MakeBox(4, 8, 4, 6, 9, 6), {0, -1, 0}, nullptr, 0, true, true},
        {"above the view, shadow rising away", MakeBox(4, 8, 4, 6, 9, 6), {0, 1, 0}, nullptr, 0, true, false},
    };
    for (const Case& c : cases)
    {
        ShadowQuery query;
        ASSERT_EQ(QueryShadowCasters(c.cutView ? cutVisibility : grid.visibility, c.direction, c.receivers,
                                     c.receiverCount, &query),
                  kResultOk)
            << c.what;
        EXPECT_EQ(IsShadowCasterVisible(&query, c.caster), c.visible) << c.what;
    }
}

TEST(OcclusionKitShadowCasters, UnansweredOrBadQueriesHideNothing)
{
    ShadowGrid grid;
    // The previous test hides this very box under a straight-down light, so keeping it here comes
    // from the missing answer.
    const Box unseen = MakeBox(24, 8, 4, 26, 9, 6);
    const float down[3] = {0, -1, 0};
    const float zero[3] = {0, 0, 0};
    ShadowQuery query;
    // The camera's visibility has not answered a query yet.
    ASSERT_EQ(QueryShadowCasters(grid.visibility, down, nullptr, 0, &query), kResultOk);
    EXPECT_TRUE(IsShadowCasterVisible(&query, unseen));
    EXPECT_EQ(QueryShadowCasters(grid.visibility, zero, nullptr, 0, &query), kResultBadArgument);
    EXPECT_TRUE(IsShadowCasterVisible(&query, unseen));
    // Two receivers are announced but no array is given.
    EXPECT_EQ(QueryShadowCasters(grid.visibility, down, nullptr, 2, &query), kResultBadArgument);
    EXPECT_EQ(QueryShadowCasters(grid.visibility, down, nullptr, 0, nullptr), kResultBadArgument);
    EXPECT_TRUE(IsShadowCasterVisible(nullptr, unseen));
}

TEST(OcclusionKitShadowCasters, StaticCastersOfARangeNeverReadPastTheObjects)
{
    ShadowGrid grid;
    ASSERT_EQ(Query(grid.data, nullptr, WideView(15, 5, 5), kQueryFrustum, grid.visibility, 0, 1), kResultOk);
    const float down[3] = {0, -1, 0};
    ShadowQuery query;
    ASSERT_EQ(QueryShadowCasters(grid.visibility, down, nullptr, 0, &query), kResultOk);
    struct Case
    {
        uint32_t start, count;
        std::vector<int32_t> kept;
    };
    // The camera is in cell 1, which sees only itself, so object 1 is the one caster to keep. The
    // results are object indices, not offsets from start: {1, 1} yields 1, not 0. In 32 bits
    // 0xFFFFFFFF + 2 wraps to 1, which must not turn into a valid range.
    const Case cases[] = {
        {0, 3, {1}}, {1, 1, {1}},
        {2, 1, {}},  {0, 0xFFFFFFFFu, {1}}, // the end is cut at the object count, without wrapping
        {3, 1, {}},  {0xFFFFFFFFu, 2, {}},
    };
    for (const Case& c : cases)
    {
        int32_t out[3] = {-1, -1, -1};
        const int kept = CullStaticShadowCasters(grid.data, &query, c.start, c.count, out);
        EXPECT_EQ(std::vector<int32_t>(out, out + kept), c.kept) << c.start << " + " << c.count;
    }
}
