#pragma once
// Where an entry finds the handler of a path. The file system answers while it exists: it
// installs itself when created and withdraws when destroyed. FileSystemEntry asks through this
// interface, so binding a path needs nothing above the handler interface (the file system,
// which owns the concrete handlers, sits above the entries that they serve).
class FileSystemHandler;

class HandlerLookup
{
public:
    // The last mounted handler that claims the path, else the local handler.
    virtual FileSystemHandler* FindHandler(const char* path) const = 0;
    // Unmounts the memory handler when `handler` is it and it holds nothing but its root.
    virtual void UnmountMemoryFileSystemIfEmpty(const FileSystemHandler* handler) = 0;

protected:
    ~HandlerLookup() = default;
};

// The installed lookup; null while no file system exists.
HandlerLookup* GetHandlerLookup();
// Installs the lookup; null withdraws it.
void SetHandlerLookup(HandlerLookup* lookup);
