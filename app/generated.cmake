# Client sources made from data files at build time.
#
# data/bot_names.tsv is the engine's bot name list. The client's table of bot
# avatar kinds is generated from the same file by the same generator
# (cmake/bot_names.cmake), so the two can never drift apart:
# generated/bot_name_kinds_table.cpp defines the table declared in
# session/bot_avatar.h.
include(${PROJECT_SOURCE_DIR}/cmake/bot_names.cmake)
zolv_add_bot_names_table(zolv_core app bot_name_kinds_table.cpp
  "Generating the bot avatar kind table from data/bot_names.tsv")
