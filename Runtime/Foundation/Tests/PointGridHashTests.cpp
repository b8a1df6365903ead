/*
 * Pins down the keys that PointGridHash builds from a point, a normal and a cell size, then the
 * map that stores records under those keys. The first tests fix the cell quantisation, the hash
 * and the facing code separately, with kPlusX as the neutral normal. The map tests go through
 * Insert and Lookup, which must be given the same cell size to meet, and finally through InsertKey
 * and LookupKey with hand-picked keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Foundation/Hash/PointGridHash.h"

namespace
{
// Facing code 0, so a key made with this normal is the bare cell hash.
const Vector3f kPlusX(1.0f, 0.0f, 0.0f);
}

TEST(PointGridHash, KeyIsTheSeededHashOfTheCellCoordinates)
{
    // Cell coordinates floor(x / c), floor(y / 4c), floor(z / c), hashed with the fixed seed;
    // reference values from the published MurmurHash64A.
    struct Case
    {
        Vector3f point;
        float cell;
        uint64_t key;
    };
    // The third row traced: 1.5 / 0.5 = 3, 1.9 / 2 = 0.95 floors to 0, and -1.9 / 0.5 = -3.8
    // floors to -4. Truncation would give -3 there.
    const Case cases[] = {
        {Vector3f(0.5f, 0.5f, 0.5f), 1.0f, 0x463564B6713E957Bull},   // (0, 0, 0)
        {Vector3f(-0.5f, -0.1f, 2.5f), 1.0f, 0x374B36DAF083437Cull}, // (-1, -1, 2)
        {Vector3f(1.5f, 1.9f, -1.9f), 0.5f, 0xA9312F426D4EC8DCull},  // (3, 0, -4)
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, PointGridHash(c.point, kPlusX, c.cell)) << c.point.x << ", " << c.point.y << ", " << c.point.z;
}

TEST(PointGridHash, CellsAreFourTimesAsTallAlongY)
{
    const float cell = 2.0f;
    EXPECT_NE(PointGridHash(Vector3f(0.5f * cell, 0, 0), kPlusX, cell),
              PointGridHash(Vector3f(1.5f * cell, 0, 0), kPlusX, cell));
    EXPECT_NE(PointGridHash(Vector3f(0, 0, 0.5f * cell), kPlusX, cell),
              PointGridHash(Vector3f(0, 0, 1.5f * cell), kPlusX, cell));
    // Cells are 8 units tall here: y = 7.8 stays in cell 0, while y = 8.2 below falls in cell 1.
    EXPECT_EQ(PointGridHash(Vector3f(0, 0, 0), kPlusX, cell), PointGridHash(Vector3f(0, 3.9f * cell, 0), kPlusX, cell));
    EXPECT_NE(PointGridHash(Vector3f(0, 0, 0), kPlusX, cell), PointGridHash(Vector3f(0, 4.1f * cell, 0), kPlusX, cell));
}

TEST(PointGridHash, DominantNormalAxisIsXoredIntoTheLowBits)
{
    struct Case
    {
        Vector3f normal;
        uint64_t code;
    };
    // The axis with the largest magnitude picks the pair 0/1, 2/3 or 4/5, and its sign picks
    // within the pair. For (0.1, -0.7, 0.7), y ties with z and wins, and being negative gives 3.
    const Case cases[] = {
        {Vector3f(1, 0, 0), 0},
        {Vector3f(-1, 0, 0), 1},
        {Vector3f(0, 1, 0), 2},
        {Vector3f(0, -1, 0), 3},
        {Vector3f(0, 0, 1), 4},
        {Vector3f(0, 0, -1), 5},
        {Vector3f(0.7f, 0.7f, 0.7f), 0}, // ties go to x, then y
        {Vector3f(0.1f, -0.7f, 0.7f), 3},
        {Vector3f(0, 0, 0), 1}, // zero counts as negative
        {Vector3f(-0.0f, 0.2f, -0.9f), 5},
    };
    const Vector3f point(3.25f, -7.5f, 11.0f);
    // XOR with this key cancels the cell hash and leaves the code alone.
    const uint64_t base = PointGridHash(point, kPlusX, 0.5f);
    for (const Case& c : cases)
        EXPECT_EQ(c.code, PointGridHash(point, c.normal, 0.5f) ^ base)
            << c.normal.x << ", " << c.normal.y << ", " << c.normal.z;
}

TEST(PointGridHash, UnrepresentableCoordinatesQuantiseToTheLowestCell)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const uint64_t lowest = 0x6C8B679978E7BE01ull; // cell (INT32_MIN, INT32_MIN, INT32_MIN)
    EXPECT_EQ(lowest, PointGridHash(Vector3f(nan, nan, nan), kPlusX, 1.0f));
    // Positive overflow goes to INT32_MIN as well; nothing saturates at INT32_MAX.
    EXPECT_EQ(lowest, PointGridHash(Vector3f(inf, -inf, 1e30f), kPlusX, 1.0f));
    // 1 / 0 is infinity, so a zero cell size puts this point in the same lowest cell.
    EXPECT_EQ(lowest, PointGridHash(Vector3f(1.0f, 1.0f, 1.0f), kPlusX, 0.0f));
}

TEST(PointGridHashMap, InsertStoresOneRecordPerKeyAndOverwrites)
{
    PointGridHashMap map;
    int first = 0, second = 0;
    const Vector3f point(1.2f, 0.3f, -4.0f);
    // Insert returns true for a new key and for an overwritten one alike, so only the count tells
    // them apart.
    EXPECT_TRUE(map.Insert(point, kPlusX, Vector4f(1, 2, 3, 4), &first, 7, 1.0f));
    EXPECT_TRUE(map.Insert(Vector3f(1.4f, 0.1f, -3.9f), kPlusX, Vector4f(5, 6, 7, 8), &second, 9, 1.0f)); // same cell
    EXPECT_EQ(1u, map.GetCount());

    Vector4f value;
    void* pointer = nullptr;
    int32_t integer = 0;
    ASSERT_TRUE(map.Lookup(point, kPlusX, value, pointer, integer, 1.0f));
    EXPECT_EQ(Vector4f(5, 6, 7, 8), value);
    EXPECT_EQ(&second, pointer);
    EXPECT_EQ(9, integer);

    // Another facing, another cell size: other keys, absent.
    EXPECT_FALSE(map.Lookup(point, Vector3f(-1, 0, 0), value, pointer, integer, 1.0f));
    EXPECT_FALSE(map.Lookup(point, kPlusX, value, pointer, integer, 0.25f));
}

TEST(PointGridHashMap, HoldsManyRecordsAndClearEmptiesIt)
{
    PointGridHashMap map;
    for (int i = 0; i < 1000; ++i)
        map.Insert(Vector3f(float(i), 0, 0), kPlusX, Vector4f(float(i), 0, 0, 0), nullptr, i, 1.0f);
    EXPECT_EQ(1000u, map.GetCount());
    for (int i = 0; i < 1000; i += 37)
    {
        Vector4f value;
        void* pointer;
        int32_t integer;
        // Half a cell further along x still floors to i, so the record is found from another point
        // of its cell.
        ASSERT_TRUE(map.Lookup(Vector3f(i + 0.5f, 0, 0), kPlusX, value, pointer, integer, 1.0f));
        EXPECT_EQ(i, integer);
    }

    map.Clear();
    EXPECT_EQ(0u, map.GetCount());
    Vector4f value;
    void* pointer;
    int32_t integer;
    EXPECT_FALSE(map.Lookup(Vector3f(5, 0, 0), kPlusX, value, pointer, integer, 1.0f));
    map.Insert(Vector3f(5, 0, 0), kPlusX, Vector4f(), nullptr, 1, 1.0f);
    EXPECT_EQ(1u, map.GetCount());
}

TEST(PointGridHashMap, KeysEqualToTheTablesReservedValuesStillWork)
{
    PointGridHashMap map;
    const uint64_t keys[] = {~0ull, ~0ull - 1, 0, 42};
    for (uint64_t key : keys)
    {
        PointGridRecord record;
        // The low bytes 255, 254, 0 and 42 differ, so a record returned for the wrong key would
        // show.
        record.integer = static_cast<int32_t>(key & 0xFF);
        map.InsertKey(key, record);
    }
    EXPECT_EQ(4u, map.GetCount());
    for (uint64_t key : keys)
    {
        const PointGridRecord* record = map.LookupKey(key);
        ASSERT_NE(nullptr, record) << key;
        EXPECT_EQ(static_cast<int32_t>(key & 0xFF), record->integer);
    }
    map.Clear();
    EXPECT_EQ(nullptr, map.LookupKey(~0ull));
    EXPECT_EQ(0u, map.GetCount());
}
