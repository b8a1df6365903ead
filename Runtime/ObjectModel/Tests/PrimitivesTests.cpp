#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/GameObject/Primitives.h"
#include "Runtime/ObjectModel/Tests/GameObjectTestSupport.h"

using namespace GameObjectTests;
using Kavri::Component;
using Kavri::GameObject;

namespace
{
// The service calls, "<call> <class of the component> <value>".
std::vector<std::string>& PrimitiveCalls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

class Primitives : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        PrimitiveCalls().clear();
        PrimitiveServices services = {};
        services.setSharedMesh = [](Component* filter, int mesh) {
            PrimitiveCalls().push_back("mesh " + std::string(filter->GetClassName().c_str()) + " " + std::to_string(mesh));
        };
        services.setCapsuleColliderHeight = [](Component* collider, float height) {
            PrimitiveCalls().push_back("height " + std::string(collider->GetClassName().c_str()) + " " + std::to_string(static_cast<int>(height)));
        };
        services.setMaterial = [](Component* renderer, int material, int index) {
            PrimitiveCalls().push_back("material " + std::string(renderer->GetClassName().c_str()) + " " + std::to_string(material) + " " + std::to_string(index));
        };
        SetPrimitiveServices(&services);
    }
    void TearDown() override
    {
        SetPrimitiveServices(nullptr);
        SceneFixture::TearDown();
    }

    GameObject* Create(int type)
    {
        GameObject* gameObject = CreatePrimitive(type);
        if (gameObject != nullptr)
            Adopt(*gameObject);
        return gameObject;
    }
};

TEST_F(Primitives, EachTypeGetsItsNameColliderAndSetUp)
{
    struct Case
    {
        int type;
        const char* name;
        int colliderClass;
        bool setsHeight;
    };
    const Case cases[] = {
        {kPrimitiveSphere, "Sphere", ClassID(SphereCollider), false},
        {kPrimitiveCapsule, "Capsule", ClassID(CapsuleCollider), true},
        {kPrimitiveCylinder, "Cylinder", ClassID(CapsuleCollider), true},
        {kPrimitiveCube, "Cube", ClassID(BoxCollider), false},
        {kPrimitivePlane, "Plane", ClassID(MeshCollider), false},
        {kPrimitiveQuad, "Quad", ClassID(MeshCollider), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PrimitiveCalls().clear();
        ObjectModelTests::LogCapture log; // the built-in meshes are not loaded here
        GameObject* gameObject = Create(c.type);
        ASSERT_NE(nullptr, gameObject);
        EXPECT_STREQ(c.name, gameObject->GetName());
        EXPECT_TRUE(gameObject->IsActive());
        const int expected[] = {ClassID(Transform), ClassID(MeshFilter), c.colliderClass, ClassID(MeshRenderer)};
        ASSERT_EQ(4, gameObject->GetComponentCount());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expected[i], gameObject->GetComponentClassIDAtIndex(i));

        std::vector<std::string> expectedCalls = {"mesh MeshFilter 0"};
        if (c.setsHeight)
            expectedCalls.push_back("height CapsuleCollider 2");
        expectedCalls.push_back("material MeshRenderer 0 0");
        EXPECT_EQ(expectedCalls, PrimitiveCalls());
    }
}

TEST_F(Primitives, AnUnknownTypeCreatesNothing)
{
    const int before = Object::FindObjectsOfType(ClassID(GameObject), static_cast<dynamic_array<Object*>*>(nullptr));
    EXPECT_EQ(nullptr, Create(6));
    EXPECT_EQ(nullptr, Create(-1));
    EXPECT_EQ(before, Object::FindObjectsOfType(ClassID(GameObject), static_cast<dynamic_array<Object*>*>(nullptr)));
    EXPECT_TRUE(PrimitiveCalls().empty());
}
} // namespace
