#pragma once
// LightProbes (class 258): the scene asset of baked light probes. It holds the probe positions,
// one set of spherical-harmonics coefficients per probe and a tetrahedralisation of the
// positions, baked offline: inner cells are tetrahedra of four probes, outer cells are hull
// triangles extended to infinity along the hull rays of their probes. Evaluating the probes at
// a position walks from a start cell to the cell that contains it and blends the corners'
// coefficients with the position's weights in that cell.
//
// Data is checked when it is loaded (CheckConsistency): an index outside the arrays, a
// non-finite cell matrix or an outer cell whose probes have no hull ray is reported with the
// asset's instance ID and the cells are dropped, so evaluation yields zero rather than reading
// out of bounds. The walk guards its indices as well.
#include <cstdint>
#include <map>
#include <string>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"

// Three rows of four floats, e[row][column].
struct LightProbeCellMatrix
{
    float e[3][4] = {};

    static const char* GetTypeString() { return "Matrix3x4f"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One cell. indices[3] < 0 marks an outer cell (-1: cubic equation in t, other negative values:
// quadratic). neighbors[i] is the cell across the face opposite corner i; for an outer cell
// neighbors[3] is the inner cell behind its hull triangle.
struct Tetrahedron
{
    int32_t indices[4] = {0, 0, 0, 0};
    int32_t neighbors[4] = {-1, -1, -1, -1};
    LightProbeCellMatrix matrix;

    bool IsOuterCell() const { return indices[3] < 0; }

    static const char* GetTypeString() { return "Tetrahedron"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> m_Tetrahedra;
    dynamic_array<Vector3f> m_HullRays; // by probe index; entries of hull probes are used

    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ProbeSetIndex
{
    Hash128 m_Hash;
    int32_t m_Offset = 0; // first probe of the set
    int32_t m_Size = 0;   // probes in the set

    static const char* GetTypeString() { return "ProbeSetIndex"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct LightProbeData
{
    ProbeSetTetrahedralization m_Tetrahedralization;
    dynamic_array<ProbeSetIndex> m_ProbeSets;
    dynamic_array<Vector3f> m_Positions;
    std::map<Hash128, int32_t> m_NonTetrahedralizedProbeSetIndexMap;

    static const char* GetTypeString() { return "LightProbeData"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    int GetCellCount() const { return static_cast<int>(m_Tetrahedralization.m_Tetrahedra.size()); }

    // Walks from cell (out of range: cell 0) towards the cell that contains position. On
    // return, cell and weights describe the last cell evaluated: the containing one, or where
    // the walk stopped (it oscillated, reached its step limit of one step per cell, or met a
    // neighbour index outside the cells); weights may then be negative. t receives the outer-cell
    // parameter when the last cell is an outer one.
    void FindTetrahedron(const Vector3f& position, int& cell, Vector4f& weights, float& t) const;
    // Weights of position in an outer cell: (0, 0, 0, -1) when it lies on the inner side of the
    // hull triangle, else the barycentric weights in the triangle moved out along the hull rays
    // to the position's plane (w3 = 0).
    void GetOuterCellWeights(const Tetrahedron& cell, const Vector3f& position, Vector4f& weights, float& t) const;

    // Empty when every index, ray and matrix is usable; else what is wrong with the first bad
    // cell ("cell 3: corner 2 is probe 9, but there are 8 probes").
    std::string Validate() const;
};

// The real root of t³ + a2·t² + a1·t + a0 (the largest one when there are three), in double
// precision.
double SolveCubic(double a2, double a1, double a0);

class LightProbes : public NamedObject
{
    REGISTER_CLASS(LightProbes, NamedObject)
    DECLARE_OBJECT_SERIALIZE(LightProbes)

public:
    LightProbes(MemLabelId label, ObjectCreationMode mode);

    // Drops the cells (with an error naming the fault) when the data is not usable.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const LightProbeData& GetData() const { return m_Data; }
    // Replaces the data and checks it (CheckConsistency).
    void SetData(const LightProbeData& data);

    int GetProbeCount() const { return static_cast<int>(m_Data.m_Positions.size()); }
    int GetCellCount() const { return m_Data.GetCellCount(); }
    const dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }
    void SetBakedCoefficients(const SphericalHarmonicsL2* coefficients, size_t count);

    // The realtime GI output: 12 floats a probe (per channel: constant, x, y, z), attached only
    // when its count equals the probe count (otherwise ignored); null detaches.
    void SetRealtimeCoefficients(const float* records, size_t count);

    // Evaluates the probes at position (see the header comment); coefficients are zero when
    // there are no cells or no positions (cell -1, weights 0).
    void GetInterpolatedLightProbe(const Vector3f& position, float realtimeScale, int& cell, Vector4f& weights,
                                   float& t, SphericalHarmonicsL2& coefficients) const;
    // One probe's coefficients (zero past the baked array), plus its realtime record.
    bool GetProbeCoefficients(int probe, float realtimeScale, SphericalHarmonicsL2& coefficients) const;
    // out += the corners' coefficients weighted by weights (three corners for an outer cell),
    // then converted to gamma space when the game renders in gamma space.
    void BlendCellProbes(int cell, const Vector4f& weights, float realtimeScale, SphericalHarmonicsL2& out) const;

    // (offset, size) of the probe set stored without tetrahedralisation under hash; (-1, 0)
    // when there is none.
    std::pair<int, int> FindNonTetrahedralizedProbeSet(const Hash128& hash) const;
    void RebuildProbeSetLookup();
    // The offset of the probe set with this hash; -1 when the lookup has none.
    int GetProbeSetOffset(const Hash128& hash) const;

private:
    void AddProbe(int probe, float weight, float realtimeScale, SphericalHarmonicsL2& out) const;

    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients;
    dynamic_array<std::pair<Hash128, ProbeSetIndex>> m_ProbeSetLookup;
    const float* m_RealtimeCoefficients;
    size_t m_RealtimeCount;
};
