#pragma once
// The input manager (global game manager, class 13, manager-context slot 1): what scripts read
// of input. It keeps
// - three sets of key codes (KeyCodes.h): held now, went down and went up since the last end of
//   frame (a press and release between two frames reads held, down and up in the next one);
// - the named axes, stepped once per frame while the game plays (ProcessInput);
// - the mouse's position (viewport pixels, origin bottom left), its movement and wheel this
//   frame, the joysticks' axis values (row 0 the strongest of all joysticks, rows 1 to 11 one
//   each), the text typed this frame and the input method's state.
// The platform's input devices write it; the frame ends its input frame after rendering. Main
// thread only.
#include <array>
#include <bitset>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"

class InputManager : public GlobalGameManager
{
    REGISTER_CLASS(InputManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(InputManager)

public:
    enum
    {
        kJoystickRows = 12,
        kJoystickAxes = 20,
    };
    typedef std::bitset<kKeyCodeCount> KeySet;

    InputManager(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override { ResetInput(); }
    void Reset() override;

    // --- Queries (key codes; out-of-range codes read false) ---
    bool GetKey(int key) const
    {
        return InRange(key) && (m_CurrentKeyState[size_t(key)] || m_ThisFrameKeyDown[size_t(key)]);
    }
    bool GetKeyDown(int key) const { return InRange(key) && m_ThisFrameKeyDown[size_t(key)]; }
    bool GetKeyUp(int key) const { return InRange(key) && m_ThisFrameKeyUp[size_t(key)]; }
    bool GetAnyKey() const { return m_CurrentKeyState.any() || m_ThisFrameKeyDown.any(); }
    bool GetAnyKeyThisFrame() const { return m_ThisFrameKeyDown.any(); }
    // The strongest value over the axes of that name (the first wins ties); 0 when none.
    float GetAxis(const char* name) const;
    // As GetAxis over the raw values of key axes (mouse and joystick axes give their value).
    float GetAxisRaw(const char* name) const;
    // Any of the four keys of any axis of that name held or down this frame.
    bool GetButton(const char* name) const;
    // Key axes only: any of their keys went down (up) this frame.
    bool GetButtonDown(const char* name) const;
    bool GetButtonUp(const char* name) const;
    // Whether any axis has that name.
    bool HasAxis(const char* name) const;
    // The lowest code that went down this frame, skipping the any-joystick codes 330 to 349.
    bool FindKeyDownThisFrame(int& key) const;

    // --- Writers (the platform's input devices) ---
    // Records a transition: a repeated down counts once; an up without a down records nothing.
    void SetKeyState(int key, bool down);
    // Outside the 12 x 20 table the setter does nothing and the getter answers 0.
    void SetJoystickPosition(int row, int axis, float value);
    float GetJoystickPosition(int row, int axis) const;

    // --- Per frame ---
    // Row 0 of the joystick table from the others, then every axis's step (dt in seconds).
    void ProcessInput(float dt);
    // Clears the frame's downs and ups, movement, wheel and typed text.
    void InputEndFrame();
    // Every axis value, key state, joystick value, movement and wheel to 0.
    void ResetInput();

    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }
    // The default axes ("Horizontal", "Vertical", "Fire1" ... "Cancel", 18 in all).
    void MakeDefault();
    void AddSubmitAndCancelAxes();

    Vector2f GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(Vector2f delta) { m_MouseDelta = delta; }
    Vector2f GetMouseScrollDelta() const { return m_MouseScrollDelta; }
    void SetMouseScrollDelta(Vector2f delta) { m_MouseScrollDelta = delta; }
    Vector2f GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(Vector2f position) { m_MousePosition = position; }
    const KavriStr& GetInputString() const { return m_InputString; }
    void AppendInputString(const char* utf8) { m_InputString += utf8; }
    const KavriStr& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const char* utf8) { m_CompositionString = utf8; }
    Vector2f GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(Vector2f position) { m_CompositionCursorPos = position; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    bool GetEatKeyPressOnTextFieldFocus() const { return m_EatKeyPressOnTextFieldFocus; }
    void SetEatKeyPressOnTextFieldFocus(bool eat) { m_EatKeyPressOnTextFieldFocus = eat; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    bool GetIMEIsSelected() const { return m_IMEIsSelected; }
    void SetIMEIsSelected(bool selected) { m_IMEIsSelected = selected; }
    bool GetShouldQuit() const { return m_ShouldQuit; }
    void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }

private:
    static bool InRange(int key) { return key >= 0 && key < kKeyCodeCount; }
    template<class Read> float Strongest(const char* name, Read read) const;
    template<class Test> bool AnyKeyOf(const char* name, bool keyAxesOnly, Test test) const;

    std::vector<InputAxis> m_Axes;
    KeySet m_CurrentKeyState;
    KeySet m_ThisFrameKeyDown;
    KeySet m_ThisFrameKeyUp;
    Vector2f m_MouseDelta;       // this frame, y upward
    Vector2f m_MouseScrollDelta; // this frame: x horizontal wheel, y vertical wheel
    Vector2f m_MousePosition;    // viewport pixels, origin bottom left
    std::array<std::array<float, kJoystickAxes>, kJoystickRows> m_JoystickPositions;
    KavriStr m_InputString; // UTF-8, typed since the last end of frame
    KavriStr m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;
    bool m_EatKeyPressOnTextFieldFocus;
    int m_IMECompositionMode;
    bool m_IMEIsSelected;
    bool m_ShouldQuit;
    bool m_SimulateMouseWithTouches;
};

InputManager* GetInputManagerPtr();
InputManager& GetInputManager();

// Fills the class-table row of the input manager. Calling again is harmless.
void RegisterInputClasses();

// Discards what the platform's input devices have gathered and not yet applied (through the
// hook the devices install when they start; none before), then InputManager::ResetInput. Scene
// loads, focus loss and the return from a pause call it.
void ResetInputAxes();
typedef void (*InputDevicesDiscardFunction)();
void SetInputDevicesDiscardHook(InputDevicesDiscardFunction discard);
