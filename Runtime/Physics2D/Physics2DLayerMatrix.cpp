/*
 * Stores which layers collide as one 32-bit mask per layer. The two pair methods check both layer
 * numbers before they touch a word, since a bad one would index outside the vector or shift too
 * far.
 */
#include "Runtime/Physics2D/Physics2DLayerMatrix.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/Tags/LayerCollisionMatrix.h"

namespace Physics2D
{
namespace
{
bool IsLayer(int layer) { return layer >= 0 && layer < kLayerCollisionMatrixWords; }
} // namespace

Physics2DLayerMatrix::Physics2DLayerMatrix() { Reset(); }

void Physics2DLayerMatrix::Reset() { m_Words.assign(kLayerCollisionMatrixWords, 0xFFFFFFFFu); }

void Physics2DLayerMatrix::Assign(std::vector<uint32_t> words)
{
    m_Words = std::move(words);
    CompleteLayerCollisionMatrix(m_Words);
}

void Physics2DLayerMatrix::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (!IsLayer(layer1) || !IsLayer(layer2))
    {
        ErrorString(Format("Failed IgnoreLayerCollision : layer numbers must be between 0 and %d",
                           kLayerCollisionMatrixWords - 1));
        return;
    }
    // The stored bit means "collide", the opposite of the argument: ignoring layers 3 and 8 clears
    // bit 8 of word 3 and bit 3 of word 8.
    SetLayersCollide(m_Words, layer1, layer2, !ignore);
}

bool Physics2DLayerMatrix::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (!IsLayer(layer1) || !IsLayer(layer2))
    {
        ErrorString(Format("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d",
                           kLayerCollisionMatrixWords - 1));
        // A refused pair reads as not ignored.
        return false;
    }
    return (m_Words[layer1] & (1u << layer2)) == 0;
}
} // namespace Physics2D
