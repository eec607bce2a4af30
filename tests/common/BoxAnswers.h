#pragma once
// Widget tests: answers the modal message boxes a command brings up while it
// runs their event loop.

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "tests/common/ModalAnswerer.h"

// Answers the message boxes that come up next, one answer each, in order,
// and keeps their texts and default buttons.
class BoxAnswers {
  public:
    explicit BoxAnswers(std::vector<QMessageBox::StandardButton> answers)
        : answers_(std::move(answers)) {}
    std::vector<QString> texts;
    std::vector<QMessageBox::StandardButton> defaults;

  private:
    void Answer(QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (!box || texts.size() >= answers_.size()) {
            return;
        }
        texts.push_back(box->text());
        defaults.push_back(box->standardButton(box->defaultButton()));
        box->button(answers_[texts.size() - 1])->click();
    }

    std::vector<QMessageBox::StandardButton> answers_;
    ModalAnswerer answerer_{[this](QWidget& modal) { Answer(modal); }};
};
