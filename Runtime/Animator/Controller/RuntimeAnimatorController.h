#pragma once
// RuntimeAnimatorController (class 93): what an Animator plays, whatever asset supplies it: the
// compiled controller constant, the clips, the names behind the constant's IDs and the state
// machine behaviours. Its users (Animators, override controllers) hear
// kDidModifyAnimatorController whenever it or one of its clips changes; its dependency list is
// linked with the user lists of its clips, through which it hears their changes.
#include <cstdint>
#include <string>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/ForwardPPtrTypeNames.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/ObjectModel/UserList.h"

class AnimationClip;
class Motion;
struct AnimationMemoryList;
struct AnimationSetBindings;
struct ControllerConstant;
struct StateMachineBehaviourVectorDescription;

class RuntimeAnimatorController : public NamedObject
{
    REGISTER_ABSTRACT_CLASS(RuntimeAnimatorController, NamedObject)
    DECLARE_OBJECT_SERIALIZE(RuntimeAnimatorController)

public:
    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode);

    // Tells the users that the controller changes, then cuts every link.
    void MainThreadCleanup() override;

    // Null when there is nothing to play (none stored, or a stored one failed its check).
    virtual const ControllerConstant* GetControllerConstant() const = 0;
    virtual const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() const = 0;
    // The name stored for an ID of the constant; empty for an unknown ID.
    virtual std::string StringFromID(uint32_t id) const = 0;
    virtual const dynamic_array<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() const = 0;
    // Whether an Animator playing it runs the state machine inside its evaluation job.
    virtual bool GetMultiThreadedStateMachine() const = 0;
    // A constant that plays one motion; none here.
    virtual ControllerConstant* CreateClipControllerConstant(Motion*, AnimationMemoryList&) { return nullptr; }
    // Relinks the dependency list with the user lists of the clips that resolve.
    virtual void UpdateClipDependencies();
    virtual dynamic_array<PPtr<AnimationClip>> CopyAnimationClips() const = 0;
    // The clips' bindings merged for the constant (AnimationSetBindings.h); null while there is
    // no constant to play.
    virtual const AnimationSetBindings* GetAnimationSetBindings() const { return nullptr; }

    UserList& GetUsers() { return m_Users; }

protected:
    UserList m_Users;
    UserList m_Dependencies;
};
