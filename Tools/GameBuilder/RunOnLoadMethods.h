#pragma once
// The methods a game marks with [RuntimeInitializeOnLoadMethod], found in its compiled
// assemblies by the run-on-load scanner (a small managed program run on the system's runtime),
// and the tables the run-on-load manager stores them in.
#include <cstdint>
#include <string>
#include <vector>

struct ScriptingInputs;
struct ScriptClassCatalog;

struct RunOnLoadMethod
{
    std::string assembly;  // the assembly's file name, as the scripting manager lists it
    std::string nameSpace; // empty for the global namespace
    std::string className; // a nested class as "Outer/Inner"
    std::string methodName;
    bool isEngine = false; // declared in the engine's assembly
};

// Appends the marked methods of the assemblies (paths; the first is the engine's) in the order
// their classes and methods are declared. A marked method that cannot be run (an instance
// method, a generic one, one with parameters) or an assembly that cannot be read is a fault
// naming the assembly file, the class and the method. classes, when given, receives the script
// and [Serializable] classes of the last assembly (the game's) with their stored fields.
bool FindRunOnLoadMethods(const ScriptingInputs& inputs, const std::vector<std::string>& assemblies,
                          std::vector<RunOnLoadMethod>& methods, std::string& error,
                          ScriptClassCatalog* classes = nullptr);

// The manager's stored tables: names listed once each, one class entry per class with its
// methods stored together, and the two calling orders (the engine's methods, then the game's,
// each in the order found).
struct RunOnLoadTables
{
    struct Class
    {
        int32_t assemblyIndex = 0;
        int32_t namespaceIndex = 0;
        std::string name;
        int32_t methodCount = 0;
        int32_t firstMethod = 0;
        bool isEngine = false;
    };
    struct Method
    {
        int32_t classIndex = 0;
        std::string name;
        int32_t orderNumber = 0; // its place in its calling order
    };

    std::vector<std::string> assemblyNames;
    std::vector<std::string> namespaceNames;
    std::vector<Class> classes;
    std::vector<Method> methods;
    std::vector<int32_t> engineOrder;
    std::vector<int32_t> gameOrder;
};

RunOnLoadTables MakeRunOnLoadTables(const std::vector<RunOnLoadMethod>& found);
