#pragma once
// The camera layer's side of grab passes (Runtime/Shaders/GrabPassTextures.h): the shader layer
// keeps which texture each grab name holds this render; this side takes those textures from the
// temporary pool, sized for the current camera's target, and copies the camera's render
// rectangle of the current target into them.

// Fills the shader layer's GrabPassHooks (when the rendering layer registers its classes).
void InstallGrabPassHooks();
