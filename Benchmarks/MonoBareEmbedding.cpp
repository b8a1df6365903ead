// The baseline of MonoStartupBenchmark and PlayerStartupBenchmark: a program linked against the
// runtime that starts it and loads assemblies from the "Managed" folder of the data folder given
// as the first argument: those the further arguments name, else the engine assembly and the test
// scripts.
#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <unistd.h>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string managed = std::string(argv[1]) + "/Managed/";
    MonoDomain* domain = mono_jit_init("Bare Domain");
    if (domain == nullptr)
        return 1;
    const char* const defaults[] = {"KavriEngine.dll", "KavriTestScripts.dll"};
    const int count = argc > 2 ? argc - 2 : 2;
    for (int i = 0; i < count; ++i)
    {
        const char* name = argc > 2 ? argv[i + 2] : defaults[i];
        if (mono_domain_assembly_open(domain, (managed + name).c_str()) == nullptr)
            return 1;
    }
    std::fflush(stdout);
    _exit(0);
}
