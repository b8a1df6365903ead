using System.Collections.Generic;
using KavriEngine;

namespace UITests
{
    // Fills its object's canvas renderer with one quad over the rect transform's rectangle in the
    // given colour, again every frame (the rectangle follows the canvas's size): drawn with the
    // default UI material, as a stencil mask, or clipped to the masks above it (the stencil bit 1
    // must be set where it draws).
    public class PanelQuad : MonoBehaviour
    {
        public Color32 color = new Color32(255, 255, 255, 255);
        public bool mask = false;
        public bool clipped = false;

        private CanvasRenderer canvasRenderer;
        private readonly List<UIVertex> vertices = new List<UIVertex>();

        void Start()
        {
            canvasRenderer = GetComponent<CanvasRenderer>();
            Material material = Canvas.GetDefaultCanvasMaterial();
            if (material == null)
                Debug.LogError("[Panels] no default UI material");
            if (clipped)
            {
                material = new Material(material);
                material.SetFloat("_StencilComp", 3); // equal
                material.SetFloat("_Stencil", 1);
                material.SetFloat("_StencilReadMask", 1);
            }
            canvasRenderer.isMask = mask;
            canvasRenderer.SetMaterial(material, null);
        }

        void Update()
        {
            Rect r = ((RectTransform)transform).rect;
            vertices.Clear();
            Vector2[] corners = {new Vector2(r.xMin, r.yMin), new Vector2(r.xMin, r.yMax), new Vector2(r.xMax, r.yMax),
                                 new Vector2(r.xMax, r.yMin)};
            foreach (Vector2 corner in corners)
            {
                UIVertex vertex = new UIVertex();
                vertex.position = new Vector3(corner.x, corner.y, 0);
                vertex.color = color;
                vertex.normal = new Vector3(0, 0, -1);
                vertices.Add(vertex);
            }
            canvasRenderer.SetVertices(vertices);
        }
    }
}
