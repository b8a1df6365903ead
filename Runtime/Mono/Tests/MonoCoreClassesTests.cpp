// The scripting host's core class, registered through the core registration (the test
// environment hands it in before registering). It is not produced here: the environment's
// manager runs the tests, and the player's tests produce one without a runtime.
#include <gtest/gtest.h>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ObjectModel/Tests/ClassRegistryTestSupport.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/StandardConverters.h"

using namespace ObjectModelTests;

TEST(MonoCoreClasses, MonoManagerIsRegisteredInTheCoreRegistration)
{
    ExpectClassRegisteredAs({116, "MonoManager", 6, kPlain});
}

TEST(MonoCoreClasses, TheScriptComponentsSetUpAcceptsTheOldNamesOfItsRenamedFields)
{
    // Only what the class set-up enters: the start-up table is emptied first, and rebuilt after.
    GetAllowNameConversions().Clear();
    MonoBehaviour::InitializeClass();
    const AllowNameConversions& renames = GetAllowNameConversions();
    EXPECT_TRUE(renames.IsAllowed("GUISkin", "m_CustomStyles", "customStyles"));
    EXPECT_TRUE(renames.IsAllowed("MonoBehaviour", "m_ScriptingClassIdentifier", "m_EditorClassIdentifier"));
    EXPECT_FALSE(renames.IsAllowed("MonoBehaviour", "m_Script", "m_EditorClassIdentifier"));
    CleanupSafeBinaryReadTables();
    InitializeSafeBinaryReadTables();
    RegisterStandardConverters();
}
