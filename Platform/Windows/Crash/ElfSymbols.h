#pragma once
// Names the function that holds an address from the ELF symbol table of the file its module was
// loaded from, without allocating or taking a lock (the crash handler's need: the thread that
// crashed may hold the allocator's lock). The file is mapped read-only and its full symbol table
// searched in place; the dynamic one serves when the file has no full table. The last file
// mapped stays mapped for the next look-up.
#include <cstddef>
#include <cstdint>

// True with the symbol's name (cut to nameSize - 1 characters) and pc's offset from its start.
// loadBase is where the module was loaded (dladdr's dli_fbase).
bool FindElfFunctionSymbol(const char* path, uint64_t loadBase, uint64_t pc, char* name, size_t nameSize,
                           uint64_t& offset);
