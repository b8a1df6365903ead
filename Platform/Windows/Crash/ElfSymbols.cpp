/*
 * Each look-up maps the file, checks its header, finds a symbol table by section type and scans it
 * in order for a function whose range covers the address. The helpers share the mapping and its
 * size, so MapElfFile must have succeeded before any of them runs. The name is copied into the
 * caller's buffer and so outlives a later change of mapping. On failure the name and offset are
 * left untouched.
 */
#include "Platform/Windows/Crash/ElfSymbols.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <initializer_list>

namespace
{
// The file mapped by the last look-up (only the thread reporting a crash looks up).
char s_MappedPath[1024] = {};
const uint8_t* s_Mapped = nullptr;
size_t s_MappedSize = 0;

bool MapElfFile(const char* path)
{
    // A repeated path costs no system call, which suits a stack whose frames share a module.
    if (s_Mapped != nullptr && strcmp(path, s_MappedPath) == 0)
        return true;
    // Tested before anything is opened, so that the strcpy below fits: 1023 characters and the
    // terminator at most.
    if (strlen(path) >= sizeof(s_MappedPath))
        return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    void* mapped = MAP_FAILED;
    // mmap refuses a length of 0, so an empty file is left at MAP_FAILED and takes the same exit.
    if (fstat(fd, &status) == 0 && status.st_size > 0)
        mapped = mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (mapped == MAP_FAILED)
        return false;
    // The old mapping goes only once the new one exists, so a failed look-up keeps the previous
    // file, size and path consistent.
    if (s_Mapped != nullptr)
        munmap(const_cast<uint8_t*>(s_Mapped), s_MappedSize);
    s_Mapped = static_cast<const uint8_t*>(mapped);
    s_MappedSize = size_t(status.st_size);
    strcpy(s_MappedPath, path);
    return true;
}

// Subtracts rather than adds so that a huge size cannot wrap: in a 100-byte file, offset 90 with
// size 20 fails because 20 > 10.
bool Within(uint64_t offset, uint64_t size) { return offset <= s_MappedSize && size <= s_MappedSize - offset; }

// The section of the given type, or null; every offset is checked against the file's size.
const Elf64_Shdr* FindSection(const Elf64_Ehdr& header, uint32_t type)
{
    for (uint32_t i = 0; i < header.e_shnum; ++i)
    {
        const uint64_t at = header.e_shoff + uint64_t(i) * header.e_shentsize;
        if (!Within(at, sizeof(Elf64_Shdr)))
            return nullptr;
        const Elf64_Shdr* section = reinterpret_cast<const Elf64_Shdr*>(s_Mapped + at);
        if (section->sh_type == type)
            return section;
    }
    return nullptr;
}

bool SearchSymbols(const Elf64_Ehdr& header, const Elf64_Shdr& symbols, uint64_t bias, uint64_t pc, char* name,
                   size_t nameSize, uint64_t& offset)
{
    const uint64_t linkAt = header.e_shoff + uint64_t(symbols.sh_link) * header.e_shentsize;
    // A symbol table's sh_link is the section index of the string table that holds its names.
    if (symbols.sh_link >= header.e_shnum || !Within(linkAt, sizeof(Elf64_Shdr)) ||
        !Within(symbols.sh_offset, symbols.sh_size) || symbols.sh_entsize != sizeof(Elf64_Sym))
        return false;
    const Elf64_Shdr& strings = *reinterpret_cast<const Elf64_Shdr*>(s_Mapped + linkAt);
    if (!Within(strings.sh_offset, strings.sh_size))
        return false;
    const Elf64_Sym* table = reinterpret_cast<const Elf64_Sym*>(s_Mapped + symbols.sh_offset);
    const size_t count = symbols.sh_size / sizeof(Elf64_Sym);
    for (size_t i = 0; i < count; ++i)
    {
        const Elf64_Sym& symbol = table[i];
        if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0 || symbol.st_name >= strings.sh_size)
            continue;
        const uint64_t start = symbol.st_value + bias;
        // The first test keeps the subtraction from wrapping. With start 0x1000 and size 0x20,
        // 0x101f matches and 0x1020 does not; a symbol of size 0 matches its first address alone.
        if (pc < start || pc - start >= (symbol.st_size != 0 ? symbol.st_size : 1))
            continue;
        const char* text = reinterpret_cast<const char*>(s_Mapped + strings.sh_offset + symbol.st_name);
        const size_t room = strings.sh_size - symbol.st_name;
        // Bounded by both the string table's end and the buffer: with nameSize 8, a room of 5
        // reads at most 5 characters and a room of 20 at most 7, leaving a byte for the
        // terminator.
        size_t length = strnlen(text, room < nameSize ? room : nameSize - 1);
        memcpy(name, text, length);
        name[length] = '\0';
        offset = pc - start;
        return true;
    }
    return false;
}
} // namespace

bool FindElfFunctionSymbol(const char* path, uint64_t loadBase, uint64_t pc, char* name, size_t nameSize,
                           uint64_t& offset)
{
    if (path == nullptr || path[0] == '\0' || nameSize == 0 || !MapElfFile(path) || !Within(0, sizeof(Elf64_Ehdr)))
        return false;
    const Elf64_Ehdr& header = *reinterpret_cast<const Elf64_Ehdr*>(s_Mapped);
    if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr))
        return false;
    // Shared objects and position-independent programs hold addresses relative to their base.
    const uint64_t bias = header.e_type == ET_DYN ? loadBase : 0;
    for (uint32_t type : {uint32_t(SHT_SYMTAB), uint32_t(SHT_DYNSYM)})
    {
        const Elf64_Shdr* symbols = FindSection(header, type);
        if (symbols != nullptr && SearchSymbols(header, *symbols, bias, pc, name, nameSize, offset))
            return true;
    }
    return false;
}
