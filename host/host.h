// The stand-in IDE: an editor window for Object Pascal units and the add-in it loads.
#pragma once

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>

#include "addin_interface.h"
#include "source_file.h"

class QLabel;
class QMenu;

// The source editor control, with Object Pascal highlighting. Declared outside any namespace:
// its window class is its name.
class TEditControl final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TEditControl(QWidget* parent = nullptr);

  // The text with "\n" line breaks, every character kept as typed.
  QString Text() const;

 protected:
  // CR LF and lone CR in pasted text become one line break each; one undo takes it all back.
  void insertFromMimeData(const QMimeData* source) override;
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

  // Replaces the document with the file's text; on failure the document stays as it was.
  bool OpenFile(const QString& path, QString& error);
  // Saves with the document's line ends and encoding; the window then shows that file.
  bool SaveFile(const QString& path, QString& error);
  // The document as it would be saved, with its line ends.
  QString DocumentText() const;
  const QString& FilePath() const { return file_path_; }
  LineEnd LineEndStyle() const { return line_end_; }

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
  void OpenNewWindow();
  void ShowAbout();
  // Asks what to do with unsaved changes; false when the user keeps the document.
  bool ChangesMayGo();
  void ShowError(const QString& message);

  QString DocumentName() const;  // the file's name, "Untitled" for a new document
  void ShowFileName();
  void ShowCaretPosition();
  void ShowFormat();

  AddinModule* addin_ = nullptr;
  TEditControl* editor_ = nullptr;
  QMenu* addin_menu_ = nullptr;
  QLabel* caret_label_ = nullptr;
  QLabel* format_label_ = nullptr;
  QString file_path_;  // empty for a new document
  LineEnd line_end_ = LineEnd::CrLf;
  SourceEncoding encoding_ = SourceEncoding::Utf8;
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
// printing to out. A bad line stops it: "line N: " and the fault go to err and the result is 2;
// otherwise the result is 0.
int RunBatchScript(const QByteArray& script, TEditWindow& window, std::FILE* out, std::FILE* err);
