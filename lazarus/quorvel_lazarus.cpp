// SPDX-License-Identifier: MIT
// The Lazarus package's host of the add-in: loads it through the one loader, answers the
// package's questions in UTF-8, and stands in for the editor window the add-in pastes into.
#include "lazarus/quorvel_lazarus.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "codepage/code_page.h"
#include "host/addin/addin_module.h"
#include "lazarus/dialog_owner_p.h"
#include "lazarus/stand_in_editor_p.h"

struct quorvel_lazarus {
  std::unique_ptr<quorvel::AddinModule> module;
  std::unique_ptr<TEditWindow> editor;  // made once the add-in has made the application object
  bool running = false;                 // a verb is running: its dialog's loop may re-enter
};

namespace quorvel {
namespace {

int Written(const QByteArray& text, char* buffer, int size) {
  if (buffer != nullptr && size > 0) {
    const auto length = static_cast<std::size_t>(std::min<qsizetype>(text.size(), size - 1));
    std::memcpy(buffer, text.constData(), length);
    buffer[length] = '\0';
  }
  return static_cast<int>(text.size());
}

int Written(const ShortText& text, char* buffer, int size) {
  return Written(AnsiToUnicode(text.View()).toUtf8(), buffer, size);
}

// libquorvel.so in the folder of the library holding this code.
QString AddinBesideThisLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&quorvel_lazarus_version), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  return QFileInfo(QFile::decodeName(info.dli_fname))
      .absoluteDir()
      .filePath(QStringLiteral("libquorvel.so"));
}

// Qt reads these when the add-in makes its application object, at load.
void ChooseQtPlatform(const char* qt_platform, const char* x_display) {
  if (qt_platform != nullptr && *qt_platform != '\0') setenv("QT_QPA_PLATFORM", qt_platform, 1);
  if (x_display != nullptr && *x_display != '\0') setenv("DISPLAY", x_display, 1);
  // Qt's GTK 3 theme would bring a second GTK into a GTK 2 process.
  const char* theme = std::getenv("QT_QPA_PLATFORMTHEME");
  if (theme == nullptr || std::strstr(theme, "gtk") != nullptr) {
    setenv("QT_QPA_PLATFORMTHEME", "generic", 1);
  }
}

// Waits until the X server has done what Qt asked of it, the closing of a dialog included, so
// that the window manager sees the dialog go before the IDE asks it to activate its editor:
// seen the other way round, it gives the keyboard to the dialog's owner after the editor.
void SyncWithDisplayServer() {
  const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  const auto* x11 = application != nullptr
                        ? application->nativeInterface<QNativeInterface::QX11Application>()
                        : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool ValidVerb(const quorvel_lazarus* host, int verb) {
  return host != nullptr && verb >= 0 && verb < host->module->Client()->VerbTotal();
}

}  // namespace
}  // namespace quorvel

extern "C" {

int quorvel_lazarus_version(void) {
  return QUORVEL_LAZARUS_VERSION;
}

quorvel_lazarus* quorvel_lazarus_open(const char* qt_platform, const char* x_display, char* why,
                                      int why_size) {
  using namespace quorvel;
  const QString path = AddinBesideThisLibrary();
  if (path.isEmpty()) {
    Written(QByteArray("cannot tell the folder of the add-in's host library"), why, why_size);
    return nullptr;
  }
  ChooseQtPlatform(qt_platform, x_display);
  auto host = std::make_unique<quorvel_lazarus>();
  host->module = std::make_unique<AddinModule>(path);
  if (!host->module->Loaded()) {
    Written(host->module->Error().toUtf8(), why, why_size);
    return nullptr;
  }
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    Written(QByteArray("the add-in made no Qt widget application"), why, why_size);
    return nullptr;
  }
  host->editor = std::make_unique<TEditWindow>();
  Written(QByteArray(), why, why_size);
  return host.release();
}

void quorvel_lazarus_close(quorvel_lazarus* host) {
  if (host == nullptr) return;
  host->editor.reset();  // before the add-in takes the application object with it
  delete host;
}

int quorvel_lazarus_menu_text(quorvel_lazarus* host, char* text, int text_size) {
  if (host == nullptr) return quorvel::Written(QByteArray(), text, text_size);
  return quorvel::Written(host->module->Client()->MenuText(), text, text_size);
}

int quorvel_lazarus_verb_total(quorvel_lazarus* host) {
  return host == nullptr ? 0 : host->module->Client()->VerbTotal();
}

int quorvel_lazarus_verb_text(quorvel_lazarus* host, int verb, char* text, int text_size) {
  if (!quorvel::ValidVerb(host, verb)) return quorvel::Written(QByteArray(), text, text_size);
  return quorvel::Written(host->module->Client()->VerbText(static_cast<std::int16_t>(verb)), text,
                          text_size);
}

int quorvel_lazarus_verb_enabled(quorvel_lazarus* host, int verb) {
  if (!quorvel::ValidVerb(host, verb)) return 0;
  return (host->module->Client()->VerbFlags(static_cast<std::int16_t>(verb)) & kVerbEnabled) != 0;
}

int quorvel_lazarus_run_verb(quorvel_lazarus* host, int verb, unsigned long owner_window,
                             quorvel_lazarus_paste paste, void* context, char* why, int why_size) {
  using namespace quorvel;
  Written(QByteArray(), why, why_size);
  if (!ValidVerb(host, verb)) {
    Written(QByteArray("no such verb"), why, why_size);
    return QUORVEL_LAZARUS_NOT_PASTED;
  }
  if (host->running) return QUORVEL_LAZARUS_BUSY;
  host->running = true;
  TIVCSClient& client = *host->module->Client();
  bool claimed = false;  // the add-in put a text on the clipboard
  const QMetaObject::Connection claim = QObject::connect(
      QGuiApplication::clipboard(), &QClipboard::dataChanged, [&claimed] { claimed = true; });
  {
    const DialogOwner owner(owner_window);
    host->editor->Control().TakePasted();
    client.RunVerb(static_cast<std::int16_t>(verb));
  }
  QObject::disconnect(claim);
  host->running = false;
  SyncWithDisplayServer();

  const std::optional<QString> pasted = host->editor->Control().TakePasted();
  if (pasted) {
    const QByteArray text = pasted->toUtf8();
    if (paste != nullptr) paste(context, text.constData(), static_cast<int>(text.size()));
    return QUORVEL_LAZARUS_PASTED;
  }
  if (!claimed) return QUORVEL_LAZARUS_DONE;
  // The add-in claimed the clipboard but never asked the editor to paste: it lost the claim.
  const QString caption = AnsiToUnicode(client.VerbText(static_cast<std::int16_t>(verb)).View());
  Written(QStringLiteral("%1: nothing was pasted: another program kept the clipboard.")
              .arg(caption)
              .toUtf8(),
          why, why_size);
  return QUORVEL_LAZARUS_NOT_PASTED;
}

}  // extern "C"
