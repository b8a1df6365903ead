using System;
using System.Globalization;
using System.Text;
using KavriEngine;

namespace KavriBindingTests
{
    // The legacy Animation component and its states from a script: playing, sampling, cross-fading,
    // queueing, the state values and a state whose component let it go.
    public static class LegacyAnimationTests
    {
        static string F(float value)
        {
            return value.ToString("G6", CultureInfo.InvariantCulture);
        }

        // A legacy clip that moves "Arm" along one axis from 0 to 10 over a second.
        static AnimationClip Line(string property)
        {
            var clip = new AnimationClip();
            clip.legacy = true;
            clip.SetCurve("Arm", typeof(Transform), property,
                          new AnimationCurve(new Keyframe(0, 0, 10, 10), new Keyframe(1, 10, 10, 10)));
            return clip;
        }

        public static string PlayCrossFadeQueueAndReadStates()
        {
            var rig = new GameObject("Rig");
            var arm = new GameObject("Arm");
            arm.transform.parent = rig.transform;
            var animation = rig.AddComponent<Animation>();
            animation.AddClip(Line("localPosition.x"), "Walk");
            animation.AddClip(Line("localPosition.y"), "Wave");
            var text = new StringBuilder();
            text.Append(animation.GetClipCount()).Append(" ").Append(animation.isPlaying).Append(" | ");

            animation.Play("Walk");
            AnimationState walk = animation["Walk"];
            walk.time = 0.5f;
            animation.Sample();
            text.Append(walk.name).Append(" ").Append(walk.enabled).Append(" ").Append(F(walk.weight)).Append(" ");
            text.Append(F(walk.length)).Append(" ").Append(F(walk.normalizedTime)).Append(" ");
            text.Append(F(arm.transform.localPosition.x)).Append(" | ");

            animation.CrossFade("Wave", 0.5f);
            AnimationState wave = animation["Wave"];
            text.Append(wave.enabled).Append(" ").Append(F(wave.weight)).Append(" ").Append(walk.enabled).Append(" ");
            text.Append(animation.IsPlaying("Walk")).Append(" | ");

            AnimationState queued = animation.PlayQueued("Walk");
            queued.speed = 2;
            text.Append(queued.name).Append(" ").Append(queued.enabled).Append(" ").Append(F(queued.normalizedSpeed));
            text.Append(" ").Append(animation["Walk"] == walk).Append(" | ");

            animation.Stop();
            text.Append(animation.isPlaying).Append(" ");
            walk.clip.SampleAnimation(rig, 0.25f);
            text.Append(F(arm.transform.localPosition.x)).Append(" ");
            try
            {
                walk.clip.SampleAnimation(null, 0);
            }
            catch (NullReferenceException)
            {
                text.Append("null ");
            }
            animation.RemoveClip("Wave");
            try
            {
                text.Append(F(wave.weight));
            }
            catch (NullReferenceException e)
            {
                text.Append(e.Message);
            }
            DestroyRig(rig);
            return text.ToString();
        }

        // Curves on other components' stored fields: a light's intensity (a float) and its
        // colour's red (a float inside a field) follow the clip, sampled directly and by the
        // component; a curve on a field that does not exist changes nothing.
        public static string FieldCurvesDriveOtherComponents()
        {
            var rig = new GameObject("FieldRig");
            var lamp = new GameObject("Lamp");
            lamp.transform.parent = rig.transform;
            Light light = lamp.AddComponent<Light>();
            light.intensity = 1;
            var clip = new AnimationClip();
            clip.legacy = true;
            clip.SetCurve("Lamp", typeof(Light), "m_Intensity",
                          new AnimationCurve(new Keyframe(0, 0, 4, 4), new Keyframe(1, 4, 4, 4)));
            clip.SetCurve("Lamp", typeof(Light), "m_Color.r",
                          new AnimationCurve(new Keyframe(0, 1, -1, -1), new Keyframe(1, 0, -1, -1)));
            clip.SetCurve("Lamp", typeof(Light), "m_NoSuchField",
                          new AnimationCurve(new Keyframe(0, 7), new Keyframe(1, 7)));
            var text = new StringBuilder();
            clip.SampleAnimation(rig, 0.25f);
            text.Append(F(light.intensity)).Append(" ").Append(F(light.color.r)).Append(" | ");
            var animation = rig.AddComponent<Animation>();
            animation.AddClip(clip, "Dim");
            animation.Play("Dim");
            animation["Dim"].time = 1;
            animation.Sample();
            text.Append(F(light.intensity)).Append(" ").Append(F(light.color.r));
            DestroyRig(rig);
            return text.ToString();
        }

        // Curves on a script's fields and a renderer's material property, played by the component:
        // a float and a boolean field, a float inside a struct field, a field that is not
        // serialized (left alone), one component of the renderer's vector override and the
        // script's enabled state.
        public static string ScriptFieldAndMaterialOverrideCurves()
        {
            // Overrides bind the property names that shaders know; no shader here declares this one.
            Shader.PropertyToID("_Offsets");
            var rig = new GameObject("ScriptRig");
            var probe = rig.AddComponent<AnimatedFieldProbe>();
            var renderer = rig.AddComponent<MeshRenderer>();
            var clip = new AnimationClip();
            clip.legacy = true;
            clip.SetCurve("", typeof(AnimatedFieldProbe), "speed",
                          new AnimationCurve(new Keyframe(0, 0, 8, 8), new Keyframe(1, 8, 8, 8)));
            clip.SetCurve("", typeof(AnimatedFieldProbe), "lit",
                          new AnimationCurve(new Keyframe(0, 0, 0, 0), new Keyframe(1, 1, 0, 0)));
            clip.SetCurve("", typeof(AnimatedFieldProbe), "tuning.gain",
                          new AnimationCurve(new Keyframe(0, 1, 2, 2), new Keyframe(1, 3, 2, 2)));
            clip.SetCurve("", typeof(AnimatedFieldProbe), "hidden",
                          new AnimationCurve(new Keyframe(0, 9), new Keyframe(1, 9)));
            clip.SetCurve("", typeof(MeshRenderer), "material._Offsets.x",
                          new AnimationCurve(new Keyframe(0, 1, -1, -1), new Keyframe(1, 0, -1, -1)));
            clip.SetCurve("", typeof(AnimatedFieldProbe), "m_Enabled",
                          new AnimationCurve(new Keyframe(0, 1), new Keyframe(1, 0)));
            var animation = rig.AddComponent<Animation>();
            animation.AddClip(clip, "Drive");
            animation.Play("Drive");
            var text = new StringBuilder();
            var block = new MaterialPropertyBlock();
            foreach (float time in new[] { 0.25f, 1.0f })
            {
                animation["Drive"].time = time;
                animation.Sample();
                renderer.GetPropertyBlock(block);
                text.Append(F(probe.speed)).Append(" ").Append(probe.lit).Append(" ").Append(F(probe.tuning.gain))
                    .Append(" ").Append(F(probe.Hidden)).Append(" ").Append(F(block.GetVector("_Offsets").x))
                    .Append(" ").Append(probe.applied).Append(" ").Append(probe.enabled).Append(" | ");
            }
            DestroyRig(rig);
            return text.ToString();
        }

        static void DestroyRig(GameObject gameObject)
        {
            KavriEngine.Object.DestroyImmediate(gameObject);
        }
    }

    // The script whose fields ScriptFieldAndMaterialCurves animates.
    public class AnimatedFieldProbe : MonoBehaviour
    {
        [Serializable]
        public struct Tuning
        {
            public float gain;
        }

        public float speed;
        public bool lit;
        public Tuning tuning;
        public int applied;
        float hidden = 0;

        public float Hidden
        {
            get { return hidden; }
        }

        // Called after animation wrote this script's fields.
        void OnDidApplyAnimationProperties()
        {
            applied++;
        }
    }
}
