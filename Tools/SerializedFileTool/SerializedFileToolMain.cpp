// kavri-serialized-file: inspects and writes serialized files.
//   dump <file>                                  prints the file as the player's reader sees it
//   write-sample <out> [--version N] [--big-endian]   writes a small sample file (version 14
//                                                 little-endian by default)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/Player/RuntimeInitialization.h"
#include "Tools/SerializedFileWriter/SerializedFileDump.h"
#include "Runtime/Player/PlayerCoreClasses.h"

namespace
{
int Usage()
{
    fprintf(stderr, "usage: kavri-serialized-file dump <file>\n"
                    "       kavri-serialized-file write-sample <out> [--version N] [--big-endian]\n");
    // 2 stands for a wrong command line, 1 for a file that could not be read or written.
    return 2;
}

// Kept apart from main so that each early return here still passes through main's cleanup.
int Run(int argc, char** argv)
{
    // Both commands need a path; past this check argv[1] and argv[2] exist.
    if (argc < 3)
        return Usage();
    if (strcmp(argv[1], "dump") == 0 && argc == 3)
    {
        KavriStr text;
        const bool ok = DumpSerializedFileAtPath(argv[2], text);
        fputs(text.c_str(), ok ? stdout : stderr);
        return ok ? 0 : 1;
    }
    if (strcmp(argv[1], "write-sample") == 0)
    {
        int version = 14;
        bool bigEndian = false;
        // "--version" takes the next argument along; as the last argument it has no value and ends
        // in the usage text. A value that is no number becomes 0 through atoi, which the writer
        // refuses as a version.
        for (int i = 3; i < argc; ++i)
        {
            if (strcmp(argv[i], "--big-endian") == 0)
                bigEndian = true;
            else if (strcmp(argv[i], "--version") == 0 && i + 1 < argc)
                version = atoi(argv[++i]);
            else
                return Usage();
        }
        if (!WriteSampleSerializedFile(argv[2], version, bigEndian))
        {
            fprintf(stderr, "could not write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    return Usage();
}
} // namespace

int main(int argc, char** argv)
{
    // Classes are registered before InitializeAllClasses, and both come before Run, which looks
    // classes up and produces objects. The cleanup goes in reverse order.
    InitializeRuntime();
    RegisterPlayerCoreClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    const int result = Run(argc, argv);
    Object::CleanupAllClasses();
    CleanupRuntime();
    return result;
}
