# Tracker modules through libxmp, Ogg Vorbis through vorbisfile; SDL2 (WAV
# loader and audio output) is loaded at run time, so only its headers are used.
pkg_check_modules(ZAL_SOUND_LIBS REQUIRED IMPORTED_TARGET libxmp vorbisfile)
target_link_libraries(zal_sound PUBLIC PkgConfig::ZAL_SOUND_LIBS)
if(SDL2_FOUND)
  target_compile_definitions(zal_sound PRIVATE ZAL_HAVE_SDL2)
  target_include_directories(zal_sound PRIVATE ${SDL2_INCLUDE_DIRS})
endif()

# The sound tests make Ogg data of their own with the Vorbis encoder.
pkg_check_modules(ZAL_VORBISENC IMPORTED_TARGET vorbisenc vorbis ogg)
if(TARGET test_sound AND ZAL_VORBISENC_FOUND)
  target_link_libraries(test_sound PRIVATE PkgConfig::ZAL_VORBISENC)
  target_compile_definitions(test_sound PRIVATE ZAL_HAVE_VORBISENC)
endif()

# Mixing cost (not built by default): ninja -C build sound_bench
add_executable(sound_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/sound_mix_bench.cpp
               ${CMAKE_SOURCE_DIR}/tests/unit/sound/sound_fixtures.cpp)
target_include_directories(sound_bench PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(sound_bench PRIVATE ${ZAL_LINK})
