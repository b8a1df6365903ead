#pragma once
// What the capture layer needs of a platform's video capture: devices listed by display name in
// a stable order, opened by position with their size capabilities, started at a size, pixel kind
// and frame interval, read frame by frame without waiting, and closed. The platform's start-up
// picks the back-end through the hook table below; tests hand a back-end of their own straight to
// the VideoCaptureManager.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One range of output sizes of one pixel kind (a fixed size has min = max and granularity 1).
struct VideoCaptureCapability
{
    int minWidth = 0, maxWidth = 0, granularityX = 1;
    int minHeight = 0, maxHeight = 0, granularityY = 1;
    uint32_t subtype = 0; // the back-end's pixel kind
    // Shortest and longest time per frame in 100-nanosecond units.
    int64_t minFrameInterval = 0, maxFrameInterval = 0;
};

class VideoCaptureBackend
{
public:
    virtual ~VideoCaptureBackend() = default;
    virtual std::vector<std::string> ListDevices() = 0;
    // Opens the device at the position: its capabilities and current size, or a message.
    virtual bool Open(int position, std::vector<VideoCaptureCapability>& capabilities, int& currentWidth,
                      int& currentHeight, std::string& error) = 0;
    // Starts delivering frames; the size actually delivered comes back in width and height.
    // A frame interval of -1 asks for none.
    virtual bool Start(int position, int& width, int& height, uint32_t subtype, int64_t frameInterval,
                       std::string& error) = 0;
    // Without waiting: 1 and the frame (width x height blue-green-red-unused pixels), 0 for
    // none yet, -1 with a message when the device failed.
    virtual int ReadFrame(int position, uint8_t* bgrx, std::string& error) = 0;
    virtual void Close(int position) = 0;
};

// Filled by production start-up (RegisterTextureClasses selects the platform's back-end); empty
// means no capture devices.
struct VideoCaptureBackendHooks
{
    std::unique_ptr<VideoCaptureBackend> (*createBackend)() = nullptr;
};
VideoCaptureBackendHooks& GetVideoCaptureBackendHooks();

// The Video4Linux2 back-end (V4L2VideoCaptureBackend.cpp).
std::unique_ptr<VideoCaptureBackend> CreateV4L2VideoCaptureBackend();
// From now on the Video4Linux2 back-end also lists its built-in test source ("Kavri Test Source",
// a capture device without hardware showing moving colour bars), after the real devices. The
// player's "-webcam-test-source" option turns it on; it is never on by default.
void EnableV4L2TestSource();
