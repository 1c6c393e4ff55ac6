// SPDX-License-Identifier: MIT
// The editor's top-level window: one unit, its menus, and the add-in's menu.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "host/addin/addin_module.h"
#include "host/editor/edit_control.h"
#include "host/editor/find_bar.h"
#include "host/files/disk_file.h"
#include "host/files/file_watch.h"
#include "host/files/source_file.h"
#include "host/recovery/recovery.h"

class QDropEvent;

namespace quorvel {
class CaretPositionLabel;

// What came of an add-in verb.
struct VerbOutcome {
  QString failure;             // the add-in has no such verb, or its text did not land; or empty
  bool said_by_addin = false;  // the add-in has put the failure on standard error itself
};
}  // namespace quorvel

class QLabel;
class QMenu;
class QToolBar;

// The top-level editor window; its direct child TEditControl receives the add-in's pastes.
// Declared outside any namespace: its window class, the contract's kEditWindowClass, is its name.
class TEditWindow final : public QMainWindow {
  Q_OBJECT

 public:
  explicit TEditWindow(quorvel::AddinModule* addin = nullptr, QWidget* parent = nullptr);

  TEditControl* Editor() const { return editor_; }
  // The add-in's menu, built from its client; null without an add-in.
  QMenu* AddinMenu() const { return addin_menu_; }

  // Picks the add-in's verb as its menu item does; does nothing without an add-in. The verb
  // itself says nothing back, so the outcome is read from the clipboard and the document: text
  // offered on the clipboard that did not change the document is a failure.
  quorvel::VerbOutcome RunVerb(std::int16_t index);

  // Replaces the document with the file's text; on failure the document stays as it was. A file
  // holding NUL bytes, like a binary file, opens read-only, with a notice that says so.
  bool OpenFile(const QString& path, QString& error);
  // OpenFile for a file the user picked (Open, a drop, the recent files, the command line):
  // on success it goes to the top of the recent files.
  bool OpenChosenFile(const QString& path, QString& error);
  // A new, empty document that is saved at path, a file that does not exist yet.
  void StartFileAt(const QString& path);
  // Puts the caret at the start of line (from 1; bounded to the document's lines) and shows it.
  void GoToLine(int line);
  // True when the file may not be written (no write permission, or none for anyone, as root too):
  // the title and the status bar say so, and saving asks for another name.
  bool FileReadOnly() const { return file_read_only_; }
  quorvel::FindBar* Finder() const { return find_bar_; }
  // Saves with each line's end, the encoding and the BOM the document has; the window then shows
  // that file. Onto the file the document came from, after another program changed it, it saves
  // only when told to overwrite that change.
  bool SaveFile(const QString& path, QString& error, bool overwrite_changed = false);
  // The document's bytes as SaveFile writes them.
  QByteArray FileBytes() const;
  // The document as it would be saved, with its line ends, in UTF-8 without a BOM.
  QByteArray PrintedText() const;
  const QString& FilePath() const { return file_path_; }
  quorvel::LineEnd LineEndStyle() const { return line_end_; }
  // Why the document is read-only, or the change on disk it warns of; empty when all is well.
  QString Notice() const;
  // Shows a recovered document as modified and unsaved: the file it names is read for its
  // encoding and left as it is.
  void RestoreRecovered(const quorvel::RecoveredDocument& recovered);
  // True for a new window's empty, untitled, unmodified document.
  bool Untouched() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Files dropped on the text open; text dropped there is the editor's.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildFileMenu();
  void BuildEditMenu();
  void BuildAddinMenu(TIVCSClient& client);
  // Runs the verb for its menu item: a failure goes to the status bar, and to standard error
  // unless the add-in said it there.
  void ReportVerb(std::int16_t index);
  void BuildHelpMenu();
  void BuildStatusBar();
  void BuildFindBar();
  void FillRecentMenu();

  void NewDocument();
  void OpenDocument();
  void OpenRecent(const QString& path);
  // Opens files as Open does: the first here when this window holds an untouched new document,
  // the others (or all) in new windows.
  void OpenDropped(const QStringList& paths);
  bool AcceptsDrop(QDropEvent* event) const;
  void AskGoToLine();
  bool Save();
  // why, when given, says in the dialog's title why it came (Save on a read-only file).
  bool SaveAs(const QString& why = QString());
  // Saves to path from the menu: asks first before saving over a change made on disk.
  bool SaveTo(const QString& path);
  void OpenNewWindow();
  void ShowAbout();
  // Asks what to do with unsaved changes; false when the user keeps the document.
  bool ChangesMayGo();
  void ShowError(const QString& message);

  // The file's name; for a new document "Untitled", or "Untitled 2" and on while others are.
  QString DocumentName() const;
  // Gives this new document the lowest number no other window's new document has.
  void TakeUntitledNumber();
  // The editor window that holds the file path names, by whichever name; null when none does.
  static TEditWindow* WindowHolding(const QString& path);
  // Brings forward the window that holds the file, with a word; false when none does.
  static bool ShowIfOpen(const QString& path);
  void ShowFileName();
  void ShowCaretPosition();
  void ShowFormat();

  void BuildNoticeBar();
  // A bar above the text; with a reload button when reload is true.
  void ShowNotice(const QString& text, bool reload);
  void HideNotice();
  // Offers the recovery files kept for the file just opened; true when one was restored.
  bool OfferRecoveryOf(const QString& path);
  void WatchFile();
  void FileChangedOnDisk();
  // The changed-on-disk notice, worded for whether the document has unsaved changes.
  void ShowChangedOnDisk();
  // Reads and decodes the file; false with the whole message ("Cannot open ...") on failure.
  bool ReadUnit(const QString& path, quorvel::SourceText& source, quorvel::DiskIdentity& identity,
                QString& error) const;
  // Takes on what the file read says of itself: its name, line ends, encoding, and whether it
  // is read-only, with the notices and the title that follow.
  void TakeFileState(const QString& path, const quorvel::SourceText& source,
                     const quorvel::DiskIdentity& identity, bool binary);
  // Replaces the text with the file's as one undo step, after asking when that drops unsaved
  // changes; the caret keeps its line.
  void ReloadFromDisk();
  // The document with what it takes to write it back: line ends, encoding, BOM.
  quorvel::SourceText DocumentSource() const;

  quorvel::AddinModule* addin_ = nullptr;
  TEditControl* editor_ = nullptr;
  QMenu* addin_menu_ = nullptr;
  quorvel::CaretPositionLabel* caret_label_ = nullptr;
  QLabel* format_label_ = nullptr;
  QLabel* read_only_label_ = nullptr;
  QMenu* recent_menu_ = nullptr;
  QToolBar* find_tool_bar_ = nullptr;
  quorvel::FindBar* find_bar_ = nullptr;
  QToolBar* notice_bar_ = nullptr;
  QLabel* notice_label_ = nullptr;
  QAction* reload_action_ = nullptr;       // the notice bar's
  QAction* reload_menu_action_ = nullptr;  // File > Reload
  bool changed_on_disk_shown_ = false;     // the notice bar tells of a change on disk
  // Watches the file that the name's bytes name.
  quorvel::FileWatch watcher_{[this] { FileChangedOnDisk(); }};
  QString file_path_;           // empty for a new document
  quorvel::DiskIdentity disk_;  // the file as it was read or last saved
  quorvel::LineEnd line_end_ = quorvel::LineEnd::CrLf;
  bool mixed_line_ends_ = false;
  quorvel::SourceEncoding encoding_ = quorvel::SourceEncoding::Utf8;
  bool bom_ = false;
  bool file_read_only_ = false;
  int untitled_number_ = 1;                          // for the name of a new document
  quorvel::DocumentRecording* recording_ = nullptr;  // owned by the window
};

namespace quorvel {

struct UnitToOpen {
  QString path;
  int line = 0;  // from 1; 0 leaves the caret at the start
};

// A FILE argument: "unit.pas:12" is line 12 of unit.pas, unless a file of that whole name exists.
UnitToOpen UnitFromArgument(const QString& argument);

// Opens each file in its own editor window, shown and cascaded, each remembered as recent. A file
// that does not exist, in a folder that does, opens as a new document under its name. A file that
// cannot be opened gets no window; its error is added to errors. Without any window opened, one
// empty window is shown. The windows delete themselves on closing.
QList<TEditWindow*> OpenEditWindows(AddinModule* addin, const QList<UnitToOpen>& units,
                                    QStringList& errors);
QList<TEditWindow*> OpenEditWindows(AddinModule* addin, const QStringList& paths,
                                    QStringList& errors);

// Offers every recovery file left by an editor that no longer runs, one after the other over
// parent; a restored document goes to the window showing its file unmodified, else to parent
// when it is untouched, else to a new window.
void OfferRecoveredDocuments(AddinModule* addin, TEditWindow* parent);

}  // namespace quorvel
