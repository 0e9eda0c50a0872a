# Machine code runs on an emulated ARM core; its tests disassemble the
# words the assembler writes and compare them with the intended instruction.
# The emulator library is loaded when machine code first runs (asm/unicorn_api.cpp),
# so only its headers are needed here.
pkg_check_modules(ZAL_UNICORN REQUIRED unicorn)
target_include_directories(zal_asm PRIVATE ${ZAL_UNICORN_INCLUDE_DIRS})
target_link_libraries(zal_asm PUBLIC ${CMAKE_DL_LIBS})
pkg_check_modules(ZAL_CAPSTONE REQUIRED IMPORTED_TARGET capstone)
if(TARGET test_asm)
  target_link_libraries(test_asm PRIVATE PkgConfig::ZAL_CAPSTONE)
endif()
# Assembler and emulator speed (not built by default): ninja -C build asm_bench
add_executable(asm_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/asm_bench.cpp)
target_include_directories(asm_bench PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(asm_bench PRIVATE ${ZAL_LINK})
