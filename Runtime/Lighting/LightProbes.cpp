/*
 * Finds the light that baked probes give at a point, and loads and stores the data for it. The
 * probes form a mesh of tetrahedra with open outer cells around its hull; FindTetrahedron walks
 * from cell to cell towards the one where no weight is negative, and BlendCellProbes sums the
 * corner probes' coefficients with those weights. The walk indexes the probe positions and hull
 * rays unchecked, so loading and SetData both run Validate first and drop the cells on a fault.
 * Realtime coefficients are borrowed from the caller and added on top of the baked ones.
 */
#include "Runtime/Lighting/LightProbes.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Intersection.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

// The 27 coefficients as "sh[ 0]" .. "sh[26]" (one-digit indices padded with a space).
template<> struct SerializeTraits<SphericalHarmonicsL2> : SerializeTraitsForPlainValue<SphericalHarmonicsL2>
{
    static const char* GetTypeString(const void* = nullptr) { return "SphericalHarmonicsL2"; }
    template<class TransferFunction> static void Transfer(SphericalHarmonicsL2& data, TransferFunction& transfer)
    {
        static const char* const kNames[SphericalHarmonicsL2::kFloatCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            transfer.Transfer(data.sh[i], kNames[i]);
    }
};

template<class TransferFunction> void LightProbeCellMatrix::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[3][4] = {
        {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(e[row][column], kNames[row][column]);
}
INSTANTIATE_TEMPLATE_TRANSFER(LightProbeCellMatrix)

template<class TransferFunction> void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndices[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighbors[i]);
    transfer.Transfer(matrix, "matrix");
}
INSTANTIATE_TEMPLATE_TRANSFER(Tetrahedron)

template<class TransferFunction> void ProbeSetTetrahedralization::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
    transfer.Transfer(m_HullRays, "m_HullRays");
}
INSTANTIATE_TEMPLATE_TRANSFER(ProbeSetTetrahedralization)

template<class TransferFunction> void ProbeSetIndex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Hash, "m_Hash");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Size, "m_Size");
}
INSTANTIATE_TEMPLATE_TRANSFER(ProbeSetIndex)

template<class TransferFunction> void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
    transfer.Transfer(m_ProbeSets, "m_ProbeSets");
    transfer.Transfer(m_Positions, "m_Positions");
    transfer.Transfer(m_NonTetrahedralizedProbeSetIndexMap, "m_NonTetrahedralizedProbeSetIndexMap");
}
INSTANTIATE_TEMPLATE_TRANSFER(LightProbeData)

// --- Evaluation ---

double SolveCubic(double a2, double a1, double a0)
{
    const double a = a2 / 3.0;
    const double p = a1 / 3.0 - a * a;
    const double q = a * a * a - a * a1 / 2.0 + a0 / 2.0;
    const double d = q * q + p * p * p;
    if (d >= 0.0)
    {
        const double u = std::sqrt(d) - q;
        const double g = u > 0.0 ? std::cbrt(u) : -std::cbrt(-u);
        // g = 0 only when p = 0 as well (√D = q): the reduced cubic is then s³ + 2q = 0.
        if (g == 0.0)
            return std::cbrt(-2.0 * q) - a;
        return g - p / g - a;
    }
    const double r = std::sqrt(-p * p * p);
    // Three real roots: a third of the angle lies within 0 to 60 degrees, which picks the largest.
    // For the roots 1, 2 and 3 (coefficients -6, 11, -6) theta is 90 degrees and the result is
    // cos(30°) * 1.1547 + 2 = 3. The clamp keeps rounding from handing acos a value outside its
    // domain.
    const double theta = std::acos(std::clamp(-q / r, -1.0, 1.0));
    const double m = std::cbrt(r);
    return std::cos(theta / 3.0) * (m - p / m) - a;
}

// An outer cell is bounded by a hull triangle and a ray from each of its corners. The method finds
// the t at which the triangle, its corners moved to p + t * r, passes through the position, and
// weights the three probes by the barycentric coordinates there.
void LightProbeData::GetOuterCellWeights(const Tetrahedron& cell, const Vector3f& position, Vector4f& weights,
                                         float& t) const
{
    const dynamic_array<Vector3f>& rays = m_Tetrahedralization.m_HullRays;
    const Vector3f& p0 = m_Positions[cell.indices[0]];
    const Vector3f& p1 = m_Positions[cell.indices[1]];
    const Vector3f& p2 = m_Positions[cell.indices[2]];
    const Vector3f& r0 = rays[cell.indices[0]];
    const Vector3f& r1 = rays[cell.indices[1]];
    const Vector3f& r2 = rays[cell.indices[2]];

    const Vector3f normal = Cross(p2 - p0, p1 - p0);
    const float side = Dot(position - p0, normal);
    t = side;
    if (side < 0.0f)
    {
        // The position lies behind the hull triangle. A weight of -1 in the fourth place makes
        // FindTetrahedron leave through neighbour 3; t then holds the side value and not a ray
        // parameter.
        weights = Vector4f(0, 0, 0, -1);
        return;
    }
    const float* row0 = cell.matrix.e[0];
    const float* row1 = cell.matrix.e[1];
    const float* row2 = cell.matrix.e[2];
    const float a2 = row0[0] * position.x + row0[1] * position.y + row0[2] * position.z + row0[3];
    const float a1 = row1[0] * position.x + row1[1] * position.y + row1[2] * position.z + row1[3];
    const float a0 = row2[0] * position.x + row2[1] * position.y + row2[2] * position.z + row2[3];

    float parameter = 0.0f;
    // A fourth index of -1 selects the cubic with leading coefficient 1; otherwise the equation is
    // a2 t² + a1 t + a0 = 0. When a2 is nearly 0 it is solved as a linear one, since dividing by
    // a2 would blow up.
    if (cell.indices[3] == -1)
        parameter = static_cast<float>(SolveCubic(a2, a1, a0));
    else if (std::fabs(a2) < 1e-5f)
        parameter = std::fabs(a1) > 1e-5f ? -a0 / a1 : 0.0f;
    else
    {
        const float discriminant = a1 * a1 - 4.0f * a2 * a0;
        const float halfInverse = 0.5f / a2;
        // With 1, 1 and -6 the discriminant is 25 and t = (5 - 1) * 0.5 = 2. Without a real root t
        // falls back to 0, the hull triangle itself.
        parameter = discriminant < 0.0f ? 0.0f : (std::sqrt(discriminant) - a1) * halfInverse;
    }
    const Vector3f v0 = p0 + parameter * r0;
    const Vector3f v1 = p1 + parameter * r1;
    const Vector3f v2 = p2 + parameter * r2;
    const Vector3f barycentric = BarycentricCoordinates3D(v0, v1, v2, position);
    weights = Vector4f(barycentric.x, barycentric.y, barycentric.z, 0.0f);
    t = parameter;
}

// cell is both the first guess and the result: an index kept from a nearby position makes for a
// short walk, and an invalid one starts at cell 0. Without cells, weights and t are left
// untouched.
void LightProbeData::FindTetrahedron(const Vector3f& position, int& cell, Vector4f& weights, float& t) const
{
    const int cellCount = GetCellCount();
    if (cell < 0 || cell >= cellCount)
        cell = 0;
    if (cellCount == 0)
        return;
    int previous = -1;
    int beforePrevious = -1;
    for (int step = 0; step < cellCount; ++step)
    {
        const Tetrahedron& tetrahedron = m_Tetrahedralization.m_Tetrahedra[cell];
        if (tetrahedron.IsOuterCell())
            GetOuterCellWeights(tetrahedron, position, weights, t);
        else
        {
            // Corner 3 is the origin for the cell's matrix, which gives the first three weights;
            // the fourth is what is missing to 1. Weights of 0.2, 0.3 and 0.1 leave 0.4.
            const Vector3f d = position - m_Positions[tetrahedron.indices[3]];
            const auto& e = tetrahedron.matrix.e;
            const float w0 = e[0][0] * d.x + e[0][1] * d.y + e[0][2] * d.z;
            const float w1 = e[1][0] * d.x + e[1][1] * d.y + e[1][2] * d.z;
            const float w2 = e[2][0] * d.x + e[2][1] * d.y + e[2][2] * d.z;
            weights = Vector4f(w0, w1, w2, 1.0f - w0 - w1 - w2);
        }
        if (weights.x >= 0.0f && weights.y >= 0.0f && weights.z >= 0.0f && weights.w >= 0.0f)
            return;
        // Back in the cell visited two steps ago: rounding on a shared face can make two
        // neighbours each send the point to the other. The walk accepts this cell, negative weight
        // included, instead of going back and forth until the step limit.
        if (cell == beforePrevious)
            return;
        // Across the face opposite the smallest weight; ties go to the higher corner.
        int corner = 3;
        if (weights.x < weights.y && weights.x < weights.z && weights.x < weights.w)
            corner = 0;
        else if (weights.y < weights.z && weights.y < weights.w)
            corner = 1;
        else if (weights.z < weights.w)
            corner = 2;
        const int next = tetrahedron.neighbors[corner];
        // Baked data never leads out of the cells; data that does ends the walk here. At the
        // step limit the walk stays in the cell it evaluated last.
        if (next < 0 || next >= cellCount || step + 1 == cellCount)
            return;
        beforePrevious = previous;
        previous = cell;
        cell = next;
    }
}

// Checks what the walk and the blend later use as indices, and returns the first fault as text, or
// an empty string. A neighbour of -1 is allowed, as it simply ends the walk.
std::string LightProbeData::Validate() const
{
    const int probeCount = static_cast<int>(m_Positions.size());
    const int cellCount = GetCellCount();
    const int rayCount = static_cast<int>(m_Tetrahedralization.m_HullRays.size());
    for (int c = 0; c < cellCount; ++c)
    {
        const Tetrahedron& cell = m_Tetrahedralization.m_Tetrahedra[c];
        const std::string name = "cell " + std::to_string(c);
        const int corners = cell.IsOuterCell() ? 3 : 4;
        for (int i = 0; i < corners; ++i)
        {
            const int probe = cell.indices[i];
            if (probe < 0 || probe >= probeCount)
                return name + ": corner " + std::to_string(i) + " is probe " + std::to_string(probe) +
                       ", but there are " + std::to_string(probeCount) + " probes";
            // An outer cell's rays are looked up by probe number, so the ray array must reach as
            // far as the probes at its corners.
            if (cell.IsOuterCell() && probe >= rayCount)
                return name + ": outer cell corner " + std::to_string(i) + " is probe " + std::to_string(probe) +
                       ", which has no hull ray (there are " + std::to_string(rayCount) + ")";
        }
        for (int i = 0; i < 4; ++i)
        {
            const int neighbor = cell.neighbors[i];
            if (neighbor < -1 || neighbor >= cellCount)
                return name + ": neighbour " + std::to_string(i) + " is cell " + std::to_string(neighbor) +
                       ", but there are " + std::to_string(cellCount) + " cells";
        }
        for (const auto& row : cell.matrix.e)
            for (float value : row)
                if (!std::isfinite(value))
                    return name + ": its matrix is not finite (degenerate cell)";
    }
    return std::string();
}

// --- The asset ---

LightProbes::LightProbes(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_RealtimeCoefficients(nullptr), m_RealtimeCount(0)
{
}

// The realtime coefficients are not stored: they are a borrowed pointer that has to be set again
// after loading.
template<class TransferFunction> void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
}

void LightProbes::CheckConsistency()
{
    Super::CheckConsistency();
    const std::string fault = m_Data.Validate();
    if (fault.empty())
        return;
    ErrorStringObject(("Light probes '" + std::string(GetName()) + "' are unusable and were dropped: " + fault).c_str(),
                      GetInstanceID());
    // Only the cells go. Interpolation then reports cell -1 and zero coefficients, while lookups
    // by probe index still read the coefficients.
    m_Data.m_Tetrahedralization.m_Tetrahedra.clear();
}

void LightProbes::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CheckConsistency();
}

void LightProbes::SetData(const LightProbeData& data)
{
    m_Data = data;
    CheckConsistency();
}

void LightProbes::SetBakedCoefficients(const SphericalHarmonicsL2* coefficients, size_t count)
{
    m_BakedCoefficients.assign(coefficients, coefficients + count);
}

// Keeps the caller's pointer without copying, so the records, 12 floats per probe, must stay alive
// until they are replaced or reset with null. A count other than the probe count is ignored, and
// the former records stay in use.
void LightProbes::SetRealtimeCoefficients(const float* records, size_t count)
{
    if (records == nullptr)
    {
        m_RealtimeCoefficients = nullptr;
        m_RealtimeCount = 0;
        return;
    }
    if (count != static_cast<size_t>(GetProbeCount()))
        return;
    m_RealtimeCoefficients = records;
    m_RealtimeCount = count;
}

void LightProbes::AddProbe(int probe, float weight, float realtimeScale, SphericalHarmonicsL2& out) const
{
    SphericalHarmonicsL2 coefficients;
    coefficients.SetZero();
    if (probe >= 0 && static_cast<size_t>(probe) < m_BakedCoefficients.size())
        coefficients = m_BakedCoefficients[probe];
    // Realtime light is added before the weight is applied, so the weight scales both: a baked 1,
    // a realtime 2 at scale 0.5 and a weight of 0.25 add 0.25 * (1 + 1) = 0.5.
    if (m_RealtimeCoefficients != nullptr && probe >= 0 && static_cast<size_t>(probe) < m_RealtimeCount)
        coefficients.AddWeightedL1(m_RealtimeCoefficients + static_cast<size_t>(probe) * 12, realtimeScale);
    out.AddWeighted(coefficients, weight);
}

// out must come in zeroed, since the probes are added to it and the colour conversion then covers
// the whole sum. Converting after the blend lets the weights apply to the coefficients as stored.
void LightProbes::BlendCellProbes(int cell, const Vector4f& weights, float realtimeScale,
                                  SphericalHarmonicsL2& out) const
{
    const Tetrahedron& tetrahedron = m_Data.m_Tetrahedralization.m_Tetrahedra[cell];
    const int corners = tetrahedron.IsOuterCell() ? 3 : 4;
    const float cornerWeights[4] = {weights.x, weights.y, weights.z, weights.w};
    for (int i = 0; i < corners; ++i)
        AddProbe(tetrahedron.indices[i], cornerWeights[i], realtimeScale, out);
    if (GetActiveColorSpace() == kGammaColorSpace)
        ConvertSHToGammaSpace(out);
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, float realtimeScale, int& cell, Vector4f& weights,
                                            float& t, SphericalHarmonicsL2& coefficients) const
{
    coefficients.SetZero();
    if (m_Data.m_Tetrahedralization.m_Tetrahedra.empty() || m_Data.m_Positions.empty())
    {
        cell = -1;
        weights = Vector4f(0, 0, 0, 0);
        return;
    }
    m_Data.FindTetrahedron(position, cell, weights, t);
    if (cell >= 0 && cell < GetCellCount())
        BlendCellProbes(cell, weights, realtimeScale, coefficients);
}

bool LightProbes::GetProbeCoefficients(int probe, float realtimeScale, SphericalHarmonicsL2& coefficients) const
{
    coefficients.SetZero();
    AddProbe(probe, 1.0f, realtimeScale, coefficients);
    if (GetActiveColorSpace() == kGammaColorSpace)
        ConvertSHToGammaSpace(coefficients);
    return true;
}

// Gives offset and size, or -1 and 0 when the hash is unknown or its index does not fit the probe
// sets.
std::pair<int, int> LightProbes::FindNonTetrahedralizedProbeSet(const Hash128& hash) const
{
    const auto found = m_Data.m_NonTetrahedralizedProbeSetIndexMap.find(hash);
    if (found == m_Data.m_NonTetrahedralizedProbeSetIndexMap.end() || found->second < 0 ||
        static_cast<size_t>(found->second) >= m_Data.m_ProbeSets.size())
        return {-1, 0};
    const ProbeSetIndex& set = m_Data.m_ProbeSets[found->second];
    return {set.m_Offset, set.m_Size};
}

// GetProbeSetOffset searches this sorted copy, so it sees a change to the probe sets only after
// this has run again.
void LightProbes::RebuildProbeSetLookup()
{
    m_ProbeSetLookup.clear();
    for (const ProbeSetIndex& set : m_Data.m_ProbeSets)
        m_ProbeSetLookup.push_back(std::make_pair(set.m_Hash, set));
    std::sort(m_ProbeSetLookup.begin(), m_ProbeSetLookup.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

int LightProbes::GetProbeSetOffset(const Hash128& hash) const
{
    const auto found = std::lower_bound(
        m_ProbeSetLookup.begin(), m_ProbeSetLookup.end(), hash,
        [](const std::pair<Hash128, ProbeSetIndex>& entry, const Hash128& key) { return entry.first < key; });
    // lower_bound gives the first entry not less than the hash, which may belong to another set,
    // so equality is checked before the entry is used.
    if (found == m_ProbeSetLookup.end() || found->first != hash)
        return -1;
    return found->second.m_Offset;
}

IMPLEMENT_REGISTER_CLASS(LightProbes)
IMPLEMENT_OBJECT_SERIALIZE(LightProbes)
