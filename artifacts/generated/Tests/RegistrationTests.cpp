/*
 * Checks the tables that bind native functions to managed internal calls, from two sides: what the
 * tables register and what the managed side declares. The tables come from GetAllBindingTables and
 * are walked directly; the declared names come as text from a managed method. Two tests compare
 * these sources in opposite directions, so a stray name and a forgotten one both show up. The
 * other tests pin exact numbers, for the core registration list and for the names of chosen
 * classes, so adding or removing a binding there means changing the expected number too.
 */
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include "artifacts/generated/BindingTables.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Runtime/ObjectModel/Modules/ModuleManager.h"

namespace
{
// The managed method returns its names as one text, one per line. The set drops repeats and makes
// each lookup by full name cheap; each call runs the managed method again.
std::set<std::string> DeclaredInternalCalls()
{
    std::set<std::string> declared;
    std::istringstream lines(BindingTests::RunManaged("KavriBindingTests.InternalCallInventory::List"));
    for (std::string line; std::getline(lines, line);)
        declared.insert(line);
    return declared;
}

// The part before the first "::", so "KavriBindingTests.InternalCallInventory::List" gives
// "KavriBindingTests.InternalCallInventory". A name without "::" comes back whole, because find
// then returns npos.
std::string ClassOf(const std::string& name) { return name.substr(0, name.find("::")); }

// How many names each of the classes registers, over every table.
std::map<std::string, int> RegisteredNamesPerClass(const std::set<std::string>& classes)
{
    std::map<std::string, int> counts;
    // Both the list of tables and each table's list of names end with a null pointer, which is
    // what stops these loops.
    for (const BindingTable* const* table = GetAllBindingTables(); *table != nullptr; ++table)
    {
        for (const char* const* name = (*table)->names; *name != nullptr; ++name)
        {
            // A class without a registered name gets no entry at all, not a zero, so a comparison
            // with an expected map also fails when a whole class is missing.
            if (classes.count(ClassOf(*name)))
                ++counts[ClassOf(*name)];
        }
    }
    return counts;
}
} // namespace

TEST(BindingRegistration, TheCoreListHas54EntriesFor52TablesWithOneEmpty)
{
    int count = 0;
    const BindingRegistrationFunction* registrations = GetCoreBindingRegistrations(count);
    // Stops the test here on a mismatch, before the totals below are worked out from a list of
    // another length.
    ASSERT_EQ(54, count);
    std::set<BindingRegistrationFunction> distinct;
    int empty = 0;
    for (int i = 0; i < count; ++i)
    {
        if (registrations[i] == nullptr)
            ++empty;
        else
            distinct.insert(registrations[i]);
    }
    EXPECT_EQ(1, empty);
    // 54 entries less the empty one leave 53 functions; 52 distinct ones mean that exactly one
    // function stands in the list twice.
    EXPECT_EQ(52u, distinct.size());
    // The module step ran with the core tables at start-up: the modules are loaded.
    EXPECT_TRUE(ModuleManager::Get().IsLoaded());
}

TEST(BindingRegistration, EveryRegisteredNameIsAnInternalCallOfTheEngineAssemblyAndRegisteredOnce)
{
    const std::set<std::string> declared = DeclaredInternalCalls();
    ASSERT_FALSE(declared.empty());
    std::map<std::string, std::string> registeredBy;
    for (const BindingTable* const* table = GetAllBindingTables(); *table != nullptr; ++table)
    {
        int names = 0;
        // The index moves along with the name pointer, because a name and its function share the
        // same position in two parallel arrays. After the loop it holds the number of names found.
        for (const char* const* name = (*table)->names; *name != nullptr; ++name, ++names)
        {
            EXPECT_TRUE(declared.count(*name))
                << *name << " (" << (*table)->fileName << ") is not an internal call of KavriEngine.dll";
            // emplace keeps the first table's file name when the name is already there, so the
            // message can give both places.
            const auto inserted = registeredBy.emplace(*name, (*table)->fileName);
            EXPECT_TRUE(inserted.second) << *name << " is registered by " << inserted.first->second << " and "
                                         << (*table)->fileName;
            EXPECT_NE(nullptr, (*table)->functions[names]) << *name;
        }
        // The stored count must agree with the position of the closing null, or code that relies
        // on one would see a different table from code that relies on the other.
        EXPECT_EQ((*table)->count, names) << (*table)->fileName;
    }
}

TEST(BindingRegistration, EveryInternalCallOfABuiltClassIsRegistered)
{
    // A class counts as built once a single name of it is registered in whichever table. From then
    // on all its declared calls are required, while classes with no registered name are passed
    // over.
    std::set<std::string> registered, builtClasses;
    for (const BindingTable* const* table = GetAllBindingTables(); *table != nullptr; ++table)
    {
        for (const char* const* name = (*table)->names; *name != nullptr; ++name)
        {
            registered.insert(*name);
            builtClasses.insert(ClassOf(*name));
        }
    }
    for (const std::string& name : DeclaredInternalCalls())
    {
        if (builtClasses.count(ClassOf(name)))
        {
            EXPECT_TRUE(registered.count(name)) << name << " is declared but not registered";
        }
    }
}

TEST(BindingRegistration, TheSystemServiceClassesRegisterExactlyTheirListedNames)
{
    const std::set<std::string> classes = {
        "KavriEngine.LayerMask",   "KavriEngine.SystemInfo", "KavriEngine.Profiler", "KavriEngineInternal.Reproduction",
        "KavriEngine.CrashReport", "KavriEngine.Cursor",     "KavriEngine.Display"};
    const std::map<std::string, int> counts = RegisteredNamesPerClass(classes);
    const std::map<std::string, int> expected = {
        {"KavriEngine.LayerMask", 2},   {"KavriEngine.SystemInfo", 34},
        {"KavriEngine.Profiler", 18},   {"KavriEngineInternal.Reproduction", 1},
        {"KavriEngine.CrashReport", 3}, {"KavriEngine.Cursor", 5},
        {"KavriEngine.Display", 7}};
    // Comparing whole maps checks the classes and their numbers together, in both directions.
    EXPECT_EQ(expected, counts);
}

TEST(BindingRegistration, TheProceduralMaterialClassesRegisterEveryName)
{
    const std::set<std::string> classes = {"KavriEngine.ProceduralMaterial", "KavriEngine.ProceduralTexture"};
    const std::map<std::string, int> counts = RegisteredNamesPerClass(classes);
    const std::map<std::string, int> expected = {{"KavriEngine.ProceduralMaterial", 38},
                                                 {"KavriEngine.ProceduralTexture", 6}};
    EXPECT_EQ(expected, counts);
}

TEST(BindingRegistration, TheTwoDimensionalPhysicsClassesRegisterTheirBuiltNames)
{
    // The module's table: Physics2D with its queries, the rigid body, the collider base with its
    // box, circle, edge and polygon kinds, the material, the constant force, the joints and the
    // effectors.
    const std::set<std::string> classes = {
        "KavriEngine.Physics2D",         "KavriEngine.Rigidbody2D",        "KavriEngine.Collider2D",
        "KavriEngine.CircleCollider2D",  "KavriEngine.BoxCollider2D",      "KavriEngine.EdgeCollider2D",
        "KavriEngine.PolygonCollider2D", "KavriEngine.PhysicsMaterial2D",  "KavriEngine.ConstantForce2D",
        "KavriEngine.Joint2D",           "KavriEngine.AnchoredJoint2D",    "KavriEngine.SpringJoint2D",
        "KavriEngine.DistanceJoint2D",   "KavriEngine.HingeJoint2D",       "KavriEngine.SliderJoint2D",
        "KavriEngine.WheelJoint2D",      "KavriEngine.Effector2D",         "KavriEngine.AreaEffector2D",
        "KavriEngine.PointEffector2D",   "KavriEngine.PlatformEffector2D", "KavriEngine.SurfaceEffector2D"};
    // The same tally as RegisteredNamesPerClass, written out in place: a name counts once for each
    // table entry, so a duplicate would raise its class's number.
    std::map<std::string, int> counts;
    for (const BindingTable* const* table = GetAllBindingTables(); *table != nullptr; ++table)
        for (const char* const* name = (*table)->names; *name != nullptr; ++name)
            if (classes.count(ClassOf(*name)))
                ++counts[ClassOf(*name)];
    const std::map<std::string, int> expected = {
        {"KavriEngine.Physics2D", 66},        {"KavriEngine.Rigidbody2D", 49},
        {"KavriEngine.Collider2D", 15},       {"KavriEngine.CircleCollider2D", 2},
        {"KavriEngine.BoxCollider2D", 2},     {"KavriEngine.EdgeCollider2D", 5},
        {"KavriEngine.PolygonCollider2D", 8}, {"KavriEngine.PhysicsMaterial2D", 5},
        {"KavriEngine.ConstantForce2D", 6},   {"KavriEngine.Joint2D", 4},
        {"KavriEngine.AnchoredJoint2D", 4},   {"KavriEngine.SpringJoint2D", 8},
        {"KavriEngine.DistanceJoint2D", 6},   {"KavriEngine.HingeJoint2D", 15},
        {"KavriEngine.SliderJoint2D", 15},    {"KavriEngine.WheelJoint2D", 9},
        {"KavriEngine.Effector2D", 5},        {"KavriEngine.AreaEffector2D", 12},
        {"KavriEngine.PointEffector2D", 16},  {"KavriEngine.PlatformEffector2D", 8},
        {"KavriEngine.SurfaceEffector2D", 4}};
    EXPECT_EQ(expected, counts);
}
