#pragma once
// TreeRendererPool: the blocks a tree renderer makes its per-tree renderers in (the mesh trees'
// and those of the trees with levels of detail), at least 8192 bytes each and released together.
// Invariant: the objects made in the blocks are destroyed by their makers before Release.
#include <cstddef>
#include <utility>
#include <vector>

// Blocks of at least 8192 bytes that the per-tree renderers are made in and released with
// together.
class TreeRendererPool
{
public:
    TreeRendererPool() = default;
    ~TreeRendererPool() { Release(); }
    TreeRendererPool(const TreeRendererPool&) = delete;
    TreeRendererPool& operator=(const TreeRendererPool&) = delete;

    // Room for one object of that size and alignment (at most the block's).
    void* Allocate(size_t size, size_t alignment);
    // Every block at once; the objects in them are to be destroyed first.
    void Release();
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    std::vector<std::pair<void*, size_t>> m_Blocks; // start, size
    size_t m_Used = 0;                              // in the last block
};
