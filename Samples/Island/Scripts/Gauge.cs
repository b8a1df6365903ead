using System.Collections.Generic;
using KavriEngine;

namespace Island
{
    // A bar of the heads-up canvas: fills its rect transform's rectangle with one quad of the
    // given colour through its canvas renderer. With a measure ("health" or "shells") it is a
    // gauge's fill: its right edge (anchorMax.x) follows the voyage's value over its full amount,
    // so the bar shortens as the crab pinches and grows as shells are found.
    public class Gauge : MonoBehaviour
    {
        public Color32 color = new Color32(255, 255, 255, 255);
        public string measure = "";
        public int full = 1;

        private CanvasRenderer canvasRenderer;
        private RectTransform rectTransform;
        private readonly List<UIVertex> vertices = new List<UIVertex>();

        void Start()
        {
            canvasRenderer = GetComponent<CanvasRenderer>();
            rectTransform = (RectTransform)transform;
            canvasRenderer.SetMaterial(Canvas.GetDefaultCanvasMaterial(), null);
            if (measure != "" && measure != "health" && measure != "shells")
                Debug.LogError("[gauge] '" + name + "' measures '" + measure + "': use \"health\" or \"shells\"");
        }

        void Update()
        {
            if (measure == "health")
                Fill(Voyage.health);
            else if (measure == "shells")
                Fill(Voyage.shells);
            Rect r = rectTransform.rect;
            vertices.Clear();
            AddCorner(r.xMin, r.yMin);
            AddCorner(r.xMin, r.yMax);
            AddCorner(r.xMax, r.yMax);
            AddCorner(r.xMax, r.yMin);
            canvasRenderer.SetVertices(vertices);
        }

        private void Fill(int amount)
        {
            float fraction = full > 0 ? Mathf.Clamp01((float)amount / full) : 0;
            rectTransform.anchorMax = new Vector2(fraction, rectTransform.anchorMax.y);
        }

        private void AddCorner(float x, float y)
        {
            UIVertex vertex = new UIVertex();
            vertex.position = new Vector3(x, y, 0);
            vertex.color = color;
            vertex.normal = new Vector3(0, 0, -1);
            vertices.Add(vertex);
        }
    }
}
