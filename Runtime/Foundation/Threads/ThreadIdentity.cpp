#include "Runtime/Foundation/Threads/ThreadIdentity.h"

// Static initialisation runs on the main thread; the player records it again at start-up.
ThreadId g_MainThreadId = pthread_self();
