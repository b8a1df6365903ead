/*
 * Turns input method messages and single UTF-16 units into UTF-8 text in the installed
 * ImeInputState. Text still being composed replaces the composition string, while committed text
 * goes unit by unit through AppendUtf16CharToInput, which joins surrogate pairs. The state is
 * borrowed through a global pointer, so it must outlive its installation; while it is null,
 * messages and characters are ignored.
 */
#include "Platform/Windows/Screen/TextInput.h"
#include "External/Win32/Imm.h"
#include "External/Win32/Window.h"
#include "Runtime/Player/ScreenManager.h"
#include "Platform/Windows/Services/TextConversion.h"

namespace
{
ImeInputState* g_Input = nullptr;
char16_t g_PendingHighSurrogate = 0; // the first half of a pair arriving unit by unit

KavriStr Utf16ToUtf8(const std::u16string& text)
{
    KavriStr utf8;
    ConvertWideToNarrow(text.data(), text.size(), utf8, kCodePageUTF8);
    return utf8;
}

// Sends the unfinished composition through the same path as typed characters, so surrogate pairs
// in it are joined as well.
void CommitComposition(HIMC context)
{
    std::u16string composition;
    if (ImmGetCompositionString(context, GCS_COMPSTR, composition))
    {
        for (char16_t unit : composition)
            AppendUtf16CharToInput(unit);
    }
}
}

void SetImeInputState(ImeInputState* state)
{
    g_Input = state;
    // A half left over from the previous state must not join with the first unit sent to the new
    // one.
    g_PendingHighSurrogate = 0;
}

ImeInputState* GetImeInputState() { return g_Input; }

// U+1F600 arrives as D83D, which is only stored, then DE00, which completes the pair and appends
// the four bytes F0 9F 98 80. A low half with nothing stored is dropped.
void AppendUtf16CharToInput(char16_t unit)
{
    if (g_Input == nullptr)
        return;
    std::u16string text;
    if (unit >= 0xD800 && unit <= 0xDBFF)
    {
        g_PendingHighSurrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF)
    {
        if (g_PendingHighSurrogate == 0)
            return;
        text.push_back(g_PendingHighSurrogate);
    }
    // Also runs for ordinary units, so a high half followed by a letter is forgotten and the
    // letter is appended alone.
    g_PendingHighSurrogate = 0;
    text.push_back(unit);
    g_Input->inputString += Utf16ToUtf8(text);
}

// Sets result only for messages it answers as handled. Others return false even when the state was
// updated, so the caller's default handling still runs.
bool HandleImeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (g_Input == nullptr)
        return false;
    HIMC context = ImmGetContext(window);
    if (context == nullptr)
    {
        // A window without an input context gets the default one back and is asked again. The
        // second try may fail too, hence the null check before the release.
        ImmAssociateContextEx(window, nullptr, IACE_DEFAULT);
        context = ImmGetContext(window);
    }
    bool handled = false;
    switch (message)
    {
        case WM_IME_STARTCOMPOSITION:
            result = 0;
            handled = true;
            break;
        case WM_IME_ENDCOMPOSITION: g_Input->compositionString.clear(); break;
        case WM_IME_COMPOSITION:
        {
            std::u16string text;
            ImmGetCompositionString(context, GCS_COMPSTR, text);
            g_Input->compositionString = Utf16ToUtf8(text);
            // One message can carry both the new composition and a committed result, so the result
            // is checked separately after the composition string is updated.
            if ((static_cast<uint32_t>(lParam) & GCS_RESULTSTR) != 0 &&
                ImmGetCompositionString(context, GCS_RESULTSTR, text))
            {
                for (char16_t unit : text)
                    AppendUtf16CharToInput(unit);
            }
            result = 0;
            handled = true;
            break;
        }
        // A click ends the composition by keeping its text as typed. The text has to be committed
        // before the input method's string is emptied, or it would be lost. The message stays
        // unhandled, so the click still has its normal effect.
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        {
            std::u16string composition;
            if (ImmGetCompositionString(context, GCS_COMPSTR, composition) && !composition.empty())
            {
                CommitComposition(context);
                ImmSetOpenStatus(context, false);
                ImmSetCompositionString(context, SCS_SETSTR, u"");
                g_Input->compositionString.clear();
            }
            break;
        }
        case WM_IME_NOTIFY:
            // The notification does not carry the new mode, so it is read back from the context.
            if (wParam == IMN_SETCONVERSIONMODE)
            {
                uint32_t conversion = 0, sentence = 0;
                if (ImmGetConversionStatus(context, conversion, sentence))
                    g_Input->imeNativeMode = (conversion & IME_CMODE_NATIVE) != 0;
            }
            else if ((wParam == IMN_CHANGECANDIDATE || wParam == IMN_CLOSECANDIDATE || wParam == IMN_OPENCANDIDATE) &&
                     GetScreenManager().IsFullscreen())
            {
                // In full screen, candidate list notifications stop here and do not reach the
                // default handling.
                result = 0;
                handled = true;
            }
            break;
        case WM_IME_REQUEST:
            if (wParam == IMR_QUERYCHARPOSITION && lParam != 0)
            {
                auto* position = reinterpret_cast<IMECHARPOSITION*>(lParam);
                RECT rect{};
                GetWindowRect(window, rect);
                position->ptX = g_Input->compositionCursorX + rect.left;
                position->ptY = g_Input->compositionCursorY + rect.top + 30;
                // A non-zero answer tells the input method that the position was filled in.
                result = 1;
                handled = true;
            }
            break;
        default: break;
    }
    if (context != nullptr)
        ImmReleaseContext(window, context);
    return handled;
}
