// The blocks and the platform each keep to their own rooms. A plug-in sees
// its own folder, the block framework, the library's public headers and the
// simulator's headers it compiles against, and never another block: blocks
// meet only through handles on signals. Internal headers of the library stay
// inside it. The platform stands for the commercial host, which knows nothing
// of this library or of these blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Where the compiler may find an included name: "<prefix>rest" is looked up
// as <dir>/rest. The folders are the include directories that the
// CMakeLists give the library (core), the framework (blocks), the runtime
// (platform/include and, inside, platform/runtime) and the host
// (platform/host); the public header tree written below the build folder
// names the same files through kyn/.
struct IncludeRoot {
  std::string prefix;
  std::string dir;
};
const std::vector<IncludeRoot>& includeRoots() {
  static const std::vector<IncludeRoot> roots = {
      {"", "core"},
      {"", "blocks"},
      {"", "platform/include"},
      {"", "platform/host"},
      {"", "platform/runtime"},
      {"kyn/framework/", "blocks/framework"},
      {"kyn/host/", "platform/host"},
      {"kyn/platform/", "platform/include"},
      {"kyn/", "core"},
  };
  return roots;
}

// One include of a source, both as paths below the source root.
struct Include {
  std::string from;
  std::string to;
};

bool under(const std::string& path, const std::string& folder) {
  return path.compare(0, folder.size() + 1, folder + "/") == 0;
}

bool isLibraryDetail(const std::string& path) {
  return under(path, "core") && path.find("/detail/") != std::string::npos;
}

// The folder right below blocks/ ("framework", "corvina", ...).
std::string blockOf(const std::string& path) {
  const std::string rest = path.substr(std::string("blocks/").size());
  return rest.substr(0, rest.find('/'));
}

// The file an include names: beside the including file first, as the
// compiler looks, then along the roots of the file's own side (blocks/ or
// platform/), then along all others, so that an include another side's
// folder would satisfy is found too; empty for a header from outside the
// project (the standard library, a package).
std::string resolve(const std::string& from, const std::string& name) {
  const fs::path root(KYN_SOURCE_DIR);
  const fs::path beside = fs::path(from).parent_path() / name;
  if (fs::is_regular_file(root / beside)) return beside.lexically_normal().generic_string();
  const std::string side = from.substr(0, from.find('/'));
  for (const bool ownSide : {true, false}) {
    for (const IncludeRoot& r : includeRoots()) {
      if (under(r.dir + "/", side) != ownSide) continue;
      if (name.compare(0, r.prefix.size(), r.prefix) != 0) continue;
      const fs::path candidate = fs::path(r.dir) / name.substr(r.prefix.size());
      if (fs::is_regular_file(root / candidate))
        return candidate.lexically_normal().generic_string();
    }
  }
  return {};
}

std::vector<Include> scan() {
  const fs::path root(KYN_SOURCE_DIR);
  const std::regex include(R"re(^\s*#\s*include\s*[<"]([^>"]+)[>"])re");
  std::vector<Include> out;
  for (const char* folder : {"blocks", "platform"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const auto ext = entry.path().extension();
      if (ext != ".h" && ext != ".cpp" && ext != ".c") continue;
      const std::string from = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::smatch m;
      for (std::string line; std::getline(in, line);) {
        if (!std::regex_search(line, m, include)) continue;
        std::string to = resolve(from, m[1].str());
        if (!to.empty()) out.push_back({from, std::move(to)});
      }
    }
  }
  return out;
}

// Every include of a source in blocks/ or platform/ that names a file of the
// project.
const std::vector<Include>& includes() {
  static const std::vector<Include> all = scan();
  return all;
}

// The scan must reach every side, or the rules below would hold vacuously.
TEST(Rooms, TheScanResolvesIncludesAlongTheIncludeRoots) {
  bool blockToFramework = false, blockToLibrary = false, hostToRuntime = false;
  for (const Include& inc : includes()) {
    blockToFramework |= under(inc.from, "blocks") && under(inc.to, "blocks/framework");
    blockToLibrary |= under(inc.from, "blocks") && under(inc.to, "core");
    hostToRuntime |= under(inc.from, "platform/host") && under(inc.to, "platform/runtime");
  }
  EXPECT_TRUE(blockToFramework);
  EXPECT_TRUE(blockToLibrary);
  EXPECT_TRUE(hostToRuntime);
}

TEST(Rooms, ABlockIncludesItsOwnFolderTheFrameworkTheLibraryAndTheSimulatorHeaders) {
  for (const Include& inc : includes()) {
    if (!under(inc.from, "blocks")) continue;
    const std::string block = blockOf(inc.from);
    const bool allowed = under(inc.to, "blocks/" + block) || under(inc.to, "blocks/framework") ||
                         under(inc.to, "core") || under(inc.to, "platform/include");
    if (allowed) continue;
    if (under(inc.to, "blocks"))
      ADD_FAILURE() << inc.from << " includes " << inc.to << ", a file of the block "
                    << blockOf(inc.to);
    else
      ADD_FAILURE() << inc.from << " includes " << inc.to << ", outside the rooms of a block";
  }
}

TEST(Rooms, NeitherTheBlocksNorThePlatformIncludeAnInternalHeaderOfTheLibrary) {
  for (const Include& inc : includes())
    EXPECT_FALSE(isLibraryDetail(inc.to)) << inc.from << " includes " << inc.to;
}

TEST(Rooms, ThePlatformIncludesNeitherTheLibraryNorTheBlocks) {
  for (const Include& inc : includes()) {
    if (!under(inc.from, "platform")) continue;
    EXPECT_FALSE(under(inc.to, "core") || under(inc.to, "blocks"))
        << inc.from << " includes " << inc.to;
  }
}

}  // namespace
