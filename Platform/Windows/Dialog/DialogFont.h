#pragma once
// The plain font of the player's own dialogs: DejaVu Sans found through fontconfig, drawn with
// FreeType into RGBA images for the window's painting (External/Win32/Paint.h). Without the font
// the texts are left out and the dialog still works.
#include <cstdint>
#include <vector>

struct DialogTextImage
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // rows top to bottom; the colour with the glyphs' coverage as alpha
};

class DialogFont
{
public:
    explicit DialogFont(int pixelSize);
    ~DialogFont();
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;

    bool IsLoaded() const { return m_Face != nullptr; }
    // One line of UTF-8 text, as high as the font's line; empty for an empty text or no font.
    DialogTextImage Render(const char* utf8, uint32_t rgba) const;
    int Measure(const char* utf8) const;
    int LineHeight() const { return m_LineHeight; }

private:
    void* m_Library = nullptr; // FT_Library
    void* m_Face = nullptr;    // FT_Face
    int m_LineHeight = 0;
    int m_Ascent = 0;
};
