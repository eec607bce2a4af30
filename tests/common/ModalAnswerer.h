#pragma once
// Answering the modal windows that code under test opens while the test waits
// inside it: every 10 ms the active modal window, if any, is handed to the
// test's answer, which closes it.

#include <QApplication>
#include <QTimer>
#include <functional>
#include <utility>

class ModalAnswerer {
  public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                answer_(modal);
            }
        });
        timer_.start(10);
    }

  private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
};
