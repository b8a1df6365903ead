#pragma once
// The audio module's interface: how the player's frame and pause reach audio without depending
// on the module's insides. GetIAudio (Runtime/Foundation/Modules/ModuleInterface.h) gives it
// between the module's setup and clean-up, else null; callers skip audio when it is null.
class AudioClip;
class MovieTexture;
class WWW;

class IAudio
{
public:
    virtual ~IAudio() = default;
    // The listener pause.
    virtual void SetPause(bool paused) = 0;
    // The pause the player imposes while it is paused.
    virtual void SetApplicationPause(bool paused) = 0;
    // In each fixed step.
    virtual void FixedUpdate() = 0;
    // After "LateUpdate": the audio manager's update, then the sound manager's.
    virtual void Update() = 0;
    // The audio manager's AwakeFromLoad again: restart when the settings changed, volume and 3D
    // settings.
    virtual void ReapplySettings() = 0;
    // Video textures (movies, web cameras): each frame, playing ones take their next picture;
    // a scene load pauses them all; the quit path stops them all.
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual void StopVideoTextures() = 0;
    // A new movie texture that plays the download while its bytes arrive (it keeps one
    // reference to the download and makes the clip of the movie's sound).
    virtual MovieTexture* CreateMovieTextureFromWWW(WWW& download) = 0;
    // A new clip that plays the download's encoded file (AudioClip::InitStream: `soundType` a kit
    // sound type, 0 for the URL's extension; `threeD` its legacy 3D flag); null, with the error
    // logged, when the type is refused.
    virtual AudioClip* CreateAudioClipFromWWW(WWW& download, bool threeD, bool stream, bool compressed,
                                              int soundType) = 0;
};
