#pragma once
// A fixture for tests that write a game's "mainData" and "resources.assets" and load them back
// through the persistent manager: every object loaded from those files goes when the test ends.
#include <cstdint>
#include <set>
#include <string>
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"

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
        // So are the built-in materials a written renderer names: left alive, one would keep an
        // instance ID the next test's fresh manager may hand to another object.
        dynamic_array<int> materials(kMemTempAlloc);
        Object::FindAllDerivedObjects(ClassID(Material), &materials);
        for (int id : materials)
            if (Object* material = Object::IDToPointer(id); material != nullptr && material->IsPersistent())
                DestroySingleObject(material);
        PersistentManagerTest::TearDown();
    }

    // Writes the game a JSON text describes into the test's folder.
    void WriteGame(const char* json)
    {
        GameDescription game;
        std::string error;
        ASSERT_TRUE(ReadGameDescription(json, "game.json", game, error)) << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }

    // The component of exactly the class on the named game object of the file, loaded; null
    // when there is none.
    Kavri::Component* LoadComponentOf(int classID, const char* objectName, const char* file = "mainData")
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr(file), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            if (classIDs[i] != classID)
                continue;
            auto* component = dynamic_pptr_cast<Kavri::Component>(
                PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr(file), pathIDs[i])));
            if (component != nullptr && std::string(component->GetGameObject().GetName()) == objectName)
                return component;
        }
        return nullptr;
    }

    // The first object of the class stored in the file, loaded; null when it holds none.
    Object* LoadFirst(int classID, const char* file = "mainData")
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr(file), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
            if (classIDs[i] == classID)
                return PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr(file), pathIDs[i]));
        return nullptr;
    }
};
