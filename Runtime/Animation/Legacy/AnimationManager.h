#pragma once
// The legacy animation's update lists: the Animation components that advance in the frame
// update and those that advance in the fixed step (animatePhysics). AnimationManagerUpdate is
// the frame's legacy-animation hook: it runs once per fixed step and once per frame update, and
// the time manager's fixed-step flag picks the list (LegacyAnimationTime.h).
#include "Runtime/Foundation/Containers/LinkedList.h"

class Animation;

class AnimationManager
{
public:
    void AddFrame(ListNode<Animation>& node) { m_FrameList.push_back(node); }
    void AddPhysics(ListNode<Animation>& node) { m_PhysicsList.push_back(node); }
    // Advances every component of the chosen list once. Each is moved back to the list before
    // its update, so components that leave, join or move during the pass are handled safely:
    // one that leaves is not visited, one that joins is first visited in the next pass.
    void Update(bool fixedStep, double time);
    List<ListNode<Animation>>& GetFrameList() { return m_FrameList; }
    List<ListNode<Animation>>& GetPhysicsList() { return m_PhysicsList; }

private:
    List<ListNode<Animation>> m_FrameList;
    List<ListNode<Animation>> m_PhysicsList;
};

// Null outside the class's lifetime (between RegisterLegacyAnimation's initialise and clean-up).
AnimationManager* GetAnimationManagerPtr();
// The frame's hook (the legacy-animation slots of the player loop).
void AnimationManagerUpdate();
