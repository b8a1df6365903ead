// An Animator's StateMachineBehaviours: cloned from the controller's when it binds, destroyed
// when it unbinds, and told of the states its evaluation entered, updated and left.
#include <algorithm>
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorControl.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Evaluation/StateMachineEvaluation.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/PPtr.h"

namespace
{
// The hide flags of a behaviour's per-Animator clone: not saved, not shown, not editable.
constexpr int kBehaviourCloneHideFlags = 61;

// A behaviour object this Animator clones and destroys: a script component whose class is not
// shared between Animators.
Object* OwnedBehaviourObject(int32_t instanceID)
{
    Object* object = PPtr<Object>(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID(MonoBehaviour)))
        return nullptr;
    StateMachineBehaviourScripting* scripting = GetStateMachineBehaviourScripting();
    if (scripting != nullptr && scripting->IsShared(*object))
        return nullptr;
    return object;
}

// The info of the layer's state whose full path ID is the ID: the current, the next or the
// exiting state; false when none is.
bool StateInfoForStateID(const Animator& animator, int layer, uint32_t stateID, AnimatorStateInfo& info)
{
    for (AnimatorStateKind kind : {kCurrentState, kNextState, kExitingState})
        if (GetAnimatorStateInfo(animator, layer, kind, info) && info.m_FullPath == stateID)
            return true;
    return false;
}
} // namespace

bool AnimatorBehaviourOwner::IsValid() const { return m_Animator.IsInitialized(); }
uint32_t AnimatorBehaviourOwner::GetGeneration() const { return m_Animator.GetBindingGeneration(); }
const std::vector<int32_t>& AnimatorBehaviourOwner::GetBehaviours() const { return m_Animator.GetBehaviours(); }
int32_t AnimatorBehaviourOwner::GetAnimatorInstanceID() const { return m_Animator.GetInstanceID(); }

const StateMachineBehaviourVectorDescription* AnimatorBehaviourOwner::GetDescription() const
{
    const RuntimeAnimatorController* controller = m_Animator.GetRuntimeAnimatorController();
    return controller != nullptr ? &controller->GetStateMachineBehaviourVectorDescription() : nullptr;
}

void Animator::InstantiateBehaviours()
{
    const RuntimeAnimatorController* controller = m_Controller;
    m_Behaviours.clear();
    if (controller == nullptr)
        return;
    m_StateMachineInJob = controller->GetMultiThreadedStateMachine();
    for (const PPtr<MonoBehaviour>& behaviour : controller->GetStateMachineBehaviours())
        m_Behaviours.push_back(behaviour.GetInstanceID());
    for (int32_t& entry : m_Behaviours)
    {
        Object* source = OwnedBehaviourObject(entry);
        if (source == nullptr)
            continue;
        Object* clone = CloneObject(*source);
        if (clone != nullptr && clone->IsDerivedFrom(ClassID(MonoBehaviour)))
        {
            entry = clone->GetInstanceID();
            clone->SetHideFlags(kBehaviourCloneHideFlags);
        }
        else
            entry = 0;
    }
}

void Animator::DestroyBehaviours()
{
    // Emptied first: a destroyed behaviour's script may reach this Animator again.
    std::vector<int32_t> behaviours;
    behaviours.swap(m_Behaviours);
    for (int32_t entry : behaviours)
        if (Object* object = OwnedBehaviourObject(entry))
            DestroyObjectHighLevel(object);
}

void Animator::EvaluateStateMachinesOnMainThread()
{
    if (!IsInitialized())
        return;
    StateMachineBehaviourDispatcher dispatcher;
    dispatcher.Init(m_BehaviourOwner);
    AnimatorEvaluationSet& set = m_Evaluation;
    EvaluateStateMachines(*set.m_ControllerConstant, set.m_Input.m_DeltaTime, set.m_Input.m_GotoStateRequests,
                          *set.m_ControllerMemory, *set.m_ControllerWorkspace, &dispatcher);
}

bool Animator::SendStateMachineBehaviourMessages(uint32_t mask)
{
    if (m_Behaviours.empty() || !IsInitialized() || m_Evaluation.m_ControllerMemory->m_FirstEval == 0)
        return false;
    StateMachineBehaviourDispatcher dispatcher;
    dispatcher.Init(m_BehaviourOwner);
    bool sent = false;
    const ControllerConstant& controller = *m_Evaluation.m_ControllerConstant;
    const uint32_t machines =
        std::min(controller.m_StateMachineArray.count, m_Evaluation.m_ControllerWorkspace->m_StateMachineCount);
    for (uint32_t i = 0; i < machines && dispatcher.IsOwnerValid(); ++i)
        for (uint32_t j = 0; j < controller.m_LayerArray.count && dispatcher.IsOwnerValid(); ++j)
        {
            if (controller.m_LayerArray[j]->m_StateMachineIndex != i)
                continue;
            // Copies: a behaviour may unbind the Animator and free the output.
            const StateMachineOutput& output = *m_Evaluation.m_ControllerWorkspace->m_StateMachineOutputs[i];
            const uint32_t states[2][2] = {{output.m_Current.m_MessageBits, output.m_Current.m_ID},
                                           {output.m_Next.m_MessageBits, output.m_Next.m_ID}};
            for (const auto& state : states)
            {
                const uint32_t bits = mask & state[0];
                if (bits == 0 || !dispatcher.IsOwnerValid())
                    continue;
                AnimatorStateInfo info;
                if (StateInfoForStateID(*this, int(j), state[1], info))
                    sent = dispatcher.SendStateMessage(info, state[1], int32_t(j), bits) || sent;
            }
        }
    return sent;
}
