#pragma once
// The benchmark groups of the combined benchmark program. Each group is one benchmark source file
// with its own main (its set-up, then its benchmarks); the build renames that main and names the
// group after the file, so MathBenchmark.cpp is the group "Math".
#include <string>
#include <vector>

using BenchmarkGroupMain = int (*)(int argc, char** argv);

struct BenchmarkGroup
{
    std::string name;
    BenchmarkGroupMain main = nullptr;
};

// Every group the program holds, in the order their files were initialized.
const std::vector<BenchmarkGroup>& GetBenchmarkGroups();

// The group whose benchmarks register next: its name goes in front of theirs ("Math/BM_..."),
// also of a name one of them is given later.
void BeginBenchmarkGroup(const char* name, BenchmarkGroupMain main);

// Stands at the top of every group's file (the build includes it first): it opens the group before
// the file's own benchmarks register, and records the file's main.
struct BenchmarkGroupEntry
{
    BenchmarkGroupEntry(const char* name, BenchmarkGroupMain main) { BeginBenchmarkGroup(name, main); }
};
