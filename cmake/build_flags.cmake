# Compiler and linker flags of the programs as they ship: the one place for them, so that
# the release build, the developer build the package is made from and a packager's build
# agree. Flags for start-up speed belong here too, each with its reason.
#
# Hardening, as Debian's dpkg-buildflags gives it (hardening=+all), so that every program
# passes hardening-check (the package test runs it):
#   -fstack-protector-strong     canaries in functions with arrays or address-taken locals
#   -D_FORTIFY_SOURCE=2          bounds-checked libc calls where the size is known; needs
#                                optimisation, so not in Debug
#   -fcf-protection              CET marks (endbr64) on x86; Debian 12's own start files carry
#                                none, so the linked program is not marked as a whole yet
#   -fstack-clash-protection     stack probes for large frames
#   -Wl,-z,relro -Wl,-z,now      relocations read-only after start; all symbols bound at
#                                start, so the table of them can be read-only too (what this
#                                costs at start: bench/startup.sh, see the commit that added it)
# Sanitizer and fuzzer builds leave them out: the sanitizers replace the checked libc calls
# and bring their own stack handling.
option(QOVA_HARDENING "Build with Debian's hardening flags" ON)
if(QOVA_HARDENING AND NOT QOVA_SANITIZE AND NOT QOVA_LIBFUZZER)
    add_compile_options(-fstack-protector-strong -fstack-clash-protection)
    # A packager's CPPFLAGS may define it already (with 2 or 3): theirs stands.
    if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS}" MATCHES "_FORTIFY_SOURCE")
        add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    endif()
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
        add_compile_options(-fcf-protection)
    endif()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# Start-up and memory at rest. The programs are built from static libraries of their own, so
# nothing of theirs is looked up by the dynamic linker: hidden visibility lets the compiler
# call and inline directly instead of through the symbol tables, sections per function let
# the linker drop what nothing calls, and --as-needed keeps libraries nothing uses out of
# the programs' start.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
if(NOT QOVA_LIBFUZZER AND NOT QOVA_SANITIZE)
    add_compile_options(-ffunction-sections -fdata-sections)
    add_link_options(LINKER:--gc-sections)
endif()
add_link_options(LINKER:--as-needed)
