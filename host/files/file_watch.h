// SPDX-License-Identifier: MIT
// Tells of changes to one file named by its bytes. Qt's watcher takes a name through its text,
// which loses the bytes of a name that is not UTF-8 and so watches another file or none.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorvel {

class FileWatch {
 public:
  // changed runs, in the thread's event loop, after the watched file changed, was replaced
  // through a rename or went; the watch may be gone then, and Watch renews it.
  explicit FileWatch(std::function<void()> changed);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Watches path (a link's target) alone from now on; an empty path or one not there, nothing.
  void Watch(const QString& path);

 private:
  void Stop();
  void TakeEvents();

  std::function<void()> changed_;
  int inotify_ = -1;
  int watch_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quorvel
