// A callback on an object once a download is done: examined once a frame from the next frame on
// by the delayed-call manager, which drops it with its object. The record holds a reference of
// the download until the call goes.
#include "Runtime/AssetBundles/WWW.h"

#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

namespace
{
struct CallWhenDoneRecord
{
    WWW* download;
    WWW::DoneCallback* callback;
    Object* object;
    void* userData;
    WWW::DoneCleanup* cleanup;
};

void CallWhenDoneCleanup(void* data)
{
    CallWhenDoneRecord* record = static_cast<CallWhenDoneRecord*>(data);
    record->download->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    delete record;
}

bool IsThisRecord(void* callUserData, void* matchData) { return callUserData == matchData; }

void CheckDownloadDone(Object* object, void* data)
{
    CallWhenDoneRecord* record = static_cast<CallWhenDoneRecord*>(data);
    if (!record->download->IsDone())
        return;
    record->callback(object, record->userData);
    GetDelayedCallManager().CancelCallDelayed(object->GetInstanceID(), &CheckDownloadDone, &IsThisRecord, record);
}
} // namespace

void WWW::CallWhenDone(WWW* download, DoneCallback* callback, Object* object, void* userData, DoneCleanup* cleanup)
{
    download->Retain();
    CallWhenDoneRecord* record = new CallWhenDoneRecord{download, callback, object, userData, cleanup};
    // Repeat rate -1: due again at once, and the next-frame condition renews at each repetition.
    CallDelayed(&CheckDownloadDone, object->GetInstanceID(), 0.0F, record, -1.0F, &CallWhenDoneCleanup,
                kDelayedCallNotThisFrame | kDelayedCallAfterUpdate);
}
