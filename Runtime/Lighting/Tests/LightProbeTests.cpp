// Light probes: the walk through a hand-made tetrahedralisation and its known weights, outer
// cells, the blend of coefficients, data that must be refused, the probe-set lookups and the
// stored form.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Lighting/Tests/LightingTestSupport.h"

using namespace LightingTests;

namespace
{
// Probes 0..2 on the axes, 3 at the origin, 4 at (1, 1, 1).
const Vector3f kProbePositions[5] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0),
                                     Vector3f(1, 1, 1)};

// Entry i of the neighbour list is the cell across the face opposite corner i, and -1 means there
// is none. The callers pass exactly four; the copy loop has no bound of its own, so a longer list
// would write past the array and a shorter one would leave entries unset. The rows come in as a
// reference to a 3×4 array, so a table of another shape does not compile.
Tetrahedron MakeProbeCell(int32_t a, int32_t b, int32_t c, int32_t d, std::initializer_list<int32_t> neighbors,
                          const float (&rows)[3][4])
{
    Tetrahedron cell;
    cell.indices[0] = a;
    cell.indices[1] = b;
    cell.indices[2] = c;
    cell.indices[3] = d;
    int i = 0;
    for (int32_t neighbor : neighbors)
        cell.neighbors[i++] = neighbor;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            cell.matrix.e[row][column] = rows[row][column];
    return cell;
}

// Cell 0: probes 0, 1, 2 and 3 (the corner tetrahedron: its weights are x, y, z). Cell 1: probes
// 0, 1, 2 and 4, across the face 0-1-2.
LightProbeData TwoInnerCells()
{
    LightProbeData data;
    // Every probe is stored, so index 4 is the last valid one and the refusal test can expect
    // "there are 5 probes" in its message.
    data.m_Positions.assign(kProbePositions, kProbePositions + 5);
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // Multiplied by the position minus the last corner (1, 1, 1), these rows give the first three
    // weights; the fourth is 1 minus their sum. For (0.5, 0.5, 0.5) the offset is -0.5 on each
    // axis, so row 0 gives -0.25 + 0.25 + 0.25 = 0.25, and the fourth weight is 1 - 0.75 = 0.25.
    const float aboveFace[3][4] = {{0.5f, -0.5f, -0.5f, 0}, {-0.5f, 0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0.5f, 0}};
    // The two cells link to each other through entry 3, because the face they share lies opposite
    // corner 3 in both.
    data.m_Tetrahedralization.m_Tetrahedra.push_back(MakeProbeCell(0, 1, 2, 3, {-1, -1, -1, 1}, identity));
    data.m_Tetrahedralization.m_Tetrahedra.push_back(MakeProbeCell(0, 1, 2, 4, {-1, -1, -1, 0}, aboveFace));
    return data;
}

// Cell 0 as above; cell 1 the outer cell over its face 0-1-2 (wound 0, 2, 1 so that the face
// normal points out), every hull ray along (1, 1, 1)/√3. With parallel rays the triangle moves
// out unchanged and the plane equation in t is linear: √3·t + (1 - x - y - z) = 0.
LightProbeData CornerCellWithOuterCell()
{
    LightProbeData data;
    data.m_Positions.assign(kProbePositions, kProbePositions + 4);
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const float root3 = std::sqrt(3.0f);
    // Row 2 yields 1 - x - y - z from the position, the last column of row 1 is the factor √3 of
    // t, and row 0 is zero, so no higher power of t comes in. At (1, 1, 1) this reads √3·t - 2 =
    // 0, hence t = 2/√3.
    const float linear[3][4] = {{0, 0, 0, 0}, {0, 0, 0, root3}, {-1, -1, -1, 1}};
    data.m_Tetrahedralization.m_Tetrahedra.push_back(MakeProbeCell(0, 1, 2, 3, {-1, -1, -1, 1}, identity));
    // The negative fourth index marks an outer cell, which has three probes only. Its entry 3
    // leads back to the inner cell under the face.
    data.m_Tetrahedralization.m_Tetrahedra.push_back(MakeProbeCell(0, 2, 1, -2, {-1, -1, -1, 0}, linear));
    const Vector3f ray(1 / root3, 1 / root3, 1 / root3);
    // Rays are looked up by probe index, so there are four of them although probe 3 is no corner
    // of the outer cell.
    data.m_Tetrahedralization.m_HullRays.assign(4, ray);
    return data;
}

// Probe k has red constant k + 1, green linear-y 10·(k + 1), blue zero.
void FillProbeCoefficients(LightProbes& probes, int count)
{
    dynamic_array<SphericalHarmonicsL2> coefficients(count, kMemTempAlloc);
    for (int k = 0; k < count; ++k)
    {
        // Only two values are written below. The tests count on the others being zero, as where
        // coefficient (2, 0) of a blend must be exactly 0.
        coefficients[k].SetZero();
        coefficients[k].GetCoefficient(0, 0) = static_cast<float>(k + 1);
        // Green is ten times red for each probe, so a blend that mixes up channels or coefficient
        // indices shows: probe 2 holds 3 in red and 30 in green.
        coefficients[k].GetCoefficient(1, 1) = 10.0f * static_cast<float>(k + 1);
    }
    probes.SetBakedCoefficients(coefficients.data(), coefficients.size());
}

// Uses EXPECT rather than ASSERT so that one failing run reports all four weights, each with the
// case's name, as the callers loop over tables.
void ExpectProbeWeights(const Vector4f& expected, const Vector4f& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
    EXPECT_NEAR(expected.w, actual.w, 1e-5f) << what;
}
} // namespace

// Each case names a function that builds its data, so no case sees another's. The cell index goes
// in as the place to start the walk and comes out as the cell found.
TEST(LightProbeWalk, FindsTheCellAndItsKnownWeights)
{
    struct Case
    {
        const char* what;
        LightProbeData (*data)();
        Vector3f position;
        int startCell;
        int expectedCell;
        Vector4f expectedWeights;
    };
    // In the second case cell 0 gives weights 0.5, 0.5, 0.5 and -0.5; the negative fourth leads
    // through neighbour 3 to cell 1. On the shared face the fourth weight is 0, which counts as
    // inside, so the walk stays in whichever cell it began. For the outer cell, the face moved by
    // t = 2/√3 has its corners at 1/√3·t = 2/3 beyond the probes, and (1, 1, 1) is its centroid:
    // (5/3 + 2/3 + 2/3) / 3 = 1.
    const Case cases[] = {
        {"inside the corner cell", &TwoInnerCells, Vector3f(0.1f, 0.2f, 0.3f), 0, 0, Vector4f(0.1f, 0.2f, 0.3f, 0.4f)},
        {"walked across the shared face", &TwoInnerCells, Vector3f(0.5f, 0.5f, 0.5f), 0, 1,
         Vector4f(0.25f, 0.25f, 0.25f, 0.25f)},
        {"on the shared face, from cell 0", &TwoInnerCells, Vector3f(0.25f, 0.25f, 0.5f), 0, 0,
         Vector4f(0.25f, 0.25f, 0.5f, 0)},
        {"on the shared face, from cell 1", &TwoInnerCells, Vector3f(0.25f, 0.25f, 0.5f), 1, 1,
         Vector4f(0.25f, 0.25f, 0.5f, 0)},
        {"a start cell out of range starts at 0", &TwoInnerCells, Vector3f(0.1f, 0.2f, 0.3f), 7, 0,
         Vector4f(0.1f, 0.2f, 0.3f, 0.4f)},
        {"outside the hull: the outer cell's triangle weights", &CornerCellWithOuterCell, Vector3f(1, 1, 1), 0, 1,
         Vector4f(1.0f / 3, 1.0f / 3, 1.0f / 3, 0)},
        {"inside the hull from the outer cell: back to the inner cell", &CornerCellWithOuterCell,
         Vector3f(0.1f, 0.1f, 0.1f), 1, 0, Vector4f(0.1f, 0.1f, 0.1f, 0.7f)},
    };
    for (const Case& c : cases)
    {
        const LightProbeData data = c.data();
        int cell = c.startCell;
        Vector4f weights;
        float t = -100;
        data.FindTetrahedron(c.position, cell, weights, t);
        EXPECT_EQ(c.expectedCell, cell) << c.what;
        ExpectProbeWeights(c.expectedWeights, weights, c.what);
    }
}

// An outer cell only has triangle weights for positions beyond its face. For a position on the
// inner side it answers with a fixed set whose one negative entry is the fourth, so that the
// walk's usual rule, to leave across the most negative corner, takes it to neighbour 3, the inner
// cell.
TEST(LightProbeWalk, OuterCellsGiveTheInnerSideAndTheParameterT)
{
    const LightProbeData data = CornerCellWithOuterCell();
    const Tetrahedron& outer = data.m_Tetrahedralization.m_Tetrahedra[1];
    Vector4f weights;
    float t = 0;
    // Here 1 - x - y - z = 0.7, so t would have to be negative: the position lies behind the face.
    data.GetOuterCellWeights(outer, Vector3f(0.1f, 0.1f, 0.1f), weights, t);
    ExpectProbeWeights(Vector4f(0, 0, 0, -1), weights, "inner side");

    data.GetOuterCellWeights(outer, Vector3f(1, 1, 1), weights, t);
    EXPECT_NEAR(2.0f / std::sqrt(3.0f), t, 1e-5f) << "the triangle moved 2/√3 along the rays";
    EXPECT_NEAR(1.0f, weights.x + weights.y + weights.z, 1e-5f);
    // The fourth weight is compared exactly because an outer cell has no fourth probe to blend.
    EXPECT_EQ(0.0f, weights.w);
}

// In cell 1 the offset from (1, 1, 1) is (-2, -2, -0.5), so row 0 gives -1 + 1 + 0.25 = 0.25, row
// 2 gives 1 + 1 - 0.25 = 1.75, and the fourth weight is 1 - 2.25 = -1.25. The weights must belong
// to the cell that is returned, even when the position is not inside it.
TEST(LightProbeWalk, TiesGoToTheHigherCornerAndTheWalkStopsAtTheLastCellItEvaluated)
{
    // From cell 0, (-1, -1, 0.5) has weights (-1, -1, 0.5, 2.5): corners 0 and 1 tie. Corner 0
    // leads nowhere, corner 1 to cell 1; in cell 1 the position is outside again, and with two
    // cells the step limit ends the walk there.
    LightProbeData data = TwoInnerCells();
    // The link to cell 1 moves from corner 3 to corner 1. It no longer fits the geometry, but it
    // makes the choice between the tied corners visible in the result.
    data.m_Tetrahedralization.m_Tetrahedra[0].neighbors[1] = 1;
    data.m_Tetrahedralization.m_Tetrahedra[0].neighbors[3] = -1;
    int cell = 0;
    Vector4f weights;
    float t = 0;
    data.FindTetrahedron(Vector3f(-1, -1, 0.5f), cell, weights, t);
    // Corner 0 has neighbour -1, so cell 1 can only be reached through corner 1. Cell 1's own
    // negative corner leads back to cell 0, so one more step would have returned 0.
    EXPECT_EQ(1, cell);
    ExpectProbeWeights(Vector4f(0.25f, 0.25f, 1.75f, -1.25f), weights, "cell 1's weights, negative one kept");
}

// The arguments are the coefficients of x³ + a2·x² + a1·x + a0, highest power first, with the
// leading 1 left out.
TEST(LightProbeWalk, SolveCubicGivesTheRealRoot)
{
    const struct
    {
        // The first cubic is (x - 1)(x - 2)(x - 3), where the largest of three real roots is
        // wanted. The fourth, x²(x - 1), has a double root at 0 and must still give 1, and the
        // last, (x + 1)³, has a triple root.
        double a2, a1, a0, root;
    } cases[] = {{-6, 11, -6, 3}, {0, 0, -1, 1}, {0, 0, 8, -2}, {-1, 0, 0, 1}, {3, 3, 1, -1}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.root, SolveCubic(c.a2, c.a1, c.a0), 1e-9) << c.a2 << " " << c.a1 << " " << c.a0;
}

TEST(LightProbeBlend, InterpolatesTheCornersCoefficients)
{
    ScopedObject<LightProbes> probes;
    probes->SetData(TwoInnerCells());
    FillProbeCoefficients(*probes, 5);

    // A start of -1 is no cell at all; the walk must cope with it and still end in cell 0.
    int cell = -1;
    Vector4f weights;
    float t = 0;
    SphericalHarmonicsL2 result;
    probes->GetInterpolatedLightProbe(Vector3f(0.1f, 0.2f, 0.3f), 1.0f, cell, weights, t, result);
    EXPECT_EQ(0, cell);
    // 0.1·1 + 0.2·2 + 0.3·3 + 0.4·4 (probe 3 is the fourth corner).
    EXPECT_NEAR(3.0f, result.GetCoefficient(0, 0), 1e-5f);
    // Ten times the red sum, 1 + 4 + 9 + 16 = 30, with a tolerance ten times as wide.
    EXPECT_NEAR(30.0f, result.GetCoefficient(1, 1), 1e-4f);
    EXPECT_EQ(0.0f, result.GetCoefficient(2, 0));

    // The outer cell blends its three probes.
    ScopedObject<LightProbes> hull;
    hull->SetData(CornerCellWithOuterCell());
    FillProbeCoefficients(*hull, 4);
    cell = 0;
    hull->GetInterpolatedLightProbe(Vector3f(1, 1, 1), 1.0f, cell, weights, t, result);
    EXPECT_EQ(1, cell);
    // The outer cell's corners are probes 0, 2 and 1, with red 1, 3 and 2 and a third of the
    // weight each, which makes 2.
    EXPECT_NEAR((1.0f + 3.0f + 2.0f) / 3.0f, result.GetCoefficient(0, 0), 1e-5f);
}

TEST(LightProbeBlend, MissingCoefficientsAndRealtimeRecords)
{
    ScopedObject<LightProbes> probes;
    probes->SetData(TwoInnerCells());
    FillProbeCoefficients(*probes, 3); // probes 3 and 4 have none: they add zero

    int cell = 0;
    Vector4f weights;
    float t = 0;
    SphericalHarmonicsL2 result;
    probes->GetInterpolatedLightProbe(Vector3f(0.1f, 0.2f, 0.3f), 1.0f, cell, weights, t, result);
    // The fourth corner, probe 3, has weight 0.4 and adds nothing. The other weights are not
    // scaled up to make up for it, so the sum is 1.4 and not 1.4 / 0.6.
    EXPECT_NEAR(0.1f + 0.4f + 0.9f, result.GetCoefficient(0, 0), 1e-5f);

    // Realtime records: 12 floats a probe (per channel constant, x, y, z), only when their count
    // is the probe count.
    std::vector<float> realtime(5 * 12, 0.0f);
    for (int probe = 0; probe < 5; ++probe)
    {
        realtime[probe * 12 + 0] = 1.0f; // red constant
        realtime[probe * 12 + 1] = 2.0f; // red x: coefficient 3
    }
    probes->SetRealtimeCoefficients(realtime.data(), 4);
    // Probe 4 has no baked coefficients, so only realtime records could make this value differ
    // from zero.
    probes->GetProbeCoefficients(4, 0.5f, result);
    EXPECT_EQ(0.0f, result.GetCoefficient(0, 0)) << "a record array of the wrong count is ignored";

    probes->SetRealtimeCoefficients(realtime.data(), 5);
    probes->GetProbeCoefficients(1, 0.5f, result);
    // The realtime part is scaled by the 0.5 passed in and added to the baked part: red is 2 +
    // 0.5·1, red x is 0 + 0.5·2 = 1, and green keeps its baked 20 since its realtime record is
    // zero.
    EXPECT_NEAR(2.0f + 0.5f, result.GetCoefficient(0, 0), 1e-6f);
    EXPECT_NEAR(1.0f, result.GetCoefficient(0, 3), 1e-6f);
    EXPECT_NEAR(20.0f, result.GetCoefficient(1, 1), 1e-6f);
    probes->GetProbeCoefficients(9, 0.5f, result);
    EXPECT_EQ(0.0f, result.GetCoefficient(0, 0)) << "past every array";

    probes->SetRealtimeCoefficients(nullptr, 0);
    probes->GetProbeCoefficients(1, 0.5f, result);
    EXPECT_EQ(2.0f, result.GetCoefficient(0, 0)) << "detached";
}

// With either cells or positions gone there is nothing to walk, and the lookup must overwrite its
// outputs rather than leave them as the caller set them.
TEST(LightProbeBlend, EmptyDataYieldsZeroAndCellMinusOne)
{
    const struct
    {
        const char* what;
        bool cells;
        bool positions;
    } cases[] = {{"nothing", false, false}, {"positions only", false, true}, {"cells only", true, false}};
    for (const auto& c : cases)
    {
        LightProbeData data = TwoInnerCells();
        if (!c.cells)
            data.m_Tetrahedralization.m_Tetrahedra.clear();
        if (!c.positions)
            data.m_Positions.clear();
        ScopedObject<LightProbes> probes;
        LogCapture log; // cells without positions are refused with a message
        probes->SetData(data);
        // Coefficients are present in all three cases, so a zero result comes from the absent
        // cells and not from absent coefficients.
        FillProbeCoefficients(*probes, 5);
        // The cell and the weights start at plausible wrong values; left untouched, they would
        // fail the checks below.
        int cell = 1;
        Vector4f weights(1, 1, 1, 1);
        float t = 0;
        SphericalHarmonicsL2 result;
        probes->GetInterpolatedLightProbe(Vector3f(0.1f, 0.1f, 0.1f), 1.0f, cell, weights, t, result);
        EXPECT_EQ(-1, cell) << c.what;
        EXPECT_EQ(Vector4f(0, 0, 0, 0), weights) << c.what;
        EXPECT_EQ(0.0f, result.GetCoefficient(0, 0)) << c.what;
    }
}

TEST(LightProbeData, UnusableDataIsRefusedWithAMessage)
{
    // Each case takes valid data and breaks one thing in it. The lambdas capture nothing, which
    // lets them convert to the plain function pointers held here.
    struct Case
    {
        const char* what;
        LightProbeData (*base)();
        void (*spoil)(LightProbeData&);
        const char* message;
    };
    // The messages count corners within the cell but name probes by index. In the last case one
    // hull ray is left, for probe 0; the outer cell's corners are 0, 2, 1, so the first without a
    // ray is corner 1, probe 2.
    const Case cases[] = {
        {"corner past the probes", &TwoInnerCells,
         [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[1].indices[3] = 9; },
         "cell 1: corner 3 is probe 9, but there are 5 probes"},
        {"negative inner corner", &TwoInnerCells,
         [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[0].indices[0] = -4; },
         "cell 0: corner 0 is probe -4"},
        {"neighbour past the cells", &TwoInnerCells,
         [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[0].neighbors[2] = 7; },
         "cell 0: neighbour 2 is cell 7, but there are 2 cells"},
        {"degenerate matrix", &TwoInnerCells,
         [](LightProbeData& d) { d.m_Tetrahedralization.m_Tetrahedra[1].matrix.e[2][1] = INFINITY; },
         "cell 1: its matrix is not finite"},
        {"outer cell without hull rays", &CornerCellWithOuterCell,
         [](LightProbeData& d) { d.m_Tetrahedralization.m_HullRays.resize_uninitialized(1); },
         "cell 1: outer cell corner 1 is probe 2, which has no hull ray"},
    };
    for (const Case& c : cases)
    {
        LightProbeData data = c.base();
        c.spoil(data);
        ScopedObject<LightProbes> probes;
        // The name must be set before the data, because the message SetData logs contains it.
        probes->SetName("Cave");
        LogCapture log;
        probes->SetData(data);
        EXPECT_TRUE(log.Contains("Light probes 'Cave' are unusable and were dropped")) << c.what << ": " << log.Text();
        EXPECT_TRUE(log.Contains(c.message)) << c.what << ": " << log.Text();
        // One bad cell costs the whole set, not just that cell, and a later lookup then behaves as
        // it does for empty data.
        EXPECT_EQ(0, probes->GetCellCount()) << c.what;

        int cell = 0;
        Vector4f weights;
        float t = 0;
        SphericalHarmonicsL2 result;
        probes->GetInterpolatedLightProbe(Vector3f(0.1f, 0.1f, 0.1f), 1.0f, cell, weights, t, result);
        EXPECT_EQ(-1, cell) << c.what;
    }
    // Both bases pass when unspoilt, so each refusal above is due to its one edit.
    EXPECT_EQ("", TwoInnerCells().Validate());
    EXPECT_EQ("", CornerCellWithOuterCell().Validate());
}

TEST(LightProbeData, ProbeSetLookups)
{
    ScopedObject<LightProbes> probes;
    LightProbeData data = TwoInnerCells();
    // The hashes are not in sorted order, and two share their first half, so a lookup that
    // compared only that half would confuse the second set with the third.
    const Hash128 first(5, 0), second(1, 7), third(1, 2), absent(9, 9);
    data.m_ProbeSets.push_back(ProbeSetIndex{first, 0, 2});
    data.m_ProbeSets.push_back(ProbeSetIndex{second, 2, 1});
    data.m_ProbeSets.push_back(ProbeSetIndex{third, 3, 2});
    // The map goes from a hash to an index into m_ProbeSets. Index 1 is the set with offset 2 and
    // size 1, which is the pair expected below.
    data.m_NonTetrahedralizedProbeSetIndexMap[second] = 1;
    data.m_NonTetrahedralizedProbeSetIndexMap[absent] = 8; // an index past the sets
    probes->SetData(data);

    EXPECT_EQ(std::make_pair(2, 1), probes->FindNonTetrahedralizedProbeSet(second));
    // The first set exists but is not in the map, and the absent hash maps to index 8 of three
    // sets; both give the same "not found" pair.
    EXPECT_EQ(std::make_pair(-1, 0), probes->FindNonTetrahedralizedProbeSet(first));
    EXPECT_EQ(std::make_pair(-1, 0), probes->FindNonTetrahedralizedProbeSet(absent));

    EXPECT_EQ(-1, probes->GetProbeSetOffset(first)) << "the lookup is empty until rebuilt";
    // Setting data does not fill the hash-to-offset lookup, so whoever needs GetProbeSetOffset has
    // to call this afterwards.
    probes->RebuildProbeSetLookup();
    EXPECT_EQ(0, probes->GetProbeSetOffset(first));
    EXPECT_EQ(2, probes->GetProbeSetOffset(second));
    EXPECT_EQ(3, probes->GetProbeSetOffset(third));
    EXPECT_EQ(-1, probes->GetProbeSetOffset(absent));
}

// The outer cell is used because it has what an inner one lacks: a negative corner index, hull
// rays and a matrix with a filled last column.
TEST(LightProbeData, TheAssetComesBackThroughEveryTransferKind)
{
    for (TransferRoute route : {kStreamedNative, kStreamedSwapped, kThroughTypeTree})
    {
        ScopedObject<LightProbes> source;
        LightProbeData data = CornerCellWithOuterCell();
        data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(3, 4), 1, 2});
        data.m_NonTetrahedralizedProbeSetIndexMap[Hash128(3, 4)] = 0;
        source->SetData(data);
        source->SetName("Cave");
        FillProbeCoefficients(*source, 4);

        ScopedObject<LightProbes> copy;
        CopyThrough(route, *source, *copy);
        EXPECT_STREQ("Cave", copy->GetName()) << route;
        // The counts are asserted, not just expected, before anything is indexed; a failure ends
        // the test, including the routes still to come.
        ASSERT_EQ(4, copy->GetProbeCount()) << route;
        EXPECT_EQ(Vector3f(0, 0, 1), copy->GetData().m_Positions[2]) << route;
        ASSERT_EQ(2, copy->GetCellCount()) << route;
        const Tetrahedron& outer = copy->GetData().m_Tetrahedralization.m_Tetrahedra[1];
        EXPECT_EQ(-2, outer.indices[3]) << route;
        EXPECT_EQ(0, outer.neighbors[3]) << route;
        EXPECT_EQ(-1.0f, outer.matrix.e[2][1]) << route;
        EXPECT_EQ(4u, copy->GetData().m_Tetrahedralization.m_HullRays.size()) << route;
        ASSERT_EQ(1u, copy->GetData().m_ProbeSets.size()) << route;
        EXPECT_EQ(Hash128(3, 4), copy->GetData().m_ProbeSets[0].m_Hash) << route;
        // This answer needs two stored parts to agree: the map entry, which gives index 0, and the
        // set at that index, which gives offset 1 and size 2.
        EXPECT_EQ(std::make_pair(1, 2), copy->FindNonTetrahedralizedProbeSet(Hash128(3, 4))) << route;
        ASSERT_EQ(4u, copy->GetBakedCoefficients().size()) << route;
        EXPECT_EQ(30.0f, copy->GetBakedCoefficients()[2].GetCoefficient(1, 1)) << route;
    }
}

// Names are collected from every depth of the tree and searched without regard to order. The
// array-like names are separate fields, and one-digit sh indices are padded with a space, so "sh[
// 9]" has to match to the character.
TEST(LightProbeData, TheTypeTreeNamesTheStoredFields)
{
    ScopedObject<LightProbes> probes;
    probes->SetData(TwoInnerCells());
    FillProbeCoefficients(*probes, 1);
    const TypeTree tree = BuildObjectTypeTree(*probes);
    std::vector<std::string> names;
    for (const TypeNode& node : tree.m_Nodes)
        names.emplace_back(tree.GetString(node.m_NameStrOffset));
    for (const char* expected : {"m_Data", "m_Tetrahedralization", "m_Tetrahedra", "indices[3]", "neighbors[0]", "e12",
                                 "m_HullRays", "m_ProbeSets", "m_Positions", "m_NonTetrahedralizedProbeSetIndexMap",
                                 "m_BakedCoefficients", "sh[ 9]", "sh[26]"})
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), expected)) << expected;
}
