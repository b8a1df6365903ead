// KavriEngine.GUISettings: the text cursor's blink speed from the caret blink time.
#include <cstdint>

namespace
{
// The caret blink time of the desktop in milliseconds (the usual 530 ms; the player has no
// desktop setting to read).
uint32_t GetCaretBlinkTime() { return 530u; }

float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed() { return float(1000.0 / double(GetCaretBlinkTime())); }
} // namespace
