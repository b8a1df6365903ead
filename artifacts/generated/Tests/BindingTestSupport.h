#pragma once
// The binding test program runs every managed test through the in-process runner of the test
// host: the environment (BindingTestEnvironment.cpp) starts the runtime once with the data
// folder of the build (KavriBindingTestScripts.dll compiled from Tests/Scripts/*.cs).
#include <string>
#include "artifacts/generated/BindingTestRunner.h"

namespace BindingTests
{
// What the method returned, or "ExceptionType: message"; "not found: ..." when it does not exist.
inline std::string RunManaged(const char* method)
{
    const ManagedTestOutcome outcome = RunManagedTestMethod(method);
    if (outcome.kind == ManagedTestOutcome::kNotFound)
        return std::string("not found: ") + outcome.text.c_str();
    return outcome.text.c_str();
}
} // namespace BindingTests
