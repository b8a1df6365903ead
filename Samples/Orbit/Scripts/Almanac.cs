using KavriEngine;

namespace Orbit
{
    // Reads the sample's almanac, a text asset among the game's resources, and logs its lines.
    public class Almanac : Lifecycle
    {
        public string resourcePath = "Orbit/Almanac";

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
        }
    }
}
