using KavriEngine;

namespace SkyTests
{
    // Sets the scene's sky at start: the material found at skyPath among the game's assets.
    public class SkyChanger : MonoBehaviour
    {
        public string skyPath = "";

        void Start()
        {
            Material sky = Resources.Load(skyPath) as Material;
            if (sky == null)
                Debug.LogError("SkyChanger: no material at " + skyPath);
            RenderSettings.skybox = sky;
        }
    }
}
