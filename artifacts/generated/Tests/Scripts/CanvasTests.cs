using System.Collections.Generic;
using System.Runtime.CompilerServices;
using KavriEngine;

namespace KavriBindingTests
{
    // Canvases, canvas groups and canvas renderers as scripts build a UI: quads of UIVertex records
    // into a renderer, the canvas's settings and their limits, and the hit tests and pixel snapping
    // against rectangles worked out here from anchors and sizes.
    public static class CanvasTests
    {
        const string kQuadShader = "Shader \"Test/CanvasQuad\" { SubShader { Pass { } } }";

        // The canvas's update before drawing: vertices * 1000 + sub-meshes of its batched meshes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int UpdateCanvas(Canvas canvas);

        // The frame's preparation: screen-space canvases fitted to the screen.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void FrameStart();

        // The frame's call of Canvas.SendWillRenderCanvases, through the scripting host.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SendWillRenderCanvases();

        static Canvas OverlayCanvas(string name)
        {
            GameObject holder = Scene.CreateGameObject(name);
            Canvas canvas = holder.AddComponent<Canvas>();
            canvas.renderMode = RenderMode.ScreenSpaceOverlay;
            FrameStart();
            return canvas;
        }

        // A child of the parent with a rect transform placed by its anchors and size: anchored at the
        // parent's lower left, pivot at its own lower left.
        static RectTransform Panel(string name, Transform parent, float x, float y, float width, float height)
        {
            GameObject panel = Scene.CreateGameObject(name);
            panel.AddComponent<RectTransform>();
            RectTransform rect = (RectTransform)panel.transform;
            rect.SetParent(parent, false);
            rect.anchorMin = Vector2.zero;
            rect.anchorMax = Vector2.zero;
            rect.pivot = Vector2.zero;
            rect.anchoredPosition = new Vector2(x, y);
            rect.sizeDelta = new Vector2(width, height);
            return rect;
        }

        static void AddQuad(List<UIVertex> vertices, float x, float y, float w, float h, Color32 color)
        {
            Vector2[] corners = {new Vector2(x, y), new Vector2(x, y + h), new Vector2(x + w, y + h),
                                 new Vector2(x + w, y)};
            foreach (Vector2 corner in corners)
            {
                UIVertex vertex = new UIVertex();
                vertex.position = new Vector3(corner.x, corner.y, 0);
                vertex.color = color;
                vertex.uv0 = new Vector2(corner.x / 100, corner.y / 100);
                vertices.Add(vertex);
            }
        }

        // Two quads from a list and one from an array; the depths before and after the canvas
        // gathered them; colour and alpha; a mask's flag; clearing.
        public static string QuadsIntoRenderers()
        {
            Canvas canvas = OverlayCanvas("Canvas");
            Material material = new Material(kQuadShader);
            CanvasRenderer first = Panel("First", canvas.transform, 10, 10, 100, 50).gameObject
                                       .AddComponent<CanvasRenderer>();
            CanvasRenderer second = Panel("Second", canvas.transform, 0, 0, 10, 10).gameObject
                                        .AddComponent<CanvasRenderer>();
            string seen = first.relativeDepth + " " + first.absoluteDepth + "|";
            List<UIVertex> vertices = new List<UIVertex>();
            AddQuad(vertices, 0, 0, 50, 50, new Color32(255, 0, 0, 255));
            AddQuad(vertices, 50, 0, 50, 50, new Color32(0, 255, 0, 255));
            first.SetVertices(vertices);
            first.SetMaterial(material, null);
            List<UIVertex> one = new List<UIVertex>();
            AddQuad(one, 0, 0, 10, 10, new Color32(0, 0, 255, 255));
            second.SetVertices(one.ToArray(), 99);
            second.SetMaterial(material, null);
            seen += UpdateCanvas(canvas) + " " + first.relativeDepth + " " + second.relativeDepth + " " +
                    second.absoluteDepth + "|";
            first.SetColor(new Color(0.5f, 0.25f, 1, 1));
            first.SetAlpha(0.5f);
            Color color = first.GetColor();
            seen += color.r + " " + color.g + " " + color.b + " " + first.GetAlpha() + " " +
                    (first.GetMaterial() == material) + "|";
            first.isMask = true;
            seen += first.isMask + " " + UpdateCanvas(canvas) + "|";
            first.Clear();
            second.Clear();
            seen += UpdateCanvas(canvas) + " " + (first.GetMaterial() == null) + " " + first.GetColor().g;
            return seen;
        }

        // A list that says it holds more than its items array is refused; the array call takes at
        // most the array's length; a null list empties the renderer.
        public static string RefusedVertexCounts()
        {
            Canvas canvas = OverlayCanvas("Canvas");
            CanvasRenderer renderer = Panel("Panel", canvas.transform, 0, 0, 10, 10).gameObject
                                          .AddComponent<CanvasRenderer>();
            renderer.SetMaterial(new Material(kQuadShader), null);
            List<UIVertex> vertices = new List<UIVertex>();
            AddQuad(vertices, 0, 0, 10, 10, new Color32(255, 255, 255, 255));
            typeof(CanvasRenderer)
                .GetMethod("SetVerticesInternal", System.Reflection.BindingFlags.NonPublic |
                                                      System.Reflection.BindingFlags.Instance)
                .Invoke(renderer, new object[] {vertices, 400});
            string seen = UpdateCanvas(canvas) + " ";
            renderer.SetVertices(vertices.ToArray(), -3);
            renderer.SetVertices(vertices.ToArray(), 2);
            seen += UpdateCanvas(canvas) + " ";
            // A null list leaves no vertices: the quad drawn just before goes.
            renderer.SetVertices(vertices);
            seen += UpdateCanvas(canvas) + " ";
            renderer.SetVertices((List<UIVertex>)null);
            return seen + UpdateCanvas(canvas) + " " + renderer.relativeDepth;
        }

        // The canvas's settings and their limits, read back; nesting.
        public static string Settings()
        {
            Canvas canvas = OverlayCanvas("Root");
            canvas.scaleFactor = 0;
            string seen = canvas.scaleFactor + " " + ((RectTransform)canvas.transform).sizeDelta.x /
                          canvas.pixelRect.width + " ";
            canvas.scaleFactor = 2;
            canvas.referencePixelsPerUnit = -1;
            canvas.sortingOrder = 7;
            canvas.sortingLayerID = 1234;
            seen += canvas.scaleFactor + " " + canvas.referencePixelsPerUnit + " " + canvas.sortingOrder + " " +
                    canvas.sortingLayerID + " " + canvas.isRootCanvas + " " + canvas.renderMode + "|";
            GameObject child = Scene.CreateGameObject("Nested");
            child.AddComponent<RectTransform>();
            child.transform.SetParent(canvas.transform, false);
            Canvas nested = child.AddComponent<Canvas>();
            nested.scaleFactor = 3;
            seen += nested.isRootCanvas + " " + nested.scaleFactor + " " + canvas.scaleFactor + " " +
                    (nested.renderOrder > canvas.renderOrder) + " ";
            nested.overrideSorting = true;
            seen += nested.overrideSorting + " " + (nested.renderOrder > canvas.renderOrder) + "|";
            CanvasGroup group = canvas.gameObject.AddComponent<CanvasGroup>();
            group.alpha = 0.5f;
            group.interactable = false;
            group.ignoreParentGroups = true;
            seen += group.alpha + " " + group.interactable + " " + group.blocksRaycasts + " " +
                    group.ignoreParentGroups;
            return seen;
        }

        // Even-odd hit tests without a camera against the panel's own rectangle: from (100, 50) to
        // (300, 150) on an overlay canvas of scale factor 1 (its lower left at the screen's origin).
        public static string HitTests()
        {
            Canvas canvas = OverlayCanvas("Canvas");
            RectTransform panel = Panel("Panel", canvas.transform, 100, 50, 200, 100);
            float left = 100, bottom = 50, right = 300, top = 150;
            Vector2[] points = {new Vector2(200, 100), new Vector2(left, bottom), new Vector2(right, top),
                                new Vector2(left, 100), new Vector2(left - 1, 100), new Vector2(right + 1, 100),
                                new Vector2(200, bottom - 1), new Vector2(200, top + 1)};
            string seen = "";
            foreach (Vector2 point in points)
                seen += RectTransformUtility.RectangleContainsScreenPoint(panel, point) ? "1" : "0";
            seen += " " + RectTransformUtility.RectangleContainsScreenPoint(null, new Vector2(-1, -1));
            // Turned a quarter about its lower left: now from (0, 50) to (100, 250).
            panel.localRotation = Quaternion.Euler(0, 0, 90);
            seen += " " + (RectTransformUtility.RectangleContainsScreenPoint(panel, new Vector2(50, 200)) ? "1" : "0") +
                    (RectTransformUtility.RectangleContainsScreenPoint(panel, new Vector2(200, 100)) ? "1" : "0");
            return seen;
        }

        // Snapping on an overlay canvas centred on the screen: a point of a direct child at the canvas's
        // origin lands on whole pixels counted from the screen's lower left; a rectangle's edges too.
        public static string PixelSnapping()
        {
            Canvas canvas = OverlayCanvas("Canvas");
            GameObject element = Scene.CreateGameObject("Element");
            element.AddComponent<RectTransform>();
            RectTransform rect = (RectTransform)element.transform;
            rect.SetParent(canvas.transform, false);
            rect.sizeDelta = new Vector2(10.4f, 7.2f);
            float halfWidth = canvas.pixelRect.width / 2, halfHeight = canvas.pixelRect.height / 2;
            Vector2 point = new Vector2(10.3f, 20.6f);
            Vector2 snapped = RectTransformUtility.PixelAdjustPoint(point, element.transform, canvas);
            float expectedX = Mathf.Floor(point.x + halfWidth + 0.5f) - halfWidth;
            float expectedY = Mathf.Floor(point.y + halfHeight + 0.5f) - halfHeight;
            Rect adjusted = RectTransformUtility.PixelAdjustRect(rect, canvas);
            string seen = (snapped.x == expectedX) + " " + (snapped.y == expectedY) + " " + adjusted.width + " " +
                          adjusted.height + " ";
            canvas.renderMode = RenderMode.WorldSpace;
            seen += RectTransformUtility.PixelAdjustPoint(point, element.transform, canvas).x + " " +
                    RectTransformUtility.PixelAdjustRect(rect, canvas).width + " " +
                    RectTransformUtility.PixelAdjustRect(null, canvas).width;
            return seen;
        }

        static int s_WillRender;

        static void CountWillRender() { ++s_WillRender; }

        // The frame's call reaches the managed event; ForceUpdateCanvases raises it too.
        public static string WillRenderCanvases()
        {
            s_WillRender = 0;
            Canvas.willRenderCanvases += CountWillRender;
            SendWillRenderCanvases();
            Canvas.ForceUpdateCanvases();
            Canvas.willRenderCanvases -= CountWillRender;
            SendWillRenderCanvases();
            return s_WillRender.ToString();
        }
    }
}
