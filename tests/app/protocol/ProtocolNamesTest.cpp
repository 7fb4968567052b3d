// The private messages' and commands' names against the protocol's sources:
// every message and command id declared in app/protocol has its name in the
// recorder's table, in the group it was declared in, no name is given twice
// and no two names of one group share a number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/protocol/ProtocolNames.h"
#include "platform/testing/MessageLog.h"
#include "tests/app/ProtocolNames.h"

namespace {

struct Declared {
  std::string file;
  std::string group;
  std::string name;
};

std::string Protocol() {
  const char* top = std::getenv("QV_SOURCE_DIR");
  return std::string(top ? top : ".") + "/app/protocol/";
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every UINT constant the protocol's sources declare: the rows of `row`, and
// any constant written out by hand (which has no row, so no name either).
std::vector<Declared> DeclaredIn(const std::string& row) {
  std::vector<Declared> out;
  const std::regex rows("^" + row + "\\((\\w+), (\\w+),", std::regex::multiline);
  const std::regex bare("constexpr\\s+UINT\\s+(k\\w+)|#define\\s+(k\\w+)");
  for (const auto& entry : std::filesystem::directory_iterator(Protocol())) {
    const std::string file = entry.path().filename().string();
    const std::string text = Read(entry.path().string());
    for (std::sregex_iterator m(text.begin(), text.end(), rows), end; m != end; ++m) {
      out.push_back({file, (*m)[1], (*m)[2]});
    }
    for (std::sregex_iterator m(text.begin(), text.end(), bare), end; m != end; ++m) {
      out.push_back({file, "(none)", (*m)[1].matched ? (*m)[1] : (*m)[2]});
    }
  }
  return out;
}

TEST(ProtocolNamesTest, EveryConstantIsNamedOnceAndNumbersDifferWithinAGroup) {
  struct Case {
    const char* what;
    const char* row;
    std::span<const ProtocolName> names;
    size_t atLeast;  // guards the scan itself: the rows it must find
  };
  const Case cases[] = {
      {"window messages", "QV_WINDOW_MESSAGE", PrivateMessageNames(), 54},
      {"commands", "QV_COMMAND", CommandNames(), 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Declared> declared = DeclaredIn(c.row);
    size_t rows = 0;
    for (const Declared& d : declared) rows += d.group != "(none)";
    EXPECT_GE(rows, c.atLeast);
    std::map<std::string, std::string> groupOf;
    for (const ProtocolName& n : c.names) {
      EXPECT_TRUE(groupOf.emplace(n.name, n.group).second) << n.name << " is named twice";
    }
    for (const Declared& d : declared) {
      auto it = groupOf.find(d.name);
      if (it == groupOf.end()) {
        ADD_FAILURE() << d.name << " (" << d.file << ") has no name: declare it by its row";
        continue;
      }
      EXPECT_EQ(it->second, d.group) << d.name;
    }
    std::map<std::pair<std::string, UINT>, std::string> holder;
    for (const ProtocolName& n : c.names) {
      auto [it, fresh] = holder.emplace(std::make_pair(std::string(n.group), n.number), n.name);
      EXPECT_TRUE(fresh) << n.group << ": " << n.name << " and " << it->second << " share " << n.number;
    }
  }
}

// The recorder prints what the table names (the tests' helper registered it).
TEST(ProtocolNamesTest, TheRecorderPrintsTheNames) {
  ASSERT_TRUE(kProtocolNamesAdded);
  for (const ProtocolName& n : PrivateMessageNames()) {
    EXPECT_NE(qv::seams::MessageName(n.number).find(n.name), std::string::npos) << n.name;
  }
}

}  // namespace
