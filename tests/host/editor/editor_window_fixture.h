// SPDX-License-Identifier: MIT
// The editor window with the add-in loaded into this process, and what its tests use to drive it
// as a user would.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>

#include "host/editor/edit_window.h"
#include "host/files/file_name.h"

namespace quorvel {

inline QAction* ActionCalled(const QWidget& window, const QString& text) {
  for (QAction* action : window.findChildren<QAction*>()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

// Answers the next message box with button, keeping its text.
inline void AnswerNextMessageBox(QMessageBox::StandardButton button, QString& text) {
  QTimer::singleShot(0, [button, &text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    text = box->text();
    box->button(button)->click();
  });
}

// Clicks the button called caption in the next message box.
inline void ClickInNextMessageBox(const QString& caption) {
  QTimer::singleShot(0, [caption] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == caption) button->click();
    }
  });
}

inline QString CaretLabel(const TEditWindow& window) {
  for (const QLabel* label : window.statusBar()->findChildren<QLabel*>()) {
    if (label->text().startsWith(QStringLiteral("Line "))) return label->text();
  }
  return {};
}

inline QString FormatLabel(const TEditWindow& window) {
  const QList<QLabel*> labels = window.statusBar()->findChildren<QLabel*>();
  return labels.size() < 2 ? QString() : labels.at(1)->text();
}

inline void PlaceCaret(TEditControl& editor, int position) {
  QTextCursor cursor = editor.textCursor();
  cursor.setPosition(position);
  editor.setTextCursor(cursor);
}

class EditorWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    ASSERT_TRUE(addin_.Loaded()) << addin_.Error().toStdString();
    // Recent files go to a scratch folder, never to the user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.filePath("config"));
    window_.show();
  }

  QString WriteUnit(const QByteArray& bytes) {
    const QString path = folder_.filePath(QStringLiteral("unit1.pas"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
  }

  void Open(const QByteArray& bytes) {
    QString error;
    ASSERT_TRUE(window_.OpenFile(WriteUnit(bytes), error)) << error.toStdString();
  }

  std::string SavedUnit() {
    QString error;
    EXPECT_TRUE(window_.SaveFile(window_.FilePath(), error)) << error.toStdString();
    return ReadUnit().toStdString();
  }

  QString FilePathOf(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }

  // A file named by bytes that need not be UTF-8, as Qt's own names could not hold them.
  QString BytesNamed(const QByteArray& name) const {
    return FileNameFromBytes(QFile::encodeName(folder_.path()) + '/' + name);
  }
  void PutBytesNamed(const QByteArray& name, const QByteArray& text) const {
    std::FILE* file = std::fopen(FileNameBytes(BytesNamed(name)).constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), file);
    std::fclose(file);
  }
  // ghost\xFF.pas, whose name is not UTF-8, beside its twin whose name holds U+FFFD itself, as
  // a lossy name would become.
  QString PutGhostAndTwin() const {
    PutBytesNamed("ghost\xFF.pas", "Unit Ghost;\nInterface\nUses X;\nEnd.\n");
    PutBytesNamed("ghost\xEF\xBF\xBD.pas", "Unit Other;\n");
    return BytesNamed("ghost\xFF.pas");
  }

  QByteArray ReadUnit() {
    QFile file(folder_.filePath(QStringLiteral("unit1.pas")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  QTemporaryDir folder_;
  AddinModule addin_{QStringLiteral(QUORVEL_MODULE_PATH)};
  TEditWindow window_{&addin_};
};

// Runs answer on the next modal dialog of type T (a file or an input dialog) once it shows.
template <typename T>
inline void AnswerNextDialog(std::function<void(T&)> answer, bool& shown) {
  QTimer::singleShot(0, [answer, &shown] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    shown = dialog != nullptr;
    if (dialog != nullptr) answer(*dialog);
  });
}

}  // namespace quorvel
