// Components found by managed type with real scripts: engine classes, script classes and
// interfaces; the game object alone, its descendants or its ancestors; inactive objects.
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingComponentQueries.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/Tests/ScriptMotionTestSupport.h"

using ScriptTests::EngineType;

namespace
{
// Looks components up by managed type in a small hierarchy and compares the results as text. A
// test fills a ScriptingComponentQuery, and GetComponentsOfType answers with an array, a single
// component or null, depending on the query's fields. The managed Lists class turns an array into
// a line such as "Marked[DerivedMarked Marked]", the element type followed by the class of each
// element, so one comparison covers array type, content and order.
MonoObject* SystemTypeOf(MonoClass* klass) { return scripting_class_get_object(klass); }

MonoObject* TestScriptType(const char* name) { return SystemTypeOf(GetTestClass(name)); }

// The method must be static, take one object and return a string: no target object is set, and the
// result is cast to MonoString without a check.
std::string DescribeWithLists(const char* method, MonoObject* argument)
{
    ScriptingInvocation call =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Lists", method);
    call.arguments.AddObject(argument);
    return scripting_cpp_string_for(reinterpret_cast<MonoString*>(call.Invoke())).c_str();
}

class ScriptComponentQueries : public ScriptTests::ScriptSceneFixture
{
protected:
    // Root (Marked) > Middle, inactive (Marked, Unmarked) > Leaf (DerivedMarked); Root > Other (Unmarked).
    void SetUp() override
    {
        ScriptSceneFixture::SetUp();
        m_Root = &MakeGameObject("Root");
        // Having a parent, this object is not entered in m_Objects; it goes away with Root in
        // TearDown, as do Leaf and Other.
        m_Middle = &MakeGameObject("Middle", m_Root);
        m_Leaf = &MakeGameObject("Leaf", m_Middle);
        m_Other = &MakeGameObject("Other", m_Root);
        AddScript(*m_Root, "Marked");
        AddScript(*m_Middle, "Marked");
        AddScript(*m_Middle, "Unmarked");
        AddScript(*m_Leaf, "DerivedMarked");
        AddScript(*m_Other, "Unmarked");
        // Done last, so the scripts are added while their objects are active. Leaf becomes
        // inactive in the hierarchy too, although its own flag stays on.
        m_Middle->SetSelfActive(false);
    }

    std::string Query(Kavri::GameObject& from, MonoObject* type, bool recursive, bool includeInactive, int direction,
                      bool arrayOfSearchType = true)
    {
        ScriptingComponentQuery query;
        query.gameObject = &from;
        query.systemType = type;
        query.recursive = recursive;
        query.includeInactive = includeInactive;
        query.direction = direction;
        query.arrayOfSearchType = arrayOfSearchType;
        // returnFirst and resultList keep their defaults here, so the answer is an array, which is
        // what Names describes.
        return DescribeWithLists("Names", GetComponentsOfType(query));
    }

    Kavri::GameObject* m_Root = nullptr;
    Kavri::GameObject* m_Middle = nullptr;
    Kavri::GameObject* m_Leaf = nullptr;
    Kavri::GameObject* m_Other = nullptr;
};
} // namespace

TEST_F(ScriptComponentQueries, TypesMatchByClassSubclassAndInterface)
{
    struct Case
    {
        const char* label;
        MonoObject* type;
        Kavri::GameObject* from;
        bool recursive;
        bool includeInactive;
        // 0 searches the object and its descendants, 1 the object and its ancestors. Another value
        // matches nothing, even when the search is not recursive.
        int direction;
        const char* expected;
    };
    // In the first row Middle and Leaf are inactive and Other has no IMarker, which leaves Root's
    // script. Going up from Leaf, the order is Leaf, Middle, Root, hence DerivedMarked before the
    // two Marked.
    const Case cases[] = {
        {"interface, down, active only", TestScriptType("IMarker"), m_Root, true, false, 0, "IMarker[Marked]"},
        {"interface, down, inactive too", TestScriptType("IMarker"), m_Root, true, true, 0,
         "IMarker[Marked Marked DerivedMarked]"},
        {"script class and subclasses", TestScriptType("Marked"), m_Root, true, true, 0,
         "Marked[Marked Marked DerivedMarked]"},
        {"up, own match first", TestScriptType("Marked"), m_Leaf, true, true, 1, "Marked[DerivedMarked Marked Marked]"},
        {"not recursive", TestScriptType("Unmarked"), m_Middle, false, true, 0, "Unmarked[Unmarked]"},
        {"inactive object alone", TestScriptType("Unmarked"), m_Middle, false, false, 0, "Unmarked[]"},
        {"engine base class", EngineType("Behaviour"), m_Middle, false, true, 0, "Behaviour[Marked Unmarked]"},
        {"engine class", EngineType("Transform"), m_Root, true, true, 0,
         "Transform[Transform Transform Transform Transform]"},
        {"no such direction", TestScriptType("Marked"), m_Root, true, true, 2, "Marked[]"},
        {"no such direction alone", TestScriptType("Marked"), m_Root, false, true, 2, "Marked[]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.expected, Query(*c.from, c.type, c.recursive, c.includeInactive, c.direction));
    }
    // With arrayOfSearchType off the elements are still filtered by the interface, but the array
    // is made as Component[].
    EXPECT_EQ("Component[Marked]", Query(*m_Root, TestScriptType("IMarker"), false, true, 0, false));
}

TEST_F(ScriptComponentQueries, FirstMatchAndFastPath)
{
    ScriptingComponentQuery query;
    query.gameObject = m_Root;
    query.systemType = TestScriptType("DerivedMarked");
    query.recursive = true;
    query.includeInactive = true;
    query.returnFirst = true;
    MonoObject* found = GetComponentsOfType(query);
    ASSERT_NE(nullptr, found);
    // With returnFirst the result is the component itself, not an array. Index 0 is the Transform,
    // so index 1 is Leaf's only script.
    EXPECT_EQ(m_Leaf->GetComponentPtrAtIndex(1), GetCachedPtrFromScriptingWrapper(found));
    query.direction = 2;
    // An unknown direction gives null here, where the array form gives an empty array.
    EXPECT_EQ(nullptr, GetComponentsOfType(query));

    // Engine classes come straight from the component list, other classes through the query.
    EXPECT_EQ(m_Root->GetComponentPtrAtIndex(0),
              GetCachedPtrFromScriptingWrapper(GetComponentFastPath(*m_Root, EngineType("Transform"))));
    // Index 2 follows the Transform and Marked. Middle is inactive, so the fast path does not
    // filter by active state.
    EXPECT_EQ(m_Middle->GetComponentPtrAtIndex(2),
              GetCachedPtrFromScriptingWrapper(GetComponentFastPath(*m_Middle, TestScriptType("Unmarked"))));
    EXPECT_EQ(nullptr, GetComponentFastPath(*m_Other, TestScriptType("IMarker")));
    EXPECT_EQ(nullptr, GetComponentFastPath(*m_Other, nullptr));
}

TEST_F(ScriptComponentQueries, AResultListIsRefilled)
{
    struct Case
    {
        int capacity;
        // Count, then the length of the items array, then its slots. Capacity 4 stays and shows
        // two nulls; capacity 1 cannot hold two results and becomes 2.
        const char* expected;
    };
    // A large enough items array is kept, its slots past the count cleared; a small one replaced.
    const Case cases[] = {{4, "2/4: Marked Unmarked null null"}, {1, "2/2: Marked Unmarked"}};
    for (const Case& c : cases)
    {
        ScriptingInvocation make = ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests",
                                                                             "Lists", "MakeComponentList");
        make.arguments.AddInt(c.capacity);
        MonoObject* list = make.Invoke();
        ScriptingComponentQuery query;
        query.gameObject = m_Middle;
        // This base class leaves out the Transform, so Middle yields exactly its two scripts.
        query.systemType = EngineType("MonoBehaviour");
        query.includeInactive = true;
        query.resultList = list;
        // The results go into the list, so nothing is returned.
        EXPECT_EQ(nullptr, GetComponentsOfType(query));
        EXPECT_EQ(c.expected, DescribeWithLists("Describe", list));
    }
}
