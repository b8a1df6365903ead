#pragma once
// Included first into every file of the combined benchmark program (the build's -include). The
// build defines KAVRI_BENCHMARK_GROUP as the group's name and renames the file's main, so the
// declaration below names the group's main and the entry is initialized before the file's
// benchmarks register.
#include "Benchmarks/Support/BenchmarkGroups.h"

int main(int argc, char** argv);

static const BenchmarkGroupEntry kavriBenchmarkGroupEntry(KAVRI_BENCHMARK_GROUP, &main);
