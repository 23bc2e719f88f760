# Cross-builds the Windows programs (64-bit) with Debian's mingw-w64, POSIX thread model (for
# std::thread and std::jthread). The runtime is linked statically, so each .exe runs alone.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The W functions throughout: texts cross into Windows as UTF-16 and come back as UTF-8.
# Windows 10 is the oldest version the programs are for.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
# g++ 12's atomic waits on mingw can miss a wake-up (seen: a thread that ended its stoppable wait
# while the stop request still ran slept for ever, in the semaphore that signals a stop
# callback's end). Semaphores are switched to the platform's, which do not; nothing of ours
# waits on an atomic otherwise (futures and condition variables, not latches).
add_compile_definitions(_GLIBCXX_USE_POSIX_SEMAPHORE=1)
# Function names and line tables (-g1, no variables) in every build, so that an address of a
# crash report reads as function and line: the shipped programs are stripped and keep them in a
# file beside them (qp715_shipped_program in CMakeLists.txt). The link takes no longer for them.
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-g1>)
# -municode (wmain, wide arguments) goes to the programs that have a wmain; the test programs
# and CMake's own checks keep main.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
# Tests run under Wine: ctest starts them through it.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
