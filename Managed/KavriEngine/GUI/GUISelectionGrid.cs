using System;

namespace KavriEngine
{
    // Toolbars and selection grids: a row-major grid of buttons of which one is selected. A
    // press on a cell arms it; a release over the same cell selects it (and marks the GUI
    // changed when the selection moves), a release elsewhere selects nothing. The selected cell
    // draws in its style's "on" states.
    internal static class GUISelectionGrid
    {
        static readonly int s_GridHash = "ButtonGrid".GetHashCode();
        // The cell the held press began on.
        static int s_PressedCell = -1;

        internal static int Grid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_GridHash, FocusType.Native, position);
            int count = contents == null ? 0 : contents.Length;
            if (count == 0 || xCount <= 0)
                return selected;
            int columns = Math.Min(xCount, count);
            int rows = (count + columns - 1) / columns;
            float spacingX = style == null ? 0 : Math.Max(style.margin.left, style.margin.right);
            float spacingY = style == null ? 0 : Math.Max(style.margin.top, style.margin.bottom);
            float cellWidth = Math.Max(0, (position.width - spacingX * (columns - 1)) / columns);
            float cellHeight = style != null && style.fixedHeight > 0
                                   ? style.fixedHeight
                                   : Math.Max(0, (position.height - spacingY * (rows - 1)) / rows);
            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (e.button != 0)
                    break;
                s_PressedCell = CellAt(e.mousePosition, position, count, columns, cellWidth, cellHeight, spacingX,
                                       spacingY);
                if (s_PressedCell >= 0)
                {
                    GUIUtility.hotControl = id;
                    e.Use();
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == id)
                    e.Use();
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControl != id)
                    break;
                GUIUtility.hotControl = 0;
                e.Use();
                int released = CellAt(e.mousePosition, position, count, columns, cellWidth, cellHeight, spacingX,
                                      spacingY);
                if (released >= 0 && released == s_PressedCell && released != selected)
                {
                    selected = released;
                    GUI.changed = true;
                }
                break;
            case EventType.Repaint:
                if (style == null)
                    break;
                int hovered = GUIUtility.hotControl == 0 || GUIUtility.hotControl == id
                                  ? CellAt(e.mousePosition, position, count, columns, cellWidth, cellHeight, spacingX,
                                           spacingY)
                                  : -1;
                for (int i = 0; i < count; ++i)
                {
                    Rect cell = CellRect(i, position, columns, cellWidth, cellHeight, spacingX, spacingY);
                    bool pressed = GUIUtility.hotControl == id && i == hovered;
                    style.Draw(cell, contents[i] ?? GUIContent.none, i == hovered, pressed, i == selected, false);
                }
                break;
            }
            return selected;
        }

        static Rect CellRect(int index, Rect position, int columns, float width, float height, float spacingX,
                             float spacingY)
        {
            int column = index % columns, row = index / columns;
            return new Rect(position.x + column * (width + spacingX), position.y + row * (height + spacingY), width,
                            height);
        }

        // The cell under the point, or -1 (outside the grid, or in the spacing between cells).
        static int CellAt(Vector2 point, Rect position, int count, int columns, float width, float height,
                          float spacingX, float spacingY)
        {
            for (int i = 0; i < count; ++i)
                if (CellRect(i, position, columns, width, height, spacingX, spacingY).Contains(point))
                    return i;
            return -1;
        }

        // Contents for a list of texts or images; null entries become empty contents.
        internal static GUIContent[] Contents(string[] texts)
        {
            if (texts == null)
                return new GUIContent[0];
            GUIContent[] contents = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; ++i)
                contents[i] = new GUIContent(texts[i] ?? "");
            return contents;
        }

        internal static GUIContent[] Contents(Texture[] images)
        {
            if (images == null)
                return new GUIContent[0];
            GUIContent[] contents = new GUIContent[images.Length];
            for (int i = 0; i < images.Length; ++i)
                contents[i] = new GUIContent(images[i]);
            return contents;
        }
    }
}
