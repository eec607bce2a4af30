// annotate: draws on a picture file the way the drawing page does, without a
// screen. The picture is opened in the viewer at the given viewer size and
// the commands are replayed as pointer drags over the viewer:
//
//   annotate PICTURE WIDTHxHEIGHT COMMAND...
//     pen COLOUR SHAPE SIZE X,Y...   a pen stroke (COLOUR 0xAARRGGBB, SHAPE 0-2, SIZE 0-3)
//     eraser SIZE X,Y...             an eraser stroke
//     text COLOUR X,Y WORDS...       a text box opened at X,Y holding the words
//     undo                           takes back the newest stroke
//     zoom on|off                    the 2x view
//     save                           saves the marked copy beside the file; prints
//                                    "saved PATH", "nothing to save" or "not saved: REASON"
//
// Points are viewer (window) pixels. Exit status 0, or 2 for a bad command
// line or a picture that cannot be shown.

#include <QApplication>
#include <QMouseEvent>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "drawing/DrawingMode.h"
#include "ui/InPlaceEidt.h"
#include "viewer/ImageWnd.h"

namespace {

int Usage(const char* why) {
    std::fprintf(stderr, "annotate: %s\n", why);
    std::fprintf(stderr,
                 "usage: annotate PICTURE WIDTHxHEIGHT [pen COLOUR SHAPE SIZE X,Y...] "
                 "[eraser SIZE X,Y...] [text COLOUR X,Y WORDS...] [undo] [zoom on|off] [save]\n");
    return 2;
}

bool IsCommand(const std::string& word) {
    return word == "pen" || word == "eraser" || word == "text" || word == "undo" ||
           word == "zoom" || word == "save";
}

std::optional<long> ParseNumber(const std::string& text, int base) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, base);
    return *end == '\0' ? std::optional<long>(value) : std::nullopt;
}

std::optional<QPoint> ParsePoint(const std::string& text, char separator) {
    const std::size_t at = text.find(separator);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const auto x = ParseNumber(text.substr(0, at), 10);
    const auto y = ParseNumber(text.substr(at + 1), 10);
    if (!x || !y) {
        return std::nullopt;
    }
    return QPoint(static_cast<int>(*x), static_cast<int>(*y));
}

class Replay {
  public:
    Replay(CImageWnd& viewer, CDrawingMode& drawing, std::vector<std::string> words)
        : viewer_(viewer), drawing_(drawing), words_(std::move(words)) {}

    // Runs every command; false (after a message) at the first bad one.
    bool Run() {
        while (next_ < words_.size()) {
            const std::string command = words_[next_++];
            if (!RunOne(command)) {
                return false;
            }
        }
        return true;
    }

  private:
    bool RunOne(const std::string& command) {
        if (command == "pen") {
            const auto colour = Number(16);
            const auto shape = Number(10);
            const auto size = Number(10);
            const std::vector<QPoint> points = Points();
            if (!colour || !shape || !size || points.empty()) {
                return Fail("pen needs COLOUR SHAPE SIZE and points");
            }
            drawing_.SetPenColour(static_cast<std::uint32_t>(*colour));
            drawing_.SetPenShape(static_cast<int>(*shape));
            drawing_.SetPenSize(static_cast<int>(*size));
            drawing_.SetTool(CDrawingMode::ToolPen);
            Drag(points);
        } else if (command == "eraser") {
            const auto size = Number(10);
            const std::vector<QPoint> points = Points();
            if (!size || points.empty()) {
                return Fail("eraser needs SIZE and points");
            }
            drawing_.SetEraserSize(static_cast<int>(*size));
            drawing_.SetTool(CDrawingMode::ToolEraser);
            Drag(points);
        } else if (command == "text") {
            const auto colour = Number(16);
            const std::vector<QPoint> at = Points();
            QString text;
            while (next_ < words_.size() && !IsCommand(words_[next_])) {
                text += (text.isEmpty() ? QString() : QStringLiteral(" ")) +
                        QString::fromStdString(words_[next_++]);
            }
            if (!colour || at.size() != 1) {
                return Fail("text needs COLOUR, one point and words");
            }
            drawing_.SetPenColour(static_cast<std::uint32_t>(*colour));
            drawing_.SetTool(CDrawingMode::ToolText);
            Send(QEvent::MouseButtonPress, at[0], Qt::LeftButton);
            Send(QEvent::MouseButtonRelease, at[0], Qt::NoButton);
            for (CInPlaceEidt* box : viewer_.findChildren<CInPlaceEidt*>()) {
                if (box->isVisibleTo(&viewer_)) {
                    box->insert(text);
                }
            }
            drawing_.EndTextBox();
        } else if (command == "undo") {
            drawing_.UndoStroke();
        } else if (command == "zoom") {
            const std::string state = next_ < words_.size() ? words_[next_++] : std::string();
            if (state != "on" && state != "off") {
                return Fail("zoom needs on or off");
            }
            drawing_.SetZoom(state == "on");
        } else if (command == "save") {
            std::string reason;
            switch (drawing_.SaveAnnotated(&reason)) {
                case CDrawingMode::SaveOutcome::Saved:
                    std::printf("saved %s\n", drawing_.MarkedCopy().c_str());
                    break;
                case CDrawingMode::SaveOutcome::Nothing:
                    std::printf("nothing to save\n");
                    break;
                case CDrawingMode::SaveOutcome::Failed:
                    std::printf("not saved: %s\n", reason.c_str());
                    break;
            }
            std::fflush(stdout);
        } else {
            return Fail(("unknown command " + command).c_str());
        }
        return true;
    }

    static bool Fail(const char* why) {
        Usage(why);
        return false;
    }

    std::optional<long> Number(int base) {
        return next_ < words_.size() ? ParseNumber(words_[next_++], base) : std::nullopt;
    }

    std::vector<QPoint> Points() {
        std::vector<QPoint> points;
        while (next_ < words_.size()) {
            const std::optional<QPoint> point = ParsePoint(words_[next_], ',');
            if (!point) {
                break;
            }
            points.push_back(*point);
            ++next_;
        }
        return points;
    }

    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&viewer_, &event);
    }

    // Press at the first point, moves with the button held, release at the last.
    void Drag(const std::vector<QPoint>& points) {
        Send(QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            Send(QEvent::MouseMove, points[i], Qt::LeftButton);
        }
        Send(QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
    }

    CImageWnd& viewer_;
    CDrawingMode& drawing_;
    std::vector<std::string> words_;
    std::size_t next_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // A host without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc < 3) {
        return Usage("a picture and a viewer size are needed");
    }
    const std::optional<QPoint> size = ParsePoint(argv[2], 'x');
    if (!size || size->x() <= 0 || size->y() <= 0) {
        return Usage("the viewer size is WIDTHxHEIGHT");
    }
    CImageWnd viewer;
    auto owned = std::make_unique<CDrawingMode>(viewer);
    CDrawingMode& drawing = *owned;
    viewer.SetDrawing(std::move(owned));
    viewer.resize(size->x(), size->y());
    viewer.SetViewMode(CImageWnd::ViewDrawing);
    if (viewer.OpenMediaFile(argv[1]) != 1 || drawing.PrepareAnnotation() != 1) {
        std::fprintf(stderr, "annotate: %s is not a picture that can be shown\n", argv[1]);
        return 2;
    }
    Replay replay(viewer, drawing, std::vector<std::string>(argv + 3, argv + argc));
    return replay.Run() ? 0 : 2;
}
