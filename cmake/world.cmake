# Effects costs: particles, the layered map's render pass, route search
# (not built by default): ninja -C build effects_bench
add_executable(effects_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/effects/effects_bench.cpp)
target_include_directories(effects_bench PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(effects_bench PRIVATE ${ZAL_LINK})
