#pragma once
// Splitting a batched draw of billboards into the runs the batch manager can take at once.
#include "Runtime/Meshes/Mesh.h"

// The most vertices and indices one batched draw of billboards takes (16-bit indices).
constexpr int kMaxBillboardRunVertices = 0xFFFF;
constexpr int kMaxBillboardRunIndices = 32000;

// Splits `count` billboards, in order, into runs: a run ends before the billboard whose card mesh
// would take it past the vertex or index limit (a billboard over them alone is a run of its own).
// `meshOf(i)` gives billboard i's card mesh (null counts as empty); `drawRun(first, count)` draws
// one run.
template<class MeshOf, class DrawRun> void ForEachBillboardRun(int count, MeshOf meshOf, DrawRun drawRun)
{
    int runStart = 0;
    int vertices = 0;
    int indices = 0;
    for (int i = 0; i < count; ++i)
    {
        const Mesh* mesh = meshOf(i);
        const int meshVertices = mesh != nullptr ? int(mesh->GetVertexCount()) : 0;
        const int meshIndices =
            mesh != nullptr && mesh->GetSubMeshCount() > 0 ? int(mesh->GetSubMeshFast(0).indexCount) : 0;
        if (i > runStart &&
            (vertices + meshVertices > kMaxBillboardRunVertices || indices + meshIndices > kMaxBillboardRunIndices))
        {
            drawRun(runStart, i - runStart);
            runStart = i;
            vertices = 0;
            indices = 0;
        }
        vertices += meshVertices;
        indices += meshIndices;
    }
    if (count > 0)
        drawRun(runStart, count - runStart);
}
