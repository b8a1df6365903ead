#pragma once
// Running the external programs the game builder uses (the C# compiler, the run-on-load scanner).
#include <string>
#include <vector>

// Runs arguments[0] (searched on PATH when it has no "/") with the arguments, without a shell,
// collecting its standard output and error in output. Returns false when it cannot be started
// or does not exit with 0.
bool RunProgram(const std::vector<std::string>& arguments, std::string& output);
