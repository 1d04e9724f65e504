# The whole-program benchmarks: the play loop on the real window and on the scripted platform
# from one driver, and the real game's start-up. They watch the game through the platform probe,
# so the game itself stays as it ships, and time SDL's own calls through link wraps of their C
# names. bench/run-program-bench.sh runs them under Xvfb.
set(bench_program_sdl_wraps -Wl,--wrap=SDL_PumpEvents -Wl,--wrap=SDL_UpdateTexture
    -Wl,--wrap=SDL_RenderPresent -Wl,--wrap=SDL_UpdateWindowSurfaceRects
    -Wl,--wrap=SDL_UpdateWindowSurface)

add_executable(bench_program_play_sdl ${CMAKE_CURRENT_SOURCE_DIR}/bench_program_play.cpp)
target_link_libraries(bench_program_play_sdl PRIVATE zorblax_shell zorblax_platform_sdl
                      benchmark::benchmark zorblax_warnings)
target_link_options(bench_program_play_sdl PRIVATE ${bench_program_sdl_wraps})

add_executable(bench_program_play_script ${CMAKE_CURRENT_SOURCE_DIR}/bench_program_play.cpp)
target_compile_definitions(bench_program_play_script PRIVATE ZORBLAX_BENCH_SCRIPT)
target_link_libraries(bench_program_play_script PRIVATE zorblax_shell zorblax_platform_script
                      benchmark::benchmark zorblax_warnings)

add_executable(bench_program_startup ${CMAKE_CURRENT_SOURCE_DIR}/bench_program_startup.cpp)
target_link_libraries(bench_program_startup PRIVATE zorblax_shell zorblax_platform_sdl
                      zorblax_warnings)
target_link_options(bench_program_startup PRIVATE -Wl,--wrap=SDL_RenderPresent -Wl,--wrap=SDL_UpdateWindowSurfaceRects
                    -Wl,--wrap=SDL_UpdateWindowSurface)

set_target_properties(bench_program_play_sdl bench_program_play_script bench_program_startup
                      PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
