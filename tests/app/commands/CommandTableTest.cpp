// The command table against the resource library as built: every item of
// every menu and soft-key bar and every key of every accelerator table has
// its row (same place, same id, same text), and every row of the table
// still stands in the resources, so neither can change without the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/WideText.h"
#include "platform/kernel/Library.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/menu/Accelerator.h"
#include "platform/ui/menu/Menu.h"
#include "tests/app/commands/CommandRuns.h"
#include "tests/app/commands/CommandTable.h"

namespace {

using namespace qv::test;

// (source, resource, popup, item, label): one command as it stands.
using Entry = std::tuple<int, int, std::wstring, unsigned, std::wstring>;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The menu and accelerator table ids, from the headers of the resource source.
std::vector<std::pair<int, int>> ResourceIds() {
  std::ifstream in(Env("QV_SOURCE_DIR") + "/outside/QvMailRes/QvMailRes.qvrc");
  std::vector<std::pair<int, int>> ids;
  const std::regex head("^(MENU|ACCELERATORS) ([0-9]+)");
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, head)) ids.emplace_back(m[1] == "MENU" ? kMenu : kAccelerators, std::stoi(m[2]));
  }
  return ids;
}

std::wstring ItemText(HMENU menu, int position) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return text;
}

void WalkMenu(int id, HMENU menu, const std::wstring& popup, std::set<Entry>* out) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      WalkMenu(id, sub, ItemText(menu, i), out);
    } else if (!(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)) {
      out->emplace(kMenu, id, popup, GetMenuItemID(menu, i), ItemText(menu, i));
    }
  }
}

std::wstring KeyName(const ACCEL& a) {
  std::wstring name = (a.fVirt & FCONTROL) ? L"Ctrl+" : L"";
  if (a.key == VK_DELETE) return name + L"Delete";
  if (a.key == VK_RETURN) return name + L"Enter";
  return name + static_cast<wchar_t>(a.key);
}

std::wstring Describe(const Entry& e) {
  std::wostringstream s;
  s << (std::get<0>(e) == kMenu ? L"menu " : L"accelerators ") << std::get<1>(e) << L" [" << std::get<2>(e) << L"] "
    << std::get<3>(e) << L" \"" << std::get<4>(e) << L"\"";
  return s.str();
}

TEST(CommandTableTest, EveryItemOfTheResourcesHasItsRowAndEveryRowItsItem) {
  ::setenv("QVMAIL_LIBRARY_PATH", (Env("QV_BINARY_DIR") + "/outside/QvMailRes").c_str(), 1);
  HMODULE res = LoadLibraryW(L"QvMailRes.dll");
  ASSERT_NE(res, nullptr);
  const auto ids = ResourceIds();
  ASSERT_GT(ids.size(), 40u) << "the resource source was not read";

  std::set<Entry> resources;
  for (const auto& [kind, id] : ids) {
    if (kind == kMenu) {
      HMENU menu = LoadMenuW(res, MAKEINTRESOURCEW(id));
      ASSERT_NE(menu, nullptr) << "menu " << id;
      WalkMenu(id, menu, L"", &resources);
      DestroyMenu(menu);
    } else {
      HACCEL table = LoadAcceleratorsW(res, MAKEINTRESOURCEW(id));
      ASSERT_NE(table, nullptr) << "accelerators " << id;
      std::vector<ACCEL> keys(static_cast<size_t>(CopyAcceleratorTableW(table, nullptr, 0)));
      CopyAcceleratorTableW(table, keys.data(), static_cast<int>(keys.size()));
      for (const ACCEL& a : keys) resources.emplace(kAccelerators, id, L"", a.cmd, KeyName(a));
      DestroyAcceleratorTable(table);
    }
  }

  std::set<Entry> table;
  for (const CommandRow& r : kCommands) {
    EXPECT_NE(std::string(r.does), "") << qv::WideToUtf8(r.label);
    if (r.source == kLauncher) continue;  // the launchers are the program's own lists: the runs count them
    EXPECT_TRUE(table.emplace(r.source, r.resource, r.popup, r.item, r.label).second)
        << "a second row for " << qv::WideToUtf8(Describe(*table.find({r.source, r.resource, r.popup, r.item, r.label})));
  }
  for (const Entry& e : resources) {
    EXPECT_TRUE(table.count(e)) << "no row for " << qv::WideToUtf8(Describe(e));
  }
  for (const Entry& e : table) {
    EXPECT_TRUE(resources.count(e)) << "a row for what the resources no longer have: " << qv::WideToUtf8(Describe(e));
  }
  EXPECT_EQ(resources.size(), table.size());
  FreeLibrary(res);
}

// The launchers' rows: the main launcher's seven items and the settings
// launcher's four, each place once.
TEST(CommandTableTest, TheLaunchersHaveOneRowAPlace) {
  std::map<std::string, std::set<unsigned>> places;
  for (const CommandRow& r : kCommands) {
    if (r.source == kLauncher) {
      EXPECT_TRUE(places[r.screen].insert(r.item).second) << r.screen << " " << r.item;
    }
  }
  EXPECT_EQ(places["launcher"], (std::set<unsigned>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(places["settings launcher"], (std::set<unsigned>{0, 1, 2, 3}));
}

// The names of the real-program runs, "Suite.Test", from their sources.
std::set<std::string> DisplayRuns() {
  std::set<std::string> runs;
  const std::regex test(R"(TEST_F\(\s*(\w+)\s*,\s*(\w+)\s*\))");
  for (const auto& file : std::filesystem::directory_iterator(Env("QV_SOURCE_DIR") + "/tests/app/display")) {
    if (file.path().extension() != ".cpp") continue;
    std::ifstream in(file.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator m(text.begin(), text.end(), test), end; m != end; ++m) {
      runs.insert((*m)[1].str() + "." + (*m)[2].str());
    }
  }
  return runs;
}

std::string RowText(const CommandRow& r) {
  std::ostringstream s;
  s << r.screen << " " << r.resource << " [" << qv::WideToUtf8(r.popup) << "] " << r.item << " "
    << qv::WideToUtf8(r.label);
  return s.str();
}

// Every row is chosen by a run that CommandRuns.h names, or stands among the
// rows no run chooses with its reason, never both; each run named is a test
// of tests/app/display, and each item named is a row of the table.
TEST(CommandTableTest, EveryRowIsChosenByARunOrSaysWhyNot) {
  const std::set<std::string> runs = DisplayRuns();
  ASSERT_GT(runs.size(), 20u) << "the runs' sources were not read";
  std::vector<const RowSet*> chosen, excused;
  for (const RunRows& run : ChosenRows()) {
    EXPECT_TRUE(runs.count(run.run)) << "no run " << run.run;
    for (const RowSet& set : run.rows) chosen.push_back(&set);
  }
  for (const RowsNotRun& n : RowsNoRunChooses()) {
    EXPECT_NE(std::string(n.reason), "") << n.rows.screen << " " << n.rows.resource;
    excused.push_back(&n.rows);
  }
  for (const std::vector<const RowSet*>* sets : {&chosen, &excused}) {
    for (const RowSet* set : *sets) {
      for (unsigned item : set->items) {
        const bool found = std::any_of(std::begin(kCommands), std::end(kCommands), [&](const CommandRow& r) {
          return r.item == item && InSet(*set, r);
        });
        EXPECT_TRUE(found) << "no row " << set->screen << " " << set->resource << " " << item;
      }
    }
  }
  const auto in = [](const std::vector<const RowSet*>& sets, const CommandRow& r) {
    return std::any_of(sets.begin(), sets.end(), [&](const RowSet* set) { return InSet(*set, r); });
  };
  std::string unchosen;
  for (const CommandRow& r : kCommands) {
    const bool run = in(chosen, r);
    const bool why = in(excused, r);
    EXPECT_FALSE(run && why) << "chosen, and listed as chosen by no run: " << RowText(r);
    if (!run && !why) unchosen += "\n  " + RowText(r);
  }
  EXPECT_EQ(unchosen, "") << "rows no run chooses:";
}

}  // namespace
