using System.Collections;
using KavriEngine;

namespace WebCamTests
{
    // Asks for the web camera as a game would (a standalone game has it from the start), opens
    // the capture device named "Kavri Test Source" at 64 x 48 and 30 frames a second on its
    // renderer's material, and pauses it once the first captured frame is on the texture, so the
    // quad keeps that frame however fast the machine runs.
    public class WebCamStarter : MonoBehaviour
    {
        const string kSourceName = "Kavri Test Source";
        WebCamTexture m_Camera;
        int m_PlayFrame;

        IEnumerator Start()
        {
            yield return Application.RequestUserAuthorization(UserAuthorization.WebCam);
            if (!Application.HasUserAuthorization(UserAuthorization.WebCam))
            {
                Debug.LogError("[WebCam] the web camera is not authorized");
                yield break;
            }
            string found = null;
            foreach (WebCamDevice device in WebCamTexture.devices)
                if (device.name == kSourceName)
                    found = device.name;
            if (found == null)
            {
                Debug.LogError("[WebCam] no capture device is named " + kSourceName);
                yield break;
            }
            m_Camera = new WebCamTexture(found, 64, 48, 30);
            GetComponent<Renderer>().material.mainTexture = m_Camera;
            m_Camera.Play();
            m_PlayFrame = Time.frameCount;
        }

        void Update()
        {
            // Play itself marks the texture updated as it makes it: only later frames count.
            if (m_Camera == null || !m_Camera.isPlaying || Time.frameCount <= m_PlayFrame)
                return;
            if (!m_Camera.didUpdateThisFrame)
                return;
            m_Camera.Pause();
            Debug.Log("[WebCam] kept the first frame of " + m_Camera.deviceName + " (" + m_Camera.width + " x " +
                      m_Camera.height + ")");
        }
    }
}
