#pragma once
// One blend tree of a state turned into weighted leaf clips: node 0 weighs 1, every inner node
// passes its weight to its children by its node type's weights (BlendWeights.h), and every leaf
// with a positive weight becomes an output leaf. Each leaf, weighted or not, uses up one clip
// slot, counted from the base the caller gives; the blended duration is the weighted length of
// the leaves' clips (a slot past the given lengths counts as a missing clip, length 0).
//
// Every array is sized before evaluation (BlendTreeMaxLeafCount leaves, the tree's node count),
// so evaluating allocates nothing. Trees pass BlendTreeConstantIsValid first.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector2.h"

struct BlendTreeConstant;
struct ValueArray;
struct ValueArrayConstant;

struct BlendTreeLeaf
{
    float m_Weight = 0.0f;
    uint32_t m_ClipID = 0;
    float m_Speed = 1.0f;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* m_Leaves = nullptr; // entries after the last output leaf have clip ID 0xFFFFFFFF
    uint32_t m_Capacity = 0;
    float m_BlendedDuration = 0.0f;
};

// Scratch of one evaluation: per node its weight, and per child of the node being expanded its
// weight and a 2D vector; every array holds m_NodeCapacity entries.
struct BlendTreeWorkspace
{
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    Vector2f* m_ChildVectors = nullptr;
    uint32_t m_NodeCapacity = 0;
};

// The most leaves one evaluation can output: a leaf counts 1, a 1D node the largest sum of two
// neighbouring children (at least 1 when it is a leaf itself), any other node the sum over its
// children (plus 1 when it is a leaf itself); an empty tree 0.
uint32_t BlendTreeMaxLeafCount(const BlendTreeConstant& tree);

// Fills the output (leaves in node order) from the parameters. A weight sum of 0 gives a blended
// duration of 1; a sum below 1 scales the duration up by 1 / sum. A node with more children than
// the workspace holds passes no weight on.
void EvaluateBlendTree(const BlendTreeConstant& tree, const ValueArrayConstant& constant, const ValueArray& values,
                       BlendTreeOutput& output, BlendTreeWorkspace& workspace, const float* clipLengths,
                       uint32_t clipCount, uint32_t leafSlotBase);
