/*
 * Runs engine jobs in order on a thread of its own, through events queued to an object living
 * there. The jobs share the referee and the failure flag by pointer, and a crashed engine is
 * replaced before the next job.
 */
#include "devserver/engine_worker.h"

#include "uci_referee.h"

#include <QThread>

namespace devserver {

EngineWorker::EngineWorker(QString program, int niceness)
    : program_(std::move(program)),
      niceness_(niceness),
      thread_(new QThread),
      inThread_(new QObject),
      referee_(std::make_shared<std::unique_ptr<testsupport::UciReferee>>()),
      failed_(std::make_shared<bool>(false)) {
    inThread_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, inThread_, &QObject::deleteLater);
    thread_->start();
}

EngineWorker::~EngineWorker() {
    auto referee = referee_;
    // Queued, not called here, so it cannot take the referee from under a running job.
    QMetaObject::invokeMethod(inThread_, [referee] { referee->reset(); }, Qt::QueuedConnection);
    thread_->quit();
    thread_->wait();
    delete thread_;
}

void EngineWorker::post(Job job) {
    auto referee = referee_;
    auto failed = failed_;
    QMetaObject::invokeMethod(
        inThread_,
        [referee, failed, program = program_, niceness = niceness_, job = std::move(job)] {
            // A failed first start is remembered, and later jobs get null without another try. A
            // failed restart after a crash does not set the flag, so the next job tries again.
            if (!*referee && !*failed) {
                auto started = std::make_unique<testsupport::UciReferee>(program);
                started->setNiceness(niceness);
                if (started->start()) *referee = std::move(started);
                else *failed = true;
            }
            // A crashed engine is started again for the next job.
            if (*referee && !(*referee)->isRunning()) {
                referee->reset();
                auto started = std::make_unique<testsupport::UciReferee>(program);
                started->setNiceness(niceness);
                if (started->start()) *referee = std::move(started);
            }
            job(referee->get());
        },
        Qt::QueuedConnection);
}

}  // namespace devserver
