// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "host/recovery/recovery.h"

namespace quorvel {
namespace {

// The signal handler only writes the signal's number here; the event loop does the rest.
int signal_pipe[2] = {-1, -1};

void OnSignal(int number) {
  const int saved = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
  errno = saved;
}

void SignalArrived() {
  char byte = 0;
  if (::read(signal_pipe[0], &byte, 1) != 1) return;
  FlushRecoveryFiles();
  QCoreApplication::exit(128 + byte);
}

}  // namespace

void KeepRecoveryAtSessionEnd() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr || signal_pipe[0] >= 0) return;
  if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // Owned by the application; it lives as long as the event loop does.
  auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, application);
  QObject::connect(notifier, &QSocketNotifier::activated, application, &SignalArrived);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  if (auto* gui = qobject_cast<QGuiApplication*>(application)) {
    QObject::connect(gui, &QGuiApplication::commitDataRequest, gui,
                     [](QSessionManager&) { FlushRecoveryFiles(); });
    QObject::connect(gui, &QGuiApplication::saveStateRequest, gui,
                     [](QSessionManager&) { FlushRecoveryFiles(); });
  }
}

}  // namespace quorvel
