// SPDX-License-Identifier: MIT
// The exports called from C (c_host.c, compiled as C99).
#include "c_host.h"

#include <gtest/gtest.h>

#include "host_api.h"
#include "lang_test_files.h"

namespace kiv::test {
namespace {

TEST(CHostTest, ExportsWorkFromC) {
  TestDir dir;
  LangFileContent de = langContent(u"de", u"Deutsch");
  addString(de, u"hello", u"Hallo", u"Hello");
  dir.writeLang("de.kivLang", de);
  EXPECT_EQ(kivCHostRun(K(dir.wide().c_str())), 0);
}

}  // namespace
}  // namespace kiv::test
