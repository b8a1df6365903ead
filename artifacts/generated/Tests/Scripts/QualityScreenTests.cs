using System;
using KavriEngine;

namespace KavriBindingTests
{
    // The quality levels and the screen as scripts read and change them.
    public static class QualityScreenTests
    {
        // Levels are clamped into the list; the next and previous levels stop at the ends.
        public static string Levels()
        {
            string seen =
                QualitySettings.names.Length + " " + QualitySettings.names[0] + " " + QualitySettings.GetQualityLevel();
            QualitySettings.SetQualityLevel(2, false);
            seen += " " + QualitySettings.currentLevel;
            QualitySettings.SetQualityLevel(99);
            seen += " " + QualitySettings.GetQualityLevel();
            QualitySettings.IncreaseLevel();
            seen += " " + QualitySettings.GetQualityLevel();
            QualitySettings.currentLevel = 0;
            QualitySettings.DecreaseLevel(true);
            seen += " " + QualitySettings.GetQualityLevel();
            QualitySettings.IncreaseLevel(false);
            seen += " " + QualitySettings.GetQualityLevel();
            return seen;
        }

        // The current level's values, with the engine's clamps.
        public static string Values()
        {
            QualitySettings.currentLevel = 3;
            string seen = "";
            foreach (int cascades in new int[] { 3, 0, 9, 4 })
            {
                QualitySettings.shadowCascades = cascades;
                seen += QualitySettings.shadowCascades + " ";
            }
            QualitySettings.shadowDistance = -5;
            QualitySettings.shadowCascade2Split = 2;
            QualitySettings.shadowCascade4Split = new Vector3(-1, 0.5f, 3);
            QualitySettings.shadowProjection = (ShadowProjection)7;
            seen += "|" + QualitySettings.shadowDistance + " " + QualitySettings.shadowCascade2Split + " " +
                    Scene.Text(QualitySettings.shadowCascade4Split) + " " + QualitySettings.shadowProjection;
            QualitySettings.pixelLightCount = 7;
            QualitySettings.lodBias = 2.5f;
            QualitySettings.maximumLODLevel = 1;
            QualitySettings.particleRaycastBudget = 64;
            QualitySettings.softVegetation = true;
            QualitySettings.realtimeReflectionProbes = true;
            QualitySettings.billboardsFaceCameraPosition = true;
            QualitySettings.blendWeights = BlendWeights.FourBones;
            QualitySettings.anisotropicFiltering = AnisotropicFiltering.ForceEnable;
            QualitySettings.masterTextureLimit = 1;
            QualitySettings.vSyncCount = 2;
            QualitySettings.antiAliasing = 4;
            seen += "|" + QualitySettings.pixelLightCount + " " + QualitySettings.lodBias + " " +
                    QualitySettings.maximumLODLevel + " " + QualitySettings.particleRaycastBudget + " " +
                    QualitySettings.softVegetation + " " + QualitySettings.realtimeReflectionProbes + " " +
                    QualitySettings.billboardsFaceCameraPosition + " " + QualitySettings.blendWeights + " " +
                    QualitySettings.anisotropicFiltering + " " + QualitySettings.masterTextureLimit + " " +
                    QualitySettings.vSyncCount + " " + QualitySettings.antiAliasing + " " + Light.pixelLightCount;
            QualitySettings.currentLevel = 2;
            seen += "|" + QualitySettings.pixelLightCount + " " + QualitySettings.desiredColorSpace + " " +
                    QualitySettings.activeColorSpace;
            QualitySettings.masterTextureLimit = 0;
            QualitySettings.anisotropicFiltering = AnisotropicFiltering.Enable;
            return seen;
        }

        public static string MaxQueuedFrames()
        {
            string seen = "";
            foreach (int frames in new int[] { 20, -7, 3 })
            {
                QualitySettings.maxQueuedFrames = frames;
                seen += QualitySettings.maxQueuedFrames + " ";
            }
            return seen;
        }

        // Requests wait for the frame; auto-rotation bits and orientation requests are kept.
        public static string ScreenState()
        {
            int width = Screen.width;
            Screen.SetResolution(width + 100, 200, false);
            string seen = (Screen.width == width) + " " + Screen.resolutions.Length + " " +
                          (Screen.currentResolution.width == Screen.width) + " " + Screen.dpi + " " + Screen.fullScreen;
            seen += "|" + Screen.autorotateToPortrait;
            Screen.autorotateToPortrait = true;
            Screen.autorotateToLandscapeRight = true;
            seen += " " + Screen.autorotateToPortrait + " " + Screen.autorotateToPortraitUpsideDown + " " +
                    Screen.autorotateToLandscapeLeft + " " + Screen.autorotateToLandscapeRight;
            Screen.autorotateToPortrait = false;
            Screen.autorotateToLandscapeRight = false;
            seen += " " + Screen.autorotateToPortrait;
            Screen.orientation = ScreenOrientation.LandscapeLeft;
            Screen.sleepTimeout = 30;
            seen += "|" + Screen.orientation + " " + Screen.sleepTimeout;
            return seen;
        }
    }
}
