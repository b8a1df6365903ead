// The base ImmediateShape: a cube or a dodecahedron "sphere" drawn through the device's own
// immediate-mode operations, so a back-end that overrides them draws the shape its way.
#include <algorithm>
#include <array>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// The sphere is a dodecahedron of this circumradius per unit of scale.
const float kSphereRadius = 1.2584079504013062f;

typedef std::array<Vector3f, 20> DodecahedronVertices;
typedef std::array<std::array<int, 5>, 12> DodecahedronFaces;

struct Dodecahedron
{
    DodecahedronVertices vertices; // unit length
    DodecahedronFaces faces;       // counter-clockwise seen from outside
};

// The dodecahedron is the dual of the icosahedron: its vertices are the directions of the
// icosahedron's 20 face centres, and each of the icosahedron's 12 vertices is the centre of
// one pentagon, whose corners are the 5 faces around that vertex.
Dodecahedron BuildDodecahedron()
{
    const float phi = (1.0f + std::sqrt(5.0f)) * 0.5f;
    const Vector3f ico[12] = {{-1, phi, 0},  {1, phi, 0},  {-1, -phi, 0}, {1, -phi, 0}, {0, -1, phi},  {0, 1, phi},
                              {0, -1, -phi}, {0, 1, -phi}, {phi, 0, -1},  {phi, 0, 1},  {-phi, 0, -1}, {-phi, 0, 1}};
    const int icoFaces[20][3] = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                 {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                 {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    Dodecahedron d;
    for (int f = 0; f < 20; ++f)
        d.vertices[f] = Normalize(ico[icoFaces[f][0]] + ico[icoFaces[f][1]] + ico[icoFaces[f][2]]);
    for (int v = 0; v < 12; ++v)
    {
        const Vector3f axis = Normalize(ico[v]);
        // Any direction across the axis starts the angular order around it.
        const Vector3f side = Normalize(Cross(axis, std::fabs(axis.y) < 0.9f ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0)));
        const Vector3f up = Cross(axis, side);
        std::array<std::pair<float, int>, 5> around;
        int n = 0;
        for (int f = 0; f < 20; ++f)
            if (icoFaces[f][0] == v || icoFaces[f][1] == v || icoFaces[f][2] == v)
                around[size_t(n++)] = {std::atan2(Dot(d.vertices[f], up), Dot(d.vertices[f], side)), f};
        std::sort(around.begin(), around.end());
        for (size_t k = 0; k < 5; ++k)
            d.faces[size_t(v)][k] = around[k].second;
    }
    return d;
}

const Dodecahedron& GetDodecahedron()
{
    static const Dodecahedron s_Dodecahedron = BuildDodecahedron();
    return s_Dodecahedron;
}
}

void GfxDevice::ImmediateShape(float x, float y, float z, float scale, int shape)
{
    const Vector3f center(x, y, z);
    if (shape == 0)
    {
        // Each face: the axis it faces and two axes across it, wound counter-clockwise.
        static const float kCorners[6][4][3] = {
            {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}, {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},
            {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}, {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},
            {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}};
        ImmediateBegin(kPrimitiveQuads, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const auto& face : kCorners)
            for (const auto& corner : face)
                ImmediateVertex(x + corner[0] * scale, y + corner[1] * scale, z + corner[2] * scale);
        ImmediateEnd();
        return;
    }
    if (shape == 1)
    {
        const Dodecahedron& d = GetDodecahedron();
        const float radius = kSphereRadius * scale;
        ImmediateBegin(kPrimitiveTriangles, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const auto& face : d.faces)
            for (size_t k = 1; k + 1 < 5; ++k)
                for (const int corner : {face[0], face[k], face[k + 1]})
                {
                    const Vector3f p = center + d.vertices[size_t(corner)] * radius;
                    ImmediateVertex(p.x, p.y, p.z);
                }
        ImmediateEnd();
        return;
    }
    ErrorString("Unknown ImmediateShape");
}
