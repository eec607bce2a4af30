#pragma once
// Answering the modal dialogs a widget test opens: while the answerer lives, a
// timer looks at the active modal widget (from inside the dialog's own event
// loop too) and hands each new one, once, to the test's answer.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

class ModalAnswerer {
  public:
    explicit ModalAnswerer(std::function<void(QWidget&)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }

    // How many modal dialogs were handed to the answer.
    int Count() const { return count_; }

  private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->property("orvexAnswered").toBool()) {
            return;
        }
        modal->setProperty("orvexAnswered", true);
        ++count_;
        answer_(*modal);
    }

    std::function<void(QWidget&)> answer_;
    QTimer timer_;
    int count_ = 0;
};
