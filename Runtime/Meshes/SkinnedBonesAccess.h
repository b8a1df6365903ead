#pragma once
// What the animator's transform hierarchy optimisation (Runtime/Animator, above this layer) asks
// of skinned mesh renderers (Runtime/Renderers, also above it, and out of the animator's reach):
// a renderer's mesh, its root bone and its bone list. The renderers' library installs the
// answers when the SkinnedMeshRenderer class initialises and withdraws them at its clean-up;
// null meanwhile, and the optimisation then leaves the renderers as they are. Main thread only.
#include <vector>

class Mesh;
class Transform;
namespace Kavri
{
class Component;
}

struct SkinnedBonesAccess
{
    // The component is a SkinnedMeshRenderer (class 137 or derived).
    Mesh* (*getMesh)(Kavri::Component& renderer);
    // The root bone when its reference resolves, else null.
    Transform* (*getRootBone)(Kavri::Component& renderer);
    void (*setRootBone)(Kavri::Component& renderer, Transform* root);
    // An empty list makes the bones "optimized": taken from an Animator's skeleton.
    void (*setBones)(Kavri::Component& renderer, const std::vector<Transform*>& bones);
};

void SetSkinnedBonesAccess(const SkinnedBonesAccess* access);
const SkinnedBonesAccess* GetSkinnedBonesAccess();
