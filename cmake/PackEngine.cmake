# cmake -DFOLDER=<.../XLDld> -DARCHIVE=<file.7z> -DSTAMP=<file> -P PackEngine.cmake
# Packs the engine folder as the program carries it: a 7z archive holding the folder itself, with
# the library, its two companions and a stamp file named after their contents, so that the
# program can tell an engine of its own build from one that an earlier build left. The stamp's
# name also goes to STAMP, for the program to look for.
set(contents "")
foreach(name xldl.dll MiniThunderPlatform.exe MiniTPFw.exe)
  file(SHA256 "${FOLDER}/${name}" hash)
  string(APPEND contents "${hash}")
endforeach()
string(SHA256 identity "${contents}")
string(SUBSTRING "${identity}" 0 16 identity)

file(GLOB old_stamps "${FOLDER}/*.stamp")
if(old_stamps)
  file(REMOVE ${old_stamps})
endif()
file(WRITE "${FOLDER}/engine-${identity}.stamp" "")

get_filename_component(parent "${FOLDER}" DIRECTORY)
get_filename_component(folder_name "${FOLDER}" NAME)
file(REMOVE "${ARCHIVE}")
execute_process(
  COMMAND 7zz a -t7z -bd -bso0 -bsp0 "${ARCHIVE}" "${folder_name}"
  WORKING_DIRECTORY "${parent}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "7zz could not pack ${FOLDER}")
endif()
file(WRITE "${STAMP}" "engine-${identity}.stamp")
