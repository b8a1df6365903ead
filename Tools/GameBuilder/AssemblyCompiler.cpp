#include "Tools/GameBuilder/AssemblyCompiler.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
// Runs the program with the arguments (no shell), collecting its standard output and error.
// Returns false when it cannot be started or does not exit with 0.
bool RunProgram(const std::vector<std::string>& arguments, std::string& output)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        output = std::string("cannot create a pipe: ") + strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        output = "cannot run '" + arguments[0] + "': " + strerror(spawned);
        return false;
    }

    char buffer[4096];
    for (;;)
    {
        const ssize_t count = read(pipeEnds[0], buffer, sizeof(buffer));
        if (count > 0)
            output.append(buffer, size_t(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool CopyInto(const std::string& source, const fs::path& folder, std::string& error)
{
    std::error_code failure;
    fs::copy_file(source, folder / fs::path(source).filename(), fs::copy_options::overwrite_existing, failure);
    if (failure)
    {
        error = "cannot copy '" + source + "' into '" + folder.string() + "': " + failure.message();
        return false;
    }
    return true;
}
} // namespace

bool CompileScriptAssembly(const ScriptingInputs& inputs, const std::vector<std::string>& sources, const std::string& output,
                           std::string& error)
{
    std::vector<std::string> arguments = {inputs.compiler, "-nologo", "-target:library", "-debug",
                                          "-r:" + inputs.engineAssembly, "-out:" + output};
    for (const std::string& source : sources)
    {
        // Absolute paths start with "/", so no source can be taken for one of the compiler's options.
        if (source.empty() || source[0] != '/')
        {
            error = "script source '" + source + "' is not an absolute path";
            return false;
        }
        arguments.push_back(source);
    }
    std::string compilerOutput;
    if (!RunProgram(arguments, compilerOutput))
    {
        error = "compiling " + fs::path(output).filename().string() + " failed:\n" + compilerOutput;
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        return false;
    }
    return true;
}

namespace
{
// The runtime reads its library map from the data folder's "Mono/etc/mono/config": the class
// library's native helpers are mapped to the system's copy, found on the library search path.
bool WriteRuntimeConfig(const fs::path& mono, std::string& error)
{
    const fs::path folder = mono / "etc" / "mono";
    std::error_code failure;
    fs::create_directories(folder, failure);
    std::ofstream file(folder / "config", std::ios::trunc);
    file << "<configuration>\n"
            "  <dllmap dll=\"System.Native\" target=\"libmono-native.so.0\" />\n"
            "  <dllmap dll=\"System.Net.Security.Native\" target=\"libmono-native.so.0\" />\n"
            "</configuration>\n";
    file.close();
    if (failure || !file)
    {
        error = "cannot write '" + (folder / "config").string() + "'";
        return false;
    }
    return true;
}
} // namespace

bool StageScripting(const ScriptingInputs& inputs, const std::vector<std::string>& sources, const std::string& assemblyName,
                    const std::string& dataFolder, std::string& error)
{
    const fs::path managed = fs::path(dataFolder) / "Managed";
    const fs::path mono = fs::path(dataFolder) / "Mono";
    std::error_code failure;
    fs::create_directories(managed, failure);
    if (!failure)
        fs::create_directories(mono, failure);
    if (failure)
    {
        error = "cannot create the folders of '" + dataFolder + "': " + failure.message();
        return false;
    }
    if (!fs::is_regular_file(inputs.engineAssembly))
    {
        error = "the engine assembly '" + inputs.engineAssembly + "' does not exist (build the KavriEngineAssembly target)";
        return false;
    }
    if (!fs::is_regular_file(inputs.monoShim))
    {
        error = "the runtime shim '" + inputs.monoShim + "' does not exist (build the kavrimono target)";
        return false;
    }
    if (!CopyInto(inputs.engineAssembly, managed, error) || !CopyInto(inputs.monoShim, mono, error) ||
        !WriteRuntimeConfig(mono, error))
        return false;
    // Symbols give logged exceptions their file and line.
    const std::string symbols = inputs.engineAssembly + ".mdb";
    if (fs::is_regular_file(symbols) && !CopyInto(symbols, managed, error))
        return false;
    if (sources.empty())
        return true;
    return CompileScriptAssembly(inputs, sources, (managed / assemblyName).string(), error);
}
