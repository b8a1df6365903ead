// The libtess2-shaped calls over the GLU tessellator. Contours are kept until tessTesselate,
// which feeds them to GLU in one polygon; GLU reports triangles only (an edge-flag callback is
// set), whose corners are numbered in the order they first appear; for a polygon size above 3 the
// triangles are then merged into convex polygons (ConvexMerge.h).
#include "External/Tess/tesselator.h"
#include "External/Tess/ConvexMerge.h"

#include <GL/glu.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

// Holds the input, working data and results of one tessellator. GLU receives its address as
// polygon data, which is how the callbacks below reach it.
struct TESStesselator
{
    GLUtesselator* glu = nullptr;
    // Kept because the object's own memory has to go back through the same table.
    TESSalloc alloc = {};
    // An error sticks: a bad contour makes the next tessTesselate fail even if later contours are
    // good.
    int status = TESS_STATUS_OK;
    bool resetStatusOnNextContour = false; // the status describes the last tessellation

    // Input: every added vertex (x, y, z) and where each contour starts.
    std::vector<double> input;
    // Counted in vertices, not doubles. A contour ends where the next one starts, the last at the
    // end of the input.
    std::vector<int> contourStarts;

    // During tessellation: vertices made at intersections, after the input ones.
    std::vector<double> combined;
    std::vector<int> outputIndexOf; // per input or combined vertex; -1 until output
    std::vector<TESSindex> corners; // three per triangle, in input/combined numbering
    bool unexpectedPrimitive = false;

    // Results.
    int vertexSize = 2;
    // vertexSize values per output vertex, in the same order as vertexIndices, which has one entry
    // per vertex.
    std::vector<TESSreal> vertices;
    std::vector<TESSindex> vertexIndices;
    // polySize entries per element, so element e starts at e * polySize.
    std::vector<TESSindex> elements;
    int elementCount = 0;
};

namespace
{
void* DefaultAlloc(void*, unsigned int size) { return std::malloc(size); }
void DefaultFree(void*, void* ptr) { std::free(ptr); }

int InputVertexCount(const TESStesselator& tess) { return int(tess.input.size() / 3); }

// Triangles come out counter-clockwise in the xy plane: 2-coordinate input without a normal, or a
// normal along +z. Only then are they merged into larger polygons.
bool TessellatesInTheXYPlane(int vertexSize, const TESSreal* normal)
{
    // With 3 coordinates and no normal GLU picks the plane itself, so the turn direction in xy is
    // unknown and merging is ruled out.
    if (normal == nullptr)
        return vertexSize == 2;
    return normal[0] == 0 && normal[1] == 0 && normal[2] > 0;
}

// Fans and strips share corners between triangles, so cutting their corners into threes would be
// wrong. The flag makes tessTesselate fail afterwards.
void GLAPIENTRY OnBegin(GLenum type, void* data)
{
    auto* tess = static_cast<TESStesselator*>(data);
    if (type != GL_TRIANGLES)
        tess->unexpectedPrimitive = true;
}

void GLAPIENTRY OnEdgeFlag(GLboolean, void*)
{
    // Present only so that GLU hands out separate triangles instead of fans and strips.
}

// The pointer is a vertex number in disguise and must not be dereferenced; vertex 0 arrives as
// null.
void GLAPIENTRY OnVertex(void* vertexData, void* data)
{
    auto* tess = static_cast<TESStesselator*>(data);
    tess->corners.push_back(TESSindex(reinterpret_cast<intptr_t>(vertexData)));
}

// Numbers the new vertex after the input ones: with 8 input vertices the first intersection
// becomes 8, the second 9. The number is taken before the insert, and the input must not grow
// during tessellation or these numbers would shift.
void GLAPIENTRY OnCombine(GLdouble coords[3], void* /*neighbours*/[4], GLfloat /*weights*/[4], void** out, void* data)
{
    auto* tess = static_cast<TESStesselator*>(data);
    const intptr_t index = InputVertexCount(*tess) + intptr_t(tess->combined.size() / 3);
    tess->combined.insert(tess->combined.end(), {coords[0], coords[1], coords[2]});
    *out = reinterpret_cast<void*>(index);
}

void GLAPIENTRY OnError(GLenum error, void* data)
{
    auto* tess = static_cast<TESStesselator*>(data);
    tess->status = error == GLU_OUT_OF_MEMORY ? TESS_STATUS_OUT_OF_MEMORY : TESS_STATUS_INVALID_INPUT;
}

// GLU registers every callback through one function pointer type and calls it with the signature
// its enum implies, so the compiler cannot catch a handler with the wrong parameters.
template<class Function> _GLUfuncptr AsGluCallback(Function function)
{
    return reinterpret_cast<_GLUfuncptr>(reinterpret_cast<void (*)()>(function));
}

// The pointer leads into one of the two vectors and lasts until that vector changes. With 8 input
// vertices, index 9 reads combined from position 3.
const double* VertexCoords(const TESStesselator& tess, int index)
{
    const int inputCount = InputVertexCount(tess);
    return index < inputCount ? &tess.input[size_t(index) * 3] : &tess.combined[size_t(index - inputCount) * 3];
}

// GLU takes property values as doubles. Its winding constants are positive, so -1 can mark an
// unknown rule.
GLdouble GluWindingRule(int rule)
{
    switch (rule)
    {
        case TESS_WINDING_ODD: return GLU_TESS_WINDING_ODD;
        case TESS_WINDING_NONZERO: return GLU_TESS_WINDING_NONZERO;
        case TESS_WINDING_POSITIVE: return GLU_TESS_WINDING_POSITIVE;
        case TESS_WINDING_NEGATIVE: return GLU_TESS_WINDING_NEGATIVE;
        case TESS_WINDING_ABS_GEQ_TWO: return GLU_TESS_WINDING_ABS_GEQ_TWO;
        default: return -1.0;
    }
}

// Also makes pointers handed out earlier by the result getters unusable.
void ClearResults(TESStesselator& tess)
{
    tess.vertices.clear();
    tess.vertexIndices.clear();
    tess.elements.clear();
    tess.elementCount = 0;
}
} // namespace

extern "C"
{

    TESStesselator* tessNewTess(TESSalloc* alloc)
    {
        TESSalloc table = {};
        if (alloc != nullptr)
            table = *alloc;
        // Both functions are replaced together, so memory from one allocator never reaches the
        // other's free. The caller's userData stays in the table, but the defaults ignore it.
        if (table.memalloc == nullptr || table.memfree == nullptr)
        {
            table.memalloc = &DefaultAlloc;
            table.memfree = &DefaultFree;
        }
        // The table serves only this object; its vectors and the GLU tessellator allocate by their
        // own means.
        void* memory = table.memalloc(table.userData, sizeof(TESStesselator));
        if (memory == nullptr)
            return nullptr;
        auto* tess = new (memory) TESStesselator();
        // Must be set before the GLU check, since tessDeleteTess frees through it on that failure
        // path.
        tess->alloc = table;
        tess->glu = gluNewTess();
        if (tess->glu == nullptr)
        {
            tessDeleteTess(tess);
            return nullptr;
        }
        // The _DATA variants hand each callback the pointer given to gluTessBeginPolygon; the
        // plain ones would not pass it.
        gluTessCallback(tess->glu, GLU_TESS_BEGIN_DATA, AsGluCallback(&OnBegin));
        gluTessCallback(tess->glu, GLU_TESS_EDGE_FLAG_DATA, AsGluCallback(&OnEdgeFlag));
        gluTessCallback(tess->glu, GLU_TESS_VERTEX_DATA, AsGluCallback(&OnVertex));
        gluTessCallback(tess->glu, GLU_TESS_COMBINE_DATA, AsGluCallback(&OnCombine));
        gluTessCallback(tess->glu, GLU_TESS_ERROR_DATA, AsGluCallback(&OnError));
        return tess;
    }

    void tessDeleteTess(TESStesselator* tess)
    {
        if (tess == nullptr)
            return;
        if (tess->glu != nullptr)
            gluDeleteTess(tess->glu);
        // Copied out first because the table lives inside the object about to be destroyed.
        const TESSalloc table = tess->alloc;
        tess->~TESStesselator();
        table.memfree(table.userData, tess);
    }

    void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count)
    {
        if (tess == nullptr)
            return;
        // The old status stays readable after a tessellation and is cleared only when the next
        // round of input begins.
        if (tess->resetStatusOnNextContour)
        {
            tess->status = TESS_STATUS_OK;
            tess->resetStatusOnNextContour = false;
        }
        if (size < 2 || size > 3 || count < 0 || (count > 0 && pointer == nullptr))
        {
            tess->status = TESS_STATUS_INVALID_INPUT;
            return;
        }
        // Zero or negative means tightly packed: 8 bytes apart for two float coordinates.
        if (stride <= 0)
            stride = int(sizeof(TESSreal)) * size;
        // Taken before the vertices are appended, so it is the number of the contour's first
        // vertex.
        tess->contourStarts.push_back(InputVertexCount(*tess));
        const auto* bytes = static_cast<const unsigned char*>(pointer);
        for (int i = 0; i < count; ++i)
        {
            const auto* coords = reinterpret_cast<const TESSreal*>(bytes + size_t(i) * size_t(stride));
            tess->input.insert(tess->input.end(),
                               {double(coords[0]), double(coords[1]), size == 3 ? double(coords[2]) : 0.0});
        }
    }

    int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                      const TESSreal* normal)
    {
        if (tess == nullptr)
            return 0;
        // Done before any check, so a failed call leaves no results from an earlier one.
        ClearResults(*tess);
        const GLdouble rule = GluWindingRule(windingRule);
        if (elementType != TESS_POLYGONS || polySize < 3 || vertexSize < 2 || vertexSize > 3 || rule < 0)
            tess->status = TESS_STATUS_INVALID_INPUT;
        // Set on the failure path too. Without a new contour after a failure, a further call fails
        // again.
        tess->resetStatusOnNextContour = true;
        if (tess->status != TESS_STATUS_OK)
        {
            tess->input.clear();
            tess->contourStarts.clear();
            return 0;
        }

        tess->vertexSize = vertexSize;
        tess->combined.clear();
        tess->corners.clear();
        tess->unexpectedPrimitive = false;
        gluTessProperty(tess->glu, GLU_TESS_WINDING_RULE, rule);
        gluTessProperty(tess->glu, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
        // GLU keeps the normal from one polygon to the next, so it is set each time; a zero normal
        // asks GLU to compute one.
        if (normal != nullptr)
            gluTessNormal(tess->glu, normal[0], normal[1], normal[2]);
        else if (vertexSize == 2)
            gluTessNormal(tess->glu, 0.0, 0.0, 1.0);
        else
            gluTessNormal(tess->glu, 0.0, 0.0, 0.0);

        // GLU copies the coordinates it is handed; the vertex data carries the vertex's number.
        gluTessBeginPolygon(tess->glu, tess);
        const int inputCount = InputVertexCount(*tess);
        for (size_t c = 0; c < tess->contourStarts.size(); ++c)
        {
            const int begin = tess->contourStarts[c];
            // With starts {0, 4} and 7 input vertices, the contours cover 0 to 3 and 4 to 6.
            const int end = c + 1 < tess->contourStarts.size() ? tess->contourStarts[c + 1] : inputCount;
            gluTessBeginContour(tess->glu);
            for (int v = begin; v < end; ++v)
                gluTessVertex(tess->glu, &tess->input[size_t(v) * 3], reinterpret_cast<void*>(intptr_t(v)));
            gluTessEndContour(tess->glu);
        }
        // GLU does the tessellation inside this call, so corners and combined are complete only
        // after it returns.
        gluTessEndPolygon(tess->glu);

        const bool failed =
            tess->status != TESS_STATUS_OK || tess->unexpectedPrimitive || tess->corners.size() % 3 != 0;
        if (failed)
        {
            // A wrong primitive or an incomplete triangle raises no GLU error, so the status is
            // set here.
            if (tess->status == TESS_STATUS_OK)
                tess->status = TESS_STATUS_INVALID_INPUT;
        }
        else
        {
            // Numbers vertices by first use. With 8 input vertices, corners 5, 2, 7, 5, 7, 9
            // become polygons {0, 1, 2} and {0, 2, 3}, and vertexIndices becomes 5, 2, 7,
            // TESS_UNDEF.
            tess->outputIndexOf.assign(size_t(inputCount) + tess->combined.size() / 3, -1);
            std::vector<std::vector<int>> polygons(tess->corners.size() / 3);
            for (size_t i = 0; i < tess->corners.size(); ++i)
            {
                const int source = tess->corners[i];
                // A reference, so the number assigned below is remembered for later corners with
                // the same source.
                int& output = tess->outputIndexOf[size_t(source)];
                if (output < 0)
                {
                    output = int(tess->vertexIndices.size());
                    const double* coords = VertexCoords(*tess, source);
                    for (int k = 0; k < vertexSize; ++k)
                        tess->vertices.push_back(TESSreal(coords[k]));
                    tess->vertexIndices.push_back(source < inputCount ? source : TESS_UNDEF);
                }
                polygons[i / 3].push_back(output);
            }
            // Needs the output numbering, because the merge looks corners up in vertices with
            // vertexSize as the stride.
            if (polySize > 3 && TessellatesInTheXYPlane(vertexSize, normal))
                Tess::MergeConvexPolygons(polygons, tess->vertices.data(), vertexSize, polySize);
            tess->elementCount = int(polygons.size());
            tess->elements.reserve(polygons.size() * size_t(polySize));
            for (const std::vector<int>& polygon : polygons)
            {
                tess->elements.insert(tess->elements.end(), polygon.begin(), polygon.end());
                // The subtraction cannot wrap: triangles fit since polySize is at least 3, and the
                // merge stops at polySize. A quad with polySize 6 gets two fillers.
                tess->elements.insert(tess->elements.end(), size_t(polySize) - polygon.size(), TESS_UNDEF);
            }
        }
        tess->input.clear();
        tess->contourStarts.clear();
        tess->combined.clear();
        tess->corners.clear();
        return failed ? 0 : 1;
    }

    // Counted from vertexIndices because vertices holds several values per vertex.
    int tessGetVertexCount(TESStesselator* tess) { return tess != nullptr ? int(tess->vertexIndices.size()) : 0; }

    // The array belongs to the tessellator and holds until the next tessTesselate or
    // tessDeleteTess; the other array getters work alike.
    const TESSreal* tessGetVertices(TESStesselator* tess) { return tess != nullptr ? tess->vertices.data() : nullptr; }

    const TESSindex* tessGetVertexIndices(TESStesselator* tess)
    {
        return tess != nullptr ? tess->vertexIndices.data() : nullptr;
    }

    int tessGetElementCount(TESStesselator* tess) { return tess != nullptr ? tess->elementCount : 0; }

    const TESSindex* tessGetElements(TESStesselator* tess) { return tess != nullptr ? tess->elements.data() : nullptr; }

    int tessGetStatus(TESStesselator* tess) { return tess != nullptr ? tess->status : TESS_STATUS_INVALID_INPUT; }

} // extern "C"
