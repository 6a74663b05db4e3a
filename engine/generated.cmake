# Sources made from data files at build time.
#
# data/bot_names.tsv becomes generated/bot_names_table.cpp, which defines the
# table declared in src/bot_names.h. The client's avatar kind table is made
# from the same file by the same generator (cmake/bot_names.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/bot_names.cmake)
zolv_add_bot_names_table(zolv_engine_core engine bot_names_table.cpp
  "Generating the bot name table from data/bot_names.tsv")
