// SPDX-License-Identifier: MIT
#include "host/files/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <utility>

#include "host/files/file_name.h"

namespace quorvel {
namespace {

// What Qt's own watcher listens for on a file.
constexpr uint32_t kChanges = IN_ATTRIB | IN_MODIFY | IN_MOVE | IN_MOVE_SELF | IN_DELETE_SELF;

}  // namespace

FileWatch::FileWatch(std::function<void()> changed)
    : changed_(std::move(changed)), inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (inotify_ < 0) return;  // out of instances: nothing is watched, as for a file not there
  notifier_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { TakeEvents(); });
}

FileWatch::~FileWatch() {
  notifier_.reset();
  if (inotify_ >= 0) ::close(inotify_);
}

void FileWatch::Watch(const QString& path) {
  Stop();
  if (inotify_ < 0 || path.isEmpty() || path.contains(QChar(0))) return;
  watch_ = ::inotify_add_watch(inotify_, FileNameBytes(path).constData(), kChanges);
}

void FileWatch::Stop() {
  if (watch_ >= 0) ::inotify_rm_watch(inotify_, watch_);
  watch_ = -1;
}

// Reads every queued event; those of a watch already given up (a file watched before) are
// dropped, so that changed runs once for what happened to the file watched now.
void FileWatch::TakeEvents() {
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  for (;;) {
    const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->wd == watch_ && (event->mask & IN_IGNORED) == 0) changed = true;
      // The kernel gives the watch up once the file goes; it must be asked for again.
      if (event->wd == watch_ && (event->mask & IN_IGNORED) != 0) watch_ = -1;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  if (changed && changed_) changed_();
}

}  // namespace quorvel
