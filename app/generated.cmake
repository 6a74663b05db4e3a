# Client sources made from data files at build time.
#
# data/bot_names.tsv (a header line, then one "name<TAB>male|female|neutral"
# line per bot display name) is the engine's bot name list. The client's table
# of bot avatar kinds is generated from the same file, so the two can never
# drift apart: generated/bot_name_kinds_table.cpp defines the table declared in
# widgets/bot_avatar.h.
#
# This file is both included by app/CMakeLists.txt and run as the generator
# script itself (cmake -P), so the rule and its check live in one place.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
  if(NOT DEFINED ZOLV_NAMES_TSV OR NOT DEFINED ZOLV_KINDS_CPP)
    message(FATAL_ERROR "bot name kinds: ZOLV_NAMES_TSV and ZOLV_KINDS_CPP must be given")
  endif()
  set(expected_count 193)
  file(STRINGS "${ZOLV_NAMES_TSV}" lines ENCODING UTF-8)
  list(LENGTH lines line_count)
  if(line_count LESS 1)
    message(FATAL_ERROR "bot name kinds: ${ZOLV_NAMES_TSV} is empty")
  endif()
  list(GET lines 0 header)
  if(NOT header STREQUAL "name\tavatar")
    message(FATAL_ERROR "bot name kinds: the first line must be the header \"name<TAB>avatar\"")
  endif()
  list(REMOVE_AT lines 0)

  set(entries "")
  set(seen "")
  set(count 0)
  foreach(line IN LISTS lines)
    math(EXPR count "${count} + 1")
    if(NOT line MATCHES "^([^\t]+)\t(male|female|neutral)$")
      message(FATAL_ERROR "bot name kinds: line ${count} is not \"name<TAB>male|female|neutral\": ${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(kind "${CMAKE_MATCH_2}")
    # Nothing that would need escaping inside a C++ string literal.
    if(NOT name MATCHES "^[A-Za-z` ]+$")
      message(FATAL_ERROR "bot name kinds: line ${count} holds a character outside letters, space and grave accent: ${name}")
    endif()
    if(name IN_LIST seen)
      message(FATAL_ERROR "bot name kinds: \"${name}\" is listed twice")
    endif()
    list(APPEND seen "${name}")
    string(APPEND entries "    BotNameKind{\"${name}\", BotAvatarKind::${kind}},\n")
  endforeach()
  if(NOT count EQUAL expected_count)
    message(FATAL_ERROR "bot name kinds: ${ZOLV_NAMES_TSV} lists ${count} names, the table needs ${expected_count}")
  endif()

  set(text "// Generated from data/bot_names.tsv by app/generated.cmake. Do not edit.\n")
  string(APPEND text "#include \"widgets/bot_avatar.h\"\n\n")
  string(APPEND text "namespace zolv {\n\n")
  string(APPEND text "const std::array<BotNameKind, kBotNameCount> botFirstNameKinds = {\n${entries}};\n\n")
  string(APPEND text "}  // namespace zolv\n")
  file(WRITE "${ZOLV_KINDS_CPP}.tmp" "${text}")
  file(COPY_FILE "${ZOLV_KINDS_CPP}.tmp" "${ZOLV_KINDS_CPP}" ONLY_IF_DIFFERENT)
  file(REMOVE "${ZOLV_KINDS_CPP}.tmp")
  return()
endif()

set(ZOLV_APP_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(ZOLV_APP_BOT_NAMES_TSV ${PROJECT_SOURCE_DIR}/data/bot_names.tsv)
set(ZOLV_APP_BOT_KINDS_CPP ${ZOLV_APP_GENERATED_DIR}/bot_name_kinds_table.cpp)
file(MAKE_DIRECTORY ${ZOLV_APP_GENERATED_DIR})
add_custom_command(
  OUTPUT ${ZOLV_APP_BOT_KINDS_CPP}
  COMMAND ${CMAKE_COMMAND} -DZOLV_NAMES_TSV=${ZOLV_APP_BOT_NAMES_TSV} -DZOLV_KINDS_CPP=${ZOLV_APP_BOT_KINDS_CPP}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${ZOLV_APP_BOT_NAMES_TSV} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Generating the bot avatar kind table from data/bot_names.tsv"
  VERBATIM)
target_sources(zolv_app_lib PRIVATE ${ZOLV_APP_BOT_KINDS_CPP})
