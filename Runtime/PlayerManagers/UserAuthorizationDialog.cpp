// The dialog object of a pending user-authorization request. Kept apart from the requests, so
// that code asking only for granted modes does not bring in the scene graph.
#include "Runtime/PlayerManagers/UserAuthorization.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"

namespace
{
const int kScriptComponentClassID = 114;
}

Kavri::Component* UserAuthorizationManager::UpdateAuthorizationDialog()
{
    Kavri::GameObject* dialog = m_Dialog;
    if (m_RequestedModes == 0)
    {
        if (dialog != nullptr)
            DestroyObjectHighLevel(dialog);
        m_Dialog = PPtr<Kavri::GameObject>();
        return nullptr;
    }
    if (dialog == nullptr)
    {
        dialog = &CreateGameObjectWithHideFlags("", true, 1, "Transform", "UserAuthorizationDialog", nullptr);
        m_Dialog = dialog;
    }
    for (int i = 0; i < dialog->GetComponentCount(); ++i)
    {
        if (dialog->GetComponentClassIDAtIndex(i) == kScriptComponentClassID)
            return &dialog->GetComponentAtIndex(i);
    }
    return nullptr;
}
