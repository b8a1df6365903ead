// kavri-screen-pixel: looks at the X screen from outside the player. With DISPLAY naming the
// server:
//   kavri-screen-pixel <x> <y>          prints the screen's pixel there as "r g b" (0-255)
//   kavri-screen-pixel root <rrggbb>    paints the root window's background in that colour
// Exit code 1 with a message on standard error when the display or the pixel cannot be had.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
int Fail(const char* message)
{
    fprintf(stderr, "kavri-screen-pixel: %s\n", message);
    return 1;
}

// The byte of a channel from a pixel value and the visual's mask of it.
unsigned Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const unsigned long max = mask >> shift;
    return unsigned(((pixel & mask) >> shift) * 255 / max);
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: kavri-screen-pixel <x> <y> | root <rrggbb>");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return Fail("cannot open the display named by DISPLAY");
    const Window root = DefaultRootWindow(display);
    int result = 0;
    if (strcmp(argv[1], "root") == 0)
    {
        const unsigned long rgb = strtoul(argv[2], nullptr, 16);
        XColor color{};
        color.red = uint16_t(((rgb >> 16) & 0xFF) * 257);
        color.green = uint16_t(((rgb >> 8) & 0xFF) * 257);
        color.blue = uint16_t((rgb & 0xFF) * 257);
        color.flags = DoRed | DoGreen | DoBlue;
        if (!XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &color))
            result = Fail("cannot allocate the colour");
        else
        {
            XSetWindowBackground(display, root, color.pixel);
            XClearWindow(display, root);
            XSync(display, False);
        }
    }
    else
    {
        const int x = atoi(argv[1]), y = atoi(argv[2]);
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            result = Fail("cannot read the pixel");
        else
        {
            const unsigned long pixel = XGetPixel(image, 0, 0);
            printf("%u %u %u\n", Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                   Channel(pixel, image->blue_mask));
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return result;
}
