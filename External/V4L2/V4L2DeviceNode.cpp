// Device nodes through the kernel.
#include "External/V4L2/V4L2DeviceNode.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include "External/V4L2/V4L2DeviceIo.h"

namespace V4L2
{
namespace
{
// Carries DeviceIo requests to the kernel through one file descriptor. OpenDeviceNode opens the
// node and hands the descriptor to a KernelDeviceIo, which owns it and closes it on destruction;
// copying is disabled because a second owner would close it again.
class KernelDeviceIo final : public DeviceIo
{
public:
    explicit KernelDeviceIo(int fd) : m_Fd(fd) {}
    ~KernelDeviceIo() override { close(m_Fd); }
    KernelDeviceIo(const KernelDeviceIo&) = delete;
    KernelDeviceIo& operator=(const KernelDeviceIo&) = delete;

    // Repeated when a signal interrupted it.
    int Control(unsigned long request, void* argument) override
    {
        int result;
        do
            result = ioctl(m_Fd, request, argument);
        while (result == -1 && errno == EINTR);
        return result;
    }

    void* Map(size_t length, off_t offset) override
    {
        // Shared, so the frames the driver writes show up in this mapping.
        void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, m_Fd, offset);
        return start == MAP_FAILED ? nullptr : start;
    }

    void Unmap(void* start, size_t length) override { munmap(start, length); }

private:
    int m_Fd;
};
} // namespace

std::unique_ptr<DeviceIo> OpenDeviceNode(const std::string& path, std::string& error)
{
    // O_NONBLOCK makes VIDIOC_DQBUF answer EAGAIN when no frame is ready, which ReadFrame turns
    // into 0.
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        error = path + ": open failed: " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<KernelDeviceIo>(fd);
}
} // namespace V4L2
