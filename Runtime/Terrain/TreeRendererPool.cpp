/*
 * Hands out aligned room from the last block by moving one offset forward, and frees the blocks
 * only all together.
 */
#include "Runtime/Terrain/TreeRendererPool.h"
#include <algorithm>
#include "Runtime/Foundation/Memory/MemoryMacros.h"

namespace
{
// Many renderers a block.
constexpr size_t kTreeRendererPoolBlock = 8192;
constexpr size_t kTreeRendererPoolAlignment = 16;
} // namespace

void* TreeRendererPool::Allocate(size_t size, size_t alignment)
{
    // Rounds up to a multiple of the alignment: 20 bytes used at alignment 16 starts at 32.
    size_t start = (m_Used + alignment - 1) / alignment * alignment;
    if (m_Blocks.empty() || start + size > m_Blocks.back().second)
    {
        // A larger request gets a block of exactly its size.
        const size_t bytes = std::max<size_t>(kTreeRendererPoolBlock, size);
        m_Blocks.emplace_back(KAVRI_MALLOC_ALIGNED(kMemTerrain, bytes, kTreeRendererPoolAlignment), bytes);
        start = 0;
    }
    m_Used = start + size;
    return static_cast<char*>(m_Blocks.back().first) + start;
}

void TreeRendererPool::Release()
{
    for (const auto& [block, bytes] : m_Blocks)
        KAVRI_FREE(kMemTerrain, block);
    m_Blocks.clear();
    m_Used = 0;
}
