// The user-authorization requests of scripts: granted modes and the pending request.
#include "Runtime/PlayerManagers/UserAuthorization.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
class PendingOperation : public UserAuthorizationOperation
{
public:
    explicit PendingOperation(const UserAuthorizationManager& manager) : m_Manager(manager) {}
    // Reads the manager's mask live, so a refusal ends the wait just as a grant does.
    bool IsDone() const override { return m_Manager.GetRequestedModes() == 0; }

private:
    const UserAuthorizationManager& m_Manager;
};

class AnsweredOperation : public UserAuthorizationOperation
{
public:
    bool IsDone() const override { return true; }
};
} // namespace

UserAuthorizationManager::~UserAuthorizationManager()
{
    if (m_PendingOperation != nullptr)
        m_PendingOperation->Release();
}

UserAuthorizationOperation* UserAuthorizationManager::RequestUserAuthorization(int modes)
{
    if (m_RequestedModes != 0)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return new AnsweredOperation;
    }
    // A request for 0 modes also ends here, so a pending request has a nonzero mask.
    if (HasUserAuthorization(modes))
        return new AnsweredOperation;
    m_RequestedModes = static_cast<uint32_t>(modes);
    m_PendingOperation = new PendingOperation(*this);
    // The caller gets the reference from new; this one is the manager's, dropped in the reply or
    // the destructor.
    m_PendingOperation->Retain();
    return m_PendingOperation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted, int)
{
    if (granted)
        m_AuthorizedModes |= m_RequestedModes;
    // Cleared before the callback runs, so IsDone is already true there and a new request made
    // from it is accepted.
    m_RequestedModes = 0;
    if (m_PendingOperation != nullptr)
    {
        // The member is emptied first because the callback may store a new operation in it; the
        // local keeps the old one for Release.
        UserAuthorizationOperation* operation = m_PendingOperation;
        m_PendingOperation = nullptr;
        operation->InvokeObjectCallbackOnce();
        operation->Release();
    }
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    static UserAuthorizationManager s_Manager;
    return s_Manager;
}
