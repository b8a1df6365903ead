#pragma once
// The persistent manager fixture of the animator's asset tests: objects written to a file in
// either byte order, with or without type trees, and the first loaded back awoken; what was
// loaded is cleaned up and destroyed after each test, or between two forms (Reload).
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Controller/AnimatorClasses.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"

struct AssetFileForm
{
    SerializedFileEndianess byteOrder;
    bool typeTrees;
};
inline constexpr AssetFileForm kAssetFileForms[] = {
    {kLittleEndian, true}, {kBigEndian, true}, {kLittleEndian, false}, {kBigEndian, false}};

class AnimatorAssetFileTest : public PersistentManagerTest
{
protected:
    // The classes, and the message tables as the player builds them (numbering, the classes'
    // handlers, then the tables), with the persistent test asset counting the message a test
    // listens for on behalf of an asset's users.
    static void SetUpClassesAndMessages(const MessageIdentifier& message, void (*counter)(Object*, int, MessageData&),
                                        void (*initializeClasses)() = nullptr)
    {
        RegisterAnimationClasses();
        RegisterAnimatorClasses();
        EnsurePersistentTestClasses();
        Kavri::GameObject::InitializeMessageIdentifiers();
        if (initializeClasses != nullptr)
            initializeClasses();
        Kavri::GameObject::RegisterMessageHandler(ClassID(PersistentTestAsset), message, counter, 0);
        Kavri::GameObject::InitializeMessageHandlers();
    }
    static void TearDownTestSuite() { Kavri::GameObject::CleanupMessageHandlers(); }

    void TearDown() override
    {
        for (int id : m_Loaded)
            if (Object* object = Object::IDToPointer(id))
            {
                object->MainThreadCleanup();
                DestroySingleObject(object);
            }
        m_Loaded.clear();
        PersistentManagerTest::TearDown();
    }

    // Writes the objects under path IDs 1, 2, ... and loads the first back, awoken; null when it
    // is not a T.
    template<class T> T* WriteAndLoad(const std::vector<Object*>& objects, AssetFileForm form)
    {
        SerializedFileWriter writer;
        writer.SetTypeTreesEnabled(form.typeTrees);
        for (size_t i = 0; i < objects.size(); ++i)
            writer.AddObject(*objects[i], int64_t(i + 1));
        EXPECT_TRUE(writer.WriteToFile(At("sharedassets1.assets"), 14, form.byteOrder));
        int id;
        {
            PersistentManagerAutoLock lock(Manager());
            id = Manager().GetInstanceIDFromPathAndFileID("sharedassets1.assets", 1);
        }
        T* loaded = dynamic_pptr_cast<T>(static_cast<Object*>(PPtr<Object>(id)));
        if (loaded != nullptr)
            m_Loaded.push_back(id);
        return loaded;
    }

    // Destroys everything loaded and starts a new persistent manager, for the next form.
    void Reload()
    {
        DestroyLoadedTestObjects();
        for (int id : m_Loaded)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Loaded.clear();
        CleanupPersistentManager();
        ASSERT_NE(CreatePersistentManager(2), nullptr);
    }

    std::vector<int> m_Loaded;
};
