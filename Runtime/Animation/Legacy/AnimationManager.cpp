#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/PlayerManagers/TimeManager.h"

void AnimationManager::Update(bool fixedStep, double time)
{
    List<ListNode<Animation>>& chosen = fixedStep ? m_PhysicsList : m_FrameList;
    List<ListNode<Animation>> pending;
    pending.append(chosen);
    while (!pending.empty())
    {
        ListNode<Animation>& node = pending.front();
        chosen.push_back(node);
        node.GetData()->UpdateAnimation(time);
    }
}

void AnimationManagerUpdate()
{
    if (AnimationManager* manager = GetAnimationManagerPtr())
        manager->Update(IsLegacyAnimationInFixedStep(), GetLegacyAnimationActiveTime());
}

double GetLegacyAnimationActiveTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

bool IsLegacyAnimationInFixedStep()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr && time->IsUsingFixedTimeStep();
}
