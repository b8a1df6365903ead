/*
 * Hands out search nodes keyed by polygon reference and keeps the open ones ordered by total cost.
 * Get finds or creates a node, Find only looks; both walk a bucket's chain of 16-bit indices that
 * ends at 0xFFFF. The queue stores pointers into the pool's node array, so clearing the pool calls
 * for clearing the queue as well. A node's total must be set before Push and lowered before
 * Modify, since the heap compares through the pointer.
 */
#include "External/NavigationKit/NavMeshNodePool.h"
#include "External/NavigationKit/NavMeshAllocator.h"

uint32_t HashPolyRef(PolyRef ref)
{
    uint64_t key = ref;
    key = ~key + (key << 18);
    key ^= key >> 31;
    key *= 21;
    key ^= key >> 11;
    key += key << 6;
    key ^= key >> 22;
    return uint32_t(key);
}

NavMeshNodePool::NavMeshNodePool(int capacity, int bucketCount) : m_Capacity(capacity), m_BucketCount(bucketCount)
{
    m_Nodes = static_cast<NavMeshNode*>(NavAlloc(sizeof(NavMeshNode) * size_t(capacity > 0 ? capacity : 1)));
    m_Chain = static_cast<uint16_t*>(NavAlloc(sizeof(uint16_t) * size_t(capacity > 0 ? capacity : 1)));
    m_Buckets = static_cast<uint16_t*>(NavAlloc(sizeof(uint16_t) * size_t(bucketCount)));
    if (IsValid())
        Clear();
}

NavMeshNodePool::~NavMeshNodePool()
{
    NavFree(m_Nodes);
    NavFree(m_Chain);
    NavFree(m_Buckets);
}

void NavMeshNodePool::Clear()
{
    // Resetting the bucket heads is enough: nodes and chain entries are unreachable until Get
    // writes them again.
    for (int i = 0; i < m_BucketCount; ++i)
        m_Buckets[i] = 0xFFFF;
    m_Used = 0;
}

NavMeshNode* NavMeshNodePool::Find(PolyRef ref)
{
    const uint32_t bucket = HashPolyRef(ref) & uint32_t(m_BucketCount - 1);
    for (uint16_t i = m_Buckets[bucket]; i != 0xFFFF; i = m_Chain[i])
    {
        if (m_Nodes[i].ref == ref)
            return &m_Nodes[i];
    }
    return nullptr;
}

NavMeshNode* NavMeshNodePool::Get(PolyRef ref)
{
    const uint32_t bucket = HashPolyRef(ref) & uint32_t(m_BucketCount - 1);
    for (uint16_t i = m_Buckets[bucket]; i != 0xFFFF; i = m_Chain[i])
    {
        if (m_Nodes[i].ref == ref)
            return &m_Nodes[i];
    }
    if (m_Used >= m_Capacity)
        return nullptr;
    const uint16_t index = uint16_t(m_Used++);
    // The position is left as it was; a caller tells a fresh node by its clear flags and fills it
    // in.
    NavMeshNode& node = m_Nodes[index];
    node.ref = ref;
    node.cost = 0.0f;
    node.total = 0.0f;
    node.parentAndFlags = 0;
    m_Chain[index] = m_Buckets[bucket];
    m_Buckets[bucket] = index;
    return &node;
}

NavMeshNodeQueue::NavMeshNodeQueue(int capacity) : m_Capacity(capacity)
{
    m_Heap = static_cast<NavMeshNode**>(NavAlloc(sizeof(NavMeshNode*) * size_t(capacity + 1)));
}

NavMeshNodeQueue::~NavMeshNodeQueue() { NavFree(m_Heap); }

void NavMeshNodeQueue::Push(NavMeshNode* node)
{
    if (m_Size >= m_Capacity + 1)
        return;
    ++m_Size;
    BubbleUp(m_Size - 1, node);
}

// The queue must not be empty: the size is decremented without a check.
NavMeshNode* NavMeshNodeQueue::Pop()
{
    NavMeshNode* top = m_Heap[0];
    --m_Size;
    if (m_Size > 0)
        TrickleDown(0, m_Heap[m_Size]);
    return top;
}

void NavMeshNodeQueue::Modify(NavMeshNode* node)
{
    for (int i = 0; i < m_Size; ++i)
    {
        if (m_Heap[i] == node)
        {
            // Only moves the node up, so one whose total has grown would end up out of order.
            BubbleUp(i, node);
            return;
        }
    }
}

void NavMeshNodeQueue::BubbleUp(int index, NavMeshNode* node)
{
    int parent = (index - 1) / 2;
    while (index > 0 && m_Heap[parent]->total > node->total)
    {
        m_Heap[index] = m_Heap[parent];
        index = parent;
        parent = (index - 1) / 2;
    }
    m_Heap[index] = node;
}

// Sinks the hole to a leaf along the cheaper children, without comparing node, then lets BubbleUp
// raise node to its place from there.
void NavMeshNodeQueue::TrickleDown(int index, NavMeshNode* node)
{
    int child = index * 2 + 1;
    while (child < m_Size)
    {
        if (child + 1 < m_Size && m_Heap[child]->total > m_Heap[child + 1]->total)
            ++child;
        m_Heap[index] = m_Heap[child];
        index = child;
        child = index * 2 + 1;
    }
    BubbleUp(index, node);
}
