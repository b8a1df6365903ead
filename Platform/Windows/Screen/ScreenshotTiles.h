#pragma once
// The renders of a super-sized screenshot: each tile is the whole screen rendered again by every
// on-screen camera with its projection shifted by a fraction of a pixel, so the tiles interleave
// into an image of N times the screen's width and height; the GUI is repainted into every tile
// with the same shift. While the tiles render, textures with mipmaps sample sharper levels and
// anisotropic filtering is at its highest; everything is put back afterwards.

class ScreenshotTileRendering
{
public:
    // Saves the cameras' viewports and the textures' mipmap biases, then lowers the biases by
    // log2(n) + 1 and raises the anisotropic limits to 16.
    explicit ScreenshotTileRendering(int n);
    // Restores the textures and the limits, then every camera's viewport and implicit projection.
    ~ScreenshotTileRendering();
    ScreenshotTileRendering(const ScreenshotTileRendering&) = delete;
    ScreenshotTileRendering& operator=(const ScreenshotTileRendering&) = delete;

    // Renders the on-screen cameras for tile (column, row) of n x n, then the GUI's repaint
    // shifted by the tile's offset for the screen's size.
    void RenderTile(int column, int row);

private:
    struct State;
    State* m_State;
};

// The sub-pixel shift of tile (column, row) of n for a camera of the given pixel size:
// ((column / n - 0.5) / (width / 2), (row / n - 0.5) / (height / 2)).
void ScreenshotTileOffset(int column, int row, int n, float width, float height, float& x, float& y);
