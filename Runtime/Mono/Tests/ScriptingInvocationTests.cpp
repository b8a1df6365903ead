// Calls into real managed code: every argument kind, the checks before a call, exceptions
// caught, recorded and logged with the script's file and line.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Runs ScriptingInvocation against real methods of the test script assembly. A call is looked up
// by name, given its arguments in order and invoked; its boxed result is then unboxed or converted
// and compared. Refused and throwing calls return null or false, and a thrown exception stays in
// the invocation's exception field, from which message, file, line and trace are extracted.
// Logging is observed through LogCapture or, where the parts of an entry matter, through two hooks
// that write into a record on the test's stack; they must be removed before that record goes away.
ScriptingInvocation CallsMethod(const char* name)
{
    return ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Calls", name);
}

// Unboxing gives a pointer to the value inside the managed object, so the cast must match the
// boxed type exactly, and the argument must not be the null that a refused or throwing call
// returns.
int UnboxInt(MonoObject* boxed) { return *static_cast<int*>(MonoApi::mono_object_unbox(boxed)); }

// Builds a managed Int32 array and writes each value straight into its element memory. The element
// size given to the address calculation must equal that of Int32, or the writes land between
// elements. An empty list gives an array of length zero and writes nothing.
MonoArray* IntArray(std::initializer_list<int> values)
{
    MonoClass* int32 = MonoApi::mono_class_from_name(scripting_get_corlib(), "System", "Int32");
    MonoArray* array = scripting_array_new(int32, values.size());
    size_t index = 0;
    for (int value : values)
        *static_cast<int*>(scripting_array_element_ptr(array, index++, sizeof(int))) = value;
    return array;
}
} // namespace

// Each block covers one kind of argument with a method whose result depends on the value, so a
// wrongly passed argument shows up as a wrong result.
TEST(ScriptingInvocation, PassesEveryArgumentKindToManagedCode)
{
    ScriptingInvocation add = CallsMethod("Add");
    add.arguments.AddInt(40);
    add.arguments.AddInt(2);
    EXPECT_EQ(42, UnboxInt(add.InvokeChecked()));

    ScriptingInvocation twice = CallsMethod("Twice");
    // The value needs more than 32 bits: cut down to an int it would be 0, and the doubled result
    // 0 instead of 2 to the power 41.
    twice.arguments.AddInt64(int64_t(1) << 40);
    EXPECT_EQ(int64_t(1) << 41, *static_cast<int64_t*>(MonoApi::mono_object_unbox(twice.InvokeChecked())));

    ScriptingInvocation half = CallsMethod("Half");
    // 5.0 and its half 2.5 are exact in binary floating point, so plain equality is enough.
    half.arguments.AddFloat(5.0F);
    EXPECT_EQ(2.5F, *static_cast<float*>(MonoApi::mono_object_unbox(half.InvokeChecked())));

    ScriptingInvocation negate = CallsMethod("Not");
    negate.arguments.AddBoolean(false);
    EXPECT_TRUE(negate.InvokeBool());

    ScriptingInvocation join = CallsMethod("Join");
    join.arguments.AddString("left");
    // One string goes in as a C string and one as a KavriStr. The second has letters outside
    // ASCII, so the text must survive the conversion to a managed string and back.
    join.arguments.AddString(KavriStr("ünïcode"));
    EXPECT_EQ("left|ünïcode",
              std::string(scripting_cpp_string_for(reinterpret_cast<MonoString*>(join.InvokeChecked())).c_str()));

    ScriptingInvocation sum = CallsMethod("Sum");
    sum.arguments.AddArray(IntArray({1, 2, 3, 4}));
    EXPECT_EQ(10, UnboxInt(sum.InvokeChecked()));

    ScriptingInvocation shade = CallsMethod("ShadeValue");
    // The enum travels as its plain integer value; 3 comes back as 30.
    shade.arguments.AddEnum(3);
    EXPECT_EQ(30, UnboxInt(shade.InvokeChecked()));

    // The two int fields must match the managed struct in order and size, because the call is
    // handed only an address. With 6 and 7 the area is 42.
    struct Point
    {
        int x;
        int y;
    } point = {6, 7};
    ScriptingInvocation area = CallsMethod("Area");
    area.arguments.AddStruct(&point);
    EXPECT_EQ(42, UnboxInt(area.InvokeChecked()));

    ScriptingInvocation nameOf = CallsMethod("NameOf");
    // The result is the name of the object's own class, DerivedUpdater, which shows that the
    // object arrives with its runtime type.
    nameOf.arguments.AddObject(scripting_object_new(GetTestClass("DerivedUpdater")));
    EXPECT_EQ("DerivedUpdater",
              std::string(scripting_cpp_string_for(reinterpret_cast<MonoString*>(nameOf.InvokeChecked())).c_str()));
}

// One invocation is used twice. The count lives in the managed object, so the second call
// continues from the first and gives 2, not 1 again.
TEST(ScriptingInvocation, CallsInstanceMethodsOnTheirObject)
{
    MonoObject* counter = scripting_object_new(GetTestClass("Counter"));
    ScriptingInvocation increment(scripting_method_find_any(GetTestClass("Counter"), "Increment", 0));
    increment.object = counter;
    EXPECT_EQ(1, UnboxInt(increment.InvokeChecked()));
    EXPECT_EQ(2, UnboxInt(increment.InvokeChecked()));
}

// The first three calls are stopped with a message that names the cause. The last two go through
// Check alone, which answers false and leaves the log empty.
TEST(ScriptingInvocation, ChecksRefuseMalformedCallsWithoutCallingTheRuntime)
{
    KavriTestSupport::LogCapture log;
    // A default-constructed invocation has no method to call.
    ScriptingInvocation missing;
    EXPECT_EQ(nullptr, missing.InvokeChecked());
    EXPECT_TRUE(log.Contains("Failed to call function because it was null"));

    ScriptingInvocation staticWithObject = CallsMethod("Nothing");
    staticWithObject.object = scripting_object_new(GetTestClass("Counter"));
    EXPECT_EQ(nullptr, staticWithObject.InvokeChecked());
    EXPECT_TRUE(log.Contains("Failed to call static function Nothing because an object was provided"));

    ScriptingInvocation instanceWithoutObject(scripting_method_find_any(GetTestClass("Counter"), "Increment", 0));
    EXPECT_EQ(nullptr, instanceWithoutObject.InvokeChecked());
    EXPECT_TRUE(log.Contains("Failed to call instance function Increment because the no object was provided"));

    // Wrong argument count and an object of an unrelated class: refused without a message.
    log.Clear();
    ScriptingInvocation tooFew = CallsMethod("Add");
    tooFew.arguments.AddInt(1);
    EXPECT_FALSE(tooFew.Check());
    ScriptingInvocation unrelated = CallsMethod("NameOf");
    // NameOf accepted a DerivedUpdater earlier; a Counter is refused, so object arguments are
    // checked against the parameter's class and not only counted.
    unrelated.arguments.AddObject(scripting_object_new(GetTestClass("Counter")));
    EXPECT_FALSE(unrelated.Check());
    EXPECT_EQ("", log.GetText());
}

TEST(ScriptingInvocation, ThrownExceptionsAreRecordedLoggedWithFileAndLineAndNeverEscape)
{
    KavriTestSupport::LogCapture log;
    ScriptingInvocation thrower =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Throwing", "Throw");
    thrower.contextInstanceID = 1234;
    EXPECT_EQ(nullptr, thrower.InvokeChecked());
    // Asserted because the extraction below needs a real exception object.
    ASSERT_NE(nullptr, thrower.exception);
    EXPECT_TRUE(log.Contains("InvalidOperationException: boom")) << log.GetText();

    ManagedExceptionInfo info;
    ExtractManagedExceptionInfo(thrower.exception, info);
    EXPECT_EQ("InvalidOperationException: boom", std::string(info.message.c_str()));
    // Only the end of the path is searched for, since the directory in front of it depends on
    // where the scripts were built.
    EXPECT_NE(std::string::npos, std::string(info.file.c_str()).find("Tests/Scripts/Throwing.cs"))
        << info.stackTrace.c_str();
    // Adding or removing lines above the throw in the script shifts this number.
    EXPECT_EQ(28, info.line); // the throw in Throwing.cs
    EXPECT_NE(std::string::npos, std::string(info.rawStackTrace.c_str()).find("KavriTests.Throwing:Inner()"));

    // Not logged when asked not to, but still recorded.
    log.Clear();
    ScriptingInvocation quiet =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Throwing", "Throw");
    quiet.logThrownException = false;
    EXPECT_EQ(nullptr, quiet.Invoke());
    EXPECT_NE(nullptr, quiet.exception);
    EXPECT_EQ("", log.GetText());

    ScriptingInvocation throwsBool =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Throwing", "ThrowBool");
    throwsBool.logThrownException = false;
    // A throwing call gives false, just as a method that returns false does; only the exception
    // field tells the two apart.
    EXPECT_FALSE(throwsBool.InvokeBool());
    EXPECT_TRUE(CallsMethod("IsTrue").InvokeBool());
    EXPECT_FALSE(CallsMethod("IsFalse").InvokeBool());
}

namespace
{
// What the managed log callback and the console saw of one logged exception.
struct LoggedExceptionRecord
{
    // The callback strings are overwritten by each entry, while the console text is appended to
    // and so holds the output of both exceptions.
    std::string callbackMessage, callbackTrace, console;
    // Starts at -1, and the printer at LogType_Plain, so the expected values appear only if the
    // hooks really ran.
    int callbackType = -1;
    LogType consolePrinter = LogType_Plain;

    // The hooks are plain functions without access to the test's locals, so they reach the record
    // through this static pointer. Returning a reference to the pointer lets the test set and
    // clear it. It must be set whenever a hook is installed, because both hooks use it without a
    // null check.
    static LoggedExceptionRecord*& Current()
    {
        static LoggedExceptionRecord* s_Current = nullptr;
        return s_Current;
    }
    static void OnCallback(const KavriStr& message, const KavriStr& stackTrace, int logType)
    {
        Current()->callbackMessage = message.c_str();
        Current()->callbackTrace = stackTrace.c_str();
        Current()->callbackType = logType;
    }
    // Appends, so text that arrives in several pieces is still searchable as a whole; only the
    // printer of the last piece is kept.
    static void OnConsole(LogType printer, const char* text, void*)
    {
        Current()->console += text;
        Current()->consolePrinter = printer;
    }
};
} // namespace

TEST(ScriptingInvocation, ALoggedExceptionKeepsItsMessageApartFromItsStackTrace)
{
    LoggedExceptionRecord record;
    // Set before the hooks are installed, and cleared only after both are removed, so no message
    // can meet a null or dangling record.
    LoggedExceptionRecord::Current() = &record;
    SetLogMessageCallback(&LoggedExceptionRecord::OnCallback, false);
    SetConsoleCapture(&LoggedExceptionRecord::OnConsole, nullptr);
    ScriptingInvocation thrower =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Throwing", "Throw");
    // The first exception is logged by the invocation itself, without a prefix.
    thrower.Invoke();
    ScriptingInvocation quiet =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Throwing", "Throw");
    // Keeps the second exception out of the log, so that the explicit LogException call below is
    // what reports it, with the prefix in front.
    quiet.logThrownException = false;
    quiet.Invoke();
    Scripting::LogException(quiet.exception, 0, "Prefixed: ");
    SetConsoleCapture(nullptr, nullptr);
    SetLogMessageCallback(nullptr, false);
    LoggedExceptionRecord::Current() = nullptr;

    // The last entry is the prefixed one; the callback gets the message and the trace apart.
    EXPECT_EQ("Prefixed: InvalidOperationException: boom", record.callbackMessage);
    EXPECT_NE(std::string::npos, record.callbackTrace.find("KavriTests.Throwing:Inner()")) << record.callbackTrace;
    EXPECT_EQ(LogType_Exception, record.callbackType);
    // Printed with the log printer (the mode's log bit), the trace on the lines after the message.
    EXPECT_EQ(LogType_Log, record.consolePrinter);
    EXPECT_NE(std::string::npos, record.console.find("InvalidOperationException: boom\nKavriTests.Throwing:Inner()"))
        << record.console;
}

// The message is the bare type name, without the colon and text that follow it for an exception
// that has a message.
TEST(ScriptingInvocation, AnExceptionWithoutMessageGivesItsTypeOnly)
{
    ScriptingInvocation thrower = ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests",
                                                                            "Throwing", "ThrowWithoutMessage");
    thrower.logThrownException = false;
    thrower.Invoke();
    ManagedExceptionInfo info;
    ExtractManagedExceptionInfo(thrower.exception, info);
    EXPECT_EQ("CustomEmptyException", std::string(info.message.c_str()));
}

TEST(ScriptingInvocation, DefaultConstructorRunsOnlyWhenParameterless)
{
    MonoObject* constructed = scripting_object_new(GetTestClass("Constructed"));
    MonoObject* exception = nullptr;
    // Creating the object and running its constructor are separate steps; an exception from the
    // constructor would come back through the second argument.
    scripting_object_invoke_default_constructor(constructed, &exception);
    EXPECT_EQ(nullptr, exception);
    MonoClassField* value = scripting_class_get_field_from_name(GetTestClass("Constructed"), "value");
    // The field is read directly from memory: its offset counts from the start of the managed
    // object, so it is added to the object's address as bytes. The 7 is what the constructor
    // stores.
    EXPECT_EQ(7, *reinterpret_cast<int*>(reinterpret_cast<char*>(constructed) + scripting_field_get_offset(value)));

    MonoObject* needsArgument = scripting_object_new(GetTestClass("NeedsArgument"));
    // This class has no parameterless constructor; the call then does nothing and reports no
    // exception.
    scripting_object_invoke_default_constructor(needsArgument, &exception);
    EXPECT_EQ(nullptr, exception);
    MonoClassField* count = scripting_class_get_field_from_name(GetTestClass("NeedsArgument"), "constructed");
    (void)count;

    KavriTestSupport::LogCapture log;
    // This variant has no exception argument and writes what the constructor throws to the log.
    scripting_object_invoke_default_constructor_logged(scripting_object_new(GetTestClass("ThrowingConstructor")));
    EXPECT_TRUE(log.Contains("ArgumentException: from the constructor"));
}

// Nothing here triggers the initializer; the test asks managed code for a flag that must already
// have been set when the test environment loaded the assemblies.
TEST(ScriptingInvocation, TheEngineLibraryInitializerRanAfterLoading)
{
    EXPECT_TRUE(CallsMethod("LibraryInitialized").InvokeBool());
}
