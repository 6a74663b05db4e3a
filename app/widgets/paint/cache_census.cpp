/*
 * Keeps one process-wide list of enrolled caches, filled by enrol in call order. release runs each
 * entry's clear callback, then empties Qt's pixmap cache and, on glibc, trims the heap. fills
 * reads every used callback at the moment it is called, and summary formats those readings and the
 * pixmap cache's limit as one comma-joined line.
 */
#include "widgets/paint/cache_census.h"

#include <QPixmapCache>
#include <QStringList>

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zolv::cache_census {

namespace {

struct Entry {
  QString name;
  std::int64_t limit;
  bool bytes;
  std::function<std::int64_t()> used;
  std::function<void()> clear;
};

// A function-local static, so the list is built on its first use, whichever static cache enrols
// first.
std::vector<Entry>& entries() {
  static std::vector<Entry> list;
  return list;
}

}  // namespace

void enrol(const QString& name, std::int64_t limit, bool bytes, std::function<std::int64_t()> used,
           std::function<void()> clear) {
  entries().push_back(Entry{name, limit, bytes, std::move(used), std::move(clear)});
}

void release() {
  for (const Entry& e : entries()) e.clear();
  QPixmapCache::clear();
#if defined(__GLIBC__)
  // Freed pictures leave holes in the heap that glibc keeps for itself.
  malloc_trim(0);
#endif
}

std::vector<Fill> fills() {
  std::vector<Fill> out;
  for (const Entry& e : entries()) out.push_back(Fill{e.name, e.used(), e.limit, e.bytes});
  return out;
}

QString summary() {
  QStringList parts;
  for (const Fill& f : fills()) {
    // Byte caches are shown in kB by integer division: 3000 bytes used of a 10240 limit reads
    // "name 2/10 kB".
    parts << (f.bytes ? QStringLiteral("%1 %2/%3 kB").arg(f.name).arg(f.used / 1024).arg(f.limit / 1024)
                      : QStringLiteral("%1 %2/%3").arg(f.name).arg(f.used).arg(f.limit));
  }
  // Qt's own pixmap cache (styles, icons) counts too.
  parts << QStringLiteral("QPixmapCache -/%1 kB").arg(QPixmapCache::cacheLimit());
  return parts.join(QStringLiteral(", "));
}

}  // namespace zolv::cache_census
