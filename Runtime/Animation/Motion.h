#pragma once
// Motion (class 207): the abstract base of what the state-machine animator plays; in the player
// its one concrete class is AnimationClip. It answers a few queries about the motion and keeps
// the list of the objects that use it, which hear kDidModifyMotion whenever it changes.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/UserList.h"

class Motion : public NamedObject
{
    REGISTER_ABSTRACT_CLASS(Motion, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Motion)

public:
    Motion(MemLabelId label, ObjectCreationMode mode);

    // Detaches every linked user.
    void MainThreadCleanup() override;

    virtual float GetAverageDuration() const = 0;
    virtual float GetAverageAngularSpeed() const = 0;
    virtual Vector3f GetAverageSpeed() const = 0;
    // |average speed| · (1 + (angular speed / 2)²).
    virtual float GetApparentSpeed() const;
    virtual bool IsLooping() const = 0;
    virtual bool IsHumanMotion() const = 0;
    virtual bool IsLegacy() const = 0;
    // Links the user's list with the motion's (each becomes a user of the other).
    virtual void AddObjectUser(UserList& user) { user.AddUser(m_UserList); }

protected:
    void NotifyUsersOfModification();

    UserList m_UserList;
};
