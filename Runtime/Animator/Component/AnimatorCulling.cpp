// Which renderers decide whether an Animator is visible, and what it does when that changes:
// with culling mode 0 it is always visible; otherwise it watches the renderers of its hierarchy
// (the first of each game object, depth first) and counts as visible while one of them is. An
// Animator that becomes visible during play is brought up to date at once (both passes when it
// was culled completely or has not been evaluated since binding, else the finishing pass).
#include <vector>
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorManager.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
enum RendererEvent
{
    kRendererBecameVisible = 0,
    kRendererBecameInvisible = 1,
    kRendererGoesAway = 2
};

void CollectRenderers(Transform& transform, std::vector<Kavri::Component*>& renderers)
{
    Kavri::GameObject& gameObject = transform.GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Kavri::Component& component = gameObject.GetComponentAtIndex(i);
            dynamic_cast<BaseRenderer*>(&component) != nullptr)
        {
            renderers.push_back(&component);
            break;
        }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i), renderers);
}
} // namespace

void Animator::ClearRenderers()
{
    for (Kavri::Component* renderer : m_Renderers)
        renderer->RemoveEvent(&Animator::OnRendererEvent, this);
    m_Renderers.clear();
}

void Animator::RebuildRendererList()
{
    ClearRenderers();
    if (m_CullingMode == kAnimatorAlwaysAnimate)
    {
        m_Visible = true;
        return;
    }
    if (Transform* root = GetRootTransform())
        CollectRenderers(*root, m_Renderers);
    for (Kavri::Component* renderer : m_Renderers)
        renderer->AddEvent(&Animator::OnRendererEvent, this);
    if (m_Renderers.empty())
        m_Visible = false;
}

bool Animator::AnyRendererVisible() const
{
    for (Kavri::Component* renderer : m_Renderers)
        if (dynamic_cast<BaseRenderer*>(renderer)->IsVisibleInScene())
            return true;
    return false;
}

void Animator::OnRendererEvent(void* userData, Object* sender, int eventCode)
{
    Animator& animator = *static_cast<Animator*>(userData);
    switch (eventCode)
    {
        case kRendererBecameVisible: animator.SetVisible(true); break;
        case kRendererBecameInvisible: animator.SetVisible(animator.AnyRendererVisible()); break;
        case kRendererGoesAway:
        {
            std::vector<Kavri::Component*>& renderers = animator.m_Renderers;
            for (size_t i = 0; i < renderers.size(); ++i)
                if (renderers[i] == sender)
                {
                    renderers[i] = renderers.back();
                    renderers.pop_back();
                    break;
                }
            animator.SetVisible(animator.AnyRendererVisible());
            break;
        }
        default: break;
    }
}

void Animator::SetVisible(bool visible)
{
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    const TimeManager* time = GetTimeManagerPtr();
    AnimatorManager* manager = GetAnimatorManagerPtr();
    if (!becameVisible || !Kavri::IsWorldPlaying || manager == nullptr || time == nullptr)
        return;
    if ((m_UpdateListIndex == -1 && m_PhysicsListIndex == -1) || time->GetDeltaTime() == 0.0f || !EnsureInitialized())
        return;
    AvatarMemory& memory = *m_Evaluation.m_AvatarMemory;
    const bool evaluate = m_CullingMode == kAnimatorCullCompletely || memory.m_FirstEval;
    memory.m_FirstEval = true;
    memory.m_SkeletonPoseOutputReady = false;
    Animator* self = this;
    manager->UpdateAnimators(&self, 1, time->GetDeltaTime(), 0.0f, evaluate, true);
}
