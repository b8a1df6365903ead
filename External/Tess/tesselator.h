#pragma once
// Polygon tessellation with libtess2-shaped calls: contours go in one by one, tessTesselate
// turns them into triangles by a winding rule, and the results are read as a vertex array and
// an element array. The work is done by the GLU tessellator (tesselator.cpp).

#ifdef __cplusplus
extern "C"
{
#endif

    typedef float TESSreal;
    typedef int TESSindex;
    typedef struct TESStesselator TESStesselator;

    enum TessWindingRule
    {
        TESS_WINDING_ODD,
        TESS_WINDING_NONZERO,
        TESS_WINDING_POSITIVE,
        TESS_WINDING_NEGATIVE,
        TESS_WINDING_ABS_GEQ_TWO
    };

    // Only TESS_POLYGONS is produced here; the other kinds make tessTesselate fail.
    enum TessElementType
    {
        TESS_POLYGONS,
        TESS_CONNECTED_POLYGONS,
        TESS_BOUNDARY_CONTOURS
    };

    enum TessStatus
    {
        TESS_STATUS_OK,
        TESS_STATUS_OUT_OF_MEMORY,
        TESS_STATUS_INVALID_INPUT
    };

// Marks the unused corners of an element smaller than the polygon size.
#define TESS_UNDEF (~(TESSindex)0)

    // Allocation functions for the tessellator object; a null table (or null functions) means
    // malloc and free.
    typedef struct TESSalloc
    {
        void* (*memalloc)(void* userData, unsigned int size);
        void* (*memrealloc)(void* userData, void* ptr, unsigned int size);
        void (*memfree)(void* userData, void* ptr);
        void* userData;
        int meshEdgeBucketSize;
        int meshVertexBucketSize;
        int meshFaceBucketSize;
        int dictNodeBucketSize;
        int regionBucketSize;
        int extraVertices;
    } TESSalloc;

    TESStesselator* tessNewTess(TESSalloc* alloc);
    void tessDeleteTess(TESStesselator* tess);

    // Adds a closed contour of `count` vertices, each `size` (2 or 3) TESSreal coordinates, `stride`
    // bytes apart. A size outside 2..3 or a negative count marks the input invalid.
    void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);

    // Tessellates every contour added so far into polygons of at most `polySize` vertices, padded
    // with TESS_UNDEF, with `vertexSize` (2 or 3) coordinates per output vertex. Polygons are
    // triangles, merged into larger convex polygons when polySize is above 3 and the plane is xy
    // (no normal with 2-coordinate input, or a normal along +z). `normal` fixes the projection plane; null means the xy
    // plane with counter-clockwise triangles for 2-coordinate input, else the plane GLU computes. Returns 1 on success,
    // 0 on failure (tessGetStatus says why). The contours are consumed.
    int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                      const TESSreal* normal);

    int tessGetVertexCount(TESStesselator* tess);
    const TESSreal* tessGetVertices(TESStesselator* tess);
    // For each output vertex, the index of the input vertex it came from (in the order the
    // contours' vertices were added), or TESS_UNDEF for a vertex made at an intersection.
    const TESSindex* tessGetVertexIndices(TESStesselator* tess);
    int tessGetElementCount(TESStesselator* tess);
    const TESSindex* tessGetElements(TESStesselator* tess);
    int tessGetStatus(TESStesselator* tess);

#ifdef __cplusplus
}
#endif
