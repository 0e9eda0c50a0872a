# Automation objects: the server libraries the runtime loads resolve the
# object model's helpers (zalcom_*) from the executable that loads them.
get_property(zal_targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
foreach(target ${zal_targets})
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    # Nothing in the runtime calls the window helpers of controls
    # (src/ui/hosted_window.cpp): keep them linked for the servers.
    get_target_property(linked ${target} LINK_LIBRARIES)
    string(FIND "${linked}" "zal_ui" with_ui)
    if(with_ui GREATER -1)
      target_link_options(${target} PRIVATE -Wl,--require-defined=zalwin_register_class)
    endif()
  endif()
endforeach()

# Server libraries, each in com/ beside the executable, where the runtime
# registers them the first time a class is not found.
function(zal_com_server name)
  file(GLOB server_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/com/servers/${name}/*.cpp)
  add_library(zalcom_${name} SHARED ${server_sources})
  target_include_directories(zalcom_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(zalcom_${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/com OUTPUT_NAME ${name} PREFIX "")
  install(TARGETS zalcom_${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/zal/com)
endfunction()

include(GNUInstallDirs)
zal_com_server(testobject)
zal_com_server(testcontrol)

# Program and unit tests find the test server through a registry store of the
# build, so registrations made by other checkouts cannot interfere.
set_property(TEST programs unit_com APPEND PROPERTY ENVIRONMENT "ZAL_REGISTRY=${CMAKE_BINARY_DIR}/test-registry")

# The database objects, over SQLite.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
zal_com_server(database)
target_link_libraries(zalcom_database PRIVATE PkgConfig::SQLITE3)
