// SPDX-License-Identifier: MIT
// libquorvel-lazarus.so through its flat C interface, as the IDE package calls it: loaded by
// dlopen, the add-in found beside it, on Qt's offscreen platform.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "lazarus/quorvel_lazarus.h"

namespace quorvel {
namespace {

// The library's entries, looked up by name as the package looks them up.
class BridgeLibrary {
 public:
  explicit BridgeLibrary(const QString& path)
      : handle_(dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL)) {}
  ~BridgeLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  BridgeLibrary(const BridgeLibrary&) = delete;
  BridgeLibrary& operator=(const BridgeLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }

  template <typename Function>
  Function* Entry(const char* name) const {
    return reinterpret_cast<Function*>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

struct Pasted {
  std::vector<std::string> texts;
};

void KeepPasted(void* context, const char* text, int length) {
  static_cast<Pasted*>(context)->texts.emplace_back(text, static_cast<std::size_t>(length));
}

class Bridge : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_.Loaded()) << dlerror();
    ASSERT_EQ(library_.Entry<decltype(quorvel_lazarus_version)>("quorvel_lazarus_version")(),
              QUORVEL_LAZARUS_VERSION);
    char why[256];
    host_ = library_.Entry<decltype(quorvel_lazarus_open)>("quorvel_lazarus_open")(
        "offscreen", nullptr, why, sizeof why);
    ASSERT_NE(host_, nullptr) << why;
  }
  void TearDown() override {
    if (host_ != nullptr) {
      library_.Entry<decltype(quorvel_lazarus_close)>("quorvel_lazarus_close")(host_);
    }
  }

  std::string VerbText(int verb) const {
    char text[64];
    library_.Entry<decltype(quorvel_lazarus_verb_text)>("quorvel_lazarus_verb_text")(
        host_, verb, text, sizeof text);
    return text;
  }

  BridgeLibrary library_{QStringLiteral(QUORVEL_LAZARUS_LIBRARY_PATH)};
  quorvel_lazarus* host_ = nullptr;
};

TEST_F(Bridge, HandsOnTheMenuAndTheVerbsInOrder) {
  char menu[64];
  EXPECT_EQ(library_.Entry<decltype(quorvel_lazarus_menu_text)>("quorvel_lazarus_menu_text")(
                host_, menu, sizeof menu),
            11);
  EXPECT_STREQ(menu, "E&xtensions");
  ASSERT_EQ(
      library_.Entry<decltype(quorvel_lazarus_verb_total)>("quorvel_lazarus_verb_total")(host_), 5);
  const char* const kCaptions[] = {"Set Properties...", "Paste Published", "Paste Private",
                                   "Paste Protected", "Paste Method(s)"};
  const auto enabled =
      library_.Entry<decltype(quorvel_lazarus_verb_enabled)>("quorvel_lazarus_verb_enabled");
  for (int verb = 0; verb < 5; ++verb) {
    EXPECT_EQ(VerbText(verb), kCaptions[verb]);
    EXPECT_EQ(enabled(host_, verb), 1) << verb;
  }
  EXPECT_EQ(VerbText(5), "");
  EXPECT_EQ(enabled(host_, -1), 0);
  // A short buffer gets the text's start; the call still tells the whole length.
  char cut[6];
  EXPECT_EQ(library_.Entry<decltype(quorvel_lazarus_verb_text)>("quorvel_lazarus_verb_text")(
                host_, 1, cut, sizeof cut),
            15);
  EXPECT_STREQ(cut, "Paste");
}

// Each paste verb's text reaches the callback once, after the verb, exactly as the add-in wrote
// it (of the empty description: the dialog was never shown).
TEST_F(Bridge, APasteVerbHandsItsTextToTheCallbackOnce) {
  const auto run = library_.Entry<decltype(quorvel_lazarus_run_verb)>("quorvel_lazarus_run_verb");
  const struct {
    int verb;
    const char* text;
  } kVerbs[] = {
      {1, "   Property  :  Read F Write F;\r\n"},
      {2, "   F : ;\r\n"},
  };
  for (const auto& row : kVerbs) {
    Pasted pasted;
    char why[256];
    EXPECT_EQ(run(host_, row.verb, 0, KeepPasted, &pasted, why, sizeof why), QUORVEL_LAZARUS_PASTED)
        << why;
    EXPECT_EQ(pasted.texts, std::vector<std::string>{row.text}) << row.verb;
  }
  Pasted none;
  char why[256];
  EXPECT_EQ(run(host_, 7, 0, KeepPasted, &none, why, sizeof why), QUORVEL_LAZARUS_NOT_PASTED);
  EXPECT_STREQ(why, "no such verb");
  EXPECT_TRUE(none.texts.empty());
}

// The add-in is looked for beside the library and nowhere else: a copy of the library alone in a
// folder opens nothing and says which file is missing.
TEST(BridgeAlone, OpensNothingWithoutTheAddinBesideIt) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString copy = folder.filePath(QStringLiteral("libquorvel-lazarus.so"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_LAZARUS_LIBRARY_PATH), copy));
  const BridgeLibrary library(copy);
  ASSERT_TRUE(library.Loaded()) << dlerror();
  char why[256];
  EXPECT_EQ(library.Entry<decltype(quorvel_lazarus_open)>("quorvel_lazarus_open")(
                "offscreen", nullptr, why, sizeof why),
            nullptr);
  EXPECT_EQ(std::string(why), "The add-in " +
                                  folder.filePath(QStringLiteral("libquorvel.so")).toStdString() +
                                  " does not exist.");
}

}  // namespace
}  // namespace quorvel
