#pragma once
// The colour space the game renders in: the player settings' choice when the device can read
// and write sRGB, else gamma. It follows whatever settings and device exist at the time of the
// question.

// kUninitializedColorSpace (-1) without player settings; otherwise kLinearColorSpace (1) when
// the settings choose linear and the device reports sRGB reads and writes, else
// kGammaColorSpace (0). Any thread (light-probe jobs and the render thread ask too).
int GetActiveColorSpace();
