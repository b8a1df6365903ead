using System.IO;
using KavriEngine;

namespace ProceduralTests
{
    // Captures the screen once the procedural material generated at load shows, then turns the
    // "tint" input of the renderer's instance of the material blue, rebuilds its textures and
    // captures the screen again once the rebuild is shown. Each step waits for the generator
    // (isProcessing) and two more frames.
    public class ProceduralTint : MonoBehaviour
    {
        ProceduralMaterial m_Material;
        int m_Step;
        int m_Frames;

        void Start()
        {
            m_Material = GetComponent<Renderer>().sharedMaterial as ProceduralMaterial;
            Debug.Log("procedural material found: " + (m_Material != null));
        }

        static string Beside(string name)
        {
            return Path.Combine(Path.GetDirectoryName(Application.dataPath), name);
        }

        void Update()
        {
            if (m_Material == null || m_Step == 3)
                return;
            if (m_Material.isProcessing)
            {
                m_Frames = 0;
                return;
            }
            if (++m_Frames < 3)
                return;
            m_Frames = 0;
            if (m_Step == 0)
                Application.CaptureScreenshot(Beside("procedural-load.png"));
            else if (m_Step == 1)
            {
                // The renderer's own instance of the material: its rebuild gives it textures of
                // its own, which the quad then shows.
                m_Material = GetComponent<Renderer>().material as ProceduralMaterial;
                Debug.Log("procedural instance made: " + (m_Material != null));
                m_Material.SetProceduralColor("tint", new Color(0, 0.5f, 2, 1));
                m_Material.RebuildTextures();
                Debug.Log("procedural tint changed");
            }
            else
            {
                Application.CaptureScreenshot(Beside("procedural-rebuilt.png"));
                Debug.Log("procedural screens captured");
            }
            ++m_Step;
        }
    }
}
