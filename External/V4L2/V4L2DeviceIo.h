#pragma once
// What a capture device answers: the Video4Linux2 requests (ioctl), the mapping of its buffers
// and its closing. A device node under /dev answers through the kernel (V4L2DeviceNode.h); the
// built-in test source (V4L2TestSource.h) answers the same requests in-process; V4L2OpenDevice.h
// chooses between them by path. Failures set errno, as the kernel does.
#include <sys/types.h>
#include <cstddef>

namespace V4L2
{
class DeviceIo
{
public:
    virtual ~DeviceIo() = default;
    // One VIDIOC_... request: 0, or -1 with errno set.
    virtual int Control(unsigned long request, void* argument) = 0;
    // The buffer at the offset VIDIOC_QUERYBUF gave, readable and writable; null with errno set.
    virtual void* Map(size_t length, off_t offset) = 0;
    virtual void Unmap(void* start, size_t length) = 0;
};
} // namespace V4L2
