# Sources made from data files at build time.
#
# data/bot_names.tsv (a header line, then one "name<TAB>avatar" line per bot
# display name) becomes generated/bot_names_table.cpp, which defines the table
# declared in src/bot_names.h. The client's avatar tables key on the same file.
#
# This file is both included by engine/CMakeLists.txt and run as the generator
# script itself (cmake -P), so the rule and its check live in one place.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
  if(NOT DEFINED ZOLV_NAMES_TSV OR NOT DEFINED ZOLV_NAMES_CPP)
    message(FATAL_ERROR "bot names: ZOLV_NAMES_TSV and ZOLV_NAMES_CPP must be given")
  endif()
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
    if(kind STREQUAL "male")
      set(kind_code "AvatarKind::Male")
    elseif(kind STREQUAL "female")
      set(kind_code "AvatarKind::Female")
    else()
      set(kind_code "AvatarKind::Neutral")
    endif()
    string(APPEND entries "    BotName{\"${name}\", ${kind_code}},\n")
  endforeach()
  if(NOT count EQUAL expected_count)
    message(FATAL_ERROR "bot names: ${ZOLV_NAMES_TSV} lists ${count} names, the table needs ${expected_count}")
  endif()

  set(text "// Generated from data/bot_names.tsv by engine/generated.cmake. Do not edit.\n")
  string(APPEND text "#include \"bot_names.h\"\n\n")
  string(APPEND text "namespace zolv::bot_names {\n\n")
  string(APPEND text "const std::array<BotName, kBotNameCount> kBotNames = {\n${entries}};\n\n")
  string(APPEND text "}  // namespace zolv::bot_names\n")
  file(WRITE "${ZOLV_NAMES_CPP}.tmp" "${text}")
  file(COPY_FILE "${ZOLV_NAMES_CPP}.tmp" "${ZOLV_NAMES_CPP}" ONLY_IF_DIFFERENT)
  file(REMOVE "${ZOLV_NAMES_CPP}.tmp")
  return()
endif()

set(ZOLV_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(ZOLV_BOT_NAMES_TSV ${PROJECT_SOURCE_DIR}/data/bot_names.tsv)
set(ZOLV_BOT_NAMES_CPP ${ZOLV_GENERATED_DIR}/bot_names_table.cpp)
file(MAKE_DIRECTORY ${ZOLV_GENERATED_DIR})
add_custom_command(
  OUTPUT ${ZOLV_BOT_NAMES_CPP}
  COMMAND ${CMAKE_COMMAND} -DZOLV_NAMES_TSV=${ZOLV_BOT_NAMES_TSV} -DZOLV_NAMES_CPP=${ZOLV_BOT_NAMES_CPP}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${ZOLV_BOT_NAMES_TSV} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Generating the bot name table from data/bot_names.tsv"
  VERBATIM)
target_sources(zolv_engine_core PRIVATE ${ZOLV_BOT_NAMES_CPP})
