include_guard(GLOBAL)

# carditem_register_server(<target> [REGISTRY <file>])
#
# Registers the in-process server <target> every time it is built: a POST_BUILD step runs
# carditem-regsvr on the built library, which writes the server's classes into the registration
# file (by default carditem-registry.json beside the runtime library in the build's bin folder;
# REGISTRY names another file).
function(carditem_register_server target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "REGISTRY" "")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "carditem_register_server: unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(environment)
  if(ARG_REGISTRY)
    set(environment ${CMAKE_COMMAND} -E env CARDITEM_REGISTRY=${ARG_REGISTRY})
  endif()
  add_dependencies(${target} carditem-regsvr)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${environment} $<TARGET_FILE:carditem-regsvr> --silent $<TARGET_FILE:${target}>
    COMMENT "Registering ${target}"
    VERBATIM)
endfunction()
