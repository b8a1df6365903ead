#pragma once
// A fixture for tests that write a game's "mainData" and "resources.assets" and load them back
// through the persistent manager: every object loaded from those files goes when the test ends.
#include <cstdint>
#include <set>
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"

class WrittenResourcesTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        RegisterPlayerCoreClasses();
        PersistentManagerTest::SetUp();
    }
    void TearDown() override
    {
        for (const char* file : {"mainData", "resources.assets"})
        {
            std::set<int32_t> loaded;
            Manager().GetLoadedInstanceIDsAtPath(KavriStr(file), loaded);
            for (int32_t id : loaded)
                DestroySingleObject(Object::IDToPointer(id));
        }
        PersistentManagerTest::TearDown();
    }
};
