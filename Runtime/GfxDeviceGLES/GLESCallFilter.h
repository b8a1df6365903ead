#pragma once
// Drops redundant calls before they reach the driver: six entries of the ES function table
// (buffer binds, attribute pointers, buffer deletion, vertex-array binds, attribute enables and
// disables) are replaced by wrappers that remember what the driver already has.
#include <cstdint>
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"

// Wraps the six entries of the table (those that are not null), remembering the driver's ones.
// attributeCount is the number of vertex attributes to track. dirtyTransform, when given, is set
// to all three transform bits (world, view, projection) whenever a buffer bind reaches the driver
// (the built-in matrices are uploaded again at the next draw).
void InstallGLESCallFilter(GLESFunctions& table, int attributeCount, uint32_t* dirtyTransform);
// Forgets the bound buffers, the attribute records and the enabled flags.
void ResetGLESCallFilter();
// The buffer the filter believes bound to a target (one slot for GL_ARRAY_BUFFER and every target
// without one of its own).
GLuint GetGLESFilteredBufferBinding(GLenum target);
