#pragma once
// A device node under /dev answering through the kernel: each request an ioctl on the node
// (repeated when a signal interrupted it), its buffers mapped with mmap, the node closed with the
// DeviceIo that opened it.
#include <memory>
#include <string>

namespace V4L2
{
class DeviceIo;

// Opens the node at the path for reading and writing without blocking. Null with a message naming
// the path when it cannot be opened.
std::unique_ptr<DeviceIo> OpenDeviceNode(const std::string& path, std::string& error);
} // namespace V4L2
