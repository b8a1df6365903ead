#pragma once
// Declarations shared by the shim's sources: metadata attribute bits (ECMA-335, II.23.1) that
// the runtime's installed headers do not declare, and the shim's own functions used across
// its files.
#include <cstdint>
#include <mono/metadata/class.h>

constexpr uint32_t TYPE_ATTRIBUTE_INTERFACE = 0x20;
constexpr uint32_t TYPE_ATTRIBUTE_ABSTRACT = 0x80;
constexpr uint32_t FIELD_ATTRIBUTE_STATIC = 0x10;
constexpr uint32_t FIELD_ATTRIBUTE_LITERAL = 0x40;

// Maps a native library name to the path to load.
typedef const char* (*MonoFindPluginCallback)(const char* libraryName);

extern "C" mono_bool mono_class_is_generic(MonoClass* klass);
