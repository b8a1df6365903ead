// The persistence side's core classes: handed to the core registration before any test
// registers the classes, then registered and produced like every other class.
#include <gtest/gtest.h>
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/Tests/ClassRegistryTestSupport.h"
#include "Runtime/Serialization/PersistentManager/SerializationCoreClasses.h"
#include "Runtime/Serialization/Tests/SerializedFileTestSupport.h"

using namespace ObjectModelTests;

namespace
{
// Every test of this program finds these classes registered, whichever helper registers first.
class SerializationCoreClassesEnvironment : public testing::Environment
{
public:
    void SetUp() override { RegisterSerializationCoreClasses(); }
};

const testing::Environment* const s_Environment =
    testing::AddGlobalTestEnvironment(new SerializationCoreClassesEnvironment());
} // namespace

TEST(SerializationCoreClasses, AreRegisteredInTheCoreRegistration)
{
    SerializedFileTests::EnsureClassesRegistered();
    const ClassRow rows[] = {
        {147, "ResourceManager", 6, kPlain},
        {150, "PreloadData", 130, kPlain},
    };
    for (const ClassRow& row : rows)
    {
        ExpectClassRegisteredAs(row);
        ExpectClassProducesItsOwnObjects(row);
    }
}
