#pragma once
// Opening a capture device by path: the built-in test source for its own path while it is enabled
// (V4L2TestSource.h), else the device node through the kernel (V4L2DeviceNode.h).
#include <memory>
#include <string>

namespace V4L2
{
class DeviceIo;

// Opens the device at the path without blocking. Null with a message naming the path when it
// cannot be opened.
std::unique_ptr<DeviceIo> OpenDeviceIo(const std::string& path, std::string& error);
} // namespace V4L2
