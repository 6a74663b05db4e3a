# The bot name list, data/bot_names.tsv (a header line "name<TAB>avatar", then
# one "name<TAB>male|female|neutral" line per bot display name), made into C++
# tables at build time. The engine's name table and the client's avatar kind
# table are both generated from it, with one reading and one check, so the two
# can never drift apart.
#
# Included, this file defines zolv_add_bot_names_table(). Run as a script
# (cmake -P), it is the generator itself:
#   -DZOLV_NAMES_TSV=<tsv> -DZOLV_NAMES_OUT=<cpp> -DZOLV_NAMES_FLAVOUR=engine|app
#   -DZOLV_NAMES_RULE=<file named in the generated header comment>

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
  foreach(arg ZOLV_NAMES_TSV ZOLV_NAMES_OUT ZOLV_NAMES_FLAVOUR ZOLV_NAMES_RULE)
    if(NOT DEFINED ${arg})
      message(FATAL_ERROR "bot names: ${arg} must be given")
    endif()
  endforeach()
  set(expected_count 193)
  file(STRINGS "${ZOLV_NAMES_TSV}" lines ENCODING UTF-8)
  list(LENGTH lines line_count)
  if(line_count LESS 1)
    message(FATAL_ERROR "bot names: ${ZOLV_NAMES_TSV} is empty")
  endif()
  list(GET lines 0 header)
  if(NOT header STREQUAL "name\tavatar")
    message(FATAL_ERROR "bot names: the first line must be the header \"name<TAB>avatar\"")
  endif()
  list(REMOVE_AT lines 0)

  set(entries "")
  set(seen "")
  set(count 0)
  foreach(line IN LISTS lines)
    math(EXPR count "${count} + 1")
    if(NOT line MATCHES "^([^\t]+)\t(male|female|neutral)$")
      message(FATAL_ERROR "bot names: line ${count} is not \"name<TAB>male|female|neutral\": ${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(kind "${CMAKE_MATCH_2}")
    # Letters, single spaces and the grave accent only: nothing that would
    # need escaping inside a C++ string literal.
    if(NOT name MATCHES "^[A-Za-z` ]+$")
      message(FATAL_ERROR "bot names: line ${count} holds a character outside letters, space and grave accent: ${name}")
    endif()
    if(name IN_LIST seen)
      message(FATAL_ERROR "bot names: \"${name}\" is listed twice")
    endif()
    list(APPEND seen "${name}")
    if(ZOLV_NAMES_FLAVOUR STREQUAL "engine")
      string(SUBSTRING "${kind}" 0 1 initial)
      string(TOUPPER "${initial}" initial)
      string(SUBSTRING "${kind}" 1 -1 rest)
      string(APPEND entries "    BotName{\"${name}\", AvatarKind::${initial}${rest}},\n")
    else()
      string(APPEND entries "    BotNameKind{\"${name}\", BotAvatarKind::${kind}},\n")
    endif()
  endforeach()
  if(NOT count EQUAL expected_count)
    message(FATAL_ERROR "bot names: ${ZOLV_NAMES_TSV} lists ${count} names, the table needs ${expected_count}")
  endif()

  set(text "// Generated from data/bot_names.tsv by ${ZOLV_NAMES_RULE}. Do not edit.\n")
  if(ZOLV_NAMES_FLAVOUR STREQUAL "engine")
    string(APPEND text "#include \"bot_names.h\"\n\n")
    string(APPEND text "namespace zolv::bot_names {\n\n")
    string(APPEND text "const std::array<BotName, kBotNameCount> kBotNames = {\n${entries}};\n\n")
    string(APPEND text "}  // namespace zolv::bot_names\n")
  elseif(ZOLV_NAMES_FLAVOUR STREQUAL "app")
    string(APPEND text "#include \"session/bot_avatar.h\"\n\n")
    string(APPEND text "namespace zolv {\n\n")
    string(APPEND text "const std::array<BotNameKind, kBotNameCount> botFirstNameKinds = {\n${entries}};\n\n")
    string(APPEND text "}  // namespace zolv\n")
  else()
    message(FATAL_ERROR "bot names: unknown table flavour \"${ZOLV_NAMES_FLAVOUR}\"")
  endif()
  file(WRITE "${ZOLV_NAMES_OUT}.tmp" "${text}")
  file(COPY_FILE "${ZOLV_NAMES_OUT}.tmp" "${ZOLV_NAMES_OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${ZOLV_NAMES_OUT}.tmp")
  return()
endif()

# Adds <binary dir>/generated/<file_name>, the table of the given flavour
# ("engine" or "app"), to the sources of <target>. The file that calls this
# is named in the generated file's header as its rule.
function(zolv_add_bot_names_table target flavour file_name comment)
  set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(tsv ${PROJECT_SOURCE_DIR}/data/bot_names.tsv)
  set(out ${generated_dir}/${file_name})
  file(RELATIVE_PATH rule ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_FILE})
  file(MAKE_DIRECTORY ${generated_dir})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DZOLV_NAMES_TSV=${tsv} -DZOLV_NAMES_OUT=${out}
            -DZOLV_NAMES_FLAVOUR=${flavour} -DZOLV_NAMES_RULE=${rule}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${tsv} ${CMAKE_CURRENT_FUNCTION_LIST_FILE} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "${comment}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
