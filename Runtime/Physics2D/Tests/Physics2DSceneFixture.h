#pragma once
// The fixture of the 2D physics scene tests: the module set up with a fresh world, a time manager
// with a 0.02 s fixed step, and game objects made for the test (destroyed with it, children
// first), with helpers to add components and run fixed steps. All undone afterwards.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace Physics2DTests
{
class Physics2DModuleFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePhysics2DClassesRegistered();
        // A fresh world with the default gravity, whatever settings another test loaded into
        // the one before.
        DestroyPhysics2DWorld();
        CreatePhysics2DWorld();
        SetupModule(PlayerModule::Physics2D);
        SetManagerPtrInContext(ManagerContext::kTimeManager, &*m_Time);
        m_Time->SetFixedDeltaTime(0.02f);
        HeardMessages().clear();
        MessageReaction() = nullptr;
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectHighLevel(*it);
        m_Objects.clear();
        MessageReaction() = nullptr;
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        CleanupModule(PlayerModule::Physics2D);
        // A fresh world for the next test.
        DestroyPhysics2DWorld();
        CreatePhysics2DWorld();
    }

    // A game object at the position; a root object is destroyed with the test, a child with its
    // parent.
    Kavri::GameObject& Make(const char* name, const Vector3f& position, Kavri::GameObject* parent = nullptr)
    {
        Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        if (parent != nullptr)
            gameObject.QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
        else
            m_Objects.push_back(&gameObject);
        gameObject.QueryComponent<Transform>()->SetPosition(position);
        return gameObject;
    }
    template<class T> static T& Add(Kavri::GameObject& gameObject)
    {
        AddComponentsByNames(gameObject, T::GetClassStringStatic(), nullptr);
        return *gameObject.QueryComponent<T>();
    }
    static Rigidbody2D& AddBody(Kavri::GameObject& gameObject) { return Add<Rigidbody2D>(gameObject); }
    static Transform& TransformOf(Kavri::GameObject& gameObject) { return *gameObject.QueryComponent<Transform>(); }
    static void Step(int steps = 1)
    {
        for (int step = 0; step < steps; ++step)
            Physics2DFixedUpdateHook();
    }

    Scoped<TimeManager> m_Time;
    std::vector<Kavri::GameObject*> m_Objects;
};
} // namespace Physics2DTests
