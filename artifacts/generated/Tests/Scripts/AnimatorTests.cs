using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // An Animator as scripts see it before a controller is bound.
    public static class AnimatorTests
    {
        // Hashes are the CRC-32 of the name's UTF-8 bytes; null hashes to 0.
        public static string Hashes()
        {
            return Animator.StringToHash("Idle") + " " + Animator.StringToHash("") + " " +
                   Animator.StringToHash(null) + " " + Animator.StringToHash("\u00e9");
        }

        // Without a controller every query answers neutrally; settings read back as written; a
        // negative speed becomes 0.
        public static string Unbound()
        {
            GameObject carrier = Scene.CreateGameObject("Animated");
            Animator animator = carrier.AddComponent<Animator>();
            animator.SetFloat("Speed", 2);
            animator.SetTrigger("Jump");
            animator.Play("Idle");
            AnimatorStateInfo state = animator.GetCurrentAnimatorStateInfo(0);
            string seen = animator.GetFloat("Speed") + " " + animator.GetBool("Jump") + " " + animator.layerCount +
                          " " + animator.GetLayerWeight(0) + " " + animator.GetLayerWeight(1) + " " +
                          state.fullPathHash + " " + animator.GetCurrentAnimatorClipInfo(0).Length + " " +
                          animator.parameters.Length + " " + animator.isInManagerList + " " +
                          (animator.runtimeAnimatorController == null) + " " + animator.hasTransformHierarchy;
            animator.updateMode = AnimatorUpdateMode.AnimatePhysics;
            animator.cullingMode = AnimatorCullingMode.CullCompletely;
            animator.applyRootMotion = true;
            animator.speed = -2;
            seen += " | " + animator.updateMode + " " + animator.cullingMode + " " + animator.applyRootMotion + " " +
                    animator.speed + " " + (animator.avatarRoot == carrier.transform) + " " +
                    animator.deltaRotation.w + " " + animator.humanScale;
            Object.DestroyImmediate(carrier);
            return seen;
        }

        // The recorder's calls on an Animator without controller: recording needs bindings, so the
        // mode stays offline whatever the frame count; playback with nothing recorded queues nothing.
        public static string Recorder()
        {
            GameObject carrier = Scene.CreateGameObject("Recorded");
            Animator animator = carrier.AddComponent<Animator>();
            animator.StartRecording(0);
            string seen = animator.recorderMode + " ";
            animator.StartRecording(1000000000);
            seen += animator.recorderMode + " " + animator.recorderStartTime + " " + animator.recorderStopTime + " " +
                    animator.playbackTime;
            animator.StartPlayback();
            animator.playbackTime = float.NaN;
            animator.recorderStartTime = 5;
            seen += " | " + animator.recorderMode + " " + animator.playbackTime + " " + animator.recorderStartTime;
            animator.StopPlayback();
            seen += " | " + animator.recorderMode + " " + animator.playbackTime;
            Object.DestroyImmediate(carrier);
            return seen;
        }

        public static string DestroyedAnimator()
        {
            GameObject carrier = Scene.CreateGameObject("Animated");
            Animator animator = carrier.AddComponent<Animator>();
            Object.DestroyImmediate(carrier);
            try
            {
                animator.SetFloat("Speed", 1);
                return "no exception";
            }
            catch (Exception exception)
            {
                return exception.GetType().FullName;
            }
        }

        // The hierarchy optimisation's calls: a null game object raises the null-reference
        // exception; a game object without an Animator (null paths among the exposed ones) and an
        // Animator without avatar keep their hierarchies.
        public static string OptimizeHierarchy()
        {
            string seen = "";
            try
            {
                AnimatorUtility.OptimizeTransformHierarchy(null, new string[0]);
                seen += "no exception";
            }
            catch (Exception exception)
            {
                seen += exception.GetType().FullName;
            }
            GameObject carrier = Scene.CreateGameObject("Rig");
            GameObject bone = Scene.CreateGameObject("Bone");
            bone.transform.parent = carrier.transform;
            AnimatorUtility.OptimizeTransformHierarchy(carrier, new string[] { null, "Bone" });
            Animator animator = carrier.AddComponent<Animator>();
            AnimatorUtility.OptimizeTransformHierarchy(carrier, new string[] { "Bone" });
            AnimatorUtility.DeoptimizeTransformHierarchy(carrier);
            seen += " " + carrier.transform.childCount + " " + animator.hasTransformHierarchy;
            Object.DestroyImmediate(carrier);
            return seen;
        }
    }
}
