#pragma once
// The 2D layer collision matrix: 32 words, bit j of word i set when layers i and j collide; kept
// symmetric, since its only writer sets or clears both bits of a pair. A loaded matrix shorter
// than 32 words is completed before use (LayerCollisionMatrix.h); layers outside 0..31 are
// refused with a message.
#include <cstdint>
#include <vector>

namespace Physics2D
{
class Physics2DLayerMatrix
{
public:
    Physics2DLayerMatrix();

    // Every layer collides with every layer.
    void Reset();
    // Takes loaded words, completing a short matrix.
    void Assign(std::vector<uint32_t> words);
    const std::vector<uint32_t>& GetWords() const { return m_Words; }

    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;

private:
    std::vector<uint32_t> m_Words;
};
} // namespace Physics2D
