#pragma once
// A coroutine that yields a download (a managed WWW) resumes in the first frame after the
// download is done. The wait holds one reference of the coroutine and, through the download's
// done-call, one of the download; both are given back once it has resumed, or with the script.
#include "Runtime/Mono/MonoTypes.h"

struct Coroutine;

// True when the coroutine now waits for the yielded download; false (the caller resumes it next
// frame) when the managed object holds no download.
bool WaitForDownloadFromCoroutine(Coroutine& coroutine, MonoObject* managedDownload);
