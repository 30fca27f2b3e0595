# Each layer exposes only itself on the include path: a build-tree folder that holds one link,
# include/<layer>/<layer> -> <source>/<layer>. A layer that does not link another cannot include it.
function(layer_include_dir target layer)
    set(dir "${CMAKE_BINARY_DIR}/include/${layer}")
    if(NOT EXISTS "${dir}/${layer}")
        file(MAKE_DIRECTORY "${dir}")
        file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${layer}" "${dir}/${layer}" SYMBOLIC)
    endif()
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE "${dir}")
    else()
        target_include_directories(${target} PUBLIC "${dir}")
    endif()
endfunction()

# Common warning set; every target of ours uses it.
function(project_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
        -Werror=suggest-override -Werror=return-type)
endfunction()
