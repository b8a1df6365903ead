// libFuzzer's entry points for kavri-fuzz: the start-up picks the target by the name the program
// was called by (or KAVRI_FUZZ_TARGET) and every input goes to that target alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
struct Target
{
    const char* name;
    KavriFuzz::TargetInitialize initialize;
    KavriFuzz::TargetTestOneInput testOneInput;
};

// A local static is built on first use, which registrations need: they run during static
// initialisation of other source files, in no fixed order, perhaps before a namespace-scope vector
// here would exist.
std::vector<Target>& Targets()
{
    static std::vector<Target> targets;
    return targets;
}

// Points into the list, so nothing may register after the choice: a growing vector would move its
// elements.
const Target* gChosen = nullptr;

// "out/GameDescriptionFuzzer" gives "GameDescriptionFuzzer"; a path without a slash comes back
// whole.
const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}
} // namespace

KavriFuzz::TargetRegistration::TargetRegistration(const char* name, TargetInitialize initialize,
                                                  TargetTestOneInput testOneInput)
{
    Targets().push_back({name, initialize, testOneInput});
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const char* wanted = std::getenv("KAVRI_FUZZ_TARGET");
    // A non-empty variable wins over the program's name; an empty one counts as unset.
    if (wanted == nullptr || *wanted == '\0')
        wanted = BaseName((*argv)[0]);
    for (const Target& target : Targets())
        if (std::strcmp(target.name, wanted) == 0)
            gChosen = &target;
    if (gChosen == nullptr)
    {
        std::fprintf(stderr,
                     "kavri-fuzz: no fuzz target is named \"%s\". Run it through the link named after a target, or set "
                     "KAVRI_FUZZ_TARGET to one of:\n",
                     wanted);
        for (const Target& target : Targets())
            std::fprintf(stderr, "  %s\n", target.name);
        std::exit(2);
    }
    return gChosen->initialize != nullptr ? gChosen->initialize(argc, argv) : 0;
}

// The choice needs no null check here: libFuzzer runs the initialiser first, and that exits when
// no name matches.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return gChosen->testOneInput(data, size); }
