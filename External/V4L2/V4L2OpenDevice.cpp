// The choice between the test source and a device node by path.
#include "External/V4L2/V4L2OpenDevice.h"

#include "External/V4L2/V4L2DeviceNode.h"
#include "External/V4L2/V4L2TestSource.h"

namespace V4L2
{
std::unique_ptr<DeviceIo> OpenDeviceIo(const std::string& path, std::string& error)
{
    if (path == kTestSourcePath && IsTestSourceEnabled())
        return std::make_unique<TestSource>();
    return OpenDeviceNode(path, error);
}
} // namespace V4L2
