#include "Tools/GameBuilder/AssemblyCompiler.h"

#include <filesystem>
#include <fstream>
#include "Tools/GameBuilder/ProgramRunner.h"

namespace fs = std::filesystem;

namespace
{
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

bool CompileScriptAssembly(const ScriptingInputs& inputs, const std::vector<std::string>& sources,
                           const std::string& output, std::string& error)
{
    std::vector<std::string> arguments = {
        inputs.compiler, "-nologo", "-target:library", "-debug", "-r:" + inputs.engineAssembly, "-out:" + output};
    // The compiler's mapping is a comma-separated list of key=value pairs: a root holding either
    // character keeps its absolute paths.
    if (!inputs.sourceRoot.empty() && inputs.sourceRoot.find_first_of(",=") == std::string::npos)
        arguments.push_back("-pathmap:" + inputs.sourceRoot + "=.");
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

bool StageScripting(const ScriptingInputs& inputs, const std::vector<std::string>& sources,
                    const std::string& assemblyName, const std::string& dataFolder, std::string& error)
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
        error =
            "the engine assembly '" + inputs.engineAssembly + "' does not exist (build the KavriEngineAssembly target)";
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
    // Symbols give logged exceptions their file and line; the documentation file beside the
    // assembly is what IDEs show for the engine's API.
    const std::string symbols = inputs.engineAssembly + ".mdb";
    const std::string documentation = fs::path(inputs.engineAssembly).replace_extension(".xml").string();
    for (const std::string& companion : {symbols, documentation})
    {
        if (fs::is_regular_file(companion) && !CopyInto(companion, managed, error))
            return false;
    }
    if (sources.empty())
        return true;
    return CompileScriptAssembly(inputs, sources, (managed / assemblyName).string(), error);
}
