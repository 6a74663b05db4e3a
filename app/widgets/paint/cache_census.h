#pragma once

// The client's picture caches, each with its limit, counted in one place so
// that a memory check can tell what they hold (the offline table's
// `--matches` run prints it after each match) and a closing table can let
// them go. A cache enrols itself when it is first made.

#include <QCache>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace zolv::cache_census {

struct Fill {
  QString name;
  std::int64_t used = 0;
  std::int64_t limit = 0;
  bool bytes = true;  // otherwise a count of pictures
};

// Enrols a cache: `used` tells how much it holds now, in bytes or pictures;
// `clear` empties it.
void enrol(const QString& name, std::int64_t limit, bool bytes, std::function<std::int64_t()> used,
           std::function<void()> clear);
// What a cache's limit counts.
enum class Unit { bytes, pictures };

// A QCache that enrols itself when it is made; each is a function-local
// static, so it enrols once, on first use, and lives as long as the census.
template <typename Key, typename T>
class CountedCache : public QCache<Key, T> {
 public:
  CountedCache(const QString& name, qsizetype limit, Unit unit) : QCache<Key, T>(limit) {
    enrol(name, limit, unit == Unit::bytes, [this] { return static_cast<std::int64_t>(this->totalCost()); },
          [this] { this->clear(); });
  }
  CountedCache(const CountedCache&) = delete;
  CountedCache& operator=(const CountedCache&) = delete;
};

// Every enrolled cache with what it holds, in order of enrolment.
std::vector<Fill> fills();
// Empties every enrolled cache and hands the freed memory back to the
// system. A table that closes calls it: its pictures (the seats of its
// players, cards at the places they flew through, its celebrations) are not
// wanted by what follows, and without this each match would leave its own in
// the caches until they filled, growing the process over matches. What the
// next screen needs is made again once.
void release();
// One line: "name used/limit" for each cache (bytes in kB).
QString summary();

}  // namespace zolv::cache_census
