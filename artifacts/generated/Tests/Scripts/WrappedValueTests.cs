using System;
using System.Globalization;
using System.Reflection;
using System.Runtime.Serialization;
using System.Text;
using KavriEngine;

namespace KavriBindingTests
{
    // The wrappers of native values: AnimationCurve, Gradient, RectOffset, GUIStyleState and
    // GUIStyle. Each method answers what it read as text.
    public static class WrappedValueTests
    {
        static string F(float value)
        {
            return value.ToString("G9", CultureInfo.InvariantCulture);
        }

        static string C(Color color)
        {
            return "(" + F(color.r) + " " + F(color.g) + " " + F(color.b) + " " + F(color.a) + ")";
        }

        // The message of the NullReferenceException the call raises, or "none".
        static string Raised(Action call)
        {
            try
            {
                call();
                return "none";
            }
            catch (NullReferenceException e)
            {
                return e.Message;
            }
            catch (IndexOutOfRangeException e)
            {
                return "IndexOutOfRange:" + e.Message;
            }
        }

        // A wrapper whose constructor never ran: it holds no native record.
        static T WithoutRecord<T>()
        {
            return (T)FormatterServices.GetUninitializedObject(typeof(T));
        }

        static string Keys(AnimationCurve curve)
        {
            var text = new StringBuilder();
            foreach (Keyframe key in curve.keys)
                text.Append("(").Append(F(key.time)).Append(" ").Append(F(key.value)).Append(")");
            return text.ToString();
        }

        public static string CurveWrapModesCrossIntoTheCurvesNumbering()
        {
            var curve = new AnimationCurve();
            var text = new StringBuilder(curve.preWrapMode + "/" + curve.postWrapMode);
            foreach (WrapMode mode in new[] { WrapMode.Loop, WrapMode.PingPong, WrapMode.ClampForever, WrapMode.Clamp,
                                              WrapMode.Default, (WrapMode)3 })
            {
                curve.preWrapMode = mode;
                curve.postWrapMode = mode;
                text.Append(" ").Append((int)curve.preWrapMode).Append("/").Append((int)curve.postWrapMode);
            }
            return text.ToString();
        }

        public static string CurveKeysReadBackSortedByTime()
        {
            var curve = new AnimationCurve(new Keyframe(2, 20), new Keyframe(0, 0), new Keyframe(1, 10, 0.5f, -0.5f));
            string sorted =
                curve.length + " " + Keys(curve) + " " + F(curve[2].value) + " " + F(curve.keys[1].outTangent);
            curve.keys = null;
            string emptied = curve.length + " [" + Keys(curve) + "]";
            return sorted + " | " + emptied;
        }

        // Adding at a taken time, moving onto a taken time, and indices outside the keys.
        public static string CurveKeysAddMoveAndRemove()
        {
            var curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 10), new Keyframe(2, 20));
            var text = new StringBuilder();
            text.Append(curve.AddKey(new Keyframe(1, 5))).Append(" ");
            text.Append(curve.AddKey(new Keyframe(1.5f, 15))).Append(" ");
            text.Append(Keys(curve)).Append(" | ");
            text.Append(curve.MoveKey(0, new Keyframe(2, 7))).Append(" ");
            text.Append(curve.MoveKey(3, new Keyframe(3, 30))).Append(" ");
            curve.RemoveKey(1);
            text.Append(Keys(curve)).Append(" ").Append(F(curve[2].value)).Append(" | ");
            text.Append(Raised(() => { Keyframe unused = curve[-1]; })).Append(" ");
            text.Append(Raised(() => { Keyframe unused = curve[3]; })).Append(" ");
            text.Append(Raised(() => curve.RemoveKey(3))).Append(" ");
            text.Append(Raised(() => curve.MoveKey(-1, new Keyframe()))).Append(" ");
            text.Append(Raised(() => WithoutRecord<AnimationCurve>().RemoveKey(-1))).Append(" ");
            text.Append(Raised(() => WithoutRecord<AnimationCurve>().RemoveKey(0)));
            return text.ToString();
        }

        // The cubic Hermite spline between two keys, written from its basis functions.
        static float ReferenceHermite(Keyframe a, Keyframe b, float t)
        {
            float dt = b.time - a.time;
            float u = (t - a.time) / dt;
            float u2 = u * u;
            float u3 = u2 * u;
            return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * dt * a.outTangent
                 + (u3 - u2) * dt * b.inTangent + (3 * u2 - 2 * u3) * b.value;
        }

        // Evaluates a curve inside its keys, after them (looping) and before them (clamped), and
        // answers the largest difference from the reference, then the end values.
        public static string CurveEvaluatesAsTheHermiteSpline()
        {
            var keys = new[] { new Keyframe(0, 0, 0, 2), new Keyframe(1, 1, -1, 0.5f), new Keyframe(3, -2, 0, 0) };
            var curve = new AnimationCurve(keys);
            curve.postWrapMode = WrapMode.Loop;
            float worst = 0;
            for (int step = 0; step < 90; step++)
            {
                float t = step * 0.05f;
                float inside = t % 3;
                int left = inside < 1 ? 0 : 1;
                float expected = ReferenceHermite(keys[left], keys[left + 1], inside);
                worst = Math.Max(worst, Math.Abs(curve.Evaluate(t) - expected));
            }
            string verdict = worst < 1e-4f ? "close" : "off by " + F(worst);
            return verdict + " " + F(curve.Evaluate(-5)) + " " + F(curve.Evaluate(4.5f));
        }

        // AddKey by time and value smooths the new key and its neighbours; SmoothTangents weighs
        // the neighbour slopes and names itself for a bad index.
        public static string CurveAddKeySmoothsAndSmoothTangentsWeighs()
        {
            var curve = new AnimationCurve();
            var text = new StringBuilder();
            text.Append(curve.AddKey(0, 0)).Append(" ").Append(curve.AddKey(2, 0)).Append(" ");
            text.Append(curve.AddKey(1, 1)).Append(" ").Append(curve.AddKey(1, 5)).Append(" ");
            text.Append(F(curve[0].outTangent)).Append(" ").Append(F(curve[1].inTangent)).Append(" ");
            text.Append(F(curve[2].inTangent)).Append(" | ");
            curve.SmoothTangents(1, 1);
            text.Append(F(curve[1].outTangent)).Append(" ").Append(F(curve.Evaluate(1.5f))).Append(" | ");
            try
            {
                curve.SmoothTangents(3, 0);
                text.Append("none");
            }
            catch (IndexOutOfRangeException e)
            {
                text.Append(e.Message);
            }
            return text.ToString();
        }

        public static string GradientOfNewKeysAndEvaluation()
        {
            var gradient = new Gradient();
            var text = new StringBuilder();
            foreach (GradientColorKey key in gradient.colorKeys)
                text.Append(C(key.color)).Append("@").Append(F(key.time)).Append(" ");
            foreach (GradientAlphaKey key in gradient.alphaKeys)
                text.Append(F(key.alpha)).Append("@").Append(F(key.time)).Append(" ");
            gradient.colorKeys = new[] { new GradientColorKey(new Color(1, 0, 0, 1), 0),
                                         new GradientColorKey(new Color(0, 0, 1, 1), 1) };
            gradient.alphaKeys = new[] { new GradientAlphaKey(0.2f, 0), new GradientAlphaKey(0.6f, 1) };
            text.Append("| ").Append(C(gradient.Evaluate(2))).Append(" ").Append(C(gradient.Evaluate(1)));
            text.Append(" ").Append(C(gradient.Evaluate(-1))).Append(" ").Append(C(gradient.Evaluate(0)));
            return text.ToString();
        }

        // Refused key arrays are logged and change nothing.
        public static string GradientRefusesNullAndTooManyKeys()
        {
            var gradient = new Gradient();
            gradient.colorKeys = new[] { new GradientColorKey(new Color(1, 0, 0, 1), 0),
                                         new GradientColorKey(new Color(0, 1, 0, 1), 1) };
            gradient.colorKeys = null;
            gradient.alphaKeys = null;
            gradient.colorKeys = new GradientColorKey[9];
            gradient.alphaKeys = new GradientAlphaKey[9];
            // SetKeys checks both arrays before it changes either.
            gradient.SetKeys(new[] { new GradientColorKey(new Color(0, 0, 1, 1), 0) }, new GradientAlphaKey[9]);
            return gradient.colorKeys.Length + " " + C(gradient.colorKeys[1].color) + " " + gradient.alphaKeys.Length;
        }

        public static string OffsetsGrowAndShrinkRectangles()
        {
            var offset = new RectOffset(2, 3, 4, 5);
            Rect grown = offset.Add(new Rect(10, 10, 100, 50));
            Rect shrunk = offset.Remove(new Rect(10, 10, 100, 50));
            return offset.horizontal + " " + offset.vertical + " | " + grown.x + " " + grown.y + " " + grown.width +
                   " " + grown.height + " | " + shrunk.x + " " + shrunk.y + " " + shrunk.width + " " + shrunk.height;
        }

        // A copied style owns a record of its own.
        public static string StyleCopies()
        {
            var style = new GUIStyle();
            style.name = "source";
            style.fontSize = 12;
            style.border.left = 3;
            var copy = new GUIStyle(style);
            copy.name = "copy";
            copy.border.left = 4;
            // Assigning a state or offset copies its values into the style.
            var state = new GUIStyleState();
            state.textColor = new Color(0, 1, 0, 1);
            copy.hover = state;
            state.textColor = new Color(1, 0, 0, 1);
            copy.padding = new RectOffset(1, 2, 3, 4);
            return style.name + " " + style.border.left + " " + copy.name + " " + copy.fontSize + " " +
                   copy.border.left + " " + C(copy.hover.textColor) + " " + copy.padding + " " +
                   C(style.hover.textColor) + " " + Raised(() => new GUIStyle(null)) + " " +
                   Raised(() => new GUIStyle(WithoutRecord<GUIStyle>()));
        }

        // Indices outside a style's eight states and four offsets reach no memory: the address
        // calls answer zero and the assignments change nothing.
        public static string StyleRecordIndicesOutsideTheStyle()
        {
            var style = new GUIStyle();
            const BindingFlags flags = BindingFlags.Instance | BindingFlags.NonPublic;
            Func<string, object[], object> call = (name, arguments) =>
                typeof(GUIStyle).GetMethod(name, flags).Invoke(style, arguments);
            var state = new GUIStyleState();
            var offset = new RectOffset(1, 1, 1, 1);
            call("AssignStyleState",
                 new object[] { 8, typeof(GUIStyleState).GetField("m_Ptr", flags).GetValue(state) });
            call("AssignRectOffset", new object[] { -1, typeof(RectOffset).GetField("m_Ptr", flags).GetValue(offset) });
            call("AssignRectOffset", new object[] { 0, IntPtr.Zero });
            GC.KeepAlive(state);
            GC.KeepAlive(offset);
            return (IntPtr)call("GetStyleStatePtr", new object[] { 8 }) + " " +
                   (IntPtr)call("GetStyleStatePtr", new object[] { -1 }) + " " +
                   (IntPtr)call("GetRectOffsetPtr", new object[] { 4 }) + " " + style.border;
        }

        public static string StyleRecordsAndTheirViews()
        {
            var state = new GUIStyleState();
            var offset = new RectOffset();
            var style = new GUIStyle();
            style.active.textColor = new Color(0.5f, 0.25f, 1, 1);
            style.margin.left = 7;
            style.wordWrap = true;
            style.name = "Größe ✓";
            string named = style.name;
            style.name = null;
            return C(state.textColor) + " " + offset + " | " + C(style.active.textColor) + " " +
                   C(style.normal.textColor) + " " + style.margin + " " + style.wordWrap + " " + named + " '" +
                   style.name + "'";
        }

        // Every call that reads the record of a wrapper without one raises "GetRef"; Cleanup of
        // such a wrapper does nothing (its finaliser runs it), and refused key arrays are
        // logged before the gradient is looked at.
        public static string WrappersWithoutARecordRaiseGetRef()
        {
            var curve = WithoutRecord<AnimationCurve>();
            var gradient = WithoutRecord<Gradient>();
            var offset = WithoutRecord<RectOffset>();
            var state = WithoutRecord<GUIStyleState>();
            var style = WithoutRecord<GUIStyle>();
            var results = new[]
            {
                Raised(() => { int unused = curve.length; }),
                Raised(() => curve.keys = new Keyframe[0]),
                Raised(() => { WrapMode unused = curve.postWrapMode; }),
                Raised(() => gradient.Evaluate(0.5f)),
                Raised(() => gradient.colorKeys = new GradientColorKey[2]),
                Raised(() => gradient.alphaKeys = null),
                Raised(() => { GradientAlphaKey[] unused = gradient.alphaKeys; }),
                Raised(() => offset.left = 1),
                Raised(() => { Color unused = state.textColor; }),
                Raised(() => { string unused = style.name; }),
                Raised(() => style.fontSize = 3),
                Raised(() => { GUIStyleState unused = style.hover; }),
            };
            return string.Join(" ", results);
        }
    }
}
