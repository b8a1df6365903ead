// The runtime functions the engine binds that the system's runtime library does not export,
// made from its public interface. Everything else the engine binds is the runtime's own: the
// dynamic loader finds it through this library's dependency on the runtime.
#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/object.h>
#include <mono/metadata/tokentype.h>
#include "External/MonoShim/KavriMonoShim.h"
#include <mono/metadata/threads.h>
#include <mono/utils/mono-publib.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <mutex>
#include <vector>

#define KAVRI_SHIM_EXPORT extern "C" __attribute__((visibility("default")))

// Exported by the runtime library without a public declaration.
extern "C" void* mono_method_get_context(MonoMethod* method);
extern "C" void* mono_method_get_generic_container(MonoMethod* method);

namespace
{
// The runtime's class records have no free word for the engine, so its word per class is kept
// here instead; the offset the engine asks for is then -1 (no slot inside the record).
std::mutex s_UserDataMutex;
std::unordered_map<MonoClass*, void*> s_UserData;

std::string s_EmbeddingHostName;
std::vector<std::string> s_CommandLine;
thread_local MonoAssemblyName* s_LastParsedName = nullptr;

bool IsGenericInstanceType(MonoClass* klass)
{
    return mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST;
}
} // namespace

// Shutdown steps the runtime performs itself inside mono_jit_cleanup.
KAVRI_SHIM_EXPORT void mono_thread_suspend_all_other_threads() {}
KAVRI_SHIM_EXPORT void mono_thread_pool_cleanup() {}
KAVRI_SHIM_EXPORT void mono_threads_set_shutting_down() {}

// The verifier and the security modes are gone from the runtime: code is always trusted.
KAVRI_SHIM_EXPORT void mono_verifier_set_mode(int) {}
KAVRI_SHIM_EXPORT void mono_security_set_mode(int) {}
KAVRI_SHIM_EXPORT void mono_kavri_socket_security_enabled_set(mono_bool) {}

KAVRI_SHIM_EXPORT int mono_class_get_userdata_offset() { return -1; }

KAVRI_SHIM_EXPORT void* mono_class_get_userdata(MonoClass* klass)
{
    std::lock_guard<std::mutex> lock(s_UserDataMutex);
    auto found = s_UserData.find(klass);
    return found == s_UserData.end() ? nullptr : found->second;
}

KAVRI_SHIM_EXPORT void mono_class_set_userdata(MonoClass* klass, void* userdata)
{
    std::lock_guard<std::mutex> lock(s_UserDataMutex);
    s_UserData[klass] = userdata;
}

// Structured exception handling does not exist here; unhandled exceptions go to the hook.
KAVRI_SHIM_EXPORT int mono_kavri_seh_handler(void*) { return 0; }

KAVRI_SHIM_EXPORT void mono_kavri_set_unhandled_exception_handler(MonoUnhandledExceptionFunc handler)
{
    mono_install_unhandled_exception_hook(handler, nullptr);
}

// Kept for the managed side's Environment queries of a later runtime version.
KAVRI_SHIM_EXPORT void mono_set_commandline_arguments(int count, const char** arguments, const char*)
{
    s_CommandLine.clear();
    for (int i = 0; i < count; ++i)
        s_CommandLine.emplace_back(arguments[i] != nullptr ? arguments[i] : "");
}

// A generic type definition: its name carries the arity mark and it is no instance.
KAVRI_SHIM_EXPORT mono_bool mono_class_is_generic(MonoClass* klass)
{
    return std::strchr(mono_class_get_name(klass), '`') != nullptr && !IsGenericInstanceType(klass);
}

KAVRI_SHIM_EXPORT mono_bool mono_class_is_inflated(MonoClass* klass) { return IsGenericInstanceType(klass); }

KAVRI_SHIM_EXPORT mono_bool kavri_mono_method_is_generic(MonoMethod* method)
{
    return mono_method_get_generic_container(method) != nullptr;
}

#ifndef KAVRI_MONO_SHIM_INCOMPLETE
KAVRI_SHIM_EXPORT mono_bool kavri_mono_method_is_inflated(MonoMethod* method)
{
    return mono_method_get_context(method) != nullptr;
}
#endif

// The runtime's unhandled-exception policy is fixed; the engine catches every exception of its
// own calls anyway.
KAVRI_SHIM_EXPORT void mono_runtime_unhandled_exception_policy_set(int) {}
KAVRI_SHIM_EXPORT void mono_set_ignore_version_and_key_when_finding_assemblies_already_loaded(mono_bool) {}

// Parses into a name this library owns: valid on the calling thread until its next parse.
KAVRI_SHIM_EXPORT mono_bool mono_assembly_name_parse(const char* name, MonoAssemblyName** parsed)
{
    if (s_LastParsedName != nullptr)
    {
        mono_assembly_name_free(s_LastParsedName);
        mono_free(s_LastParsedName);
        s_LastParsedName = nullptr;
    }
    *parsed = nullptr;
    if (name == nullptr || *name == '\0')
        return 0;
    s_LastParsedName = mono_assembly_name_new(name);
    *parsed = s_LastParsedName;
    return s_LastParsedName != nullptr;
}

#ifndef KAVRI_MONO_SHIM_INCOMPLETE
KAVRI_SHIM_EXPORT void mono_kavri_set_embeddinghostname(const char* name)
{
    s_EmbeddingHostName = name != nullptr ? name : "";
}
#endif

KAVRI_SHIM_EXPORT mono_bool mono_gchandle_is_in_domain(uint32_t handle, MonoDomain* domain)
{
    MonoObject* target = mono_gchandle_get_target(handle);
    return target != nullptr && mono_object_get_domain(target) == domain;
}

KAVRI_SHIM_EXPORT mono_bool mono_kavri_class_is_interface(MonoClass* klass)
{
    return (mono_class_get_flags(klass) & TYPE_ATTRIBUTE_INTERFACE) != 0;
}

KAVRI_SHIM_EXPORT mono_bool mono_kavri_class_is_abstract(MonoClass* klass)
{
    return (mono_class_get_flags(klass) & TYPE_ATTRIBUTE_ABSTRACT) != 0;
}

KAVRI_SHIM_EXPORT void mono_thread_push_appdomain_ref(MonoDomain*) {}
KAVRI_SHIM_EXPORT void mono_thread_pop_appdomain_ref() {}

// Loader errors now travel inside the failing call; there is no last error to fetch.
KAVRI_SHIM_EXPORT void* mono_loader_get_last_error() { return nullptr; }

KAVRI_SHIM_EXPORT MonoException* mono_loader_error_prepare_exception(void*) { return nullptr; }

KAVRI_SHIM_EXPORT void g_free(void* memory) { mono_free(memory); }
