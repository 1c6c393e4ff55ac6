// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QThreadPool>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "host/recovery/recovery.h"
#include "host/recovery/recovery_log_p.h"
#include "host/recovery/recovery_session_p.h"

namespace quorvel {
namespace {

// A log grows to this much beyond twice its whole text before it is written anew as one text.
constexpr qint64 kCompactionSlack = qint64{1} << 20;
// Compact gives up on a log bigger than this, 512 MiB, so it never reads more than that into
// memory. Such a log is then only appended to.
constexpr qint64 kLargestRecoveryFile = qint64{512} << 20;

// Process-wide state of the one recovery session. ReportFailure is queued onto the program's
// thread to touch it, and the writer thread does not use it directly.
struct Session {
  bool started = false;
  // The process id and eight hex digits of randomness, as in "4242-0a1b2c3d". It prefixes every
  // file name of the session and names its lock file.
  QString id;
  QString folder;
  // Descriptor of this session's lock file, held with flock while the session is started, and -1
  // otherwise.
  int lock = -1;
  std::map<QString, int> taken_over;  // the locks of sessions that ended, held from now on
  // Counts the names handed out by NewRecoveryFile, so the first file is "<id>-1.recovery".
  int serial = 0;
  std::set<DocumentRecording*> recordings;
  // Set once the user has been warned. Failed clears it again for the first failure that follows a
  // success.
  bool failure_shown = false;
};

Session& TheSession() {
  static Session session;
  return session;
}

QThreadPool& Writer() {
  static QThreadPool pool;
  // A function-local static is initialised once even under concurrent calls, so the pool is
  // configured before any job reaches it.
  static const bool once = [] {
    pool.setMaxThreadCount(1);  // one writer: the writes of a file stay in order
    // A negative expiry keeps the pool's thread alive while idle instead of letting it exit.
    pool.setExpiryTimeout(-1);
    return true;
  }();
  (void)once;
  return pool;
}

QString SystemError(int code) {
  return QString::fromLocal8Bit(std::strerror(code));
}

// Touched by the writer thread only: each file's size when it was last written whole.
std::map<QString, qint64>& WholeSizes() {
  static std::map<QString, qint64> sizes;
  return sizes;
}

// Set by the writer thread when a write fails and cleared by the next success. Failed uses the
// change from false to true to re-arm the warning.
std::atomic<bool> failing{false};

// On the program's thread: the file's recording starts anew, and the user hears of it once.
void ReportFailure(const QString& file, const QString& message) {
  Session& session = TheSession();
  // Each recording of the failed file is asked to start anew, which the header says brings its
  // whole text back into the file.
  for (DocumentRecording* recording : session.recordings) {
    if (recording->File() == file) recording->StartAnew();
  }
  if (session.failure_shown) return;
  session.failure_shown = true;
  const QString text = QStringLiteral(
                           "Recovery files cannot be written in %1: %2. Unsaved edits are not kept "
                           "against a crash until this is solved; saving is not affected.")
                           .arg(QDir::toNativeSeparators(session.folder), message);
  std::fprintf(stderr, "quorvel-host: %s\n", text.toLocal8Bit().constData());
  // Without a widget application, such as a console run, the message goes to standard error only.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvel Host"), text,
                              QMessageBox::Ok);  // deletes itself on closing
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

// Runs on the writer thread. It reads errno's text there and queues the report onto the
// application's thread, where Session and the message box live. exchange returns the old flag, so
// first is true only for the first failure since a success.
void Failed(const QString& file, int code) {
  const QString message = SystemError(code);
  const bool first = !failing.exchange(true);
  QCoreApplication* application = QCoreApplication::instance();
  // With no application object there is nothing to queue on, so the report is dropped.
  if (application == nullptr) return;
  QMetaObject::invokeMethod(
      application,
      [file, message, first] {
        if (first) TheSession().failure_shown = false;
        ReportFailure(file, message);
      },
      Qt::QueuedConnection);
}

void Succeeded() {
  failing.store(false);
}

// Loops because write may take fewer bytes than asked. An interrupted call (EINTR) is retried, and
// any other error returns false with errno left for the caller.
bool WriteAll(int fd, QByteArrayView bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t count =
        ::write(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    done += count;
  }
  return true;
}

// Fsyncs the directory so that a rename in it lasts through a crash. An open failure is ignored,
// since the file's data is already synced.
void SyncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Beside the file, synced, then renamed over it: the file is always whole, old or new.
bool WriteWhole(const QString& file, QByteArrayView bytes) {
  const QByteArray path = QFile::encodeName(file);
  const QByteArray temporary = path + ".new";
  // O_TRUNC clears a ".new" file left by an earlier failed attempt. Mode 0600 limits the file to
  // its owner.
  const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    Failed(file, errno);
    return false;
  }
  if (!WriteAll(fd, bytes) || ::fdatasync(fd) != 0) {
    // errno is saved before close and unlink can overwrite it.
    const int code = errno;
    ::close(fd);
    ::unlink(temporary.constData());
    Failed(file, code);
    return false;
  }
  if (::close(fd) != 0 || ::rename(temporary.constData(), path.constData()) != 0) {
    const int code = errno;
    ::unlink(temporary.constData());
    Failed(file, code);
    return false;
  }
  SyncFolder(QFileInfo(file).path());
  // This size is the baseline that Append's compaction test compares the log against.
  WholeSizes()[file] = bytes.size();
  Succeeded();
  return true;
}

// The log replayed and written again as one text, once it has grown well past it.
void Compact(const QString& file) {
  QFile log(file);
  if (!log.open(QIODevice::ReadOnly) || log.size() > kLargestRecoveryFile) return;
  const QByteArray bytes = log.readAll();
  RecoveredDocument document;
  QString reason;
  // A log that does not replay is left as it is rather than replaced by a snapshot.
  if (!ReadRecoveryLog(bytes, document, reason)) return;
  // This runs on the single writer thread as well, so no append to the file can come between the
  // read and the rename.
  WriteWhole(file, SnapshotRecord(document));
}

void Append(const QString& file, QByteArrayView bytes) {
  const QByteArray path = QFile::encodeName(file);
  // Without O_CREAT the log must already exist. A missing file fails here and is reported like any
  // other error.
  const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    Failed(file, errno);
    return;
  }
  // The size before appending is what a failed write is cut back to, and it is the base of the new
  // size.
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    Failed(file, errno);
    ::close(fd);
    return;
  }
  if (!WriteAll(fd, bytes) || ::fdatasync(fd) != 0) {
    const int code = errno;
    // A record cut short by a full disk would end the log there: take it back whole.
    if (::ftruncate(fd, status.st_size) == 0) ::fdatasync(fd);
    ::close(fd);
    Failed(file, code);
    return;
  }
  ::close(fd);
  Succeeded();
  // Worked example: a log last written whole at 100,000 bytes is compacted once an append takes it
  // past 2 × 100,000 + 1,048,576 = 1,248,576 bytes. A file never written whole counts as 0, so it
  // is compacted once it passes 1 MiB.
  const qint64 size = status.st_size + bytes.size();
  const auto whole = WholeSizes().find(file);
  const qint64 whole_size = whole == WholeSizes().end() ? 0 : whole->second;
  if (size > 2 * whole_size + kCompactionSlack) Compact(file);
}

// Also removes the ".new" file a failed whole write may have left. unlink errors are ignored, so a
// missing file changes nothing.
void Remove(const QString& file) {
  const QByteArray path = QFile::encodeName(file);
  ::unlink(path.constData());
  ::unlink((path + ".new").constData());
  WholeSizes().erase(file);
}

// Matches "<session>-*.recovery" in the recovery folder, hidden files included.
bool HasFilesOf(const QString& session) {
  const QStringList files =
      QDir(TheSession().folder)
          .entryList({session + QLatin1Char('-') + QLatin1String("*") + kRecoverySuffix},
                     QDir::Files | QDir::Hidden);
  return !files.isEmpty();
}

// While the session still has files, its lock file stays. A later program's SessionLive can then
// take it over, and while that program holds it, others find it locked and count the session as
// live. Closing the descriptor releases this process's flock.
void LetGo(const QString& session, int fd) {
  if (!HasFilesOf(session)) {
    ::unlink(QFile::encodeName(TheSession().folder + QLatin1Char('/') + session + kLockSuffix)
                 .constData());
  }
  ::close(fd);
}

}  // namespace

// Returns true at once if already started. O_EXCL makes the lock file new, so a clash with an
// existing name fails instead of sharing that lock. The flock is held for the life of the session
// and is what SessionLive tests in other programs.
bool StartRecoverySession(QString& reason) {
  Session& session = TheSession();
  if (session.started) return true;
  if (!MakeRecoveryFolder(reason)) return false;
  session.folder = RecoveryFolder();
  session.id = QStringLiteral("%1-%2")
                   .arg(::getpid())
                   .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
  const QByteArray lock = QFile::encodeName(session.folder + QLatin1Char('/') + session.id +
                                            QLatin1String(kLockSuffix));
  const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    reason = QStringLiteral("cannot lock %1: %2").arg(QFile::decodeName(lock), SystemError(errno));
    if (fd >= 0) ::close(fd);
    return false;
  }
  session.lock = fd;
  session.started = true;
  return true;
}

bool RecoverySessionStarted() {
  return TheSession().started;
}

// Recordings are flushed first, so whatever they queue is included in the wait for the writer.
void FlushRecoveryFiles() {
  for (DocumentRecording* recording : TheSession().recordings) recording->Flush();
  Writer().waitForDone();
}

void EndRecoverySession() {
  Session& session = TheSession();
  if (!session.started) return;
  // Waiting first means no queued write runs after the locks are let go.
  Writer().waitForDone();
  // Each taken-over session's lock file is removed only if none of its recovery files remain.
  for (const auto& [id, fd] : session.taken_over) LetGo(id, fd);
  session.taken_over.clear();
  LetGo(session.id, session.lock);
  session.lock = -1;
  session.started = false;
}

// With serial at 2, this returns "<folder>/<id>-3.recovery".
QString NewRecoveryFile() {
  Session& session = TheSession();
  if (!session.started) return {};
  return QStringLiteral("%1/%2-%3%4")
      .arg(session.folder, session.id)
      .arg(++session.serial)
      .arg(QLatin1String(kRecoverySuffix));
}

// Takes everything before the last '-', so "4242-0a1b2c3d-3.recovery" gives "4242-0a1b2c3d" and
// the id's own '-' is kept. A name with no '-' comes back whole, as left(-1) does.
QString SessionOf(const QString& file_name) {
  return file_name.left(file_name.lastIndexOf(QLatin1Char('-')));
}

// A session already taken over counts as ended without a second lock attempt. Otherwise a lock
// held elsewhere means its program still runs. A lock that can be taken stays in taken_over until
// EndRecoverySession, so other programs find it held meanwhile.
bool SessionLive(const QString& session_id) {
  Session& session = TheSession();
  if (session_id == session.id) return true;
  if (session.taken_over.count(session_id) != 0) return false;
  const QByteArray lock =
      QFile::encodeName(session.folder + QLatin1Char('/') + session_id + kLockSuffix);
  const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;  // a file without its lock has no program behind it
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return true;
  }
  session.taken_over[session_id] = fd;
  return false;
}

void Register(DocumentRecording* recording) {
  TheSession().recordings.insert(recording);
}

void Unregister(DocumentRecording* recording) {
  TheSession().recordings.erase(recording);
}

// The raw text becomes the document's text on the writer thread, not the caller's. mutable lets
// the job move raw on into reader.
void PostWholeFile(const QString& file, RecoveredDocument document, QString raw,
                   DocumentRecording::TextReader reader) {
  Writer().start([file, document = std::move(document), raw = std::move(raw),
                  reader = std::move(reader)]() mutable {
    document.text = reader(std::move(raw));
    WriteWhole(file, SnapshotRecord(document));
  });
}

// Every job goes through the one-thread pool, so the appends, whole writes and removals of a file
// run in the order they were posted.
void PostAppend(const QString& file, QByteArray bytes) {
  Writer().start([file, bytes = std::move(bytes)] { Append(file, bytes); });
}

void PostRemove(const QString& file) {
  Writer().start([file] { Remove(file); });
}

}  // namespace quorvel
