using KavriEngine;

namespace Orbit
{
    // Reads the sample's almanac, a text asset among the game's resources, and logs its lines;
    // then reads the bobbing clip among the resources and eases a value along a curve of its own.
    public class Almanac : Lifecycle
    {
        public string resourcePath = "Orbit/Almanac";
        public string clipPath = "Orbit/Bob";

        protected override void Start()
        {
            base.Start();
            TextAsset almanac = Resources.Load(resourcePath, typeof(TextAsset)) as TextAsset;
            if (almanac == null)
            {
                Log("no text asset at '" + resourcePath + "'");
                return;
            }
            string[] lines = almanac.text.Split(new[] { '\n' }, System.StringSplitOptions.RemoveEmptyEntries);
            Log("read '" + almanac.name + "': " + almanac.bytes.Length + " bytes, " + lines.Length + " lines");
            foreach (string line in lines)
                Log("almanac: " + line);
            AnimationClip bob = Resources.Load(clipPath, typeof(AnimationClip)) as AnimationClip;
            if (bob != null)
                Log("clip '" + bob.name + "': " + bob.length + " seconds at " + bob.frameRate + " frames a second");
            AnimationCurve ease = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1));
            Log("eased halfway: " + ease.Evaluate(0.5f));
        }
    }
}
