// The baseline of MonoStartupBenchmark: a program linked against the runtime that starts it
// and loads the engine assembly and the test scripts from the data folder given as argument.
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
    for (const char* name : {"KavriEngine.dll", "KavriTestScripts.dll"})
    {
        if (mono_domain_assembly_open(domain, (managed + name).c_str()) == nullptr)
            return 1;
    }
    std::fflush(stdout);
    _exit(0);
}
