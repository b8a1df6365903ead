/*
 * Converts between triangle strips and triangle lists, and gives 16-bit submeshes drawn as quads
 * or strips an extra copy as plain triangles. Turning a list into a strip goes in stages: link
 * faces across shared edges, grow a strip both ways from each face not yet covered, put its
 * winding right, then join the strips with degenerate triangles. Winding hangs on position
 * throughout: a window of three indices at an odd place in a strip is read with its first two
 * swapped. Each stage therefore has to keep track of whether a strip starts at an even or an odd
 * place.
 */
#include "Runtime/Meshes/TriangleStrips.h"
#include <algorithm>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
// Slides a window of three over the strip and appends the triangles to whatever the output already
// holds. The strip 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3). Fewer than three indices give
// nothing, and the bound is written as an addition so that a small count cannot wrap around.
template<class In, class Out> void DestripifyInto(const In* strip, size_t count, dynamic_array<Out>& out)
{
    for (size_t k = 0; k + 2 < count; ++k)
    {
        const In a = strip[k], b = strip[k + 1], c = strip[k + 2];
        // A window with a repeated index has no area and merely joins strips. It is skipped but
        // still counts as a position, so the windows after it keep their parity.
        if (a == b || a == c || b == c)
            continue;
        if (k & 1)
        {
            out.push_back(Out(b));
            out.push_back(Out(a));
        }
        else
        {
            out.push_back(Out(a));
            out.push_back(Out(b));
        }
        out.push_back(Out(c));
    }
}

// Uses the same test for degenerate windows as DestripifyInto, so three times the result is the
// number of indices that function appends. The two conditions must stay alike.
template<class T> size_t CountStripTriangles(const T* strip, size_t count)
{
    size_t triangles = 0;
    for (size_t k = 0; k + 2 < count; ++k)
        if (strip[k] != strip[k + 1] && strip[k] != strip[k + 2] && strip[k + 1] != strip[k + 2])
            ++triangles;
    return triangles;
}

// One face with its vertices P, Q, R and a link per edge (P, Q), (P, R), (Q, R): -1 or the
// neighbour's face index in bits 0-29 with the neighbour's edge number in bits 30-31.
struct AdjacentFace
{
    uint32_t v[3];
    // Edge numbers run from 0 to 2, so the top two bits are never both set and no real link can
    // equal -1. Links to edge 2 are negative all the same, so a link must be compared with -1 and
    // not tested for its sign.
    int32_t link[3];
};

// Finds the edge joining two vertices in either direction, or returns -1 if the face has no such
// edge.
int EdgeNumber(const AdjacentFace& face, uint32_t a, uint32_t b)
{
    const uint32_t p = face.v[0], q = face.v[1], r = face.v[2];
    auto is = [a, b](uint32_t x, uint32_t y) { return (a == x && b == y) || (a == y && b == x); };
    if (is(p, q))
        return 0;
    if (is(p, r))
        return 1;
    if (is(q, r))
        return 2;
    return -1;
}

// Lists the three edges of each face with the smaller index first, so both users of an edge write
// it alike, then sorts the list to bring them together. Returns false as soon as an edge turns out
// to have more than two users.
bool BuildAdjacency(const uint32_t* triangles, size_t faceCount, dynamic_array<AdjacentFace>& faces)
{
    struct Edge
    {
        uint32_t low, high, face;
    };
    dynamic_array<Edge> edges(kMemTempAlloc);
    faces.resize_uninitialized(faceCount);
    for (size_t f = 0; f < faceCount; ++f)
    {
        AdjacentFace& face = faces[f];
        for (int k = 0; k < 3; ++k)
        {
            face.v[k] = triangles[f * 3 + k];
            face.link[k] = -1;
        }
        const uint32_t pairs[3][2] = {{face.v[0], face.v[1]}, {face.v[0], face.v[2]}, {face.v[1], face.v[2]}};
        for (const auto& pair : pairs)
            edges.push_back(Edge{std::min(pair[0], pair[1]), std::max(pair[0], pair[1]), uint32_t(f)});
    }
    // The face number settles ties, so the order of the links does not depend on how the sort
    // works.
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return a.face < b.face;
    });
    for (size_t i = 0; i < edges.size();)
    {
        // Finds the run of equal edges from i up to j. A run of one is a border edge, and its link
        // stays -1.
        size_t j = i + 1;
        while (j < edges.size() && edges[j].low == edges[i].low && edges[j].high == edges[i].high)
            ++j;
        if (j - i > 2)
            return false;
        if (j - i == 2)
        {
            AdjacentFace& a = faces[edges[i].face];
            AdjacentFace& b = faces[edges[i + 1].face];
            const int edgeA = EdgeNumber(a, edges[i].low, edges[i].high);
            const int edgeB = EdgeNumber(b, edges[i].low, edges[i].high);
            if (edgeA >= 0 && edgeB >= 0)
            {
                // Each side stores the other, so the link can be followed both ways. A neighbour 5
                // reached through its edge 2 is stored as 0x80000005.
                a.link[edgeA] = int32_t(edges[i + 1].face | (uint32_t(edgeB) << 30));
                b.link[edgeB] = int32_t(edges[i].face | (uint32_t(edgeA) << 30));
            }
        }
        i = j;
    }
    return true;
}

// Returns the corner that is neither a nor b. A face with a repeated index may have none, and its
// first corner is then used.
uint32_t OtherVertex(const AdjacentFace& face, uint32_t a, uint32_t b)
{
    for (uint32_t v : face.v)
        if (v != a && v != b)
            return v;
    return face.v[0];
}

// Whether the face holds a -> b as one of its directed edges P->Q, R->P or Q->R.
bool HasDirectedEdge(const AdjacentFace& face, uint32_t a, uint32_t b)
{
    const uint32_t p = face.v[0], q = face.v[1], r = face.v[2];
    return (a == p && b == q) || (a == r && b == p) || (a == q && b == r);
}

struct StripTracker
{
    // Held by reference, so the faces must outlive the tracker.
    const dynamic_array<AdjacentFace>& faces;

    // Returns the number of indices; appends indices and faces.
    size_t Track(uint32_t face, uint32_t a, uint32_t b, bool flag, dynamic_array<uint8_t>& visited,
                 dynamic_array<uint32_t>& indices, dynamic_array<uint32_t>& stripFaces) const
    {
        // The first two indices come from the caller, and each face then adds one. A strip over n
        // faces therefore has n + 2 indices.
        indices.push_back(a);
        indices.push_back(b);
        size_t length = 2;
        for (;;)
        {
            const AdjacentFace& current = faces[face];
            const uint32_t c = OtherVertex(current, a, b);
            indices.push_back(c);
            ++length;
            stripFaces.push_back(face);
            visited[face] = 1;
            // A strip can go on only across the edge between its two newest indices, so this is
            // the one link that matters.
            const int edge = EdgeNumber(current, b, c);
            const int32_t link = edge >= 0 ? current.link[edge] : -1;
            // The next window has the other parity, so the direction in which its face must hold
            // the shared edge changes with every step.
            flag = !flag;
            if (link == -1)
                break;
            const uint32_t next = uint32_t(link) & 0x3FFFFFFF;
            if (visited[next])
                break;
            // Stops where the neighbour would come out flipped. After (0, 1, 2) the next window is
            // read as (2, 1, x), so the neighbour has to hold the edge from 2 to 1.
            const bool directed = flag ? HasDirectedEdge(faces[next], c, b) : HasDirectedEdge(faces[next], b, c);
            if (!directed)
                break;
            a = b;
            b = c;
            face = next;
        }
        return length;
    }
};
} // namespace

void Destripify(const uint16_t* strip, size_t count, dynamic_array<uint16_t>& triangles)
{
    DestripifyInto(strip, count, triangles);
}
void Destripify(const uint16_t* strip, size_t count, dynamic_array<uint32_t>& triangles)
{
    DestripifyInto(strip, count, triangles);
}
void Destripify(const uint32_t* strip, size_t count, dynamic_array<uint32_t>& triangles)
{
    DestripifyInto(strip, count, triangles);
}
size_t CountTrianglesInStripUInt16(const uint16_t* strip, size_t count) { return CountStripTriangles(strip, count); }
size_t CountTrianglesInStrip(const uint32_t* strip, size_t count) { return CountStripTriangles(strip, count); }

// The caller must provide room for three indices per triangle that is not degenerate. Returns the
// position just after the last index written, so calls can be chained.
uint16_t* DestripifyIndicesUInt16(const uint16_t* strip, size_t count, uint16_t* output)
{
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    DestripifyInto(strip, count, triangles);
    std::copy(triangles.begin(), triangles.end(), output);
    return output + triangles.size();
}

// Replaces the content of the output with one strip for the whole list. Returns false and leaves
// it empty if there is no complete triangle or if more than two faces share an edge. One or two
// indices left over at the end of the list are ignored.
bool Stripify(const uint32_t* triangles, size_t count, dynamic_array<uint32_t>& strip)
{
    strip.clear();
    const size_t faceCount = count / 3;
    if (faceCount == 0)
        return false;
    dynamic_array<AdjacentFace> faces(kMemTempAlloc);
    if (!BuildAdjacency(triangles, faceCount, faces))
        return false;

    dynamic_array<uint32_t> order(kMemTempAlloc);
    for (size_t f = 0; f < faceCount; ++f)
        order.push_back(uint32_t(f));
    auto connectivity = [&faces](uint32_t f) {
        return (faces[f].link[0] != -1) + (faces[f].link[1] != -1) + (faces[f].link[2] != -1);
    };
    // Faces with the fewest neighbours are tried as starts first, since few strips can reach them
    // later. Equal faces keep their input order, which makes the result repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return connectivity(a) < connectivity(b); });

    const StripTracker tracker{faces};
    dynamic_array<uint8_t> visited(faceCount, uint8_t(0), kMemTempAlloc);
    dynamic_array<dynamic_array<uint32_t>> strips(kMemTempAlloc);
    size_t covered = 0;
    for (size_t o = 0; o < faceCount && covered < faceCount; ++o)
    {
        const uint32_t start = order[o];
        if (visited[start])
            continue;
        const AdjacentFace& face = faces[start];
        // The three directed edges of the face, each of which starts a window with the face's own
        // winding.
        const uint32_t starts[3][2] = {{face.v[0], face.v[1]}, {face.v[2], face.v[0]}, {face.v[1], face.v[2]}};
        dynamic_array<uint32_t> best(kMemTempAlloc), bestFaces(kMemTempAlloc);
        size_t bestForward = 0;
        for (const auto& pair : starts)
        {
            // Every attempt marks faces in its own copy, so the two attempts that lose leave no
            // trace. The winner's faces are marked after the loop.
            dynamic_array<uint8_t> seen(visited, kMemTempAlloc);
            dynamic_array<uint32_t> indices(kMemTempAlloc), stripFaces(kMemTempAlloc);
            const size_t forward = tracker.Track(start, pair[0], pair[1], false, seen, indices, stripFaces);
            // Turned round, the strip ends with the start face and can grow from its other side.
            // Forward 0, 1, 2, 3 becomes 3, 2, 1, 0. The last three are cut off and tracking
            // resumes from 2, 1, which writes 2, 1, 0 again and goes on from there.
            std::reverse(indices.begin(), indices.end());
            std::reverse(stripFaces.begin(), stripFaces.end());
            // Track again from the start face backwards, over the last three positions.
            const uint32_t a = indices[forward - 3], b = indices[forward - 2];
            indices.resize_uninitialized(forward - 3);
            // Tracking adds the start face once more, so it is removed here to keep the count of
            // covered faces right.
            stripFaces.pop_back();
            // The flag starts as true because the start face is now read backwards, with the
            // opposite winding.
            tracker.Track(start, a, b, true, seen, indices, stripFaces);
            if (indices.size() > best.size())
            {
                best.swap(indices);
                bestFaces.swap(stripFaces);
                bestForward = forward;
            }
        }
        for (uint32_t f : bestFaces)
            visited[f] = 1;
        // The reversed start face sits at place forward - 3 and needs an odd place to come out
        // right, so an odd forward length means that the whole strip is flipped.
        if (bestForward & 1)
        {
            if (best.size() <= 4)
                std::swap(best[1], best[2]);
            else
            {
                // Reversing puts the start face back in its own direction at place size - forward,
                // which must be even. If it is odd, doubling the first index moves everything
                // along by one at the cost of one degenerate window.
                std::reverse(best.begin(), best.end());
                if ((best.size() - bestForward) & 1)
                    best.insert(best.begin(), 1, best[0]);
            }
        }
        covered += bestFaces.size();
        strips.push_back(best);
    }

    for (size_t s = 0; s < strips.size(); ++s)
    {
        dynamic_array<uint32_t>& current = strips[s];
        size_t first = 0;
        if (s > 0)
        {
            // Repeating the last index and the next strip's first index makes windows without area
            // between the two strips.
            strip.push_back(strip.back());
            strip.push_back(current[0]);
            // The next strip must begin at an even place to keep its winding. If it already starts
            // with a doubled index, one copy is left out; otherwise its first index is added
            // again. For example 2, 0, 1 and 5, 3, 4 join as 2, 0, 1, 1, 5, 5, 5, 3, 4.
            if (strip.size() & 1)
            {
                if (current.size() > 1 && current[0] == current[1])
                    first = 1;
                else
                    strip.push_back(current[0]);
            }
        }
        strip.insert(strip.end(), current.begin() + first, current.end());
    }
    return true;
}

// Adds plain triangles for quad and strip submeshes behind the existing indices and records where
// each copy lies. The original ranges are not changed. Submeshes of other kinds, and those too
// short for one primitive, keep their copy fields as they were.
void AppendTriangleCopies(dynamic_array<SubMesh>& subMeshes, dynamic_array<uint16_t>& indices)
{
    // Taken before anything is appended, so a submesh is checked against the original indices and
    // not against copies made for earlier ones.
    const size_t original = indices.size();
    for (SubMesh& subMesh : subMeshes)
    {
        const size_t first = subMesh.firstByte / 2;
        // Comparing the start first keeps the subtraction from going below zero, and subtracting
        // avoids a sum that could overflow.
        if (first > original || subMesh.indexCount > original - first)
            continue;
        const size_t before = indices.size();
        if (subMesh.topology == kPrimitiveQuads && subMesh.indexCount >= 4)
        {
            // Steps by whole quads, so up to three indices left over at the end are dropped. Each
            // quad a, b, c, d is split along a to c, which keeps its winding.
            for (size_t q = 0; q + 4 <= subMesh.indexCount; q += 4)
            {
                // Read into locals before appending, since growing the array may move its storage.
                const uint16_t a = indices[first + q], b = indices[first + q + 1], c = indices[first + q + 2],
                               d = indices[first + q + 3];
                const uint16_t quad[6] = {a, b, c, a, c, d};
                for (uint16_t index : quad)
                    indices.push_back(index);
            }
        }
        else if (subMesh.topology == kPrimitiveTriangleStrip && subMesh.indexCount >= 3)
        {
            // Copied out because Destripify appends to the same array it would otherwise be
            // reading from, and growth could leave the source pointer dangling.
            dynamic_array<uint16_t> strip(kMemTempAlloc);
            strip.assign(indices.begin() + first, indices.begin() + first + subMesh.indexCount);
            Destripify(strip.data(), strip.size(), indices);
        }
        else
            continue;
        // The start is stored in bytes, two per index, but the length in indices. A strip made
        // entirely of degenerate windows gets a length of 0.
        subMesh.triangleCopyFirstByte = uint32_t(before * 2);
        subMesh.triangleCopyIndexCount = uint32_t(indices.size() - before);
    }
}
