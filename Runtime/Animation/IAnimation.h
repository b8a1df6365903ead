#pragma once
// The animation module's object, reached through GetIAnimation (null while the module is not
// loaded). The module publishes it at its setup, before the classes initialise, so that other
// libraries can register custom bindings from their class initialisation; it withdraws it at
// its clean-up.
//
// Skinned meshes whose bones the Animator drives without transforms read their matrices through
// gCalculateAnimatorSkinMatricesFunc, which the module sets while it is loaded and which stays
// null while no Animator evaluates skeleton poses.
#include <cstdint>

class Animator;
class IAnimationBinding;
class SharedMeshData;
class Matrix4x4f;
struct JobGroupID;

class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // Maps transform path hashes onto the Animator's skeleton: one 16-bit skeleton index per
    // hash; false when a hash is not in its skeleton (or the Animator has none).
    virtual bool PathHashesToIndices(Animator& animator, const uint32_t* hashes, int count, int16_t* outIndices) = 0;
    // Adds a custom binding for a class and custom binding type (20 to 24); the caller keeps
    // ownership and registers null for the type before freeing it.
    virtual void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding) = 0;
    // The Animator's skinning job group, which skinning jobs depend on and replace; null when
    // the Animator has none.
    virtual JobGroupID* GetAnimatorJobGroup(Animator& animator) = 0;
};

// The job data of the Animator's skin-matrix function; allocated by its creator under
// kMemTempJobAlloc and freed, with the mesh data released, by the function.
struct CalculateSkinMatricesTask
{
    Animator* animator;
    const int16_t* skeletonIndices; // one per bone
    int rootSkeletonIndex;
    int boneCount;
    SharedMeshData* sharedMeshData; // a counted reference, or null for the bones' plain poses
    Matrix4x4f* outMatrices;        // boneCount matrices
    // The mesh data's bind poses (boneCount of them), alive while its reference is held.
    const Matrix4x4f* bindPoses = nullptr;
};

typedef void CalculateSkinMatricesFunc(void* task); // task: a CalculateSkinMatricesTask
extern CalculateSkinMatricesFunc* gCalculateAnimatorSkinMatricesFunc;
