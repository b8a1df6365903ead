#pragma once
// User authorization: scripts must be allowed by the user before they use the web camera or the
// microphone (the web camera texture and the microphone ask before they start). One process-wide
// manager holds the granted modes (none at first; they only grow during a run; nothing is stored
// between runs) and at most one pending request. While a request is pending,
// the GUI pass keeps a hidden game object with the game's script "UserAuthorizationDialog",
// whose GUI asks the user and answers through ReplyToUserAuthorizationRequest. Main thread only.
#include <cstdint>
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Serialization/Preload/AsyncOperation.h"

namespace Kavri
{
class GameObject;
class Component;
}

enum UserAuthorizationMode
{
    kUserAuthorizationWebCam = 1,
    kUserAuthorizationMicrophone = 2
};

// The operation a request answers. IsDone tells a script's wait when to end.
class UserAuthorizationOperation : public AsyncOperation
{
public:
    virtual bool IsDone() const = 0;
};

class UserAuthorizationManager
{
public:
    UserAuthorizationManager() = default;
    ~UserAuthorizationManager();
    UserAuthorizationManager(const UserAuthorizationManager&) = delete;
    UserAuthorizationManager& operator=(const UserAuthorizationManager&) = delete;

    // True when every bit of modes has been granted.
    bool HasUserAuthorization(int modes) const
    {
        return (m_AuthorizedModes & static_cast<uint32_t>(modes)) == static_cast<uint32_t>(modes);
    }
    int GetRequestedModes() const { return static_cast<int>(m_RequestedModes); }

    // The caller owns one reference of the answer. While a request is pending, logs "A
    // RequestUserAuthorization is already pending." and answers a finished operation (the earlier
    // request stays pending); modes already granted also answer a finished operation; otherwise
    // the request becomes pending and its operation is done once replied to.
    UserAuthorizationOperation* RequestUserAuthorization(int modes);

    // granted adds the requested modes; either way the request ends and its operation completes.
    void ReplyToUserAuthorizationRequest(bool granted, int unused = 0);

    // The modes a platform grants without asking: the standalone player grants the web camera
    // and the microphone as it starts, before any script runs.
    void GrantWithoutRequest(int modes) { m_AuthorizedModes |= static_cast<uint32_t>(modes); }

    // For each GUI pass: with no request pending, destroys the dialog object and answers null;
    // otherwise makes the dialog object when missing (active, no name, "Transform" and
    // "UserAuthorizationDialog", hide flags 1) and answers its script component (class 114),
    // or null when it has none.
    Kavri::Component* UpdateAuthorizationDialog();

private:
    uint32_t m_AuthorizedModes = 0;
    uint32_t m_RequestedModes = 0;
    UserAuthorizationOperation* m_PendingOperation = nullptr; // one reference held
    PPtr<Kavri::GameObject> m_Dialog;
};

UserAuthorizationManager& GetUserAuthorizationManager();
