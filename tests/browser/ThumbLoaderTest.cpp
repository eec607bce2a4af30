// The browser's worker on real files, with gates instead of sleeps: the
// first screen comes before the rest, a second listing drops the first,
// destroying the panel while it works, the bounded cache over 600 pictures,
// and playback pictures handed to the viewer while it paints. Also run under
// ThreadSanitizer.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "browser/ThumbMaker.h"
#include "tests/browser/BrowserFixture.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// Lets `free` thumbnails through, then holds each further one until opened.
// A held one gives up when interrupted, unless told to ignore that.
class Gate {
  public:
    Gate(int free, bool heedInterrupt) : free_(free), heedInterrupt_(heedInterrupt) {}

    static ThumbLoader::Maker MakerOf(const std::shared_ptr<Gate>& gate) {
        return [gate](const ThumbJob& job, const std::atomic<bool>& interrupt) {
            return gate->Make(job, interrupt);
        };
    }
    void Open() {
        std::lock_guard guard(lock_);
        open_ = true;
    }
    void LetThrough(int free) {
        std::lock_guard guard(lock_);
        free_ = free;
    }
    int Started() const {
        std::lock_guard guard(lock_);
        return started_;
    }
    int Made() const {
        std::lock_guard guard(lock_);
        return made_;
    }
    int Interrupted() const {
        std::lock_guard guard(lock_);
        return interrupted_;
    }
    int Returned() const {
        std::lock_guard guard(lock_);
        return returned_;
    }

  private:
    QImage Make(const ThumbJob& job, const std::atomic<bool>& interrupt) {
        std::unique_lock guard(lock_);
        const bool held = ++started_ > free_;
        while (held && !open_ && !(heedInterrupt_ && interrupt)) {
            guard.unlock();
            std::this_thread::sleep_for(2ms);
            guard.lock();
        }
        if (interrupt) {
            ++interrupted_;
            ++returned_;
            return {};
        }
        guard.unlock();
        QImage thumb = MakeThumb(job.key.path, job.kind, interrupt);
        guard.lock();
        ++made_;
        ++returned_;
        return thumb;
    }

    mutable std::mutex lock_;  // guards everything below
    int free_;
    const bool heedInterrupt_;
    bool open_ = false;
    int started_ = 0;
    int made_ = 0;
    int interrupted_ = 0;
    int returned_ = 0;
};

class GatedBrowser : public BrowserFixture {
  protected:
    explicit GatedBrowser(std::shared_ptr<Gate> gate)
        : BrowserFixture(Gate::MakerOf(gate)), gate_(std::move(gate)) {}

    std::string Picture(const std::string& name, std::time_t written) const {
        return media_.Picture(name, {320, 240}, Qt::gray, written);
    }

    std::shared_ptr<Gate> gate_;
};

// The rows the column shows are let through; the next thumbnail is held.
class FirstScreen : public GatedBrowser {
  protected:
    FirstScreen() : GatedBrowser(std::make_shared<Gate>(0, true)) {}
};

TEST_F(FirstScreen, ComesBeforeTheRest) {
    for (int i = 0; i < 50; ++i) {
        Picture("p" + std::to_string(100 + i) + ".jpg", 1700000000 - i);
    }
    // 6 rows with the interface pictures, 7 without them (the ThreadSanitizer tree).
    const int rows = Column().VisibleRows();
    ASSERT_GE(rows, 6);
    gate_->LetThrough(rows);
    panel_->EnterPage("default");
    ASSERT_TRUE(RunUntil(
        [&] {
            return gate_->Started() == rows + 1 &&
                   Thumbs().Cache().Size() == static_cast<std::size_t>(rows);
        },
        20s));
    for (int i = 0; i < rows; ++i) {
        const QImage* thumb = Thumbs().Cache().Find(KeyOf(Column().Item(i)));
        ASSERT_NE(thumb, nullptr) << "row " << i;
        EXPECT_FALSE(thumb->isNull());
    }
    gate_->Open();
    EXPECT_TRUE(RunUntil([&] { return Loaded(50); }, 20s));
    EXPECT_EQ(Thumbs().Cache().Size(), 50u);
}

class TwoListings : public GatedBrowser {
  protected:
    TwoListings() : GatedBrowser(std::make_shared<Gate>(0, true)) {}
};

// Patient A is listed and its first thumbnail is being made when B is asked
// for: the column ends with exactly B's files and nothing of A is kept.
TEST_F(TwoListings, TheSecondListingDropsTheFirst) {
    const fs::path root = media_.Folder().parent_path();
    for (const char* patient : {"A", "B"}) {
        fs::create_directory(root / patient);
    }
    std::vector<std::string> b;
    for (int i = 0; i < 5; ++i) {
        QImage(320, 240, QImage::Format_RGB32)
            .save(
                QString::fromStdString((root / "A" / ("a" + std::to_string(i) + ".jpg")).string()));
    }
    for (int i = 0; i < 3; ++i) {
        b.push_back((root / "B" / ("b" + std::to_string(i) + ".jpg")).string());
        QImage(320, 240, QImage::Format_RGB32).save(QString::fromStdString(b.back()));
    }
    panel_->LoadPatient("A");
    ASSERT_TRUE(RunUntil([&] { return gate_->Started() == 1; }, 20s));
    panel_->LoadPatient("B");
    gate_->Open();
    ASSERT_TRUE(RunUntil([&] { return Loaded(3); }, 20s));
    std::vector<std::string> listed;
    for (int i = 0; i < Column().Count(); ++i) {
        listed.push_back(PathAt(i));
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, b);
    EXPECT_EQ(Thumbs().Cache().Size(), 3u) << "no thumbnail of A was taken";
    EXPECT_EQ(gate_->Interrupted(), 1);

    // Listing A and B at once never shows A either.
    panel_->LoadPatient("A");
    panel_->LoadPatient("B");
    ASSERT_TRUE(RunUntil([&] { return Loaded(3); }, 20s));
    RunFor(50ms);
    EXPECT_EQ(Column().Count(), 3);
    EXPECT_EQ(PathAt(0).find("/A/"), std::string::npos);
}

class HeldWorker : public GatedBrowser {
  protected:
    HeldWorker() : GatedBrowser(std::make_shared<Gate>(0, true)) {}
};

// Destroying the panel while a thumbnail is being made interrupts it; the
// panel goes, and nothing reaches it afterwards.
TEST_F(HeldWorker, DestroyingThePanelInterruptsTheWorker) {
    Picture("a.jpg", 1700000000);
    panel_->EnterPage("default");
    ASSERT_TRUE(RunUntil([&] { return gate_->Started() == 1; }, 20s));
    delete panel_;
    panel_ = nullptr;
    EXPECT_EQ(gate_->Interrupted(), 1);
    EXPECT_EQ(gate_->Returned(), 1);
    RunFor(50ms);
}

class StuckWorker : public GatedBrowser {
  protected:
    StuckWorker() : GatedBrowser(std::make_shared<Gate>(0, false)) {}
};

// A thumbnail that does not stop when asked (a file system that hangs) holds
// the panel's end only for the bounded wait; the worker ends on its own later
// and hands nothing to the panel that is gone.
TEST_F(StuckWorker, DestroyingThePanelWaitsOnlySoLong) {
    Picture("a.jpg", 1700000000);
    panel_->EnterPage("default");
    ASSERT_TRUE(RunUntil([&] { return gate_->Started() == 1; }, 20s));
    delete panel_;
    panel_ = nullptr;
    EXPECT_EQ(gate_->Returned(), 0) << "still making its thumbnail";
    gate_->Open();
    EXPECT_TRUE(RunUntil([&] { return gate_->Returned() == 1; }, 20s));
    RunFor(50ms);
}

class ManyPictures : public GatedBrowser {
  protected:
    ManyPictures() : GatedBrowser(std::make_shared<Gate>(1 << 30, true)) {}
};

// Scrolling through 600 pictures makes every thumbnail once, holds no more
// than the cache's 512, and keeps the shown rows.
TEST_F(ManyPictures, HoldAtMost512Thumbnails) {
    const std::string first = Picture("p1000.jpg", 1700000000);
    for (int i = 1; i < 600; ++i) {
        const fs::path copy = media_.Folder() / ("p" + std::to_string(1000 + i) + ".jpg");
        fs::copy_file(first, copy);
        const timespec times[2] = {{1700000000 - i, 0}, {1700000000 - i, 0}};
        utimensat(AT_FDCWD, copy.c_str(), times, 0);
    }
    ASSERT_TRUE(EnterAndLoad(600));
    for (int step = 0; step < 6; ++step) {
        for (int i = 0; i < 100; ++i) {
            Thumbs().ScrollDown();
        }
        ASSERT_TRUE(RunUntil([&] { return Loaded(600); }, 20s)) << "step " << step;
        EXPECT_LE(Thumbs().Cache().Size(), ThumbCache::kDefaultCapacity);
    }
    EXPECT_EQ(Column().TopIndex(), 600 - Column().WholeRows());
    EXPECT_EQ(gate_->Made(), 600);
    EXPECT_EQ(Thumbs().Cache().Size(), ThumbCache::kDefaultCapacity);
    for (int row = 0; row < Column().VisibleRows() && Column().TopIndex() + row < 600; ++row) {
        const QImage* thumb =
            Thumbs().Cache().Find(KeyOf(Column().Item(Column().TopIndex() + row)));
        ASSERT_NE(thumb, nullptr);
        EXPECT_FALSE(thumb->isNull());
    }
}

// Pictures of two sizes handed over from another thread while the viewer
// paints: each paint sees a whole picture under the viewer's lock.
TEST(ViewerFrames, HandedOverWhileItPaints) {
    CImageWnd viewer;
    viewer.resize(320, 240);
    viewer.SetViewMode(CImageWnd::ViewReview);
    viewer.show();
    std::vector<std::uint8_t> small(320 * 240 * 4, 0x40);
    std::vector<std::uint8_t> large(640 * 480 * 4, 0xC0);
    std::atomic<bool> done{false};
    std::thread decoder([&] {
        for (int i = 0; i < 200; ++i) {
            const bool big = (i / 10) % 2 == 1;
            viewer.SetFrame(big ? large.data() : small.data(), big ? 640 : 320, big ? 480 : 240,
                            true);
        }
        done = true;
    });
    while (!done) {
        viewer.grab();
        QCoreApplication::processEvents();
    }
    decoder.join();
    EXPECT_EQ(viewer.CopyPicture().size(), QSize(640, 480));
    EXPECT_EQ(qRed(viewer.grab().toImage().pixel(160, 120)), 0xC0);
}

}  // namespace
