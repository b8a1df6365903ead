#pragma once
// Dialog pages in a tab control: one page (a modeless child dialog made from a template) per tab
// item, the selected item's page shown and the others hidden. The service keeps the most
// recently initialised or notified TabPages as the current one, and every page's messages but
// WM_INITDIALOG go through one routing procedure to the page procedure with it; one tabbed dialog
// is active at a time.
//
// A page lies in the tab control's display area, which depends on where the items are (the first
// item's rectangle): below them (tabs on top), above them (TCS_BOTTOM), right of them
// (TCS_VERTICAL) or left of them (TCS_VERTICAL | TCS_BOTTOM). A page keeps its own size; a
// smaller one is centred in the area, a larger one sits at the area's top-left corner.
#include <vector>
#include "External/Win32/Dialog.h"
#include "External/Win32/TabControl.h"

struct TabPages;
typedef INT_PTR (*TabPageProcedure)(TabPages* pages, HWND page, UINT message, WPARAM wParam, LPARAM lParam);

struct TabPages
{
    HWND tabControl = nullptr;
    std::vector<HWND> pages;                // null where a page's template could not be made
    int pageCount = 0;                      // the templates up to the null entry
    const char* const* titles = nullptr;    // ended by a null entry; borrowed
    const char* const* templates = nullptr; // ended by a null entry; borrowed
    TabPageProcedure procedure = nullptr;
    int currentIndex = -1;
    HWND currentPage = nullptr;
};

// Keeps `pages` in the tab control's user data and makes it current, adds one item per
// template (titled from `titles`, which must have as many entries), makes each page owned by the
// tab control's parent, places it, and selects and shows page `initialIndex` (the first page
// when that index is out of range).
void TabPagesInit(TabPages& pages, HWND tabControl, const char* const* titles, const char* const* templates,
                  int initialIndex, TabPageProcedure procedure);
// A WM_NOTIFY from a tab control with pages: a selection change (TCN_SELCHANGE) hides the shown
// page, shows the selected one and answers 1; anything else answers 0.
int TabPagesOnNotify(const NMHDR* notification);
// The control of page `index` with that id; null when there is none.
HWND TabPagesGetItem(const TabPages& pages, int index, int controlId);
// Page `index`'s window; null out of range.
HWND TabPagesGetPage(const TabPages& pages, int index);
// Destroys every page window and empties the page array; the current TabPages is forgotten
// when it is this one.
void TabPagesDestroy(TabPages& pages);
TabPages* GetCurrentTabPages();

// Where a page of that client size goes in the tab control's parent (client coordinates).
POINT PlaceTabPage(HWND tabControl, int pageWidth, int pageHeight);
