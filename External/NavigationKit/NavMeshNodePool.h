#pragma once
// The search memory of a navigation query: a fixed pool of search nodes found by polygon
// reference through a bucket hash, and a binary min-heap of open nodes ordered by total cost.
//
// Invariants:
// - Capacity is at most 65535 nodes (indices are 16-bit); the bucket count is a power of two.
// - A node's parent word holds the parent's pool index + 1 in bits 0-29 (0 = none), the open flag
//   in bit 30 and the closed flag in bit 31.
// - Nothing allocates after construction; a full pool answers null.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/PolyRef.h"

struct NavMeshNode
{
    static constexpr uint32_t kParentMask = 0x3FFFFFFFu;
    static constexpr uint32_t kOpen = 1u << 30;
    static constexpr uint32_t kClosed = 1u << 31;

    Vector3f position;
    float cost;
    float total;
    uint32_t parentAndFlags;
    PolyRef ref;

    uint32_t ParentIndex() const { return parentAndFlags & kParentMask; } // index + 1, 0 = none
    void SetParentIndex(uint32_t indexPlusOne) { parentAndFlags = (parentAndFlags & ~kParentMask) | indexPlusOne; }
    bool IsOpen() const { return (parentAndFlags & kOpen) != 0; }
    bool IsClosed() const { return (parentAndFlags & kClosed) != 0; }
};

uint32_t HashPolyRef(PolyRef ref);

class NavMeshNodePool
{
public:
    NavMeshNodePool(int capacity, int bucketCount);
    ~NavMeshNodePool();
    NavMeshNodePool(const NavMeshNodePool&) = delete;
    NavMeshNodePool& operator=(const NavMeshNodePool&) = delete;
    bool IsValid() const { return m_Nodes && m_Chain && m_Buckets; }

    void Clear();
    NavMeshNode* Find(PolyRef ref);
    NavMeshNode* Get(PolyRef ref);
    uint32_t IndexOf(const NavMeshNode* node) const { return node ? uint32_t(node - m_Nodes) + 1 : 0; }
    NavMeshNode* AtIndex(uint32_t indexPlusOne) { return indexPlusOne ? &m_Nodes[indexPlusOne - 1] : nullptr; }
    NavMeshNode* Parent(const NavMeshNode& node) { return AtIndex(node.ParentIndex()); }
    // The node at pool index (0 .. Used() - 1).
    const NavMeshNode& NodeAt(int index) const { return m_Nodes[index]; }
    int Capacity() const { return m_Capacity; }
    int Used() const { return m_Used; }

private:
    NavMeshNode* m_Nodes = nullptr;
    uint16_t* m_Chain = nullptr;
    uint16_t* m_Buckets = nullptr;
    int m_Capacity;
    int m_BucketCount;
    int m_Used = 0;
};

class NavMeshNodeQueue
{
public:
    explicit NavMeshNodeQueue(int capacity);
    ~NavMeshNodeQueue();
    NavMeshNodeQueue(const NavMeshNodeQueue&) = delete;
    NavMeshNodeQueue& operator=(const NavMeshNodeQueue&) = delete;
    bool IsValid() const { return m_Heap != nullptr; }

    void Clear() { m_Size = 0; }
    bool Empty() const { return m_Size == 0; }
    void Push(NavMeshNode* node);
    NavMeshNode* Pop();
    void Modify(NavMeshNode* node);

private:
    void BubbleUp(int index, NavMeshNode* node);
    void TrickleDown(int index, NavMeshNode* node);

    NavMeshNode** m_Heap = nullptr;
    int m_Capacity;
    int m_Size = 0;
};
