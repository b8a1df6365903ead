#pragma once
// The runtime starts once per process: the environment loads it from the staged data folder
// (KAVRI_MONO_TEST_DATA) before the first test, with a MonoManager that has loaded the engine
// assembly and the test scripts, and shuts it down after the last.
#include "Runtime/Mono/MonoTypes.h"

class MonoManager;

MonoManager& GetTestMonoManager();
// A class of the test scripts (namespace KavriTests).
MonoClass* GetTestClass(const char* name);
