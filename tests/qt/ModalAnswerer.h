#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>

// Answers the modal dialogs a test expects, in order. Each answer gets the
// dialog as it appeared; an answer that never came, or a dialog that no
// answer expected, fails the test instead of hanging it. Keep it on the
// test's stack: it must not outlive the test whose dialogs it answers.
class TModalAnswerer {
 public:
  using TAnswer = std::function<void(QWidget* Dialog)>;

  TModalAnswerer() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start(10);
  }
  ~TModalAnswerer() {
    FTimer.stop();
    EXPECT_TRUE(FAnswers.empty()) << FAnswers.size() << " expected dialog(s) never came";
  }

  void Expect(TAnswer Answer) { FAnswers.push_back(std::move(Answer)); }
  int Answered() const { return FAnswered; }

 private:
  void Poll() {
    QWidget* Modal = QApplication::activeModalWidget();
    if (!Modal || Modal == FLast) return;
    FLast = Modal;
    if (FAnswers.empty()) {
      ADD_FAILURE() << "unexpected dialog: " << Modal->windowTitle().toStdString();
      QTimer::singleShot(0, Modal, [Modal] { Modal->close(); });
      return;
    }
    TAnswer Answer = std::move(FAnswers.front());
    FAnswers.pop_front();
    ++FAnswered;
    // Answered from a fresh event, never from inside this timer's slot.
    QTimer::singleShot(0, Modal, [Answer, Modal] { Answer(Modal); });
  }

  QTimer FTimer;
  std::deque<TAnswer> FAnswers;
  QPointer<QWidget> FLast;
  int FAnswered = 0;
};
