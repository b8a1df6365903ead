using System.Globalization;
using System.Reflection;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Rect transforms as scripts lay them out: the bound anchors, pivot, position and size, and
    // the managed offsets, corners and edge placement worked out over them.
    public static class RectTransformTests
    {
        static string F(float value) { return value.ToString("0.###", CultureInfo.InvariantCulture); }

        static string V(Vector2 v) { return "(" + F(v.x) + " " + F(v.y) + ")"; }

        static string R(Rect r) { return "(" + F(r.x) + " " + F(r.y) + " " + F(r.width) + " " + F(r.height) + ")"; }

        // The internal driven-layout properties, as the authoring tool's code reaches them.
        static PropertyInfo Driven(string name)
        {
            return typeof(RectTransform).GetProperty(name, BindingFlags.Instance | BindingFlags.NonPublic);
        }

        // A parent 200 × 100 with a child that gets its rect transform from AddComponent.
        static RectTransform NewChild(out RectTransform parent)
        {
            parent = Scene.CreateGameObject("Panel").AddComponent<RectTransform>();
            parent.sizeDelta = new Vector2(200, 100);
            RectTransform child = Scene.CreateGameObject("Child").AddComponent<RectTransform>();
            child.SetParent(parent, false);
            return child;
        }

        // A new rect transform's layout, then the layout values read back as set; a change
        // smaller than the tolerance leaves the anchor as it was.
        public static string LayoutValues()
        {
            RectTransform parent;
            RectTransform child = NewChild(out parent);
            string text = V(child.anchorMin) + V(child.anchorMax) + V(child.pivot) + V(child.sizeDelta) +
                          R(child.rect) + " " + (Scene.TransformOf(child.gameObject) == child);
            child.anchorMin = new Vector2(0.0f, 0.0f);
            child.anchorMax = new Vector2(1.0f, 0.5f);
            child.sizeDelta = new Vector2(-20, 10);
            child.pivot = new Vector2(0.0f, 1.0f);
            child.anchoredPosition = new Vector2(5, -5);
            text += " | " + V(child.anchorMin) + V(child.anchorMax) + V(child.sizeDelta) + V(child.pivot) +
                    V(child.anchoredPosition) + R(child.rect);
            child.anchorMin = new Vector2(0.00003f, 0.0f);
            text += " | " + V(child.anchorMin) + " " + (child.anchorMin.x == 0.0f);
            Object.DestroyImmediate(parent.gameObject);
            return text;
        }

        // Offsets are the corners' distances from their anchors; setting one moves only its
        // corner. Corners run clockwise from the lower left.
        public static string OffsetsAndCorners()
        {
            RectTransform parent;
            RectTransform child = NewChild(out parent);
            child.anchorMin = new Vector2(0.0f, 0.0f);
            child.anchorMax = new Vector2(1.0f, 1.0f);
            child.sizeDelta = new Vector2(-20, -10);
            child.pivot = new Vector2(0.25f, 0.5f);
            string text = V(child.offsetMin) + V(child.offsetMax);
            child.offsetMin = new Vector2(30, 20);
            text += " " + V(child.offsetMin) + V(child.offsetMax) + R(child.rect);
            child.offsetMax = new Vector2(-40, -30);
            text += " " + V(child.offsetMin) + V(child.offsetMax);
            Vector3[] corners = new Vector3[4];
            child.GetLocalCorners(corners);
            text += " ";
            foreach (Vector3 corner in corners)
                text += V(new Vector2(corner.x, corner.y));
            child.GetWorldCorners(corners);
            text += " " + V(new Vector2(corners[2].x - corners[0].x, corners[2].y - corners[0].y));
            child.GetLocalCorners(new Vector3[3]);
            Object.DestroyImmediate(parent.gameObject);
            return text;
        }

        // Placing against a parent edge sets both anchors on that edge; sizing with the current
        // anchors takes the parent's span into account.
        public static string EdgesAndSizes()
        {
            RectTransform parent;
            RectTransform child = NewChild(out parent);
            child.SetInsetAndSizeFromParentEdge(RectTransform.Edge.Right, 10, 50);
            string text = V(child.anchorMin) + V(child.anchorMax) + V(child.sizeDelta) + V(child.anchoredPosition) +
                          " " + F(child.localPosition.x);
            child.SetInsetAndSizeFromParentEdge(RectTransform.Edge.Bottom, 5, 20);
            text += " " + V(child.anchorMin) + V(child.anchorMax) + V(child.sizeDelta) + V(child.anchoredPosition);
            child.anchorMin = new Vector2(0.25f, 0.0f);
            child.anchorMax = new Vector2(0.75f, 1.0f);
            child.SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, 150);
            child.SetSizeWithCurrentAnchors(RectTransform.Axis.Vertical, 40);
            text += " " + V(child.sizeDelta) + R(child.rect);
            Object.DestroyImmediate(parent.gameObject);
            return text;
        }

        // The player keeps nothing that drives a layout; a destroyed rect transform raises.
        public static string DrivenValuesAndDestroyedSelf()
        {
            RectTransform parent;
            RectTransform child = NewChild(out parent);
            Driven("drivenByObject").SetValue(child, parent, null);
            Driven("drivenProperties").SetValue(child, 7, null);
            string text = (Driven("drivenByObject").GetValue(child, null) == null) + " " +
                          Driven("drivenProperties").GetValue(child, null);
            Object.DestroyImmediate(parent.gameObject);
            try
            {
                child.sizeDelta = Vector2.one;
                return text + " none";
            }
            catch (System.NullReferenceException)
            {
                return text + " NullReferenceException";
            }
        }
    }
}
