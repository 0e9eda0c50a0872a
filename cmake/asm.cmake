# Machine code runs on an emulated ARM core; its tests disassemble the
# words the assembler writes and compare them with the intended instruction.
pkg_check_modules(ZAL_UNICORN REQUIRED IMPORTED_TARGET unicorn)
target_link_libraries(zal_asm PUBLIC PkgConfig::ZAL_UNICORN)
pkg_check_modules(ZAL_CAPSTONE IMPORTED_TARGET capstone)
if(ZAL_CAPSTONE_FOUND)
  set(ZAL_TEST_LIBS_asm PkgConfig::ZAL_CAPSTONE)
endif()
