# The user's manual and the pictures it shows, found from the manual's own
# src="..." links so that neither copy beside the program nor install ever
# misses a picture or adds one the manual does not use.
set(BREVANTO_MANUAL ${CMAKE_SOURCE_DIR}/docs/brevanto.html)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BREVANTO_MANUAL})
file(READ ${BREVANTO_MANUAL} manual_html)
string(REGEX MATCHALL "src=\"[^\"]+\"" manual_pictures "${manual_html}")
list(TRANSFORM manual_pictures REPLACE "^src=\"(.+)\"$" "${CMAKE_SOURCE_DIR}/docs/\\1")
set(BREVANTO_MANUAL_FILES ${BREVANTO_MANUAL} ${manual_pictures})
