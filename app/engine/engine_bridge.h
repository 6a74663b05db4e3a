#pragma once

// The binding of the engine library `zolv_engine`: it finds and opens the
// library at the first engine call of the run, looks each export up the first
// time its wrapper runs, and offers one thin function per export that passes
// JSON text and small integers in and copies the returned text out, handing
// the engine's memory back through `free_string` exactly once.
//
// The search never looks at the working directory (a file planted there would
// run inside the game). It starts at the executable's own folder, tries that
// folder first (an installed game keeps the library beside itself), then, in
// that folder and up to five parents, the project's release and debug build
// folders, then the plain name through the system's library search.

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zolv {

// The library could not be opened, or an export is missing from it.
class EngineBindingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "libzolv_engine.so" on Linux, "zolv_engine.dll" on Windows.
QString engineLibraryFileName();

// Every file the search tries from `searchStart`, in order (the plain name,
// tried last, is not a path and not listed).
QStringList engineLibraryCandidates(const QString& searchStart);

// The first candidate that exists as a file, or the plain name.
QString locateEngineLibrary(const QString& searchStart);

class EngineLibrary {
 public:
  // The exports the client binds, in the order of the binding table.
  enum class Export {
    freeString,
    createMatchJson,
    applyRoundResultJson,
    cutDeckJson,
    declareTrumpJson,
    deferTrumpJson,
    revealDeferredTrumpJson,
    playCardJson,
    legalMovesJson,
    currentTrickLeaderJson,
    getMatchViewJson,
    getPlayerViewJson,
    chooseCardLevel1Json,
    chooseCardLevel2Json,
    chooseCardLevel3Json,
    chooseTrumpDecisionJson,
    yornCreateMatchJson,
    yornApplyHandResultJson,
    yornCutDeckJson,
    yornPlaceBidJson,
    yornPassBidJson,
    yornDeclareKavroJson,
    yornPlayCardJson,
    yornLegalMovesJson,
    yornCurrentTrickLeaderJson,
    yornGetMatchViewJson,
    yornGetPlayerViewJson,
    yornChooseCardLevel1Json,
    yornChooseCardLevel2Json,
    yornChooseCardLevel3Json,
    yornChooseBidJson,
    yornChooseKavroJson,
    chooseCutPointFfi,
    yornChooseCutFfi,
    getRandomBotsJson,
    kavroCreateMatchJson,
    kavroDestroyMatch,
    kavroGetPlayerViewJson,
    kavroCutDeckJson,
    kavroDeclareTrumpJson,
    kavroDeferTrumpJson,
    kavroPlayCardJson,
    kavroTakeDefaultActionJson,
    kavroResolveNextBotStepJson,
    yornCreateMatchInstanceJson,
    yornDestroyMatch,
    yornGetPlayerViewInstanceJson,
    yornCutDeckInstanceJson,
    yornPlaceBidInstanceJson,
    yornPassBidInstanceJson,
    yornDeclareKavroInstanceJson,
    yornPlayCardInstanceJson,
    yornTakeDefaultActionJson,
    yornResolveNextBotStepJson,
  };
  static constexpr std::size_t kExportCount = 54;

  // The C name of an export ("create_match_json").
  static const char* exportName(Export e);

  // A binding that searches from `searchStart` when first needed.
  static std::unique_ptr<EngineLibrary> searchingFrom(const QString& searchStart);
  // A binding that opens exactly `file` when first needed.
  static std::unique_ptr<EngineLibrary> atPath(const QString& file);

  // The process-wide binding, searching from the executable's folder.
  static EngineLibrary& shared();
  // Points the process-wide binding at one file (tests and tools that must
  // use a library built beside them). Replaces any earlier shared binding.
  static void useSharedLibraryFile(const QString& file);

  EngineLibrary(const EngineLibrary&) = delete;
  EngineLibrary& operator=(const EngineLibrary&) = delete;
  ~EngineLibrary();

  bool isOpen() const { return library_ != nullptr; }
  // The file that was opened (empty before the first call).
  QString openedFile() const;
  // How many export lookups this binding has made (each export at most once).
  int lookupCount() const { return lookups_; }

  // Text wrappers: JSON text in, the engine's JSON text out.
  std::string engineCreateMatchJson(const std::string& playersJson);
  std::string engineApplyRoundResultJson(const std::string& matchJson);
  std::string engineCutDeckJson(const std::string& roundJson, int seat, std::int64_t cutIndex);
  std::string engineDeclareTrumpJson(const std::string& roundJson, int seat, const std::string& suitJson);
  std::string engineDeferTrumpJson(const std::string& roundJson, int seat, int position);
  std::string engineRevealDeferredTrumpJson(const std::string& roundJson);
  std::string enginePlayCardJson(const std::string& roundJson, int seat, const std::string& cardJson);
  std::string engineLegalMovesJson(const std::string& handJson, const std::string& leadSuitJson);
  std::string engineCurrentTrickLeaderJson(const std::string& trickJson, const std::string& trumpJson);
  std::string engineGetMatchViewJson(const std::string& matchJson, int seat);
  std::string engineGetPlayerViewJson(const std::string& matchJson, int seat);
  std::string engineChooseCardLevel1Json(const std::string& matchViewJson);
  std::string engineChooseCardLevel2Json(const std::string& matchViewJson);
  std::string engineChooseCardLevel3Json(const std::string& matchViewJson);
  std::string engineChooseTrumpDecisionJson(const std::string& handJson);
  std::string engineYornCreateMatchJson(const std::string& playersJson);
  std::string engineYornApplyHandResultJson(const std::string& matchJson);
  std::string engineYornCutDeckJson(const std::string& roundJson, int seat, std::int64_t cutIndex);
  std::string engineYornPlaceBidJson(const std::string& roundJson, int seat, std::int64_t amount);
  std::string engineYornPassBidJson(const std::string& roundJson, int seat);
  std::string engineYornDeclareKavroJson(const std::string& roundJson, int seat, const std::string& suitJson);
  std::string engineYornPlayCardJson(const std::string& roundJson, int seat, const std::string& cardJson);
  std::string engineYornLegalMovesJson(const std::string& handJson, const std::string& leadSuitJson);
  std::string engineYornCurrentTrickLeaderJson(const std::string& trickJson, const std::string& kavroJson);
  std::string engineYornGetMatchViewJson(const std::string& matchJson, int seat);
  std::string engineYornGetPlayerViewJson(const std::string& matchJson, int seat);
  std::string engineYornChooseCardLevel1Json(const std::string& matchViewJson);
  std::string engineYornChooseCardLevel2Json(const std::string& matchViewJson);
  std::string engineYornChooseCardLevel3Json(const std::string& matchViewJson);
  std::string engineYornChooseBidJson(const std::string& matchViewJson);
  std::string engineYornChooseKavroJson(const std::string& handJson);

  // Integer wrappers: deck size in, cut index (0..deck size) out.
  std::int64_t engineChooseCutPoint(std::int64_t deckSize);
  std::int64_t engineYornChooseCut(std::int64_t deckSize);

  // n display names for computer players; n below 1 is refused before the
  // library is touched.
  std::vector<std::string> getRandomBots(int n);

  // The engine's match registries (one per game), where the engine keeps the
  // state under a handle. The client's own matches never live there; the
  // loopback game server keeps its tables' matches there. `levelsJson` is a
  // JSON array of one bot level per seat.
  std::string engineKavroCreateMatchJson(const std::string& playersJson);
  void engineKavroDestroyMatch(std::uint64_t handle);
  std::string engineKavroGetPlayerViewJson(std::uint64_t handle, int seat);
  std::string engineKavroCutDeckJson(std::uint64_t handle, int seat, std::int64_t cutIndex);
  std::string engineKavroDeclareTrumpJson(std::uint64_t handle, int seat, const std::string& suitJson);
  std::string engineKavroDeferTrumpJson(std::uint64_t handle, int seat, int position);
  std::string engineKavroPlayCardJson(std::uint64_t handle, int seat, const std::string& cardJson);
  std::string engineKavroTakeDefaultActionJson(std::uint64_t handle, int seat, const std::string& levelsJson);
  std::string engineKavroResolveNextBotStepJson(std::uint64_t handle, const std::string& levelsJson);
  std::string engineYornCreateMatchInstanceJson(const std::string& playersJson);
  void engineYornDestroyMatch(std::uint64_t handle);
  std::string engineYornGetPlayerViewInstanceJson(std::uint64_t handle, int seat);
  std::string engineYornCutDeckInstanceJson(std::uint64_t handle, int seat, std::int64_t cutIndex);
  std::string engineYornPlaceBidInstanceJson(std::uint64_t handle, int seat, std::int64_t amount);
  std::string engineYornPassBidInstanceJson(std::uint64_t handle, int seat);
  std::string engineYornDeclareKavroInstanceJson(std::uint64_t handle, int seat, const std::string& suitJson);
  std::string engineYornPlayCardInstanceJson(std::uint64_t handle, int seat, const std::string& cardJson);
  std::string engineYornTakeDefaultActionJson(std::uint64_t handle, int seat, const std::string& levelsJson);
  std::string engineYornResolveNextBotStepJson(std::uint64_t handle, const std::string& levelsJson);

 private:
  EngineLibrary(std::optional<QString> searchStart, std::optional<QString> file);

  void open();
  void* lookup(Export e);
  template <typename Fn>
  Fn function(Export e) {
    return reinterpret_cast<Fn>(lookup(e));
  }
  // Calls a text export and copies its result, which goes back to the
  // library's free_string.
  std::string callText(const std::function<char*()>& call);

  std::optional<QString> searchStart_;
  std::optional<QString> file_;
  std::unique_ptr<QLibrary> library_;
  std::optional<std::string> openError_;
  std::array<void*, kExportCount> functions_{};
  std::array<bool, kExportCount> looked_{};
  int lookups_ = 0;
};

// The process-wide wrappers used by the rule calls.
std::string engineCreateMatchJson(const std::string& playersJson);
std::string engineApplyRoundResultJson(const std::string& matchJson);
std::string engineCutDeckJson(const std::string& roundJson, int seat, std::int64_t cutIndex);
std::string engineDeclareTrumpJson(const std::string& roundJson, int seat, const std::string& suitJson);
std::string engineDeferTrumpJson(const std::string& roundJson, int seat, int position);
std::string engineRevealDeferredTrumpJson(const std::string& roundJson);
std::string enginePlayCardJson(const std::string& roundJson, int seat, const std::string& cardJson);
std::string engineLegalMovesJson(const std::string& handJson, const std::string& leadSuitJson);
std::string engineCurrentTrickLeaderJson(const std::string& trickJson, const std::string& trumpJson);
std::string engineGetMatchViewJson(const std::string& matchJson, int seat);
std::string engineGetPlayerViewJson(const std::string& matchJson, int seat);
std::string engineChooseCardLevel1Json(const std::string& matchViewJson);
std::string engineChooseCardLevel2Json(const std::string& matchViewJson);
std::string engineChooseCardLevel3Json(const std::string& matchViewJson);
std::string engineChooseTrumpDecisionJson(const std::string& handJson);
std::string engineYornCreateMatchJson(const std::string& playersJson);
std::string engineYornApplyHandResultJson(const std::string& matchJson);
std::string engineYornCutDeckJson(const std::string& roundJson, int seat, std::int64_t cutIndex);
std::string engineYornPlaceBidJson(const std::string& roundJson, int seat, std::int64_t amount);
std::string engineYornPassBidJson(const std::string& roundJson, int seat);
std::string engineYornDeclareKavroJson(const std::string& roundJson, int seat, const std::string& suitJson);
std::string engineYornPlayCardJson(const std::string& roundJson, int seat, const std::string& cardJson);
std::string engineYornLegalMovesJson(const std::string& handJson, const std::string& leadSuitJson);
std::string engineYornCurrentTrickLeaderJson(const std::string& trickJson, const std::string& kavroJson);
std::string engineYornGetMatchViewJson(const std::string& matchJson, int seat);
std::string engineYornGetPlayerViewJson(const std::string& matchJson, int seat);
std::string engineYornChooseCardLevel1Json(const std::string& matchViewJson);
std::string engineYornChooseCardLevel2Json(const std::string& matchViewJson);
std::string engineYornChooseCardLevel3Json(const std::string& matchViewJson);
std::string engineYornChooseBidJson(const std::string& matchViewJson);
std::string engineYornChooseKavroJson(const std::string& handJson);
// Also handed around as a cut-point chooser (deck size in, cut index out).
std::int64_t engineChooseCutPoint(std::int64_t deckSize);
std::int64_t engineYornChooseCut(std::int64_t deckSize);
std::vector<std::string> getRandomBots(int n);

}  // namespace zolv
