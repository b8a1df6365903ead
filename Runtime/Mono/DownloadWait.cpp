/*
 * Parks a coroutine on a native download. The download is read out of the managed object, and it
 * is given one callback that steps the coroutine and one that gives the wait's reference back.
 */
#include "Runtime/Mono/DownloadWait.h"

#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

namespace
{
// A coroutine whose owner is null by now is dropped silently, before ResumeCoroutineCallback could
// log a continue failure.
void ResumeAfterDownload(Object* owner, void* coroutine)
{
    if (static_cast<Coroutine*>(coroutine)->owner != nullptr)
        ResumeCoroutineCallback(owner, coroutine);
}

void ReleaseWaitingCoroutine(void* coroutine) { Coroutine::Release(static_cast<Coroutine*>(coroutine)); }
} // namespace

bool WaitForDownloadFromCoroutine(Coroutine& coroutine, MonoObject* managedDownload)
{
    // The managed download keeps its native download in its first field, "m_Ptr".
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(managedDownload), "m_Ptr");
    WWW* download =
        field != nullptr
            ? *reinterpret_cast<WWW**>(reinterpret_cast<char*>(managedDownload) + scripting_field_get_offset(field))
            : nullptr;
    if (download == nullptr || coroutine.owner == nullptr)
        return false;
    // Taken before registering, since ReleaseWaitingCoroutine gives back exactly this one.
    coroutine.Retain();
    WWW::CallWhenDone(download, &ResumeAfterDownload, coroutine.owner, &coroutine, &ReleaseWaitingCoroutine);
    return true;
}
