/*
 * Makes dialogs as ordinary windows of one shared class and routes their messages to a procedure
 * looked up by window handle. CreateDialogParam copies a registered template, creates the window,
 * records its procedure and then sends WM_INITDIALOG. DialogWindowProcedure finds that record for
 * each message and drops it at WM_DESTROY. One mutex guards both maps and is released before a
 * window or dialog procedure is called.
 */
#include "External/Win32/Dialog.h"

#include <map>
#include <mutex>
#include <string>

namespace
{
const char kDialogClass[] = "#32770";

struct DialogTable
{
    std::mutex lock;
    std::map<std::string, DialogTemplate> templates;
    std::map<HWND, DLGPROC> procedures;
};

DialogTable& Dialogs()
{
    static DialogTable* table = new DialogTable; // never destroyed: dialogs may outlive statics
    return *table;
}

DLGPROC ProcedureOf(HWND dialog)
{
    DialogTable& table = Dialogs();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.procedures.find(dialog);
    return found != table.procedures.end() ? found->second : nullptr;
}

LRESULT DialogWindowProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    const DLGPROC procedure = ProcedureOf(dialog);
    // Runs unlocked, since the procedure may create or destroy dialogs itself and the mutex is not
    // recursive. A dialog not yet recorded gets 0, so its messages fall to the default.
    const INT_PTR answer = procedure != nullptr ? procedure(dialog, message, wParam, lParam) : 0;
    if (message == WM_DESTROY)
    {
        DialogTable& table = Dialogs();
        std::lock_guard<std::mutex> guard(table.lock);
        // Erased after the call above, so the procedure still receives WM_DESTROY itself.
        table.procedures.erase(dialog);
    }
    return answer != 0 ? answer : DefWindowProc(dialog, message, wParam, lParam);
}
} // namespace

bool RegisterDialogTemplate(const char* name, const DialogTemplate& dialogTemplate)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    DialogTable& table = Dialogs();
    std::lock_guard<std::mutex> guard(table.lock);
    table.templates[name] = dialogTemplate;
    return true;
}

HWND CreateDialogParam(const char* templateName, HWND parent, DLGPROC procedure, LPARAM initParam)
{
    if (templateName == nullptr || procedure == nullptr)
        return nullptr;
    // A copy, so the lock is gone before CreateWindowEx: messages sent during creation would enter
    // DialogWindowProcedure, which takes the same lock.
    DialogTemplate found;
    {
        DialogTable& table = Dialogs();
        std::lock_guard<std::mutex> guard(table.lock);
        auto entry = table.templates.find(templateName);
        if (entry == table.templates.end())
            return nullptr;
        found = entry->second;
    }
    WNDCLASS windowClass;
    windowClass.procedure = DialogWindowProcedure;
    windowClass.className = kDialogClass;
    RegisterClass(windowClass); // registered once; later calls fail harmlessly
    HWND dialog = CreateWindowEx(0, kDialogClass, "", found.style & ~WS_VISIBLE, 0, 0, found.width, found.height,
                                 parent, nullptr);
    if (dialog == nullptr)
        return nullptr;
    {
        DialogTable& table = Dialogs();
        std::lock_guard<std::mutex> guard(table.lock);
        // Must come before WM_INITDIALOG, or the procedure would miss it.
        table.procedures[dialog] = procedure;
    }
    SendMessage(dialog, WM_INITDIALOG, 0, initParam);
    return dialog;
}
