// Culling of legacy animation by the visibility of the renderers below the component: with
// culling type 1 the component is in an update list only while one of them is visible.
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/LegacyAnimationTime.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Meshes/BaseRenderer.h"

namespace
{
// Event codes sent by the hooked renderers; OnRendererEvent ignores other values.
enum RendererEvent
{
    kRendererBecameVisible = 0,
    kRendererBecameInvisible = 1,
    kRendererGoesAway = 2
};

// The renderer components (every one is also a BaseRenderer): the first of each game object.
void CollectRenderers(Transform& transform, std::vector<Kavri::Component*>& renderers)
{
    // The walk covers the root and its descendants. The break means a game object with two
    // renderers gives one entry and so one callback.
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

// Appends to m_VisibilityRenderers without emptying it, so ClearVisibilityCallbacks has to run
// first or a renderer would be listed and hooked twice.
void Animation::RegisterVisibilityCallbacks()
{
    Transform* root = GetGameObjectPtr() != nullptr ? QueryComponent<Transform>() : nullptr;
    if (root == nullptr)
        return;
    CollectRenderers(*root, m_VisibilityRenderers);
    for (Kavri::Component* renderer : m_VisibilityRenderers)
        renderer->AddEvent(&Animation::OnRendererEvent, this);
}

void Animation::ClearVisibilityCallbacks()
{
    // The function and user data must be the pair given to AddEvent. The list is emptied last
    // because it records which renderers hold the callback.
    for (Kavri::Component* renderer : m_VisibilityRenderers)
        renderer->RemoveEvent(&Animation::OnRendererEvent, this);
    m_VisibilityRenderers.clear();
}

void Animation::CheckVisibility()
{
    // Starts from false, so an empty renderer list counts as not visible.
    m_Visible = false;
    for (Kavri::Component* renderer : m_VisibilityRenderers)
        if (dynamic_cast<BaseRenderer*>(renderer)->IsVisibleInScene())
            m_Visible = true;
    EnterManagerAfterVisibilityChange();
}

void Animation::EnterManagerAfterVisibilityChange()
{
    if (!Kavri::IsWorldPlaying)
        return;
    // Membership is read before AddToManager to tell a real entry from a repeat: if a second
    // renderer turns visible while the node is already listed, no extra update runs.
    const bool wasInList = m_AnimationManagerNode.IsInList();
    AddToManager();
    // A component that becomes visible shows its current pose in the same frame.
    if (!wasInList && m_AnimationManagerNode.IsInList())
        UpdateAnimation(GetLegacyAnimationActiveTime());
}

void Animation::OnRendererEvent(void* userData, Object* sender, int eventCode)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (eventCode)
    {
        case kRendererBecameVisible:
            animation.m_Visible = true;
            animation.EnterManagerAfterVisibilityChange();
            break;
        // Another renderer may still be visible, so all of them are asked again.
        case kRendererBecameInvisible: animation.CheckVisibility(); break;
        case kRendererGoesAway:
        {
            std::vector<Kavri::Component*>& renderers = animation.m_VisibilityRenderers;
            for (size_t i = 0; i < renderers.size(); ++i)
                if (renderers[i] == sender)
                {
                    // The departing renderer must be out of the list before CheckVisibility, which
                    // would otherwise still query it. Order has no meaning here, so the last entry
                    // fills the gap.
                    renderers[i] = renderers.back();
                    renderers.pop_back();
                    break;
                }
            animation.CheckVisibility();
            break;
        }
        default: break;
    }
}

void Animation::SetCullingType(int type)
{
    if (type == 2 || type == 3)
        type = kCullingBasedOnRenderers;
    // Undoes what the old type set up before the new one is stored: callbacks for type 1, list
    // membership for type 0.
    if (m_CullingType == kCullingBasedOnRenderers)
        ClearVisibilityCallbacks();
    else if (m_CullingType == kCullingAlwaysAnimate)
        m_AnimationManagerNode.RemoveFromList();
    m_CullingType = type;
    if (type == kCullingBasedOnRenderers && !m_States.empty())
    {
        ClearVisibilityCallbacks();
        RegisterVisibilityCallbacks();
        CheckVisibility();
    }
    else if (type == kCullingAlwaysAnimate && !m_AnimationManagerNode.IsInList())
        AddToManager();
}
