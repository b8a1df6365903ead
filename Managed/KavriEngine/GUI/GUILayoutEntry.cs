namespace KavriEngine
{
    // One automatically laid out control: its minimum and maximum size, whether it takes spare
    // room, its margins, and the rectangle the layout pass gave it. Both axes share one code path:
    // index 0 is horizontal (x, width), index 1 vertical (y, height).
    //
    // Sizing rules: a control is as large as its minimum; one that stretches along an axis also
    // takes a share of the room its group has left over there, up to its maximum (unbounded
    // unless an option sets one).
    internal class GUILayoutEntry
    {
        internal readonly float[] minSize = new float[2];
        internal readonly float[] maxSize = { float.PositiveInfinity, float.PositiveInfinity };
        internal readonly bool[] stretch = new bool[2];
        // Margins before (left, top) and after (right, bottom) the control along each axis.
        internal readonly float[] marginNear = new float[2];
        internal readonly float[] marginFar = new float[2];
        internal readonly float[] position = new float[2];
        internal readonly float[] size = new float[2];
        internal readonly GUIStyle style;
        internal GUILayoutOption[] options;

        internal GUILayoutEntry(GUIStyle style, GUILayoutOption[] options)
        {
            this.style = style;
            this.options = options;
            if (style != null)
            {
                RectOffset margin = style.margin;
                marginNear[0] = margin.left;
                marginFar[0] = margin.right;
                marginNear[1] = margin.top;
                marginFar[1] = margin.bottom;
            }
        }

        // A control of a natural size: fixed sizes of the style do not stretch; then the options.
        internal GUILayoutEntry(float width, float height, GUIStyle style, GUILayoutOption[] options)
            : this(style, options)
        {
            minSize[0] = width;
            minSize[1] = height;
            stretch[0] = style != null && style.stretchWidth && style.fixedWidth == 0;
            stretch[1] = style != null && style.stretchHeight && style.fixedHeight == 0;
            ApplyOptions(0);
            ApplyOptions(1);
        }

        internal Rect rect { get { return new Rect(position[0], position[1], size[0], size[1]); } }

        // Works out the minimum size along the axis (groups from their children).
        internal virtual void CalcSize(int axis) { }

        // The size a control that does not stretch takes across its group when there is room.
        internal virtual float PreferredSize(int axis) { return minSize[axis]; }

        // Places the control along the axis.
        internal virtual void SetAxis(int axis, float start, float length)
        {
            position[axis] = start;
            size[axis] = length;
        }

        // The options that concern the axis, in the order given (a later one wins).
        protected void ApplyOptions(int axis)
        {
            if (options == null)
                return;
            foreach (GUILayoutOption option in options)
            {
                if (option == null)
                    continue;
                float v = option.value;
                switch (option.type)
                {
                case GUILayoutOption.Type.FixedWidth:
                case GUILayoutOption.Type.FixedHeight:
                    if (AxisOf(option.type) == axis)
                    {
                        minSize[axis] = maxSize[axis] = v;
                        stretch[axis] = false;
                    }
                    break;
                case GUILayoutOption.Type.MinWidth:
                case GUILayoutOption.Type.MinHeight:
                    if (AxisOf(option.type) == axis)
                    {
                        minSize[axis] = v;
                        if (maxSize[axis] < v)
                            maxSize[axis] = v;
                    }
                    break;
                case GUILayoutOption.Type.MaxWidth:
                case GUILayoutOption.Type.MaxHeight:
                    if (AxisOf(option.type) == axis)
                    {
                        maxSize[axis] = v;
                        if (minSize[axis] > v)
                            minSize[axis] = v;
                    }
                    break;
                case GUILayoutOption.Type.StretchWidth:
                case GUILayoutOption.Type.StretchHeight:
                    if (AxisOf(option.type) == axis)
                        stretch[axis] = v != 0;
                    break;
                }
            }
        }

        static int AxisOf(GUILayoutOption.Type type)
        {
            switch (type)
            {
            case GUILayoutOption.Type.FixedHeight:
            case GUILayoutOption.Type.MinHeight:
            case GUILayoutOption.Type.MaxHeight:
            case GUILayoutOption.Type.StretchHeight:
                return 1;
            default:
                return 0;
            }
        }
    }
}
