namespace KavriEngine
{
    /// <summary>
    /// One size rule given to an automatically laid out control (<see cref="GUILayout.Width"/>,
    /// <see cref="GUILayout.ExpandHeight"/> and the like); it overrides what the style asks for.
    /// </summary>
    public sealed class GUILayoutOption
    {
        internal enum Type
        {
            FixedWidth,
            FixedHeight,
            MinWidth,
            MaxWidth,
            MinHeight,
            MaxHeight,
            StretchWidth,
            StretchHeight
        }

        internal readonly Type type;
        internal readonly float value;

        internal GUILayoutOption(Type type, float value)
        {
            this.type = type;
            this.value = value;
        }
    }
}
