// Scripts use the networking's value types and the calls that need no connection on the real
// runtime. Connections, remote procedure calls and views run between two real players
// (Tests/EndToEnd/PlayerNetworkEndToEndTests.cpp).
#include <gtest/gtest.h>
#include <string>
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
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("0 1234 3 True", RunNetworkTest("MasterServerWithoutAServer"));
    EXPECT_TRUE(log.Contains("Empty game type given in QueryHostList(), aborting query.")) << log.Text();
}
