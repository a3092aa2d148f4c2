# Turns every .glsl file into a C++ source holding one string constant.
# The constant is named after the file: fields/kMaskFS.glsl -> extern const char kMaskFS[].

# Called at build time (cmake -P) to write one generated source.
if(EMBED_IN AND EMBED_OUT AND EMBED_NAME)
    file(READ "${EMBED_IN}" body)
    set(delim "glsl_")
    file(WRITE "${EMBED_OUT}"
         "// Generated from ${EMBED_IN}; edit the .glsl file instead.\n"
         "extern const char ${EMBED_NAME}[];\n"
         "const char ${EMBED_NAME}[] = R\"${delim}(${body})${delim}\";\n")
    return()
endif()

function(embed_glsl out_var)
    set(generated)
    foreach(src IN LISTS ARGN)
        get_filename_component(name "${src}" NAME_WE)
        file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${src}")
        string(MAKE_C_IDENTIFIER "${rel}" stem)
        set(out "${PROJECT_BINARY_DIR}/glsl/${stem}.cpp")
        add_custom_command(
            OUTPUT "${out}"
            COMMAND ${CMAKE_COMMAND} -DEMBED_IN=${src} -DEMBED_OUT=${out} -DEMBED_NAME=${name}
                    -P "${PROJECT_SOURCE_DIR}/cmake/EmbedGlsl.cmake"
            DEPENDS "${src}" "${PROJECT_SOURCE_DIR}/cmake/EmbedGlsl.cmake"
            COMMENT "Embedding ${rel}"
            VERBATIM)
        list(APPEND generated "${out}")
    endforeach()
    set(${out_var} ${generated} PARENT_SCOPE)
endfunction()
