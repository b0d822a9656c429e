/*
 * Polls every 10 ms for an active modal widget. The timer stops and deletes itself on the first
 * modal it finds or after 5 s, and only a found modal gets the answer.
 */
#include "support/modal_answer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace testing_support {

void AnswerNextModal(std::function<void(QWidget*)> answer) {
  auto* poll = new QTimer;
  auto deadline = std::make_shared<QDeadlineTimer>(5000);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, answer = std::move(answer)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr && !deadline->hasExpired()) return;
    poll->stop();
    poll->deleteLater();
    if (modal != nullptr) answer(modal);
  });
  poll->start(10);
}

bool WaitUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

} // namespace testing_support
