# Machine code runs on an emulated ARM core; its tests disassemble the
# words the assembler writes and compare them with the intended instruction.
pkg_check_modules(ZAL_UNICORN REQUIRED IMPORTED_TARGET unicorn)
target_link_libraries(zal_asm PUBLIC PkgConfig::ZAL_UNICORN)
pkg_check_modules(ZAL_CAPSTONE REQUIRED IMPORTED_TARGET capstone)
if(TARGET test_asm)
  target_link_libraries(test_asm PRIVATE PkgConfig::ZAL_CAPSTONE)
endif()
# Assembler and emulator speed (not built by default): ninja -C build asm_bench
add_executable(asm_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/asm_bench.cpp)
target_include_directories(asm_bench PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(asm_bench PRIVATE ${ZAL_LINK})
