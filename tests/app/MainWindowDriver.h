#pragma once
// Drives the main window in the app tests the way its tiles and panels do: by
// the posted page message, waiting until the window has followed.

#include "app/SorvendiDlg.h"
#include "tests/common/RunUntil.h"
#include "ui/Pages.h"
#include "ui/WindowMessage.h"

// Ends the splash at once; true when the home screen shows.
inline bool EndSplash(CSorvendiDlg& window) {
    PostWindowMessage(&window, WM_SHOW_PAGE, 1, 0);
    return RunUntil([&] { return window.HomeShown(); });
}

// Switches to `page`; true when it is the current page.
inline bool ShowPage(CSorvendiDlg& window, int page) {
    PostWindowMessage(&window, WM_SHOW_PAGE, 0, page);
    return RunUntil([&] { return window.CurrentPage() == page; });
}
