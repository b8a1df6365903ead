using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    public static class AnimatorOverrideControllerTests
    {
        // Override controllers made by a script, without a controller asset: empty answers, and
        // chains that would lead back refused (the controller kept).
        public static string Chains()
        {
            AnimatorOverrideController a = new AnimatorOverrideController();
            AnimatorOverrideController b = new AnimatorOverrideController();
            a.name = "A";
            b.name = "B";
            string result = (a.runtimeAnimatorController == null) + " " + a.clips.Length + " " +
                            a.animationClips.Length + " " + (a["Walk"] == null) + " " +
                            (a[(AnimationClip)null] == null);
            a["Walk"] = new AnimationClip();
            a[(AnimationClip)null] = null;
            a.runtimeAnimatorController = a;
            result += " " + (a.runtimeAnimatorController == null);
            b.runtimeAnimatorController = a;
            a.runtimeAnimatorController = b;
            result += " " + (b.runtimeAnimatorController == a) + " " + (a.runtimeAnimatorController == null);
            b.runtimeAnimatorController = null;
            a.runtimeAnimatorController = b;
            result += " " + (a.runtimeAnimatorController == b);
            return result;
        }

        public static string Destroyed()
        {
            AnimatorOverrideController destroyed = new AnimatorOverrideController();
            Object.DestroyImmediate(destroyed);
            try
            {
                destroyed["Walk"] = null;
                return "no exception";
            }
            catch (Exception exception)
            {
                return exception.GetType().FullName;
            }
        }
    }
}
