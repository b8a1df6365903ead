#pragma once
// The process's FreeType library, started on the engine's memory (every FreeType allocation
// goes through the font memory label, aligned to 16 bytes) and stopped at text-module shutdown.
// Main thread only.
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_MemoryRec_* FT_Memory;

// A library with the memory record it runs on (FreeType keeps only a pointer to the record).
struct FreeTypeInstance
{
    FT_Library library = nullptr;
    FT_Memory memory = nullptr;
};

// Starts FreeType when it is not running; logs "Could not initialize FreeType" when it fails.
// Either way the start counts as done, so a failed library is not retried.
void StartFreeType();
// Stops FreeType when it was started. What the font faces keep of FreeType (FontFaces.h: the
// glyph conversion bitmap, the installed-font table) must be released first.
void StopFreeType();
// The running library (started on first use), or null when FreeType failed to start.
FT_Library GetFreeTypeLibrary();

// The library start itself: a memory record on the font label, then the library with its
// default modules. 0 on success, else FreeType's error code (7 when the record cannot be
// allocated: "FT_Init_FreeType: cannot allocate memory manager").
int InitFreeTypeWithEngineMemory(FreeTypeInstance& instance);
void DoneFreeTypeWithEngineMemory(FreeTypeInstance& instance);
