// The device slots: listing, opening at the nearest size, polling with the stall check and
// reopening, the frame conversion and closing.
#include "Runtime/Textures/VideoCapture/VideoCaptureManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
// Runs a fixed array of capture slots over one back-end. An open request stores its wishes in the
// slot, OpenDevice checks that the device exists, and BuildCaptureGraph opens it, picks a size,
// starts it and allocates the frame buffer. PollNewFrame then fills that buffer and
// CopyLatestFrame empties it, with newFrame as the handover flag between them. CloseDevice puts a
// slot back to its defaults, so ReopenDevice has to carry over the settings it wants to keep. The
// back-end hook must be set before GetVideoCaptureManager first builds the manager.
int64_t ClampInterval(int64_t interval, const VideoCaptureCapability& capability)
{
    if (interval < capability.minFrameInterval)
        interval = capability.minFrameInterval;
    if (interval > capability.maxFrameInterval)
        interval = capability.maxFrameInterval;
    return int64_t(int32_t(interval));
}

// The candidate of the range nearest the wanted value; exact when the range holds it.
int ClosestInRange(int minimum, int maximum, int step, int wanted, bool& exact)
{
    // Larger than any expected size, so the first candidate replaces it. It is also what comes
    // back when the range holds only the wanted value, so callers must look at exact first.
    int closest = 999999;
    exact = false;
    // The step must be at least 1 or the loop would not end; PickCaptureSize checks that. For 160
    // to 640 in steps of 160, a wanted 500 gives 480, and a wanted 400 gives 320, since on a tie
    // the smaller candidate stays.
    for (int candidate = minimum; candidate <= maximum; candidate += step)
    {
        if (candidate == wanted)
            exact = true;
        else if (std::abs(wanted - candidate) < std::abs(wanted - closest))
            closest = candidate;
    }
    return closest;
}

// Holds the one manager in a pointer, so that DestroyVideoCaptureManager can drop it and a later
// request can build a new one.
std::unique_ptr<VideoCaptureManager>& ManagerInstance()
{
    static std::unique_ptr<VideoCaptureManager> manager;
    return manager;
}
} // namespace

VideoCaptureBackendHooks& GetVideoCaptureBackendHooks()
{
    static VideoCaptureBackendHooks hooks;
    return hooks;
}

void VideoCaptureDevice::AllocateFrameBuffers(int newWidth, int newHeight)
{
    // A slot is sized once per opening; CloseDevice has to reset it before it can be sized again.
    if (sizeSet)
    {
        ErrorString("Error camera size should not be set more than once");
        return;
    }
    width = newWidth;
    height = newHeight;
    // Four bytes per pixel: 640 x 480 needs 1228800 bytes.
    frameBytes = uint32_t(newWidth) * uint32_t(newHeight) * 4;
    sizeSet = true;
    frameBuffer.assign(frameBytes, 0);
    newFrame = false;
}

// Returns the first capability that holds the wanted size exactly, else the one with the smallest
// sum of width and height differences. For a wanted 800 x 600, 640 x 480 is 160 + 120 = 280 away
// and 1280 x 720 is 480 + 120 = 600 away, so 640 x 480 wins. On equal distances the earlier
// capability stays.
VideoCaptureSizeChoice PickCaptureSize(const std::vector<VideoCaptureCapability>& capabilities, int wantedWidth,
                                       int wantedHeight, int64_t frameInterval)
{
    VideoCaptureSizeChoice choice;
    choice.frameInterval = frameInterval;
    // Starting values far from any real size, so that the first usable capability is taken.
    int bestWidth = 9999999, bestHeight = 9999999;
    for (const VideoCaptureCapability& capability : capabilities)
    {
        // Only 0 x 0 means no wish, and takes the largest size of the first capability. A single 0
        // is matched like any other number.
        if (wantedWidth == 0 && wantedHeight == 0)
        {
            choice.width = capability.maxWidth;
            choice.height = capability.maxHeight;
            choice.subtype = capability.subtype;
            choice.frameInterval = ClampInterval(frameInterval, capability);
            return choice;
        }
        // ClosestInRange would loop for ever on a step of 0.
        if (capability.granularityX < 1 || capability.granularityY < 1)
            continue;
        bool exactWidth, exactHeight;
        const int width =
            ClosestInRange(capability.minWidth, capability.maxWidth, capability.granularityX, wantedWidth, exactWidth);
        const int height = ClosestInRange(capability.minHeight, capability.maxHeight, capability.granularityY,
                                          wantedHeight, exactHeight);
        if (exactWidth && exactHeight)
        {
            choice.width = wantedWidth;
            choice.height = wantedHeight;
            choice.subtype = capability.subtype;
            choice.frameInterval = ClampInterval(frameInterval, capability);
            return choice;
        }
        // A side found exactly is at distance 0 from the wanted one.
        const int candidateWidth = exactWidth ? wantedWidth : width;
        const int candidateHeight = exactHeight ? wantedHeight : height;
        const int64_t distance =
            std::llabs(int64_t(wantedWidth) - candidateWidth) + std::llabs(int64_t(wantedHeight) - candidateHeight);
        const int64_t bestDistance =
            std::llabs(int64_t(wantedWidth) - bestWidth) + std::llabs(int64_t(wantedHeight) - bestHeight);
        if (distance < bestDistance)
        {
            bestWidth = candidateWidth;
            bestHeight = candidateHeight;
            choice.width = candidateWidth;
            choice.height = candidateHeight;
            choice.subtype = capability.subtype;
            choice.frameInterval = ClampInterval(frameInterval, capability);
        }
    }
    return choice;
}

VideoCaptureManager::VideoCaptureManager(std::unique_ptr<VideoCaptureBackend> backend) : m_Backend(std::move(backend))
{
}

VideoCaptureManager::~VideoCaptureManager()
{
    // Goes by setupStarted rather than ready, as the back-end may hold a device from the moment
    // Open is called.
    for (int i = 0; i < kVideoCaptureSlotCount; ++i)
        if (m_Backend != nullptr && m_Devices[i].setupStarted)
            m_Backend->Close(i);
}

// Returns the full device count, which can exceed the number of slots; names are stored only for
// the slots. Without a back-end the count is 0.
int VideoCaptureManager::EnumerateDevices()
{
    const std::vector<std::string> names = m_Backend != nullptr ? m_Backend->ListDevices() : std::vector<std::string>();
    for (size_t i = 0; i < names.size() && i < size_t(kVideoCaptureSlotCount); ++i)
    {
        // Cuts long names to 253 bytes, followed by the terminating zero.
        const size_t length = std::min(names[i].size(), size_t(253));
        std::memcpy(m_Names[i], names[i].data(), length);
        m_Names[i][length] = 0;
    }
    return int(names.size());
}

int VideoCaptureManager::CountDevices() { return m_Backend != nullptr ? int(m_Backend->ListDevices().size()) : 0; }

// The pointer leads into the manager's own array, which the next EnumerateDevices overwrites.
const char* VideoCaptureManager::DeviceNameAt(int index) const
{
    return index >= 0 && index < kVideoCaptureSlotCount ? m_Names[index] : nullptr;
}

void VideoCaptureManager::SetRequestedFrameRate(int index, int framesPerSecond)
{
    if (index < 0 || index >= kVideoCaptureSlotCount || m_Devices[index].ready || framesPerSecond <= 0)
        return;
    // Time per frame in 100-nanosecond units: 30 frames per second gives 333333. It has to be set
    // before opening, since BuildCaptureGraph passes it on, and CloseDevice resets it.
    m_Devices[index].frameInterval = 10000000 / framesPerSecond;
}

bool VideoCaptureManager::OpenDeviceWithSize(int index, int width, int height)
{
    if (index < 0 || index >= kVideoCaptureSlotCount)
        return false;
    if (m_Devices[index].ready)
    {
        // Another texture holds the device: say so rather than fail in silence.
        ErrorString(Format("Can't setup, device %d is currently being used", m_Devices[index].slotIndex));
        return false;
    }
    m_Devices[index].wantedWidth = width;
    m_Devices[index].wantedHeight = height;
    // Makes BuildCaptureGraph choose a size from the wishes; otherwise the device's current size
    // is used.
    m_Devices[index].tryOtherSize = true;
    return OpenDevice(index);
}

bool VideoCaptureManager::OpenDeviceWithSizeAndInput(int index, int width, int height, int kind)
{
    // The ready test comes before SelectInputKind, so the input settings of a running device are
    // not changed.
    if (index < 0 || index >= kVideoCaptureSlotCount || m_Devices[index].ready)
        return false;
    SelectInputKind(index, kind);
    return OpenDeviceWithSize(index, width, height);
}

// The index is not checked here, so the caller must have done it. A kind outside 0 to 4 leaves the
// slot as it was.
void VideoCaptureManager::SelectInputKind(int index, int kind)
{
    static const int kPhysicalInputs[] = {2, 3, 1, 11, 10};
    if (kind < 0 || kind > 4)
        return;
    m_Devices[index].physicalInput = kPhysicalInputs[kind];
    m_Devices[index].inputKind = kind;
    m_Devices[index].useCrossbar = true;
}

bool VideoCaptureManager::OpenDevice(int index)
{
    // Counting lists the devices afresh, which for the V4L2 back-end also renews the snapshot that
    // its Open looks the position up in.
    m_DeviceCount = CountDevices();
    // With no back-end the count is 0 and every index from 0 up stops here, so BuildCaptureGraph
    // can use the back-end without a null check.
    if (index > m_DeviceCount - 1)
    {
        ErrorString(Format("Device %d not found - you have %d devices available", index, m_DeviceCount));
        return false;
    }
    if (m_Devices[index].ready)
    {
        ErrorString(Format("Can't setup, device %d is currently being used", m_Devices[index].slotIndex));
        return false;
    }
    return BuildCaptureGraph(index);
}

bool VideoCaptureManager::BuildCaptureGraph(int index)
{
    VideoCaptureDevice& device = m_Devices[index];
    device.slotIndex = index;
    // Set before Open, so that CloseDevice also closes the back-end's side after an Open that
    // failed. Each failure below goes through CloseDevice, which also clears the wanted size and
    // frame interval.
    device.setupStarted = true;
    std::vector<VideoCaptureCapability> capabilities;
    int currentWidth = 0, currentHeight = 0;
    std::string error;
    if (!m_Backend->Open(index, capabilities, currentWidth, currentHeight, error))
    {
        ErrorString(("ERROR - Could not find specified video device: " + error).c_str());
        CloseDevice(index);
        return false;
    }
    int width = currentWidth, height = currentHeight;
    uint32_t subtype = capabilities.empty() ? 0 : capabilities[0].subtype;
    if (device.tryOtherSize)
    {
        const VideoCaptureSizeChoice choice =
            PickCaptureSize(capabilities, device.wantedWidth, device.wantedHeight, device.frameInterval);
        // An interval of -1 means that no rate was asked for; it is kept so that Start receives -1
        // and not the clamped value.
        if (device.frameInterval != -1)
            device.frameInterval = choice.frameInterval;
        if (choice.width != -1 && choice.height != -1)
        {
            width = choice.width;
            height = choice.height;
            subtype = choice.subtype;
        }
    }
    if (!m_Backend->Start(index, width, height, subtype, device.frameInterval, error))
    {
        ErrorString(("Could not start graph: " + error).c_str());
        CloseDevice(index);
        return false;
    }
    // Start may have changed width and height to what the device delivers, so the buffer can be
    // sized only now. The slot becomes ready last, because PollNewFrame writes into that buffer.
    device.AllocateFrameBuffers(width, height);
    device.ready = true;
    return true;
}

int VideoCaptureManager::CaptureWidth(int index) const
{
    return index >= 0 && index < m_DeviceCount && m_Devices[index].ready ? m_Devices[index].width : 0;
}

int VideoCaptureManager::CaptureHeight(int index) const
{
    return index >= 0 && index < m_DeviceCount && m_Devices[index].ready ? m_Devices[index].height : 0;
}

bool VideoCaptureManager::ValidReady(int index) const
{
    return index >= 0 && index < m_DeviceCount && index < kVideoCaptureSlotCount && m_Devices[index].ready;
}

// Returns 1 while a frame waits, 0 for none and -1 when an automatic reopen failed. The 1 repeats
// on each poll until CopyLatestFrame takes the frame.
int VideoCaptureManager::PollNewFrame(int index)
{
    if (!ValidReady(index))
        return 0;
    VideoCaptureDevice& device = m_Devices[index];
    bool failed = false;
    if (!device.newFrame)
    {
        // A frame waiting to be copied is never overwritten; later ones are dropped.
        std::string error;
        const int read = m_Backend->ReadFrame(index, device.frameBuffer.data(), error);
        if (read > 0)
        {
            device.newFrame = true;
            device.pollsSinceFrame = 1;
        }
        else if (read < 0)
        {
            ErrorString(("Error reading from camera: " + error).c_str());
            failed = true;
        }
    }
    const bool result = device.newFrame;
    // A read error counts as a stall at once. Otherwise pollCount must have passed 400, which
    // gives a new device time to start, and more polls than the threshold must have gone by since
    // the last frame. Without autoReopen a stall has no effect.
    const bool stalled =
        failed || (device.pollCount > 400 && device.pollsSinceFrame > uint32_t(device.reopenThreshold));
    device.pollsSinceFrame += 1;
    device.pollCount += 1;
    if (stalled && device.autoReopen && !ReopenDevice(device.slotIndex))
        return -1;
    return result ? 1 : 0;
}

bool VideoCaptureManager::ReopenDevice(int index)
{
    if (!ValidReady(index))
        return false;
    // Copied because CloseDevice resets the slot. The size asked for again is the one the device
    // delivered, not the one first wished for.
    const VideoCaptureDevice kept = m_Devices[index];
    CloseDevice(index);
    // Has to be restored before opening, as BuildCaptureGraph reads it. The reopen settings follow
    // only after success; after a failure the slot stays closed and later polls return 0.
    if (kept.frameInterval != -1)
        m_Devices[index].frameInterval = kept.frameInterval;
    if (!OpenDeviceWithSizeAndInput(index, kept.width, kept.height, kept.inputKind))
        return false;
    if (kept.autoReopen)
    {
        m_Devices[index].autoReopen = true;
        m_Devices[index].reopenThreshold = kept.reopenThreshold;
    }
    return true;
}

// The destination needs stride bytes for each row, and the stride may exceed the picture: a
// 320-pixel row in a buffer padded to 321 pixels has a stride of 1284.
bool VideoCaptureManager::CopyLatestFrame(int index, uint8_t* destination, int stride)
{
    if (!ValidReady(index))
        return false;
    VideoCaptureDevice& device = m_Devices[index];
    if (!device.newFrame)
        return false;
    for (int row = 0; row < device.height; ++row)
    {
        const uint8_t* in = device.frameBuffer.data() + size_t(row) * size_t(device.width) * 4;
        uint8_t* out = destination + size_t(row) * size_t(stride);
        for (int x = 0; x < device.width; ++x, in += 4, out += 4)
        {
            // Turns blue, green, red, unused into alpha, red, green, blue. Byte 0 is not written,
            // so the destination keeps its alpha, which InitVideoMemory sets to 255.
            out[1] = in[2];
            out[2] = in[1];
            out[3] = in[0];
        }
    }
    // Frees the buffer for the next frame; until then PollNewFrame does not read from the device.
    device.newFrame = false;
    return true;
}

void VideoCaptureManager::CloseDevice(int index)
{
    if (index < 0 || index >= kVideoCaptureSlotCount)
        return;
    if (m_Backend != nullptr && m_Devices[index].setupStarted)
        m_Backend->Close(index);
    // Replaces the whole slot, frame buffer and requested settings included, so that it can be
    // opened and sized again.
    m_Devices[index] = VideoCaptureDevice();
}

VideoCaptureManager& GetVideoCaptureManager()
{
    std::unique_ptr<VideoCaptureManager>& manager = ManagerInstance();
    if (manager == nullptr)
    {
        const VideoCaptureBackendHooks& hooks = GetVideoCaptureBackendHooks();
        // With no hook set the manager gets a null back-end and reports no devices.
        manager =
            std::make_unique<VideoCaptureManager>(hooks.createBackend != nullptr ? hooks.createBackend() : nullptr);
    }
    return *manager;
}

// Destroying the manager closes the devices still open; the next GetVideoCaptureManager builds a
// new one from the hooks.
void DestroyVideoCaptureManager() { ManagerInstance().reset(); }
