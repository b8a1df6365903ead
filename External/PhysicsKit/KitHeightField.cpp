/*
 * Builds and shares height grids. Create checks a description, then copies its row-after-row
 * integer samples into a column-after-column float array and finds their range in the same pass;
 * getHeight reads that layout back, and the object lives until release drops the last reference.
 */
#include "External/PhysicsKit/KitHeightField.h"
#include <algorithm>
#include <cstring>
#include "External/PhysicsKit/KitFoundation.h"

namespace PhysicsKit
{
HeightField* HeightField::Create(const HeightFieldDesc& desc)
{
    // The side limits are tested before the product, which is then at most 8192 x 8192 = 67108864
    // and cannot wrap in 32 bits.
    if (desc.nbRows < 2 || desc.nbColumns < 2 || desc.nbRows > kMaxHeightFieldSide ||
        desc.nbColumns > kMaxHeightFieldSide || desc.samples.data == nullptr ||
        desc.samples.stride < sizeof(HeightFieldSample) ||
        (desc.samples.count != 0 && desc.samples.count != desc.nbRows * desc.nbColumns))
    {
        KIT_REPORT(kErrorInvalidParameter, "Physics::createHeightField: the description is not valid");
        return nullptr;
    }
    HeightField* field = KitNew<HeightField>("HeightField");
    field->m_Rows = desc.nbRows;
    field->m_Columns = desc.nbColumns;
    field->m_DiagonalFromFirstSample = desc.diagonalFromFirstSample;
    field->m_Heights.resize(size_t(desc.nbRows) * desc.nbColumns);
    const char* samples = static_cast<const char*>(desc.samples.data);
    // Starting from the opposite ends of the 16-bit range lets the first sample replace both.
    field->m_MinHeight = 32767;
    field->m_MaxHeight = -32768;
    for (uint32_t row = 0; row < desc.nbRows; ++row)
        for (uint32_t column = 0; column < desc.nbColumns; ++column)
        {
            HeightFieldSample sample;
            // Copied bytewise because the stride may leave a sample unaligned.
            std::memcpy(&sample, samples + (size_t(row) * desc.nbColumns + column) * desc.samples.stride,
                        sizeof(sample));
            float height = sample.height;
            // With 3 rows, sample (1, 2) lands at 2 x 3 + 1 = 7.
            field->m_Heights[size_t(column) * desc.nbRows + row] = height;
            field->m_MinHeight = std::min(field->m_MinHeight, height);
            field->m_MaxHeight = std::max(field->m_MaxHeight, height);
        }
    return field;
}

float HeightField::getHeight(uint32_t row, uint32_t column) const
{
    if (row >= m_Rows || column >= m_Columns)
        return 0;
    return m_Heights[size_t(column) * m_Rows + row];
}

void HeightField::release()
{
    if (--m_References == 0)
        KitDelete(this);
}
} // namespace PhysicsKit
