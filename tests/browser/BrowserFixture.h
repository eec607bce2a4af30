#pragma once
// The playback page without the main window: a host standing in for it (it
// records the pages asked for), the viewer at the left and the browser panel
// as a 240-pixel strip at the right, over a patient folder of real files.

#include <QWidget>
#include <memory>
#include <vector>

#include "browser/BmpFileWnd.h"
#include "browser/MnPlayDlg.h"
#include "tests/common/BoxAnswers.h"
#include "tests/common/MediaFolder.h"
#include "tests/common/RunUntil.h"
#include "ui/WindowMessage.h"
#include "viewer/ImageWnd.h"

class PageHost : public QWidget {
  public:
    std::vector<std::intptr_t> pages;  // WM_SHOW_PAGE requests, in order

  protected:
    void customEvent(QEvent* event) override {
        const WindowMessage* message = WindowMessage::Of(event);
        if (message != nullptr && message->message() == WM_SHOW_PAGE) {
            pages.push_back(message->lParam());
        }
    }
};

class BrowserFixture : public testing::Test {
  protected:
    explicit BrowserFixture(ThumbLoader::Maker maker = {}) {
        host_.resize(1920, 1080);
        viewer_ = new CImageWnd(&host_);
        viewer_->setGeometry(0, 0, 1680, 1080);
        viewer_->SetViewMode(CImageWnd::ViewReview);
        panel_ = new CMnPlayDlg(viewer_, &host_, std::move(maker));
        panel_->setGeometry(1680, 0, 240, 1080);
        host_.show();
    }

    CBmpFileWnd& Thumbs() const { return *panel_->ThumbWnd(); }
    const ThumbColumn& Column() const { return Thumbs().Column(); }
    std::string PathAt(int index) const { return Column().Item(index).path; }

    // Whether the list holds `count` items and every thumbnail it wants is made.
    bool Loaded(int count) const {
        if (Column().Count() != count || !panel_->Loader().Idle()) {
            return false;
        }
        for (const int i : Column().LoadOrder()) {
            if (!Thumbs().Cache().Contains(KeyOf(Column().Item(i)))) {
                return false;
            }
        }
        return true;
    }
    // Lists the default patient as entering the page does.
    bool EnterAndLoad(int count) {
        panel_->EnterPage("default");
        return RunUntil([&] { return Loaded(count); }, std::chrono::seconds(20));
    }
    // Clicks the item's thumbnail and waits for the viewer to open it.
    bool Choose(int index) {
        Thumbs().SelectItem(index);
        return RunUntil([&] { return viewer_->Path() == PathAt(index); });
    }

    MediaFolder media_;  // outlives the windows
    PageHost host_;
    CImageWnd* viewer_ = nullptr;
    CMnPlayDlg* panel_ = nullptr;
};
