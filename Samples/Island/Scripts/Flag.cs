using KavriEngine;

namespace Island
{
    // The boat's sail flies a flag that is not in the game's own data: the texture comes from an
    // asset bundle beside it in StreamingAssets, loaded when the island starts.
    public class Flag : MonoBehaviour
    {
        public string bundleFile = "flags.bundle";
        public string textureName = "Flag";
        public string sailName = "Sail";

        void Start()
        {
            string path = Application.streamingAssetsPath + "/" + bundleFile;
            AssetBundle bundle = AssetBundle.CreateFromFile(path);
            if (bundle == null)
            {
                Log.Line("boat", "no flag: " + path + " does not load");
                return;
            }
            Texture2D flag = bundle.LoadAsset<Texture2D>(textureName);
            GameObject sail = GameObject.Find(sailName);
            if (flag != null && sail != null)
            {
                sail.GetComponent<Renderer>().material.mainTexture = flag;
                Log.Line("boat", "the sail flies the flag from '" + bundleFile + "' (" + flag.width + " x " +
                                     flag.height + ")");
            }
            bundle.Unload(false);
        }
    }
}
