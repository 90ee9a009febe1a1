# Fails when a C++ file under src, tests, bench or tools differs from what the repo's .clang-format
# makes of it. Run as: cmake -DROOT=<repo> -DCLANG_FORMAT=<program> -P check_format.cmake
# Fix with: clang-format -i <file>
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format not found (scripts/install-deps.sh installs it)")
endif()
set(files "")
foreach(dir src tests bench tools)
  file(GLOB_RECURSE found ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.h)
  list(APPEND files ${found})
endforeach()
list(SORT files)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
  WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${out}not formatted: run clang-format -i on the files named above")
endif()
list(LENGTH files n)
message(STATUS "${n} files formatted")
