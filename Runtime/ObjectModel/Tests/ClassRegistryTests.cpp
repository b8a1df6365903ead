#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tests/ClassRegistryTestSupport.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Tests/StandInClasses/StandInClasses.h"

// The texture stand-ins serve as plain asset classes here.
using TestStandIns::Cubemap;
using TestStandIns::Texture;
using TestStandIns::Texture2D;

using namespace ObjectModelTests;

namespace
{
// The classes that libraries above the object model define (and the stand-ins they keep for their
// families' classes not built yet). A program that stands on the object model alone leaves their
// rows of the class table empty and registers every other class: its own and its stand-ins.
const int kClassIDsOfTheLibrariesAbove[] = {
    5,   11,  12,  13,  15,  19,  20,  21,  23,  25,  26,  27,  28,  29,  30,  33,  41,  43,  45,  47,  48,  50,  53,
    54,  55,  56,  57,  58,  59,  60,  61,  62,  64,  65,  68,  72,  74,  75,  76,  81,  82,  83,  84,  87,  88,  89,
    90,  91,  92,  93,  94,  95,  96,  98,  102, 104, 108, 111, 114, 115, 116, 117, 119, 120, 121, 122, 123, 124, 125,
    126, 127, 128, 129, 131, 132, 133, 134, 135, 136, 137, 138, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 152,
    153, 154, 155, 156, 157, 158, 164, 165, 166, 167, 168, 169, 170, 171, 180, 181, 182, 183, 184, 185, 186, 191, 192,
    193, 195, 196, 198, 199, 200, 205, 207, 208, 212, 213, 215, 218, 220, 221, 222, 223, 225, 226, 227, 228, 229, 230,
    231, 232, 233, 234, 235, 237, 238, 240, 246, 247, 248, 249, 250, 251, 252, 258, 271, 272, 273, 280, 290, 300,
};

// Makes sure the object model is initialised before each test. The registry and the instance table
// are shared between tests, so objects made in a test have to be destroyed in it.
class ClassRegistry : public ::testing::Test
{
protected:
    void SetUp() override { EnsureObjectModelInitialized(); }
};

// Here the object model's classes and the test stand-ins (Tests/StandInClasses) for classes of
// the libraries above.
TEST_F(ClassRegistry, EveryRegisteredClassHasItsRowsNameBaseAndFlags)
{
    const std::vector<ClassRow> registered = ExpectRegistryMatchesTheClassTable();
    // The table check accepts a row that is neither filled nor registered, so the classes that
    // must be there are asked for by ID.
    const int ownClassIDs[] = {0, 1, 2, 3, 4, 6, 8, 9, 18, 49, 78, 130, 224};
    for (int classID : ownClassIDs)
        EXPECT_NE(nullptr, Object::ClassIDToRTTI(classID)) << classID;
    EXPECT_LT(std::size(ownClassIDs), registered.size());
}

TEST_F(ClassRegistry, EveryConcreteClassProducesAnObjectOfItsOwnClass)
{
    for (const ClassTableRow& row : GetClassTable())
    {
        if (Object::ClassIDToRTTI(row.classID) != nullptr)
            ExpectClassProducesItsOwnObjects(ClassRowOf(row));
    }
}

TEST_F(ClassRegistry, CoreClassesOfTheLayersAboveAreLeftOutUntilTheyAreHandedIn)
{
    const int aboveClassIDs[] = {5, 98, 116, 129, 141, 147, 150};
    for (int classID : aboveClassIDs)
    {
        EXPECT_EQ(nullptr, Object::ClassIDToRTTI(classID)) << classID;
        EXPECT_EQ(nullptr, Object::Produce(classID)) << classID;
    }
}

TEST_F(ClassRegistry, DerivedFromQueriesFollowTheBaseChain)
{
    struct Case
    {
        int derived;
        int base;
        bool expected;
    };
    // An ID that is not registered is derived from nothing, not even from Object, and nothing is
    // derived from it. The queries must return false for such IDs on either side, including
    // negative ones.
    const Case cases[] = {
        {ClassID(Texture2D), ClassID(NamedObject), true},
        {ClassID(NamedObject), ClassID(Texture2D), false},
        {ClassID(Cubemap), ClassID(Texture), true},
        {ClassID(RectTransform), ClassID(Component), true},
        {ClassID(LightProbeGroup), ClassID(Behaviour), true},
        {ClassID(Camera), ClassID(Renderer), false},
        {ClassID(GameObject), ClassID(Component), false},
        {7, ClassID(Object), false},   // not a registered class
        {301, ClassID(Object), false}, // outside every table
        {ClassID(Object), 301, false},
        {-1, ClassID(Object), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Object::IsDerivedFromClassID(c.derived, c.base)) << c.derived << " from " << c.base;

    // With true as the last argument abstract classes are left out, with false they are listed
    // too. The vectors are compared element by element, so the ascending order of IDs is part of
    // the check.
    std::vector<int> renderers;
    Object::FindAllDerivedClasses(ClassID(Renderer), renderers, true);
    EXPECT_EQ((std::vector<int>{23, 26, 96, 120, 137, 199, 212, 227}), renderers);

    std::vector<int> withAbstract;
    Object::FindAllDerivedClasses(ClassID(Collider2D), withAbstract, false);
    EXPECT_EQ((std::vector<int>{53, 58, 60, 61, 68}), withAbstract);

    std::vector<int> none;
    Object::FindAllDerivedClasses(7, none, false);
    EXPECT_TRUE(none.empty());

    ScopedObject<Texture2D> texture;
    EXPECT_TRUE(texture->IsDerivedFrom(ClassID(Texture)));
    EXPECT_TRUE(texture->IsDerivedFrom<NamedObject>());
    EXPECT_FALSE(texture->IsDerivedFrom<Kavri::Component>());
}

TEST_F(ClassRegistry, NameQueriesAreExactAndCaseSensitive)
{
    struct Case
    {
        const char* name;
        int expected;
    };
    // Unknown names must give -1, since 0 is the ID of Object. The name has to match as a whole: a
    // trailing space or a PPtr<...> wrapper is not stripped.
    const Case cases[] = {
        {"GameObject", 1}, {"gameobject", -1}, {"GAMEOBJECT", -1}, {"GameObject ", -1},
        {"Texture2D", 28}, {"Object", 0},      {"", -1},           {"PPtr<Texture2D>", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Object::StringToClassID(c.name)) << "'" << c.name << "'";
    EXPECT_EQ(1, Object::StringToClassID(KavriStr("GameObject")));
    EXPECT_EQ(-1, Object::StringToClassID(static_cast<const char*>(nullptr)));

    EXPECT_EQ("", Object::ClassIDToString(7));
    // 0 is the answer both for an unregistered class and for Object, which has no base, so the
    // result alone does not tell whether the ID is known.
    EXPECT_EQ(0, Object::GetSuperClassID(7));
    EXPECT_EQ(0, Object::GetSuperClassID(ClassID(Object)));
    EXPECT_EQ(ClassID(Texture), Object::GetSuperClassID(ClassID(Texture2D)));
    EXPECT_FALSE(Object::IsClassIDSealed(7));
    // The upper bound is inclusive: 300 is valid and 301 is not.
    EXPECT_TRUE(Object::IsValidClassID(300));
    EXPECT_FALSE(Object::IsValidClassID(301));
    EXPECT_FALSE(Object::IsValidClassID(-1));
}

TEST_F(ClassRegistry, StaticMembersNameTheClass)
{
    EXPECT_EQ(28, Texture2D::GetClassIDStatic());
    EXPECT_STREQ("Texture2D", Texture2D::GetClassStringStatic());
    EXPECT_STREQ("PPtr<Texture2D>", Texture2D::GetPPtrTypeString());
    EXPECT_STREQ("PPtr<Object>", Object::GetPPtrTypeString());
    EXPECT_STREQ("PPtr<EditorExtension>", EditorExtension::GetPPtrTypeString());
    EXPECT_STREQ("PPtr<GameObject>", Kavri::GameObject::GetPPtrTypeString());
    EXPECT_STREQ("PPtr<NamedObject>", NamedObject::GetPPtrTypeString());
    // NamedObject is abstract, so its own producing function gives null as well.
    EXPECT_EQ(nullptr, NamedObject::PRODUCE(kMemBaseObject, kCreationDefault));
}

TEST_F(ClassRegistry, ProducingAnAbstractOrUnknownClassGivesNullAndTakesNoInstanceID)
{
    // Run-time IDs go down in steps of 2. If the first object gets -10, the second must get -12; a
    // single failed call that used up an ID would make it -14.
    ScopedObject<Kavri::GameObject> before;
    EXPECT_EQ(nullptr, Object::Produce(ClassID(GameManager)));
    EXPECT_EQ(nullptr, Object::Produce(ClassID(Renderer)));
    EXPECT_EQ(nullptr, Object::Produce(ClassID(Object)));
    EXPECT_EQ(nullptr, Object::Produce(7));
    EXPECT_EQ(nullptr, Object::Produce(1000));
    ScopedObject<Kavri::GameObject> after;
    EXPECT_EQ(before.GetInstanceID() - 2, after.GetInstanceID());
}

TEST_F(ClassRegistry, ProduceWithAPresetInstanceIDRegistersAsTheModeSays)
{
    struct Case
    {
        ObjectCreationMode mode;
        int instanceID;
        bool inTable;
    };
    // Each case has its own ID, so an entry left by one case cannot affect the next. An object
    // made in loading-thread mode is complete but cannot be found by ID until it is registered.
    const Case cases[] = {
        {kCreationDefault, 900002, true},
        {kCreationFromLoadingThread, 900004, false},
        {kCreationWithoutLock, 900006, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Object* object = Object::Produce(ClassID(Texture2D), c.instanceID, kMemBaseObject, c.mode);
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(c.instanceID, object->GetInstanceID());
        EXPECT_EQ(ClassID(Texture2D), object->GetClassID());
        EXPECT_EQ(c.inTable ? object : nullptr, Object::IDToPointer(c.instanceID));
        if (!c.inTable)
            Object::RegisterInstanceID(object); // as the persistent manager does later
        EXPECT_EQ(object, Object::IDToPointer(c.instanceID));
        DestroySingleObject(object);
        // Destruction must remove the table entry, whichever way it was made.
        EXPECT_EQ(nullptr, Object::IDToPointer(c.instanceID));
    }
}

TEST_F(ClassRegistry, NewRunTimeObjectsOfEveryModeTakeTheNextID)
{
    const ObjectCreationMode modes[] = {kCreationDefault, kCreationFromLoadingThread, kCreationWithoutLock};
    ScopedObject<Kavri::GameObject> first;
    int expected = first.GetInstanceID();
    for (ObjectCreationMode mode : modes)
    {
        // Instance ID 0 asks for a new ID. Unlike the preset IDs in the previous test, a new one
        // is entered in the table at once, in loading-thread mode too.
        Object* object = Object::Produce(ClassID(GameObject), 0, kMemBaseObject, mode);
        // Each object is destroyed before the next is made, yet the IDs keep going down: from -10
        // they would be -12, -14 and -16, so a freed ID is not handed out again.
        expected -= 2;
        EXPECT_EQ(expected, object->GetInstanceID());
        EXPECT_EQ(object, Object::IDToPointer(expected));
        EXPECT_EQ(kMemBaseObject, object->GetMemoryLabel());
        DestroySingleObject(object);
    }
}

// The following run in a fresh process (the death-test style that starts the test program
// anew), where no class has been registered yet; each check returns whether it held.

bool RegisteringAClassRegistersItsBasesFirst()
{
    // The only registration call made here; the records of EditorExtension and Object checked
    // below must come from it.
    NamedObject::RegisterClass();
    const Object::RTTI* named = Object::ClassIDToRTTI(ClassID(NamedObject));
    const Object::RTTI* extension = Object::ClassIDToRTTI(ClassID(EditorExtension));
    const Object::RTTI* object = Object::ClassIDToRTTI(ClassID(Object));
    // The null checks come first because the later terms read through these pointers. GameObject
    // must still be missing, which shows that just the base chain was registered.
    const bool basesFirst = named != nullptr && extension != nullptr && object != nullptr && named->base == extension &&
                            extension->base == object && object->base == nullptr && object->factory == nullptr &&
                            object->isAbstract && Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr;
    // A second registration of a registered ID changes nothing.
    Object::RegisterClass(ClassID(NamedObject), ClassID(Object), "Renamed", 1, nullptr, false, true);
    // basesFirst is tested first, so named is read only when it is not null. The record was
    // fetched before the second call, and it must still describe the first registration.
    const bool unchanged = basesFirst && Object::ClassIDToString(ClassID(NamedObject)) == "NamedObject" &&
                           Object::StringToClassID("Renamed") == -1 && named->isAbstract;
    return basesFirst && unchanged;
}

TEST(ClassRegistryFresh, RegisteringAClassRegistersItsBasesFirst)
{
    // The "fast" style would fork this process and inherit the classes that earlier tests
    // registered; "threadsafe" runs the program again from the start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(RegisteringAClassRegistersItsBasesFirst() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// Prints each row whose registration differs from what a program of the object model alone
// registers; true when none does.
bool TheObjectModelAloneRegistersEveryClassButThoseOfTheLibrariesAbove()
{
    // Registration comes first, as InitializeAllClasses works on the classes that were handed in.
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    const std::set<int> above(std::begin(kClassIDsOfTheLibrariesAbove), std::end(kClassIDsOfTheLibrariesAbove));
    // A set drops duplicates, so an ID entered twice or lost in an edit of the list makes the size
    // differ from 160. The number has to be changed together with the list.
    bool matches = above.size() == 160;
    for (const ClassTableRow& row : GetClassTable())
    {
        const Object::RTTI* record = Object::ClassIDToRTTI(row.classID);
        // -1 stands for no base, as in the row of Object.
        const int baseClassID = record != nullptr && record->base != nullptr ? record->base->classID : -1;
        const bool expected = above.count(row.classID) == 0;
        // A missing record counts as agreeing with its row, so for such a class the presence test
        // alone decides.
        const bool asRow =
            record == nullptr || (record->className == row.name && baseClassID == row.baseClassID &&
                                  record->isAbstract == row.isAbstract && record->isSealed == row.isSealed);
        if ((record != nullptr) != expected || !asRow)
        {
            // "is registered" is also printed for a class that is rightly registered but whose
            // name, base or flags differ from its row.
            std::fprintf(stderr, "class %d (%s) %s\n", row.classID, row.name,
                         record == nullptr ? "is not registered" : "is registered");
            // The loop goes on after a mismatch, so one run lists them all.
            matches = false;
        }
    }
    return matches;
}

TEST(ClassRegistryFresh, TheObjectModelAloneRegistersEveryClassButThoseOfTheLibrariesAbove)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(TheObjectModelAloneRegistersEveryClassButThoseOfTheLibrariesAbove() ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

// The class callbacks are plain functions without arguments, so they share their log through this
// function. Each kind has its own numbers: the class ID for initialising, the negative ID for
// post-initialising, and 1000 plus the ID for cleaning up.
std::vector<int>& CallOrder()
{
    static std::vector<int> s_Order;
    return s_Order;
}
// Registered for class 12 and then replaced, so its -1 must not appear in the log.
void ReplacedCallback() { CallOrder().push_back(-1); }
void Initialize12() { CallOrder().push_back(12); }
void Initialize40() { CallOrder().push_back(40); }
void PostInitialize12() { CallOrder().push_back(-12); }
void Cleanup12() { CallOrder().push_back(1012); }
void Cleanup40() { CallOrder().push_back(1040); }

bool ClassCallbacksRunInOrderAndADuplicateIsReported()
{
    LogCapture log;
    // 40 is registered before 12, so the expected order can only come from sorting by class ID.
    // The null entries are steps without a callback, which are skipped.
    RegisterInitializeClassCallback(40, nullptr, &Initialize40, nullptr, &Cleanup40);
    RegisterInitializeClassCallback(12, nullptr, &ReplacedCallback, nullptr, nullptr);
    // Looked at before the duplicate is registered, so that the error found afterwards must come
    // from the duplicate.
    const bool noErrorYet = log.GetText().empty();
    // The newer callbacks win, with an error.
    RegisterInitializeClassCallback(12, nullptr, &Initialize12, &PostInitialize12, &Cleanup12);
    const bool reported = log.Contains("ClassID: 12 is already registered. ClassID's have to be unique");

    Object::InitializeAllClasses();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Object::CleanupAllClasses();
    Object::CleanupAllClasses(); // the table is gone: nothing runs twice
    // After the clean-up this must add nothing to the log.
    Object::CallInitializeClass();
    // Initialising gives 12 and 40, post-initialising gives -12 because class 40 has no such
    // callback, and cleaning up gives 1012 and 1040, in ascending order as well.
    const bool order = CallOrder() == std::vector<int>{12, 40, -12, 1012, 1040};
    return noErrorYet && reported && order;
}

TEST(ClassRegistryFresh, ClassCallbacksRunInAscendingClassIDOrderAndADuplicateIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ClassCallbacksRunInOrderAndADuplicateIsReported() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
} // namespace
