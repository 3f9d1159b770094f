// The library's folders form a stack: each folder includes only from its own
// level and the levels below it, so that a concept can be read, tested and
// changed knowing only what lies beneath it. One include runs back up, by
// design: the expression builders (parser_expression) sample expressions on
// the grids of the linguistic contexts (lingset) that parse them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The level of a source below core/: by its folder (a detail/ folder shares
// its parent's level), or, at the root, by the file's own name.
int levelOf(const std::string& path) {
  static const std::map<std::string, int> folders = {
      {"support", 0},  {"fuzzyset", 1},  {"parser_expression", 3}, {"lingset", 4},
      {"rulebase", 5}, {"inference", 6}, {"analysis", 6},          {"rbfile", 7},
  };
  static const std::map<std::string, int> rootFiles = {
      {"array", 0},    {"fuzzyset", 1},  {"opers", 2},   {"lingset", 4},
      {"rulebase", 5}, {"inference", 6}, {"rb_read", 7}, {"rb_write", 7},
  };
  const fs::path p(path);
  const auto slash = path.find('/');
  if (slash == std::string::npos) {
    const auto it = rootFiles.find(p.stem().string());
    return it == rootFiles.end() ? -1 : it->second;
  }
  const auto it = folders.find(path.substr(0, slash));
  return it == folders.end() ? -1 : it->second;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

struct Include {
  std::string from;
  std::string to;
};

std::vector<Include> coreIncludes(const fs::path& core) {
  const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(core)) {
    const auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string from = fs::relative(entry.path(), core).generic_string();
    std::ifstream in(entry.path());
    std::smatch m;
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, m, include) && fs::exists(core / m[1].str()))
        out.push_back({from, m[1].str()});
  }
  return out;
}

fs::path coreDir() {
  const char* root = std::getenv("KYN_SOURCE_DIR");
  return fs::path(root != nullptr ? root : ".") / "core";
}

TEST(CoreLayers, EverySourceHasALevel) {
  for (const auto& entry : fs::recursive_directory_iterator(coreDir())) {
    const auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string rel = fs::relative(entry.path(), coreDir()).generic_string();
    EXPECT_GE(levelOf(rel), 0) << rel << " lies in no known level of the library";
  }
}

TEST(CoreLayers, IncludesRunDownTheStackButForTheExpressionBuilders) {
  const auto includes = coreIncludes(coreDir());
  ASSERT_FALSE(includes.empty());
  std::set<std::pair<std::string, std::string>> upward;
  for (const Include& inc : includes) {
    const int from = levelOf(inc.from);
    const int to = levelOf(inc.to);
    if (to <= from) continue;
    upward.insert({folderOf(inc.from), folderOf(inc.to)});
    if (folderOf(inc.from) != "parser_expression" || folderOf(inc.to) != "lingset")
      ADD_FAILURE() << inc.from << " includes " << inc.to << ", which lies above it";
  }
  EXPECT_LE(upward.size(), 1u);
}

// Internal headers are kept out of the installed tree by their folder: no
// header outside a detail/ folder may include one, or the installed header
// would name a file that is not installed.
TEST(CoreLayers, PublicHeadersIncludeNoInternalHeader) {
  for (const Include& inc : coreIncludes(coreDir())) {
    const bool fromPublicHeader =
        fs::path(inc.from).extension() == ".h" && inc.from.find("detail/") == std::string::npos;
    if (fromPublicHeader) {
      EXPECT_EQ(inc.to.find("detail/"), std::string::npos) << inc.from << " includes " << inc.to;
    }
  }
}

}  // namespace
