# Installs the build into PREFIX and checks that the program, its desktop file and its
# icons are where Linux desktops look for them, that the desktop file is valid and
# offers the editor for MP3 and Ogg files, and that the install made the desktops'
# cache of MIME types.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected bin/sonivert share/applications/sonivert.desktop)
foreach(size 16 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/sonivert.png)
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
execute_process(COMMAND test -x "${PREFIX}/bin/sonivert" RESULT_VARIABLE notExecutable)
if(NOT notExecutable EQUAL 0)
  message(FATAL_ERROR "bin/sonivert is not executable")
endif()

set(entryFile "${PREFIX}/share/applications/sonivert.desktop")
file(STRINGS "${entryFile}" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=sonivert %F" "Icon=sonivert"
             "MimeType=audio/mpeg;audio/x-vorbis+ogg;audio/ogg;audio/flac;audio/x-flac;audio/x-opus+ogg;")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the desktop file lacks the line ${line}")
  endif()
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(NOT DESKTOP_FILE_VALIDATE)
  message(FATAL_ERROR "desktop-file-validate is missing: run scripts/install-deps.sh test")
endif()
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${entryFile}"
                RESULT_VARIABLE invalid OUTPUT_VARIABLE complaints ERROR_VARIABLE complaints)
if(NOT invalid EQUAL 0 OR NOT complaints STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${complaints}")
endif()

find_program(UPDATE_DESKTOP_DATABASE update-desktop-database)
if(UPDATE_DESKTOP_DATABASE)
  set(cache "${PREFIX}/share/applications/mimeinfo.cache")
  if(NOT EXISTS "${cache}")
    message(FATAL_ERROR "the install made no ${cache}")
  endif()
  file(STRINGS "${cache}" types)
  foreach(type audio/mpeg audio/x-vorbis+ogg audio/ogg)
    if(NOT "${type}=sonivert.desktop;" IN_LIST types)
      message(FATAL_ERROR "${cache} does not offer the editor for ${type}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE "${PREFIX}")
