#pragma once
// Page numbers of the main window, used by every panel that asks for a page
// with WM_SHOW_PAGE.

enum Page : int {
    PageNone = -1,  // before initialisation and while closing
    PageHome = 0,
    PagePatients = 1,
    PagePreview = 2,
    PagePlayback = 3,
    PageSettings = 4,
    PageDrawing = 5,
};
