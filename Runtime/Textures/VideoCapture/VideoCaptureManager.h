#pragma once
// The capture layer beneath web camera textures: one process-wide manager with 20 device slots
// over a platform back-end (VideoCaptureBackend.h). It lists devices by name, opens one at the
// nearest size to a wanted one and a frame interval, hands the latest frame to the main thread
// (converted into alpha-red-green-blue rows), reopens a device that stopped delivering, and
// closes devices. Everything runs on the main thread: frames are read from the back-end when a
// slot is polled.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Textures/VideoCapture/VideoCaptureBackend.h"

enum
{
    kVideoCaptureSlotCount = 20,
    kVideoCaptureNameLength = 255
};

// One device slot's record.
struct VideoCaptureDevice
{
    int width = 0, height = 0;
    uint32_t frameBytes = 0;
    int wantedWidth = 0, wantedHeight = 0;
    bool tryOtherSize = false;
    bool useCrossbar = false;
    bool ready = false;
    bool sizeSet = false;
    bool setupStarted = false;
    bool autoReopen = true;
    int reopenThreshold = 60;
    uint32_t pollCount = 0;
    int physicalInput = 2;
    int inputKind = 0;
    int slotIndex = -1;
    int64_t frameInterval = -1;
    // The frame side.
    uint32_t pollsSinceFrame = 0;
    bool newFrame = false;
    std::vector<uint8_t> frameBuffer; // width x height blue-green-red-unused

    // Sizes the record once; a second time logs "Error camera size should not be set more than once".
    void AllocateFrameBuffers(int newWidth, int newHeight);
};

// The size search over a device's capabilities: the exact wanted size when one offers it, the
// largest output of the first when 0 x 0 is wanted, else the nearest pair by the sum of absolute
// differences (the earlier capability on ties). Width and height stay -1 when nothing fits; the
// frame interval is clamped to the chosen capability.
struct VideoCaptureSizeChoice
{
    int width = -1, height = -1;
    uint32_t subtype = 0;
    int64_t frameInterval = -1;
};
VideoCaptureSizeChoice PickCaptureSize(const std::vector<VideoCaptureCapability>& capabilities, int wantedWidth,
                                       int wantedHeight, int64_t frameInterval);

class VideoCaptureManager
{
public:
    // Without a back-end the manager lists no device.
    explicit VideoCaptureManager(std::unique_ptr<VideoCaptureBackend> backend);
    ~VideoCaptureManager();
    VideoCaptureManager(const VideoCaptureManager&) = delete;
    VideoCaptureManager& operator=(const VideoCaptureManager&) = delete;

    // Lists the devices and fills the name table; answers the count.
    int EnumerateDevices();
    int CountDevices();
    // The name-table entry; null for an index outside 0..19.
    const char* DeviceNameAt(int index) const;
    void SetRequestedFrameRate(int index, int framesPerSecond);
    bool OpenDeviceWithSize(int index, int width, int height);
    bool OpenDeviceWithSizeAndInput(int index, int width, int height, int kind);
    int CaptureWidth(int index) const;
    int CaptureHeight(int index) const;
    // 1 a new frame, 0 none, -1 the device stopped and could not be reopened.
    int PollNewFrame(int index);
    // Converts the latest frame into alpha-red-green-blue rows `stride` bytes apart (each pixel's
    // alpha byte kept); false when no frame waits.
    bool CopyLatestFrame(int index, uint8_t* destination, int stride);
    void CloseDevice(int index);

    const VideoCaptureDevice& GetRecord(int index) const { return m_Devices[index]; }

private:
    bool OpenDevice(int index);
    bool BuildCaptureGraph(int index);
    bool ReopenDevice(int index);
    void SelectInputKind(int index, int kind);
    bool ValidReady(int index) const;

    std::unique_ptr<VideoCaptureBackend> m_Backend;
    int m_DeviceCount = 0;
    VideoCaptureDevice m_Devices[kVideoCaptureSlotCount];
    char m_Names[kVideoCaptureSlotCount][kVideoCaptureNameLength] = {};
};

// The process-wide manager of the web camera textures: made from the hook table's back-end the
// first time it is asked for, destroyed by DestroyVideoCaptureManager.
VideoCaptureManager& GetVideoCaptureManager();
void DestroyVideoCaptureManager();
