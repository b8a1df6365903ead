namespace KavriEngine
{
    // A laid out control whose style wraps its text: it may be as narrow as its longest word
    // allows (the style's minimum width) and would like its unwrapped width; its height is the
    // style's height for the text at the width the layout gave it, worked out once the widths are
    // placed (before the heights are summed).
    internal sealed class GUIWordWrapEntry : GUILayoutEntry
    {
        readonly GUIContent m_Content;
        readonly float m_Preferred;

        internal GUIWordWrapEntry(GUIStyle style, GUIContent content, GUILayoutOption[] options)
            : base(style, options)
        {
            // The caller's content may be the shared temporary one: keep a copy.
            m_Content = new GUIContent(content);
            float min, max;
            style.CalcMinMaxWidth(m_Content, out min, out max);
            minSize[0] = min;
            m_Preferred = max;
            stretch[0] = style.stretchWidth && style.fixedWidth == 0;
            minSize[1] = style.CalcHeight(m_Content, max);
            ApplyOptions(0);
            ApplyOptions(1);
        }

        internal override float PreferredSize(int axis)
        {
            return axis == 0 ? System.Math.Min(System.Math.Max(m_Preferred, minSize[0]), maxSize[0]) : minSize[1];
        }

        internal override void SetAxis(int axis, float start, float length)
        {
            base.SetAxis(axis, start, length);
            if (axis != 0)
                return;
            minSize[1] = style.CalcHeight(m_Content, length);
            maxSize[1] = float.PositiveInfinity;
            ApplyOptions(1);
        }
    }
}
