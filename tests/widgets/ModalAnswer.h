#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace orvexa::testing {

// Answers the next modal window that opens while this object lives: once
// exec() has started its event loop, `answer` gets the window and must close
// it. A window already open when this is made is not the next one.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget*)> answer)
      : alreadyOpen_(QApplication::activeModalWidget()), answer_(std::move(answer)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == alreadyOpen_) {
        return;
      }
      poll_.stop();
      answered_ = true;
      answer_(modal);
    });
    poll_.start(10);
  }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  bool Answered() const { return answered_; }

 private:
  QPointer<QWidget> alreadyOpen_;
  std::function<void(QWidget*)> answer_;
  QTimer poll_;
  bool answered_ = false;
};

}  // namespace orvexa::testing
