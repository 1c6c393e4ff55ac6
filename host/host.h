// The stand-in IDE: an editor window for Object Pascal units and the add-in it loads.
#pragma once

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QString>
#include <memory>

#include "addin_interface.h"

class QMenu;

// The source editor control. Declared outside any namespace: its window class is its name.
class TEditControl final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TEditControl(QWidget* parent = nullptr);

 protected:
  // CR LF and lone CR in pasted text become one line break each.
  void insertFromMimeData(const QMimeData* source) override;
};

// A loaded add-in module and the verb client it returned. Unloading disposes of the client,
// calls WEP, then closes the library.
class AddinModule {
 public:
  // Loads the library at path (never searched for) and asks it for a client.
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

 private:
  void BuildAddinMenu(TIVCSClient& client);

  TEditControl* editor_ = nullptr;
  QMenu* addin_menu_ = nullptr;
};

// The default add-in: libquorvel.so beside the running executable.
QString DefaultAddinPath();
