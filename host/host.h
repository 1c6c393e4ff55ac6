// The stand-in IDE: an editor window for Object Pascal units and the add-in it loads.
#pragma once

#include <QFileSystemWatcher>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/disk_file.h"
#include "host/source_file.h"
#include "sdk/addin_interface.h"

class QLabel;
class QMenu;
class QToolBar;

// The source editor control, with Object Pascal highlighting once it is shown. Declared outside
// any namespace: its window class is its name.
//
// It carries a file's text exactly. Characters that the text widget would turn into structure
// (U+2028, U+2029, U+FDD0, U+FDD1) are shown as stand-ins from the private use area that the
// text does not hold, and come back as themselves. A line whose end is not the document's main
// style carries its own end on its line break, through edits and undo; lines the user adds take
// the main style.
class TEditControl final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TEditControl(QWidget* parent = nullptr);

  // Shows text ("\n" between lines) as an unmodified document without undo history; the lines
  // in other_line_ends keep those ends. The text is taken, so that its memory goes at once.
  // False, with the document as it was, when the text holds characters to stand in for but
  // nearly every private use character too.
  bool Load(QString text, const std::vector<OtherLineEnd>& other_line_ends);
  // The text with "\n" line breaks, every character as it was loaded or typed.
  QString Text() const;
  // The lines that end otherwise than the main style, as Load was given them and edits moved them.
  std::vector<OtherLineEnd> OtherLineEnds() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // CR LF and lone CR in pasted text become one line break each; one undo takes it all back.
  void insertFromMimeData(const QMimeData* source) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  // Inserts text ("\n" between lines, stand-ins in place) at the cursor, replacing its selection.
  void InsertLines(QTextCursor& cursor, const QString& text);

  std::array<char16_t, 4> stand_ins_{};
  bool carries_line_ends_ = false;  // some line break has its own end
  bool highlighted_ = false;
};

// A loaded add-in module and the verb client it returned. Unloading disposes of the client,
// calls WEP, then closes the library.
class AddinModule {
 public:
  // Loads the library at path (absolute, never searched for) and asks it for a client.
  // On failure, Loaded() is false and Error() says why.
  explicit AddinModule(const QString& path);
  ~AddinModule();
  AddinModule(const AddinModule&) = delete;
  AddinModule& operator=(const AddinModule&) = delete;

  bool Loaded() const { return client_ != nullptr; }
  const QString& Error() const { return error_; }
  const QString& Path() const { return path_; }
  TIVCSClient* Client() const { return client_; }

 private:
  QString path_;
  QString error_;
  void* library_ = nullptr;
  TInterface* host_ = nullptr;
  TIVCSClient* client_ = nullptr;
};

// The top-level editor window; its direct child TEditControl receives the add-in's pastes.
class TEditWindow final : public QMainWindow {
  Q_OBJECT

 public:
  explicit TEditWindow(AddinModule* addin = nullptr, QWidget* parent = nullptr);

  TEditControl* Editor() const { return editor_; }
  // The add-in's menu, built from its client; null without an add-in.
  QMenu* AddinMenu() const { return addin_menu_; }

  // Picks the add-in's verb as its menu item does; does nothing without an add-in.
  void RunVerb(std::int16_t index);

  // Replaces the document with the file's text; on failure the document stays as it was. A file
  // holding zero bytes, like a binary file, opens read-only, with a notice that says so.
  bool OpenFile(const QString& path, QString& error);
  // Saves with each line's end, the encoding and the BOM the document has; the window then shows
  // that file. Onto the file the document came from, after another program changed it, it saves
  // only when told to overwrite that change.
  bool SaveFile(const QString& path, QString& error, bool overwrite_changed = false);
  // The document as it would be saved, with its line ends, in UTF-8 without a BOM.
  QByteArray PrintedText() const;
  const QString& FilePath() const { return file_path_; }
  LineEnd LineEndStyle() const { return line_end_; }
  // Why the document is read-only, or the change on disk it warns of; empty when all is well.
  QString Notice() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildFileMenu();
  void BuildEditMenu();
  void BuildAddinMenu(TIVCSClient& client);
  void BuildHelpMenu();
  void BuildStatusBar();

  void NewDocument();
  void OpenDocument();
  bool Save();
  bool SaveAs();
  // Saves to path from the menu: asks first before saving over a change made on disk.
  bool SaveTo(const QString& path);
  void OpenNewWindow();
  void ShowAbout();
  // Asks what to do with unsaved changes; false when the user keeps the document.
  bool ChangesMayGo();
  void ShowError(const QString& message);

  QString DocumentName() const;  // the file's name, "Untitled" for a new document
  void ShowFileName();
  void ShowCaretPosition();
  void ShowFormat();

  void BuildNoticeBar();
  // A bar above the text; with a reload button when reload is true.
  void ShowNotice(const QString& text, bool reload);
  void HideNotice();
  void WatchFile();
  void FileChangedOnDisk();
  void ReloadFromDisk();
  // The document with what it takes to write it back: line ends, encoding, BOM.
  SourceText DocumentSource() const;

  AddinModule* addin_ = nullptr;
  TEditControl* editor_ = nullptr;
  QMenu* addin_menu_ = nullptr;
  QLabel* caret_label_ = nullptr;
  QLabel* format_label_ = nullptr;
  QToolBar* notice_bar_ = nullptr;
  QLabel* notice_label_ = nullptr;
  QAction* reload_action_ = nullptr;
  QFileSystemWatcher watcher_;
  QString file_path_;  // empty for a new document
  DiskIdentity disk_;  // the file as it was read or last saved
  LineEnd line_end_ = LineEnd::CrLf;
  bool mixed_line_ends_ = false;
  SourceEncoding encoding_ = SourceEncoding::Utf8;
  bool bom_ = false;
};

// The default add-in: libquorvel.so beside the running executable (the build tree), else in the
// add-in's folder of the installed layout, relative to the executable. Nothing else is tried.
QString DefaultAddinPath();

// Opens each file in its own editor window, shown and cascaded. A file that cannot be opened gets
// no window; its error is added to errors. Without any window opened, one empty window is shown.
// The windows delete themselves on closing.
QList<TEditWindow*> OpenEditWindows(AddinModule* addin, const QStringList& paths,
                                    QStringList& errors);

// The program's icon, drawn from its SVG at the usual sizes.
QIcon ProgramIcon();

// Plays a batch script (UTF-8 text) against the window, the add-in's dialog and the clipboard,
// printing to out. A bad line, or a print or save that cannot write, stops it: "line N: " and
// the fault go to err and the result is 2; otherwise the result is 0.
int RunBatchScript(const QByteArray& script, TEditWindow& window, std::FILE* out, std::FILE* err);
