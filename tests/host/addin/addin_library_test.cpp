// SPDX-License-Identifier: MIT
// The one loader of add-in libraries, as the host, the tests and the benchmarks use it.
#include "host/addin/addin_library.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// A name without a folder would let the system's loader search its paths for a library of that
// name; such a path is refused before anything is loaded.
TEST(AddinLibrary, NeverSearchesForALibrary) {
  for (const char* path : {"libquorvel.so", "bin/libquorvel.so"}) {
    AddinLibrary library(QString::fromLatin1(path));
    EXPECT_FALSE(library.Loaded()) << path;
    EXPECT_EQ(library.Error().toStdString(),
              "The add-in path " + std::string(path) + " is not absolute.");
    EXPECT_EQ(library.NewClient(nullptr), nullptr) << path;
  }
}

// A library stays in the process while any load of it is open; only the last unload says it went.
TEST(AddinLibrary, UnloadSaysWhetherTheLibraryLeftTheProcess) {
  AddinLibrary first(QStringLiteral(QUORVEL_MODULE_PATH));
  AddinLibrary second(QStringLiteral(QUORVEL_MODULE_PATH));
  ASSERT_TRUE(first.Loaded()) << first.Error().toStdString();
  ASSERT_TRUE(second.Loaded()) << second.Error().toStdString();
  EXPECT_FALSE(first.Unload(/*call_exit=*/false));
  EXPECT_EQ(second.Exit(), 1);
  EXPECT_EQ(second.Exit(), 0);  // WEP runs once
  EXPECT_TRUE(second.Unload());
}

}  // namespace
}  // namespace quorvel
