/*
 * Once per step, empties the list chosen by the fixed-step flag into a temporary one, then feeds
 * the nodes back one by one, advancing each component to the active time.
 */
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/LegacyAnimationTime.h"

void AnimationManager::Update(bool fixedStep, double time)
{
    List<ListNode<Animation>>& chosen = fixedStep ? m_PhysicsList : m_FrameList;
    List<ListNode<Animation>> pending;
    pending.append(chosen);
    while (!pending.empty())
    {
        ListNode<Animation>& node = pending.front();
        // Also takes the node off pending, which ends the loop.
        chosen.push_back(node);
        node.GetData()->UpdateAnimation(time);
    }
}

void AnimationManagerUpdate()
{
    if (AnimationManager* manager = GetAnimationManagerPtr())
        manager->Update(IsLegacyAnimationInFixedStep(), GetLegacyAnimationActiveTime());
}
