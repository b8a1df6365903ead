#pragma once
// The shader layer's answers to the device layer (GfxShaderServices,
// Runtime/GfxDevice/GfxShaderServices.h): variant deletion, the display-list look-ups by name,
// the combiner stages and property blocks the threaded device copies, and the reload of every
// shader after a device reset. One object of static storage serves the whole process.

// The start-up of the shader layer: registers its whole object with the device layer: how a
// device deletes a program variant (the first variant list made registers that alone when the
// start-up has not, SubProgramList.h), the look-ups of display-list values by name, the combiner
// stages and property blocks the threaded device copies, and the reload of every shader after a
// device reset.
void InitializeShaderLayer();
