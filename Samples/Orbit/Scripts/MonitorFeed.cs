using KavriEngine;

namespace Orbit
{
    // Points the camera on this object at a render texture of the game's resources and shows that
    // texture on the monitor's material. The camera draws into it for its first frames only:
    // after that the monitor keeps showing the picture.
    public class MonitorFeed : Lifecycle
    {
        public string target = "Targets/Spy";
        public GameObject monitor;
        public int liveFrames = 3;

        protected override void Start()
        {
            base.Start();
            RenderTexture texture = Resources.Load(target) as RenderTexture;
            if (texture == null)
            {
                Log("no render texture at '" + target + "'");
                return;
            }
            GetComponent<Camera>().targetTexture = texture;
            monitor.GetComponent<Renderer>().material.mainTexture = texture;
            Log("shows camera '" + gameObject.name + "' on '" + monitor.name + "' through a " + texture.width + "x" +
                texture.height + " render texture");
        }
    

        void Update()
        {
            updateCount++;
            if (updateCount == liveFrames)
            {
                GetComponent<Camera>().enabled = false;
                Log("the picture on the monitor is kept after " + updateCount + " frames");
            }
        }
    }
}
