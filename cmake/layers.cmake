# The layers, bottom to top. A layer's code may include and link only the
# layers before it; layers of the same rank (the service and the tool) not
# each other. Included by the build and run by ctest as a script
# (cmake -DQUELVO_SOURCE_DIR=... -P cmake/layers.cmake), so an include that
# runs upward fails the configure step and the suite alike.
set(QUELVO_LAYERS platform xmlsec xmldoc x509cert service tools)
set(QUELVO_LAYER_RANK_platform 0)
set(QUELVO_LAYER_RANK_xmlsec 1)
set(QUELVO_LAYER_RANK_xmldoc 2)
set(QUELVO_LAYER_RANK_x509cert 3)
set(QUELVO_LAYER_RANK_service 4)
set(QUELVO_LAYER_RANK_tools 4)

# Whether code of layer `from` may use layer `to`.
function(quelvo_layer_may_use from to result)
  if(from STREQUAL to OR QUELVO_LAYER_RANK_${to} LESS QUELVO_LAYER_RANK_${from})
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Whether the file `rel` (relative to the source tree) may include a header
# of `folder`/internal/: only the folder's own files and its tests in
# tests/<folder>/ may.
function(quelvo_may_include_internal rel folder result)
  string(FIND "${rel}" "${folder}/" in_folder)
  string(FIND "${rel}" "tests/${folder}/" in_tests)
  if(in_folder EQUAL 0 OR in_tests EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Every quoted include of a layer's sources, of its public headers in
# include/<layer>/ and of its tests in tests/<layer>/, names a file of the
# same layer or of one below, a public header includes only public headers,
# and a header in an internal/ subfolder is included only where that folder
# allows it; appends each that does not to `problems`.
function(quelvo_check_layer_includes source_dir problems)
  set(found "")
  foreach(layer ${QUELVO_LAYERS})
    file(GLOB_RECURSE files ${source_dir}/${layer}/*.h ${source_dir}/${layer}/*.cpp
                            ${source_dir}/include/${layer}/*.h
                            ${source_dir}/tests/${layer}/*.h ${source_dir}/tests/${layer}/*.cpp)
    foreach(file ${files})
      file(RELATIVE_PATH rel ${source_dir} ${file})
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
      foreach(line ${includes})
        string(STRIP "${line}" line)
        if(line MATCHES "\"(tests/)?([A-Za-z0-9_]+)/")
          set(target ${CMAKE_MATCH_2})
          if(DEFINED QUELVO_LAYER_RANK_${target})
            quelvo_layer_may_use(${layer} ${target} ok)
            if(NOT ok)
              list(APPEND found "${rel} (layer ${layer}): ${line}")
            endif()
          endif()
        endif()
        # A public header is installed alone: what it includes must be public.
        if(rel MATCHES "^include/" AND line MATCHES "\"(([A-Za-z0-9_]+)/[^\"]+)\"")
          set(included ${CMAKE_MATCH_1})
          if(DEFINED QUELVO_LAYER_RANK_${CMAKE_MATCH_2} AND NOT EXISTS ${source_dir}/include/${included})
            list(APPEND found "${rel}: ${line} (a public header including one that is not under include/)")
          endif()
        endif()
        if(line MATCHES "\"(.+)/internal/")
          quelvo_may_include_internal(${rel} ${CMAKE_MATCH_1} ok)
          if(NOT ok)
            list(APPEND found "${rel}: ${line} (internal to ${CMAKE_MATCH_1}/)")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${problems} ${found} PARENT_SCOPE)
endfunction()

# Each layer library links only libraries of the layers below it, so no two
# link in a cycle.
function(quelvo_check_layer_links)
  foreach(layer ${QUELVO_LAYERS})
    if(NOT TARGET quelvo_${layer})
      continue()
    endif()
    get_target_property(links quelvo_${layer} LINK_LIBRARIES)
    foreach(link ${links})
      if(link MATCHES "^quelvo_(.+)$" AND DEFINED QUELVO_LAYER_RANK_${CMAKE_MATCH_1})
        set(target ${CMAKE_MATCH_1})
        if(NOT QUELVO_LAYER_RANK_${target} LESS QUELVO_LAYER_RANK_${layer})
          message(FATAL_ERROR "quelvo_${layer} links ${link}, which is not a layer below it")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

function(quelvo_report_layer_includes source_dir)
  quelvo_check_layer_includes(${source_dir} problems)
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Includes that run to a layer above (order: ${QUELVO_LAYERS}) "
                      "or to another folder's internal headers:\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  quelvo_report_layer_includes(${QUELVO_SOURCE_DIR})
endif()
