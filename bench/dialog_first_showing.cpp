// SPDX-License-Identifier: MIT
// One process, one dialog: the editor window shown with the module loaded, as the host starts,
// then either the property dialog through Set Properties... (verb 0) or the bare dialog of the
// same 17 controls, made on its showing; each shown modally and closed once painted, SHOWINGS
// times. Prints the first and the tenth showing's time in milliseconds, from the call to the end
// of the dialog's first paint. Run by dialog_show_bench.sh, a process per side and per run.
//
//   dialog_first_showing module|bare [SHOWINGS [MODULE]]   (default 10 showings, the module built
//                                                        beside it)
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "bench/dialog_paint.h"
#include "host/addin/addin_library.h"
#include "host/editor/edit_window.h"
#include "sdk/addin_interface.h"
#include "tests/property_dialog.h"

namespace quorvel {
namespace {

int Run(bool module_side, int showings, const QString& module) {
  AddinLibrary library(module);
  TIVCSClient* client = library.NewClient(nullptr);
  auto* dialog = static_cast<QDialog*>(FindPropertyDialog());
  if (client == nullptr || dialog == nullptr) {
    std::fputs("dialog_first_showing: the module or its dialog is missing\n", stderr);
    return 1;
  }
  EditorPainted painted;
  TEditWindow window;
  window.show();
  painted.Wait();

  std::vector<double> times;
  if (module_side) {
    CloseAfterPaint paint(*dialog);
    for (int showing = 0; showing < showings; ++showing) {
      times.push_back(paint.Time([client] { client->RunVerb(0); }));
    }
  } else {
    std::optional<BareDialog> bare;
    std::optional<CloseAfterPaint> paint;
    // The first showing makes it, as the module's dialog was made when the module loaded.
    const Clock::time_point start = Clock::now();
    bare.emplace(dialog->size());
    paint.emplace(*bare);
    paint->Time([&bare] { bare->exec(); });
    const std::optional<Clock::time_point> end = paint->Painted();
    times.push_back(end ? std::chrono::duration<double>(*end - start).count() : -1);
    for (int showing = 1; showing < showings; ++showing) {
      times.push_back(paint->Time([&bare] { bare->exec(); }));
    }
  }
  client->Dispose();
  for (const double time : times) {
    if (time < 0) {
      std::fputs("dialog_first_showing: a showing ended without a paint\n", stderr);
      return 1;
    }
  }
  std::printf("%.4f %.4f\n", times.front() * 1e3,
              times[std::min<std::size_t>(9, times.size() - 1)] * 1e3);
  return 0;
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  const bool module_side = argc >= 2 && std::strcmp(argv[1], "module") == 0;
  const bool bare_side = argc >= 2 && std::strcmp(argv[1], "bare") == 0;
  const int showings = argc >= 3 ? std::atoi(argv[2]) : 10;
  const QString module =
      argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(QUORVEL_MODULE_PATH);
  if ((!module_side && !bare_side) || showings < 1) {
    std::fputs("usage: dialog_first_showing module|bare [SHOWINGS [MODULE]]\n", stderr);
    return 2;
  }
  QApplication application(argc, argv);
  return quorvel::Run(module_side, showings, module);
}
