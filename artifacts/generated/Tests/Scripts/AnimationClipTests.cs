using System;
using System.Globalization;
using System.Text;
using KavriEngine;

namespace KavriBindingTests
{
    // The clip calls: creation, curve edits with their errors, length and the plain settings.
    public static class AnimationClipTests
    {
        static string F(float value)
        {
            return value.ToString("G9", CultureInfo.InvariantCulture);
        }

        // Root and motion curves on the Animator make no humanoid clip; a muscle curve does, and
        // removing it undoes that.
        public static string HumanMotionFollowsTheAnimatorCurves()
        {
            var clip = new AnimationClip();
            clip.legacy = true;
            var curve = AnimationCurve.Linear(0, 0, 1, 1);
            clip.SetCurve("", typeof(Animator), "RootT.x", curve);
            clip.SetCurve("", typeof(Animator), "MotionQ.w", curve);
            string text = clip.humanMotion.ToString();
            clip.SetCurve("", typeof(Animator), "Left Arm Down-Up", curve);
            text += " " + clip.humanMotion;
            clip.SetCurve("", typeof(Animator), "Left Arm Down-Up", null);
            return text + " " + clip.humanMotion;
        }

        public static string ClipCurvesSetLengthAndSettings()
        {
            var clip = new AnimationClip();
            var text = new StringBuilder();
            text.Append(clip.legacy).Append(" ").Append(F(clip.length)).Append(" ");
            text.Append(F(clip.frameRate)).Append(" | ");
            var curve = new AnimationCurve(new Keyframe(0.5f, 1), new Keyframe(2, 3));
            clip.SetCurve("Arm", typeof(Transform), "localPosition.x", curve);
            text.Append(F(clip.length)).Append(" | ");
            clip.legacy = true;
            clip.SetCurve("Arm", typeof(Transform), "localPosition.x", curve);
            clip.SetCurve("", typeof(Light), "m_Intensity", new AnimationCurve(new Keyframe(3, 1)));
            text.Append(F(clip.length)).Append(" ");
            clip.SetCurve("", typeof(Light), "m_Intensity", null);
            text.Append(F(clip.length)).Append(" ");
            clip.ClearCurves();
            text.Append(F(clip.length)).Append(" | ");
            clip.frameRate = 24;
            clip.wrapMode = WrapMode.Loop;
            text.Append(F(clip.frameRate)).Append(" ").Append(clip.wrapMode).Append(" ").Append(clip.humanMotion);
            try
            {
                clip.SetCurve("", null, "x", curve);
            }
            catch (NullReferenceException e)
            {
                text.Append(" ").Append(e.Message);
            }
            clip.SetCurve("", typeof(Material), "x", curve);
            return text.ToString();
        }
    }
}
