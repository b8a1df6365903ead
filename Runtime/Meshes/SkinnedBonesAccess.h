#pragma once
// What the animator's transform hierarchy optimisation (Runtime/Animator, above this layer) asks
// of skinned mesh renderers (Runtime/Renderers, also above it, and out of the animator's reach):
// a renderer's mesh, its root bone and its bone list. The renderers' library publishes its
// object when the SkinnedMeshRenderer class initialises and withdraws it at its clean-up; null
// meanwhile, and the optimisation then leaves the renderers as they are. Main thread only.
#include <vector>

class Mesh;
class Transform;
namespace Kavri
{
class Component;
}

// Every renderer passed in is a SkinnedMeshRenderer (class 137 or derived).
class SkinnedBonesAccess
{
public:
    virtual Mesh* GetMesh(Kavri::Component& renderer) = 0;
    // The root bone when its reference resolves, else null.
    virtual Transform* GetRootBone(Kavri::Component& renderer) = 0;
    virtual void SetRootBone(Kavri::Component& renderer, Transform* root) = 0;
    // An empty list makes the bones "optimized": taken from an Animator's skeleton.
    virtual void SetBones(Kavri::Component& renderer, const std::vector<Transform*>& bones) = 0;

protected:
    ~SkinnedBonesAccess() = default;
};

void SetSkinnedBonesAccess(SkinnedBonesAccess* access);
SkinnedBonesAccess* GetSkinnedBonesAccess();
