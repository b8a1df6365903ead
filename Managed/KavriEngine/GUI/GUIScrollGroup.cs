using System;

namespace KavriEngine
{
    // The laid out scroll view (GUILayout.BeginScrollView): a column whose content may be larger
    // than the room the view gets. The view asks for at most kMinimumSize pixels along each axis
    // (less when the content is smaller) and by default stretches both ways; once its rectangle is
    // known the scroll bars it needs are worked out, and the content is laid out from (0, 0) over
    // at least the visible area.
    internal sealed class GUIScrollGroup : GUILayoutGroup
    {
        const float kMinimumSize = 32;

        internal readonly bool alwaysShowHorizontal, alwaysShowVertical;
        readonly float m_HorizontalBarHeight, m_VerticalBarWidth;
        readonly float[] m_ContentMinimum = new float[2];
        internal Rect viewRect;

        internal GUIScrollGroup(bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle horizontalBar,
                                GUIStyle verticalBar, GUIStyle background, GUILayoutOption[] options)
            : base(true, background, options)
        {
            this.alwaysShowHorizontal = alwaysShowHorizontal;
            this.alwaysShowVertical = alwaysShowVertical;
            m_HorizontalBarHeight = GUIScrollViews.BarThickness(horizontalBar, true);
            m_VerticalBarWidth = GUIScrollViews.BarThickness(verticalBar, false);
        }

        internal override void CalcSize(int a)
        {
            GUILayoutOption[] own = options;
            options = null;
            base.CalcSize(a);
            options = own;
            m_ContentMinimum[a] = minSize[a];
            bool always = a == 0 ? alwaysShowVertical : alwaysShowHorizontal;
            float bar = a == 0 ? m_VerticalBarWidth : m_HorizontalBarHeight;
            minSize[a] = Math.Min(m_ContentMinimum[a] + (always ? bar : 0), kMinimumSize);
            maxSize[a] = float.PositiveInfinity;
            stretch[a] = true;
            ApplyOptions(a);
        }

        // A view asks for no more than its small minimum: it stretches into the room there is
        // rather than growing towards its content's size.
        internal override float PreferredSize(int a) { return minSize[a]; }

        internal override void SetAxis(int a, float start, float length)
        {
            position[a] = start;
            size[a] = length;
            if (a == 0)
                return;
            // Both sides are known: which bars show, then the content over the visible area.
            bool needHorizontal, needVertical;
            Rect visible = GUIScrollViews.VisibleArea(new Rect(position[0], position[1], size[0], size[1]),
                                                      m_ContentMinimum[0], m_ContentMinimum[1], alwaysShowHorizontal,
                                                      alwaysShowVertical, m_HorizontalBarHeight, m_VerticalBarWidth,
                                                      out needHorizontal, out needVertical);
            float width = Math.Max(m_ContentMinimum[0], visible.width);
            LayoutChildren(0, 0, width);
            // Wrapped texts know their heights only now that the content's width is set.
            GUILayoutOption[] own = options;
            options = null;
            base.CalcSize(1);
            options = own;
            m_ContentMinimum[1] = minSize[1];
            float height = Math.Max(m_ContentMinimum[1], visible.height);
            LayoutChildren(1, 0, height);
            viewRect = new Rect(0, 0, width, height);
        }
    }
}
