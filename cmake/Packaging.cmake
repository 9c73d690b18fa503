# The Debian package, made by `cpack -G DEB` in a build folder configured
# for it (scripts/package.sh).

# The changelog's newest entry gives the package version; its upstream part
# must be the project's, so a version bump can not ship without an entry.
file(STRINGS ${CMAKE_SOURCE_DIR}/data/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^brevanto \\(([^)-]+)-([^)]+)\\)")
  message(FATAL_ERROR "data/changelog: the first line must read 'brevanto (VERSION-REVISION) ...'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "data/changelog: the newest entry is ${CMAKE_MATCH_1}; add one for ${PROJECT_VERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brevanto)
set(CPACK_PACKAGE_VENDOR Mireldon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test bench for PC sound cards")
# CPack puts the summary first, as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brevanto plays a two-channel test signal (a sine per channel, white noise
or short pulses) on the output you choose, captures the input you choose,
and shows both at once: waveform and spectrum of the generator and of the
input, and a level meter at the generator frequencies.
.
It records to numbered WAV files with conversion to MP3, and measures the
frequency response by a sine sweep, averaged spectra, and a microphone's
position between two loudspeakers. Without a sound card it runs on
built-in virtual devices; a command line runs every measurement without
a window.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Mireldon <brevanto@mireldon.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Libraries are computed from the program by dpkg-shlibdeps (the results
# store's libsqlite3-0 and libpq5 among them). The programs it
# starts are named here: MP3 conversion runs lame, and opening the manual or
# the output folder goes through xdg-open. Everything else works without
# them, so they are recommended rather than required.
# nlohmann-json is header-only: needed to build (scripts/setup.sh), not to run.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The plots load DejaVu Sans Condensed from its file, and the windows use it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "lame, xdg-utils")

include(CPack)
