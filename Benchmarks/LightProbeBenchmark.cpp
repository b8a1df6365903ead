// The light-probe lighting of 10,000 renderers, once a frame each: a lattice of 10 x 10 x 10
// probes one unit apart, each cube cut into six tetrahedra around its main diagonal (the cells,
// their neighbours and matrices, the outer cells and hull rays as the game builder computes
// them), and renderers scattered through it that drift by a hundredth of a unit a frame.
//
// - BM_BlendFourKnownProbes: the yardstick, a hand-written blend of four probes' 27 coefficients
//   with weights already known (what any evaluation must at least do).
// - BM_InterpolateFromLastCell: the engine's evaluation as the loops call it for a probe-lit
//   renderer (GetRendererLightProbeSH's path: the walk from the renderer's last cell, then the
//   blend); argument 1 starts every walk at cell 0 instead (no cell kept), for the profile split.
// - BM_FindCellFromLastCell: the walk alone, from the last cell.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Tools/GameBuilder/LightWriters.h"

namespace
{
const int kLattice = 10;
const int kRenderers = 10000;

int LatticeIndex(int x, int y, int z) { return (z * kLattice + y) * kLattice + x; }

// The lattice's cells through the game builder's probe reading (the cells, neighbours, outer
// cells and hull rays).
LightProbesDescription MakeLatticeProbes()
{
    std::string positions, coefficients, tetrahedra;
    for (int z = 0; z < kLattice; ++z)
        for (int y = 0; y < kLattice; ++y)
            for (int x = 0; x < kLattice; ++x)
            {
                positions += std::string(positions.empty() ? "" : ",") + "[" + std::to_string(x) + "," +
                             std::to_string(y) + "," + std::to_string(z) + "]";
                std::string record;
                for (int k = 0; k < 27; ++k)
                    record += std::string(k ? "," : "") + std::to_string((x + 2 * y + 3 * z + k) % 7 * 0.1);
                coefficients += std::string(coefficients.empty() ? "" : ",") + "[" + record + "]";
            }
    // Each cube's six tetrahedra share its main diagonal: the paths from its lowest corner to its
    // highest one along the three axes in every order.
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int z = 0; z + 1 < kLattice; ++z)
        for (int y = 0; y + 1 < kLattice; ++y)
            for (int x = 0; x + 1 < kLattice; ++x)
                for (const auto& order : orders)
                {
                    int corner[3] = {x, y, z};
                    std::string cell = "[" + std::to_string(LatticeIndex(x, y, z));
                    for (int axis : order)
                    {
                        ++corner[axis];
                        cell += "," + std::to_string(LatticeIndex(corner[0], corner[1], corner[2]));
                    }
                    tetrahedra += std::string(tetrahedra.empty() ? "" : ",") + cell + "]";
                }
    const std::string text = "{\"positions\": [" + positions + "], \"coefficients\": [" + coefficients +
                             "], \"tetrahedra\": [" + tetrahedra + "]}";
    LightProbesDescription probes;
    ReadLightProbes(DescriptionReading::json::parse(text), DescriptionReading::Place("benchmark"), probes);
    return probes;
}

struct ProbeScene
{
    LightProbes* probes = nullptr;
    std::vector<Vector3f> positions;
    std::vector<int> cells;

    ProbeScene()
    {
        RunStaticInitializers();
        RegisterLightingCoreClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
        Object::CallInitializeClass();
        const LightProbesDescription description = MakeLatticeProbes();
        LightProbeData data;
        for (const auto& p : description.positions)
            data.m_Positions.push_back(Vector3f(p[0], p[1], p[2]));
        for (const auto& r : description.hullRays)
            data.m_Tetrahedralization.m_HullRays.push_back(Vector3f(r[0], r[1], r[2]));
        for (const LightProbeCellDescription& cell : description.cells)
        {
            Tetrahedron& made = data.m_Tetrahedralization.m_Tetrahedra.emplace_back();
            for (int i = 0; i < 4; ++i)
            {
                made.indices[i] = cell.indices[i];
                made.neighbors[i] = cell.neighbors[i];
            }
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    made.matrix.e[row][column] = cell.matrix[row][column];
        }
        std::vector<SphericalHarmonicsL2> coefficients(description.coefficients.size());
        for (size_t i = 0; i < coefficients.size(); ++i)
            for (int k = 0; k < 27; ++k)
                coefficients[i].sh[k] = description.coefficients[i][size_t(k)];
        probes = static_cast<LightProbes*>(Object::Produce(ClassID(LightProbes)));
        probes->SetData(data);
        probes->SetBakedCoefficients(coefficients.data(), coefficients.size());

        std::mt19937 random(11);
        std::uniform_real_distribution<float> along(0.05f, float(kLattice - 1) - 0.05f);
        for (int i = 0; i < kRenderers; ++i)
            positions.push_back(Vector3f(along(random), along(random), along(random)));
        cells.assign(size_t(kRenderers), -1);
    }
};

ProbeScene& Scene()
{
    static ProbeScene scene;
    return scene;
}

// Renderers move a little each frame, as in a game: the walk starts next to its cell.
Vector3f Drifted(const Vector3f& position, int64_t frame)
{
    const float step = 0.01f * float(frame % 50);
    return Vector3f(position.x + step, position.y, position.z - step);
}

void BM_BlendFourKnownProbes(benchmark::State& state)
{
    ProbeScene& scene = Scene();
    const dynamic_array<SphericalHarmonicsL2>& baked = scene.probes->GetBakedCoefficients();
    const dynamic_array<Tetrahedron>& cells = scene.probes->GetData().m_Tetrahedralization.m_Tetrahedra;
    SphericalHarmonicsL2 out;
    for (auto _ : state)
    {
        for (int i = 0; i < kRenderers; ++i)
        {
            const Tetrahedron& cell = cells[size_t(i) % (cells.size() / 2)];
            const float weights[4] = {0.1f, 0.2f, 0.3f, 0.4f};
            out.SetZero();
            for (int corner = 0; corner < 4; ++corner)
                out.AddWeighted(baked[size_t(cell.indices[corner])], weights[corner]);
            benchmark::DoNotOptimize(out.sh);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_BlendFourKnownProbes)->Unit(benchmark::kMicrosecond);

void BM_InterpolateFromLastCell(benchmark::State& state)
{
    ProbeScene& scene = Scene();
    const bool fromCellZero = state.range(0) == 1;
    SphericalHarmonicsL2 out;
    Vector4f weights;
    float t = 0.0f;
    int64_t frame = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kRenderers; ++i)
        {
            int& cell = scene.cells[size_t(i)];
            if (fromCellZero)
                cell = 0;
            scene.probes->GetInterpolatedLightProbe(Drifted(scene.positions[size_t(i)], frame), 1.0f, cell, weights, t,
                                                    out);
            benchmark::DoNotOptimize(out.sh);
        }
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_InterpolateFromLastCell)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FindCellFromLastCell(benchmark::State& state)
{
    ProbeScene& scene = Scene();
    const LightProbeData& data = scene.probes->GetData();
    Vector4f weights;
    float t = 0.0f;
    int64_t frame = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kRenderers; ++i)
        {
            data.FindTetrahedron(Drifted(scene.positions[size_t(i)], frame), scene.cells[size_t(i)], weights, t);
            benchmark::DoNotOptimize(weights);
        }
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_FindCellFromLastCell)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    return RunSelectedBenchmarks(argc, argv);
}
