using System.Collections.Generic;
using KavriEngine;

namespace Samples
{
    // One quad over a rect transform's rectangle for a canvas renderer: the four corners, clockwise
    // from the bottom left, with the texture's whole area on them.
    public static class HudQuad
    {
        public static void Fill(List<UIVertex> vertices, Rect r, Color32 color)
        {
            vertices.Clear();
            Add(vertices, r.xMin, r.yMin, 0, 0, color);
            Add(vertices, r.xMin, r.yMax, 0, 1, color);
            Add(vertices, r.xMax, r.yMax, 1, 1, color);
            Add(vertices, r.xMax, r.yMin, 1, 0, color);
        }

        private static void Add(List<UIVertex> vertices, float x, float y, float u, float v, Color32 color)
        {
            UIVertex vertex = new UIVertex();
            vertex.position = new Vector3(x, y, 0);
            vertex.color = color;
            vertex.uv0 = new Vector2(u, v);
            vertex.normal = new Vector3(0, 0, -1);
            vertices.Add(vertex);
        }
    }
}
