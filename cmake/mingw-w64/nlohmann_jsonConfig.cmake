# nlohmann-json for the Windows cross-build: an include folder that holds only
# a link to the host's header-only library.
if(NOT TARGET nlohmann_json::nlohmann_json)
  set(_zolv_json_root "${CMAKE_BINARY_DIR}/host-nlohmann-json")
  file(MAKE_DIRECTORY "${_zolv_json_root}")
  if(NOT EXISTS "${_zolv_json_root}/nlohmann")
    file(CREATE_LINK /usr/include/nlohmann "${_zolv_json_root}/nlohmann" SYMBOLIC)
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_zolv_json_root}")
endif()
set(nlohmann_json_FOUND TRUE)
