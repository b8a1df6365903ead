#pragma once
// TextMesh (class 102): a text in the 3D scene. It keeps its own mesh, filled from a cached text
// layout scaled by its character size and the font's pixel scale and placed by its anchor and
// depth offset, and hands that mesh to a MeshRenderer on the same game object, which draws it
// (its first material, by default the font's, supplies the glyphs). The component draws nothing
// itself. Main thread only.
#include <string>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/PPtr.h"

class Font;
class Mesh;

class TextMesh : public Kavri::Component
{
    REGISTER_CLASS(TextMesh, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(TextMesh)

public:
    TextMesh(MemLabelId label, ObjectCreationMode mode);
    ~TextMesh() override;

    // Registers the "OnDidAddComponent" handler (SetupMeshRenderer).
    static void InitializeClass();
    static void CleanupClass() {}

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // The mesh, made on first use (hidden, never saved).
    Mesh* GetMesh();
    // The font of m_Font, or the default font.
    Font* GetFont() const;
    // Lays the text out again and refills the mesh.
    void ApplyToMesh();
    // Gives the game object's MeshRenderer the mesh and, when its first material slot is empty,
    // the font's material.
    void SetupMeshRenderer();

    // Each setter rebuilds only when the value changes.
    void SetText(const std::string& text);
    void SetFont(PPtr<Font> font);
    void SetFontSize(int size);
    void SetFontStyle(int style);
    void SetAlignment(int alignment);
    void SetOffsetZ(float offset);
    void SetAnchor(int anchor);
    void SetCharacterSize(float size);
    void SetLineSpacing(float spacing);
    void SetTabSize(float size);
    void SetRichText(bool richText);
    void SetColor(ColorRGBA32 color);

    const std::string& GetText() const { return m_Text; }
    PPtr<Font> GetFontReference() const { return m_Font; }
    int GetFontSize() const { return m_FontSize; }
    int GetFontStyle() const { return m_FontStyle; }
    int GetAlignment() const { return m_Alignment; }
    float GetOffsetZ() const { return m_OffsetZ; }
    int GetAnchor() const { return m_Anchor; }
    float GetCharacterSize() const { return m_CharacterSize; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetTabSize() const { return m_TabSize; }
    bool GetRichText() const { return m_RichText; }
    ColorRGBA32 GetColor() const { return m_Color; }

private:
    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0.0f;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
    bool m_RichText = true;
    Mesh* m_Mesh = nullptr;
    bool m_ReportedDamagedFont = false; // said once per text mesh
};

// Refills the mesh of every awoken text mesh: a font's atlas was rebuilt (its glyphs moved) or a
// font changed in place. A rebuild caused by the refills themselves starts the refills again.
void RebuildAllTextMeshes();
