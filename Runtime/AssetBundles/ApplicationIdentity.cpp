// The game's identity queries and the application information record.
#include "Runtime/AssetBundles/ApplicationIdentity.h"

#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"

namespace
{
ApplicationInfoRecord* s_ApplicationInfoRecord = nullptr;

void CreateApplicationInfoRecord() { s_ApplicationInfoRecord = new ApplicationInfoRecord(); }

void DestroyApplicationInfoRecord()
{
    delete s_ApplicationInfoRecord;
    // Clearing the pointer makes GetApplicationInfoRecord report null after shutdown instead of
    // returning a deleted record.
    s_ApplicationInfoRecord = nullptr;
}

// Constructing this static object registers both callbacks, so nothing here calls them directly.
RegisterRuntimeInitializeAndCleanup s_ApplicationInfoRecordCallbacks(CreateApplicationInfoRecord,
                                                                     DestroyApplicationInfoRecord,
                                                                     kRuntimeInitializeOrderStorage);
} // namespace

// Returned by value, so the caller's string does not depend on the settings object staying alive.
KavriStr GetBundleIdentifier()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->bundleIdentifier : KavriStr();
}

KavriStr GetBundleVersion()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->bundleVersion : KavriStr();
}

// The pointer is borrowed: the cleanup callback deletes the record, so callers must neither delete
// it nor keep it past shutdown.
ApplicationInfoRecord* GetApplicationInfoRecord() { return s_ApplicationInfoRecord; }
