#pragma once
// Runs managed test methods with every internal call registered: the engine's classes, a file
// system, the scripting runtime started from a data folder ("Mono" with the runtime shim,
// "Managed" with KavriEngine.dll and the test assembly) and the world in play mode. Serves the
// command-line test host and the GoogleTest programs alike. Main thread; one environment per
// process.
#include "Runtime/Foundation/Containers/KavriString.h"

struct ManagedTestOutcome
{
    enum Kind
    {
        kReturned = 0, // text: the result as text ("" for void, "null" for null)
        kThrew = 1,    // text: "ExceptionType: message"
        kNotFound = 2  // text: what was missing
    };
    Kind kind = kNotFound;
    KavriStr text;
};

// Starts everything; false with the reason in error when the runtime or an assembly does not
// load. The test assembly is a file name inside the data folder's "Managed" folder.
bool StartBindingTestEnvironment(const KavriStr& dataFolder, const KavriStr& testAssembly, KavriStr& error);
void StopBindingTestEnvironment();

// Runs the static parameterless method named "Namespace.Class::Method" (or "Class::Method") of
// the test assembly, then ends the frame: due delayed calls run (Destroy takes effect) and the
// clock moves on by one frame.
ManagedTestOutcome RunManagedTestMethod(const char* methodName);
