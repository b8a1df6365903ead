#pragma once
// A layer collision matrix: 32 words, bit j of word i set when layers i and j collide. Stored
// matrices may be shorter (older or hostile data); every reader indexes all 32 words, so a
// loaded matrix is completed before use.
#include <cstdint>
#include <vector>

inline constexpr int kLayerCollisionMatrixWords = 32;

// Appends the missing words: each mirrors the stored words' bits for the stored layers and
// collides with every layer past them, so the matrix stays symmetric. Longer matrices are left as they are.
void CompleteLayerCollisionMatrix(std::vector<uint32_t>& matrix);

// Sets (collide) or clears both bits of the pair; both layers must lie in 0..31 and the matrix
// hold 32 words.
void SetLayersCollide(std::vector<uint32_t>& matrix, int layer1, int layer2, bool collide);
