#pragma once
// Height fields: a grid of 16-bit height samples, rows along the shape's local X and columns
// along its local Z, sample (row, column) standing at (row x rowScale, height x heightScale,
// column x columnScale) of the shape's frame (the corner of sample (0, 0) is the frame's origin).
// Each cell is two triangles. Shared by the shapes that use it through a reference count:
// release drops the creator's reference, each shape holds one of its own.
#include <cstdint>
#include "External/PhysicsKit/KitArray.h"
#include "External/PhysicsKit/KitMesh.h"

namespace PhysicsKit
{
struct HeightFieldSample // 4 bytes
{
    int16_t height = 0;
    uint8_t materialIndex0 = 0; // kept for the description's layout; shapes use their own material
    uint8_t materialIndex1 = 0;
};

struct HeightFieldDesc
{
    uint32_t nbRows = 0;    // at least 2
    uint32_t nbColumns = 0; // at least 2
    BoundedData samples;    // nbRows x nbColumns HeightFieldSample, row after row
    // Which diagonal splits a cell: false from (row + 1, column) to (row, column + 1), true from
    // (row, column) to (row + 1, column + 1).
    bool diagonalFromFirstSample = false;
};

// The largest grid side the kit accepts.
constexpr uint32_t kMaxHeightFieldSide = 8192;

class HeightField
{
public:
    uint32_t getNbRows() const { return m_Rows; }
    uint32_t getNbColumns() const { return m_Columns; }
    // The sample's height (unscaled); 0 outside the grid.
    float getHeight(uint32_t row, uint32_t column) const;
    void acquireReference() { ++m_References; }
    void release();

    // Internal to the kit: the heights column after column (the library's layout), their range.
    const float* getLibraryHeights() const { return m_Heights.data(); }
    float getMinHeight() const { return m_MinHeight; }
    float getMaxHeight() const { return m_MaxHeight; }
    bool getDiagonalFromFirstSample() const { return m_DiagonalFromFirstSample; }
    // Null (reported) for a description that is not valid.
    static HeightField* Create(const HeightFieldDesc& desc);

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    HeightField() = default;
    uint32_t m_Rows = 0;
    uint32_t m_Columns = 0;
    KitArray<float> m_Heights; // index column x rows + row
    float m_MinHeight = 0;
    float m_MaxHeight = 0;
    bool m_DiagonalFromFirstSample = false;
    uint32_t m_References = 1;
};
} // namespace PhysicsKit
