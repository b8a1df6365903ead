/*
 * Keeps a layer matrix symmetric: one function pads a short matrix to full size, the other changes
 * both bits of a pair.
 */
#include "Runtime/ObjectModel/Tags/LayerCollisionMatrix.h"

#include <cstddef>

void CompleteLayerCollisionMatrix(std::vector<uint32_t>& matrix)
{
    const size_t stored = matrix.size();
    for (size_t layer = stored; layer < size_t(kLayerCollisionMatrixWords); ++layer)
    {
        uint32_t word = 0xFFFFFFFFu;
        for (size_t other = 0; other < stored; ++other)
        {
            // With 2 words stored, bit 5 clear in word 0 and set in word 1, word 5 becomes
            // 0xFFFFFFFE.
            if ((matrix[other] & (1u << layer)) == 0)
                word &= ~(1u << other);
        }
        matrix.push_back(word);
    }
}

void SetLayersCollide(std::vector<uint32_t>& matrix, int layer1, int layer2, bool collide)
{
    if (collide)
    {
        matrix[layer1] |= 1u << layer2;
        matrix[layer2] |= 1u << layer1;
    }
    else
    {
        matrix[layer1] &= ~(1u << layer2);
        matrix[layer2] &= ~(1u << layer1);
    }
}
