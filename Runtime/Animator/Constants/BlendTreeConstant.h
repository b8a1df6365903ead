#pragma once
// The compiled blend tree of one state and motion set: a flat array of nodes, node 0 the root,
// every node after its parent. Inner nodes weigh their children from one or two float
// parameters (1D, 2D simple directional, 2D freeform directional, 2D freeform cartesian) or one
// parameter per child (direct); leaves (m_ClipID ≠ −1) name clips. Every node carries all three
// data records; the one its type names is used.
//
// Read with the controller constant into the controller's AnimationMemoryList (the transfer's
// user data) and never changed afterwards; evaluation jobs share it without locks. Data read
// from a file passes BlendTreeConstantIsValid before anything evaluates it.
//
// Stored forms: "BlendTreeConstant" (version 1), "BlendTreeNodeConstant" (version 2, aligned
// after m_Mirror; a version-1 node kept its 1D thresholds in the node as
// "m_ChildThresholdArray", read into m_Blend1dData), "Blend1dDataConstant",
// "Blend2dDataConstant", "MotionNeighborList", "BlendDirectDataConstant" (aligned after
// m_NormalizedBlendValues); members in declaration order.
#include <cstdint>
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"
#include "Runtime/Foundation/Math/Vector2.h"

enum BlendTreeNodeType : uint32_t
{
    kBlendTree1d = 0,
    kBlendTree2dSimpleDirectional = 1,
    kBlendTree2dFreeformDirectional = 2,
    kBlendTree2dFreeformCartesian = 3,
    kBlendTreeDirect = 4,
};

constexpr uint32_t kNoBlendTreeID = 0xFFFFFFFFu;

struct Blend1dDataConstant
{
    static const char* GetTypeString() { return "Blend1dDataConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    BlobArray<float> m_ChildThresholdArray; // one per child
};

struct MotionNeighborList
{
    static const char* GetTypeString() { return "MotionNeighborList"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    BlobArray<uint32_t> m_NeighborArray; // child indices
};

// n children: n positions and magnitudes, n × n pair entries (pair (i, j) at j·n + i), n
// neighbour lists.
struct Blend2dDataConstant
{
    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    BlobArray<Vector2f> m_ChildPositionArray;
    BlobArray<float> m_ChildMagnitudeArray;
    BlobArray<Vector2f> m_ChildPairVectorArray;
    BlobArray<float> m_ChildPairAvgMagInvArray;
    BlobArray<MotionNeighborList> m_ChildNeighborListArray;
};

struct BlendDirectDataConstant
{
    static const char* GetTypeString() { return "BlendDirectDataConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    BlobArray<uint32_t> m_ChildBlendEventIDArray; // per child, its weight parameter (kNoBlendTreeID for none)
    bool m_NormalizedBlendValues = false;         // weights divided by their sum when it exceeds 1
};

struct BlendTreeNodeConstant
{
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    bool IsLeaf() const { return m_ClipID != kNoBlendTreeID; }

    uint32_t m_BlendType = kBlendTree1d;
    uint32_t m_BlendEventID = kNoBlendTreeID;  // parameter giving x
    uint32_t m_BlendEventYID = kNoBlendTreeID; // parameter giving y
    BlobArray<uint32_t> m_ChildIndices;        // into the tree's m_NodeArray
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    uint32_t m_ClipID = kNoBlendTreeID;
    float m_Duration = 0.0f;    // a leaf plays at 1 / m_Duration (1 when 0)
    float m_CycleOffset = 0.0f; // in normalized time
    bool m_Mirror = false;
};

struct BlendTreeConstant
{
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    BlobArray<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;
};

// Whether a tree read from data can be evaluated: every node present; children indices after
// their parent and inside the tree (so the walk ends); each inner node of a known type with its
// data record and arrays of the lengths its child count n requires (n thresholds; n positions,
// magnitudes and neighbour lists with neighbours below n, n × n pair entries; n weight
// parameters); leaves without children.
bool BlendTreeConstantIsValid(const BlendTreeConstant& tree);
