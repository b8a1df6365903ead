#pragma once
// Opaque handles of the managed runtime and the callback types its functions take. The names
// are the runtime's own, so a file that also includes the runtime's headers sees one type per
// name. The engine never looks inside these records except through measured offsets
// (ScriptingLayout.h).
#include <cstdint>

typedef int32_t mono_bool;
typedef struct _MonoObject MonoObject;
typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoException MonoException;
typedef struct _MonoReflectionType MonoReflectionType;
typedef struct _MonoThread MonoThread;
typedef struct _MonoClass MonoClass;
typedef struct _MonoType MonoType;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoMethodSignature MonoMethodSignature;
typedef struct _MonoImage MonoImage;
typedef struct _MonoAssembly MonoAssembly;
typedef struct _MonoAssemblyName MonoAssemblyName;
typedef struct _MonoDomain MonoDomain;
typedef struct _MonoVTable MonoVTable;
typedef struct _MonoJitInfo MonoJitInfo;
typedef struct _MonoCustomAttrInfo MonoCustomAttrInfo;
typedef struct _MonoDlFallbackHandler MonoDlFallbackHandler;
typedef struct _MonoDebugSourceLocation MonoDebugSourceLocation;
typedef struct _MonoLoaderError MonoLoaderError;
typedef struct _MonoLivenessState MonoLivenessState;

typedef const char* (*MonoFindPluginCallback)(const char* libraryName);
typedef mono_bool (*MonoCoreClrPlatformCallback)(const char* imageName);
typedef void* (*MonoDlFallbackLoad)(const char* name, int flags, char** error, void* userData);
typedef void* (*MonoDlFallbackSymbol)(void* handle, const char* name, char** error, void* userData);
typedef void* (*MonoDlFallbackClose)(void* handle, void* userData);
// Reached objects of the filter class: (objects, count, user data).
typedef void (*MonoLivenessReport)(MonoObject** objects, int count, void* userData);
