#pragma once
// The shader layer's answers to the device layer (GfxShaderServices,
// Runtime/GfxDevice/GfxShaderServices.h): variant deletion, the display-list look-ups by name,
// the combiner stages and property blocks the threaded device copies, and the reload of every
// shader after a device reset. One object of static storage serves the whole process.

// Registers the shader layer's whole object with the device layer (InitializeShaderLayer).
void RegisterShaderDeviceServices();

// Registers the variant deletion alone, when nothing is registered yet: the first program
// variant list made before the shader layer's start-up must still let devices delete variants,
// and must not answer the rest before that start-up. A registered object (the shader layer's,
// or a test's) is kept.
void RegisterSubProgramDeletionIfAbsent();
