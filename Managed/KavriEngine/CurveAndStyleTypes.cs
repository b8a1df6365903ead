namespace KavriEngine
{
    // Curves, gradients and GUI style records that script data stores and native code fills.
    public struct Keyframe
    {
        public float time, value, inTangent, outTangent;
        public int tangentMode;
    }

    public sealed class AnimationCurve
    {
        public Keyframe[] keys;
    }

    public struct GradientColorKey
    {
        public Color color;
        public float time;
    }

    public struct GradientAlphaKey
    {
        public float alpha, time;
    }

    public sealed class Gradient
    {
        public GradientColorKey[] colorKeys;
        public GradientAlphaKey[] alphaKeys;
    }

    public sealed class RectOffset
    {
        public int left, right, top, bottom;
    }

    public sealed class GUIStyle
    {
    }
}
