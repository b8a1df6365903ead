// Scripts use the networking's value types and the calls that need no connection on the real
// runtime. Connections, remote procedure calls and views run between two real players
// (Tests/EndToEnd/PlayerNetworkEndToEndTests.cpp).
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
std::string RunNetworkTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.NetworkTests::") + method).c_str());
}
} // namespace

TEST(NetworkBindings, ViewIDsCompareAndPrint)
{
    EXPECT_EQ("True True False AllocatedID: 0", RunNetworkTest("ViewIDs"));
}

TEST(NetworkBindings, ABitStreamOutsideItsCallbackRaises)
{
    EXPECT_EQ("NullReferenceException CHECK_PTR", RunNetworkTest("StreamWithoutPacker"));
}

TEST(NetworkBindings, TheMasterServerKeepsItsSettingsAndRefusesAnEmptyGameType)
{
    // The master-server interface of a player's global managers, for this test.
    Object* previous = GetManagerPtrFromContext(ManagerContext::kMasterServerInterface);
    Object* master = Object::Produce(ClassID(MasterServerInterface));
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("0 1234 3 True", RunNetworkTest("MasterServerWithoutAServer"));
    EXPECT_TRUE(log.Contains("Empty game type given in QueryHostList(), aborting query.")) << log.Text();
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, previous);
    DestroySingleObject(master);
}
