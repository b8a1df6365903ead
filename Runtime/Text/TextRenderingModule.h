#pragma once
// The text module's front door for the player: registration fills the module manager's start
// and stop hooks; the start publishes ITextRendering, the stop withdraws it and drops every
// cached generator, the default font and FreeType. The frame calls TextRenderingFrameStart once
// a frame (the preparation phase): it counts the frame and forgets the generators no text asked
// for in the last 5 frames. After a scene change no cached generator survives.
void RegisterTextRenderingModule();
void InitializeTextRenderingModule();
void CleanupTextRenderingModule();
void TextRenderingFrameStart();
