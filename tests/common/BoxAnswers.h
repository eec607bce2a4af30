#pragma once
// Widget tests: answers the modal message boxes a command brings up while it
// runs their event loop.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <vector>

// Answers the message boxes that come up next, one answer each, in order,
// and keeps their texts and default buttons.
class BoxAnswers {
  public:
    explicit BoxAnswers(std::vector<QMessageBox::StandardButton> answers)
        : answers_(std::move(answers)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start(10);
    }
    std::vector<QString> texts;
    std::vector<QMessageBox::StandardButton> defaults;

  private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || texts.size() >= answers_.size()) {
            return;
        }
        texts.push_back(box->text());
        defaults.push_back(box->standardButton(box->defaultButton()));
        box->button(answers_[texts.size() - 1])->click();
    }

    std::vector<QMessageBox::StandardButton> answers_;
    QTimer timer_;
};
