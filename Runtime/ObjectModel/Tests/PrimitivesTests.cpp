/*
 * Checks what CreatePrimitive builds for six primitive types: name, active state, component order
 * and the built-in mesh it requests. The fixture swaps in a mesh service that logs the requested
 * name and returns null, so the tests run without mesh assets. The log is a function-local static
 * shared by the tests, so it must be cleared before each test and each case.
 */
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
// The built-in meshes asked for, "mesh <name>".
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
        services.getBuiltinMesh = [](const char* name) -> Object* {
            PrimitiveCalls().push_back("mesh " + std::string(name));
            return nullptr;
        };
        SetPrimitiveServices(&services);
    }
    void TearDown() override
    {
        // Undone in reverse order: the service goes before the base fixture is torn down.
        SetPrimitiveServices(nullptr);
        SceneFixture::TearDown();
    }

    GameObject* Create(int type)
    {
        GameObject* gameObject = CreatePrimitive(type);
        // Adopt takes a reference, so the null from an unknown type has to skip it.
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
        const char* mesh;
    };
    const Case cases[] = {
        {kPrimitiveSphere, "Sphere", ClassID(SphereCollider), "New-Sphere.fbx"},
        {kPrimitiveCapsule, "Capsule", ClassID(CapsuleCollider), "New-Capsule.fbx"},
        {kPrimitiveCylinder, "Cylinder", ClassID(CapsuleCollider), "New-Cylinder.fbx"},
        {kPrimitiveCube, "Cube", ClassID(BoxCollider), "Cube.fbx"},
        {kPrimitivePlane, "Plane", ClassID(MeshCollider), "New-Plane.fbx"},
        {kPrimitiveQuad, "Quad", ClassID(MeshCollider), "Quad.fbx"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptied per case, so the comparison at the end also proves that exactly one mesh was
        // requested; the cube, for example, leaves just "mesh Cube.fbx".
        PrimitiveCalls().clear();
        ObjectModelTests::LogCapture log; // the built-in meshes are not loaded here
        GameObject* gameObject = Create(c.type);
        ASSERT_NE(nullptr, gameObject);
        EXPECT_STREQ(c.name, gameObject->GetName());
        EXPECT_TRUE(gameObject->IsActive());
        const int expected[] = {ClassID(Transform), ClassID(MeshFilter), c.colliderClass, ClassID(MeshRenderer)};
        // Stops the test on a wrong count, so the loop never indexes past the last component.
        ASSERT_EQ(4, gameObject->GetComponentCount());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expected[i], gameObject->GetComponentClassIDAtIndex(i));

        EXPECT_EQ(std::vector<std::string>{std::string("mesh ") + c.mesh}, PrimitiveCalls());
    }
}

TEST_F(Primitives, AnUnknownTypeCreatesNothing)
{
    // With a null array the call serves for its returned count alone.
    const int before = Object::FindObjectsOfType(ClassID(GameObject), static_cast<dynamic_array<Object*>*>(nullptr));
    EXPECT_EQ(nullptr, Create(6));
    EXPECT_EQ(nullptr, Create(-1));
    EXPECT_EQ(before, Object::FindObjectsOfType(ClassID(GameObject), static_cast<dynamic_array<Object*>*>(nullptr)));
    EXPECT_TRUE(PrimitiveCalls().empty());
}
} // namespace
