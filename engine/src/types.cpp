/*
 * Converts a SuitSet to and from a JSON array of suit letters. Reading rejects anything but an
 * array and rebuilds the set from empty; writing and the generic form both list members in S, H,
 * D, C order.
 */
#include "types.h"

namespace zolv {

void json_read(json::Reader& reader, SuitSet& out) {
  if (reader.peek() != '[') json::detail::wrong_kind("an array of suits", reader.peek_kind());
  reader.begin_array();
  out = SuitSet{};
  bool first = true;
  while (reader.array_next(first)) out.insert(json::read_enum<Suit>(reader));  // a repeated letter counts once
}

void json_write(std::string& out, const SuitSet& set) {
  out += '[';
  bool first = true;
  for (Suit suit : kAllSuits) {
    if (!set.contains(suit)) continue;
    if (!first) out += ',';
    first = false;
    json::write_string(out, suit_letter(suit));
  }
  out += ']';
}

json::Generic json_generic(const SuitSet& set) {
  json::Generic array = json::Generic::array();
  for (Suit suit : kAllSuits) {
    if (set.contains(suit)) array.push_back(std::string(suit_letter(suit)));
  }
  return array;
}

}  // namespace zolv
