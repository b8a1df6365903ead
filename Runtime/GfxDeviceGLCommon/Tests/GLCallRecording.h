#pragma once
// What the recording tables of the desktop and the ES device tests share: a recorded call, the
// stand-in entry that records one, queries over the calls of a test, and the strings a scripted
// driver answers. Each device's test tables fill their own function table with these.
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace GLCallRecording
{
struct Call
{
    std::string name; // without the "gl" prefix
    std::vector<double> args;
    bool operator==(const Call& other) const { return name == other.name && args == other.args; }
};

inline std::ostream& operator<<(std::ostream& out, const Call& call)
{
    out << call.name << "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        out << (i ? ", " : "") << call.args[i];
    return out << ")";
}

typedef std::vector<Call> CallList;

// The calls of the running test and the script its driver follows: one per driver kind, which
// the recording fixtures reset for each test.
template<typename Driver> struct Recorder
{
    CallList calls;
    Driver driver;
};
template<typename Driver> Recorder<Driver>& RecorderOf()
{
    static Recorder<Driver> s_Recorder;
    return s_Recorder;
}
template<typename Driver> CallList& RecordedCallsOf() { return RecorderOf<Driver>().calls; }

// Pointers record whether they were given.
template<typename T> double RecordedValue(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return value != nullptr ? 1.0 : 0.0;
    else
        return double(value);
}

// The stand-in of an entry point of type Pointer: appends the call with its arguments to the list
// Calls answers and answers zero. The drivers' calling convention is the platform's default here.
template<typename Pointer, CallList& (*Calls)(), const char* Name> struct RecordingEntry;
template<typename R, typename... Args, CallList& (*Calls)(), const char* Name>
struct RecordingEntry<R (*)(Args...), Calls, Name>
{
    static R Call(Args... args)
    {
        Calls().push_back({Name, {RecordedValue(args)...}});
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

// The calls of one entry, in order.
inline CallList CallsOf(const CallList& calls, const std::string& name)
{
    CallList found;
    for (const Call& call : calls)
        if (call.name == name)
            found.push_back(call);
    return found;
}

// The names of the calls, in order, leaving out the queries.
inline std::vector<std::string> NamesWithoutQueries(const CallList& calls)
{
    std::vector<std::string> names;
    for (const Call& call : calls)
        if (call.name != "GetIntegerv" && call.name != "GetString")
            names.push_back(call.name);
    return names;
}

// What a recording fixture answers about the running test: the script its driver follows and
// the calls so far. A fixture derives from it and resets the recorder for each test.
template<typename ScriptedDriver> class RecordedTest
{
public:
    ScriptedDriver& Driver() { return RecorderOf<ScriptedDriver>().driver; }
    CallList& Calls() { return RecorderOf<ScriptedDriver>().calls; }
    void ClearCalls() { Calls().clear(); }
    CallList CallsOf(const std::string& name) const { return GLCallRecording::CallsOf(Recorded(), name); }
    int CountOf(const std::string& name) const { return int(CallsOf(name).size()); }
    std::vector<std::string> Names() const { return NamesWithoutQueries(Recorded()); }

private:
    static const CallList& Recorded() { return RecorderOf<ScriptedDriver>().calls; }
};

// The strings a scripted driver answers for glGetString: the vendor (0x1F00), the renderer
// (0x1F01) and the version (0x1F02), which both APIs number alike, and the extension list for any
// other name.
struct ScriptedStrings
{
    std::string version;
    std::string renderer = "Scripted Renderer";
    std::string vendor = "Scripted Vendor";
    std::string extensions;

    const std::string& For(unsigned name) const
    {
        return name == 0x1F02 ? version : name == 0x1F01 ? renderer : name == 0x1F00 ? vendor : extensions;
    }
};
} // namespace GLCallRecording
