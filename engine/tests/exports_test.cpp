// The built library's dynamic symbols against engine/exports.txt and the C header.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {


// Runs nm -D --defined-only on the built library and keeps the third field, the symbol name; lines
// with fewer fields are skipped. If the pipe cannot open, the failure is recorded and an empty set
// is returned. A nonzero pclose status flags nm itself failing.
std::set<std::string> exported_names() {
  std::string command = std::string("nm -D --defined-only '") + ZOLV_ENGINE_LIB + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << command;
  std::set<std::string> names;
  if (pipe == nullptr) return names;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) names.insert(name);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return names;
}

// Blank lines are skipped, and every other line must be a single lowercase name. A name listed
// twice fails both the insert check and the final count against the set size.
std::set<std::string> listed_names() {
  std::ifstream file(ZOLV_EXPORTS_TXT);
  EXPECT_TRUE(file.good()) << ZOLV_EXPORTS_TXT;
  std::set<std::string> names;
  std::string line;
  std::size_t lines = 0;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    ++lines;
    EXPECT_TRUE(std::regex_match(line, std::regex("[a-z][a-z0-9_]*"))) << "bad line \"" << line << "\"";
    EXPECT_TRUE(names.insert(line).second) << "listed twice: " << line;
  }
  EXPECT_EQ(lines, names.size());
  return names;
}

std::set<std::string> declared_names() {
  // The header sits beside the list: engine/include/zolv_engine.h.
  std::string list = ZOLV_EXPORTS_TXT;
  // The list's directory, up to and including its last slash, with include/zolv_engine.h appended.
  std::string path = list.substr(0, list.find_last_of('/') + 1) + "include/zolv_engine.h";
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << path;
  std::stringstream text;
  text << file.rdbuf();
  std::string header = text.str();
  std::set<std::string> names;
  // Captures the lowercase name that follows ZOLV_API, an optional const, one type word, and
  // spaces or pointer stars, just before an opening parenthesis. For example, ZOLV_API const char*
  // abc( yields abc.
  std::regex declaration(R"(ZOLV_API\s+(?:const\s+)?[A-Za-z0-9_]+(?:\s+|\s*\*+\s*)([a-z0-9_]+)\s*\()");
  for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

// rfind at position 0 matches only at the start, so this counts the names with the yorn_ prefix.
TEST(Exports, ListHoldsEveryExportOnce) {
  std::set<std::string> listed = listed_names();
  EXPECT_EQ(listed.size(), 83u);
  std::size_t six_player = 0;
  for (const auto& name : listed) six_player += name.rfind("yorn_", 0) == 0 ? 1 : 0;
  EXPECT_EQ(six_player, 39u);
  EXPECT_TRUE(listed.count("free_string"));
  EXPECT_TRUE(listed.count("get_random_bots_json"));
}

TEST(Exports, LibraryExportsExactlyTheListedNames) {
  std::set<std::string> listed = listed_names();
  std::set<std::string> exported = exported_names();
  EXPECT_TRUE(exported.count("free_string"));
  for (const auto& name : exported) EXPECT_TRUE(listed.count(name)) << "exported but not listed: " << name;
  for (const auto& name : listed) EXPECT_TRUE(exported.count(name)) << "listed but not exported: " << name;
  EXPECT_EQ(exported, listed);
}

// Every declared name must be both exported and listed, and every exported name must be declared.
TEST(Exports, HeaderDeclaresWhatTheLibraryExports) {
  std::set<std::string> declared = declared_names();
  std::set<std::string> exported = exported_names();
  std::set<std::string> listed = listed_names();
  for (const auto& name : declared) {
    EXPECT_TRUE(exported.count(name)) << "declared but not exported: " << name;
    EXPECT_TRUE(listed.count(name)) << "declared but not listed: " << name;
  }
  for (const auto& name : exported) EXPECT_TRUE(declared.count(name)) << "exported but not declared: " << name;
}

}  // namespace
